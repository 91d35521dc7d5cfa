#pragma once
// The pointer-over-collider callbacks, as an interface a component takes on when it wants them:
//   class Lever : public Component, public IMouseHandler { void onMouseDown() override; };
// The pointer messages deliver them to the components of the object under the pointer that derive from it.
namespace somnia {
class IMouseHandler {
 public:
  virtual ~IMouseHandler() = default;
  virtual void onMouseEnter() {}
  virtual void onMouseExit() {}
  virtual void onMouseDown() {}
  virtual void onMouseUp() {}
  virtual void onMouseDrag() {}
};
}  // namespace somnia
