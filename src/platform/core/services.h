#pragma once
// Small engine services: time, input, screen, randomness, the build list.
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace somnia {

struct Time {
  double time = 0;               // scaled seconds since start
  double unscaledTime = 0;
  float deltaTime = 0;           // scaled; inside a fixed step it reads the fixed step
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  double fixedTime = 0;
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  long frameCount = 0;
  bool inFixedStep = false;
};

struct ButtonState {
  bool held = false, down = false, up = false;
};

// The input of one frame. Sources write `held` states and axis values; the engine derives down and up.
class Input {
 public:
  bool getButton(const std::string& name) const { return button(name).held; }
  bool getButtonDown(const std::string& name) const { return button(name).down; }
  bool getButtonUp(const std::string& name) const { return button(name).up; }
  float getAxis(const std::string& name) const;
  bool getMouseButton() const { return pointer_.held; }
  bool getMouseButtonDown() const { return pointer_.down; }
  bool getMouseButtonUp() const { return pointer_.up; }
  Vec2 mousePosition() const { return pointerPosition_; }  // pixels, origin bottom left
  Vec3 acceleration() const { return acceleration_; }      // in g
  Quat headRotation() const { return headRotation_; }

  // Written by input sources before the frame's input step.
  void setButtonHeld(const std::string& name, bool held) { pendingButtons_[name] = held; }
  void setAxis(const std::string& name, float value) { axes_[name] = value; }
  void setPointerHeld(bool held) { pendingPointer_ = held; }
  void setPointerPosition(Vec2 p) { pointerPosition_ = p; }
  void setAcceleration(Vec3 a) { acceleration_ = a; }
  void setHeadRotation(Quat q) { headRotation_ = glm::normalize(q); }

  // The engine's input step: turns the pending held states into this frame's edges.
  void beginFrame();

 private:
  const ButtonState& button(const std::string& name) const;
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, bool, std::less<>> pendingButtons_;
  std::map<std::string, float, std::less<>> axes_;
  ButtonState pointer_;
  bool pendingPointer_ = false;
  Vec2 pointerPosition_{0, 0};
  Vec3 acceleration_{0, -1, 0};
  Quat headRotation_{1, 0, 0, 0};
};

struct Screen {
  int width = 1280;
  int height = 720;
};

// The one random source of the engine; seeded, so headless runs repeat.
class Random {
 public:
  explicit Random(unsigned seed = 1) : engine_(seed) {}
  void seed(unsigned s) { engine_.seed(s); }
  float value();                       // [0, 1]
  float range(float min, float max);   // [min, max]
  int range(int min, int maxExclusive);  // [min, max), min when max <= min
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();

 private:
  std::mt19937 engine_;
};

struct BuildScene {
  std::string name;
  std::string file;  // relative to the content folder
  std::vector<std::string> aliases;
};

// The scenes of the build in index order, and the build's settings.
struct BuildList {
  std::vector<BuildScene> scenes;
  std::map<std::string, std::string> settings;
  std::optional<int> indexOf(const std::string& name) const;
  std::string setting(const std::string& key, const std::string& fallback = {}) const;
};

}  // namespace somnia
