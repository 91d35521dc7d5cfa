#pragma once
// A scripted input for headless runs: at given times, head poses, buttons, axes, acceleration, pointer and
// presses of immediate-mode GUI buttons.
#include <functional>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "platform/core/engine.h"

namespace somnia {

struct TimelineEvent {
  double at = 0;            // seconds of unscaled time since the run started
  long frame = -1;          // or a frame number
  enum Kind { Head, LookAt, Press, Release, Tap, Axis, Acceleration, Pointer, GuiPress } kind = Head;
  Vec3 euler{0, 0, 0};      // head pitch, yaw, roll in degrees (x, y, z)
  std::string name;         // button, axis, object path or GUI button text
  float value = 0;          // axis value
  Vec3 vector{0, 0, 0};     // acceleration
  Vec2 position{0, 0};      // pointer
  bool hasPosition = false, hasDown = false, down = false;
  int line = 0;
  bool applied = false;
};

// Thrown for a broken timeline file: "file:line:column: what".
class TimelineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A timeline is either a list of events, or a chain of them, one per scene visit:
//   chain:
//     - {scene: splash}                                  # nothing to do there
//     - {scene: tutorial, timeline: tutorial_mode1.yaml} # a file beside the chain file
// A chain's events count from the start of their scene visit; each scene started takes the next step.
class InputTimeline {
 public:
  static InputTimeline load(const std::string& file);
  static InputTimeline parse(const std::string& text, const std::string& file);

  // A scene started: a chain moves to its next step (logging an error when the step names another scene,
  // or when the chain has no step left), with the player at rest as at the start of a run: the head level
  // and straight, the phone still, no button held; a plain timeline carries on.
  void sceneStarted(Engine& engine, const std::string& scene);
  bool isChain() const { return chain_; }

  // Applies every event that is due by the engine's current time; called as the engine's input source.
  void apply(Engine& engine, Input& input);
  bool finished() const { return applied_ >= events_.size() && nextStep_ >= steps_.size(); }
  const std::vector<TimelineEvent>& events() const { return events_; }

 private:
  static InputTimeline parseChain(const YAML::Node& root, const std::string& file);
  void applyOne(Engine& engine, Input& input, const TimelineEvent& e);
  void index();
  struct Step {
    std::string scene, file;
    std::vector<TimelineEvent> events;
  };
  std::vector<TimelineEvent> events_;
  size_t applied_ = 0;
  // Event indices in due order, by frame and by time, with a cursor each.
  std::vector<size_t> byFrame_, byTime_, due_;
  size_t nextByFrame_ = 0, nextByTime_ = 0;
  bool chain_ = false;
  std::vector<Step> steps_;
  size_t nextStep_ = 0;
  std::vector<std::string> tapped_;  // buttons to release on the next frame
  std::vector<std::string> held_;    // buttons pressed and not yet released
};

// Where `gui_press` events go: the GUI service registers itself here, and then reports the first button drawn
// with that text in the frame's GUI pass as pressed.
using GuiPressHandler = std::function<void(Engine& engine, const std::string& text, int line)>;
void setGuiPressHandler(GuiPressHandler handler);

// Aims the head (the main camera's tracked local rotation) at a world point.
Quat headRotationToward(Engine& engine, const Vec3& worldPoint);

}  // namespace somnia
