#pragma once
// The pointer-over-collider callbacks (onMouseEnter, onMouseExit, onMouseDown, onMouseUp, onMouseDrag), as an
// interface a component takes on when it wants them:
//   class Lever : public Component, public IMouseHandler { void onMouseDown() override; };
// The callbacks are still declared on Component while the engine moves them here.
namespace somnia {
class IMouseHandler {};
}  // namespace somnia
