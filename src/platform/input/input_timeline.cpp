/*
 * Reads scripted input from YAML and replays it against the engine's clock. load() fetches the
 * text, parse() checks it and makes one event per action, and index() lines the events up in one
 * queue by frame and one by time, which apply() works through as they fall due. A chain keeps its
 * steps' events aside until sceneStarted() copies in those of the next step, shifted to count from
 * that moment. Mistakes in the file throw TimelineError with their position, while problems met
 * during replay, such as a missing object, are logged and the run goes on.
 */
#include "platform/input/input_timeline.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "platform/core/content_files.h"
#include "platform/core/head_tracker.h"
#include "platform/core/numbers.h"
#include "platform/core/safe_text.h"
#include "platform/core/yaml_text.h"

namespace somnia {

namespace {

[[noreturn]] void fail(const std::string& file, const YAML::Node& n, const std::string& what) {
  YAML::Mark m = n.IsDefined() ? n.Mark() : YAML::Mark::null_mark();
  throw TimelineError(printable(file + ":" + std::to_string(std::max(1, m.line + 1)) + ":" +
                                std::to_string(std::max(1, m.column + 1)) + ": " + what));
}

// Finite decimal numbers only: a nan or inf reaching the head pose or the pointer would poison physics.
float number(const std::string& file, const YAML::Node& n, const std::string& what) {
  if (!n.IsScalar()) fail(file, n, "expected a number for " + what);
  const ParsedNumber parsed = parseFloatDecimal(n.Scalar());
  if (parsed.problem == NumberProblem::NotANumber) fail(file, n, "expected a number for " + what);
  if (!parsed) fail(file, n, what + ": " + numberProblemText(parsed, n.Scalar()));
  return static_cast<float>(parsed.value);
}

// Frame numbers are whole and not negative; a billion frames is more than four months at 60 per second.
long frameNumber(const std::string& file, const YAML::Node& n) {
  // The limit also fits a 32-bit long, with room for sceneStarted() to add the current frame
  // count.
  constexpr std::int64_t kMaxFrame = 1'000'000'000;
  std::optional<std::int64_t> frame = n.IsScalar() ? parseWholeNumber(n.Scalar(), 0, kMaxFrame) : std::nullopt;
  if (!frame) fail(file, n, "frame is a whole number from 0 to " + std::to_string(kMaxFrame));
  return static_cast<long>(*frame);
}

std::string text(const std::string& file, const YAML::Node& n, const std::string& what) {
  if (!n.IsScalar()) fail(file, n, "expected a name for " + what);
  return n.Scalar();
}

const std::set<std::string> kKeys = {"at", "frame", "head", "look_at", "press", "release", "tap", "axis", "acceleration", "pointer", "gui_press"};

// The handler is shared by all timelines. Keeping it inside a function has it built on first use,
// so registering it works even while other static objects are still being set up.
GuiPressHandler& guiPressHandler() {
  static GuiPressHandler handler;
  return handler;
}

}  // namespace

InputTimeline InputTimeline::parseChain(const YAML::Node& root, const std::string& file) {
  for (auto it = root.begin(); it != root.end(); ++it)
    if (it->first.Scalar() != "chain") fail(file, it->first, "unknown key \"" + it->first.Scalar() + "\" (a chain file has only \"chain\")");
  const YAML::Node list = root["chain"];
  if (!list.IsSequence()) fail(file, list, "chain is a list of steps {scene: NAME, timeline: FILE}");
  InputTimeline t;
  t.chain_ = true;
  // Step files are found relative to the chain file: "runs/all.yaml" naming "intro.yaml" loads
  // "runs/intro.yaml". An absolute path replaces the folder.
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  for (const auto& n : list) {
    if (!n.IsMap() || !n["scene"]) fail(file, n, "a step is a map with \"scene\" and, if there is something to do, \"timeline\"");
    for (auto it = n.begin(); it != n.end(); ++it)
      if (it->first.Scalar() != "scene" && it->first.Scalar() != "timeline")
        fail(file, it->first, "unknown key \"" + it->first.Scalar() + "\" in a step (expected scene, timeline)");
    Step step;
    step.scene = text(file, n["scene"], "scene");
    if (n["timeline"]) {
      step.file = (folder / text(file, n["timeline"], "timeline")).string();
      InputTimeline part = load(step.file);
      if (part.chain_) fail(file, n["timeline"], "a step's timeline is a list of events, not another chain");
      // The part's queues are left behind because sceneStarted() builds new ones from the shifted
      // copies.
      step.events = std::move(part.events_);
    }
    t.steps_.push_back(std::move(step));
  }
  return t;
}

void InputTimeline::sceneStarted(Engine& engine, const std::string& scene) {
  if (!chain_) return;
  // The last scene's events are dropped here, even those that were not due yet. Buttons in tapped_
  // need no reset, as the next apply() releases them.
  events_.clear();
  applied_ = 0;
  Input& input = engine.input();
  input.setHeadRotation(Quat(1, 0, 0, 0));
  input.setAcceleration({0, -1, 0});
  for (const std::string& name : held_) input.setButtonHeld(name, false);
  held_.clear();
  if (nextStep_ >= steps_.size()) {
    engine.log().error("Input chain: scene \"" + scene + "\" started after the last step");
    return;
  }
  // nextStep_ moves on before the check, so the number in the message below counts from 1.
  Step& step = steps_[nextStep_++];
  if (step.scene != scene) {
    engine.log().error("Input chain step " + std::to_string(nextStep_) + ": expected scene \"" + step.scene + "\", but \"" + scene +
                       "\" started; the chain stops here");
    // Skipping to the end keeps later steps from running against the wrong scenes. With events_
    // empty as well, finished() turns true.
    nextStep_ = steps_.size();
    return;
  }
  const double now = engine.time().unscaledTime;
  const long frame = engine.time().frameCount;
  // Works on copies, so the step keeps its relative times. For a scene started at frame 300 and 12
  // s, frame 10 becomes 310 and at 1.5 becomes 13.5.
  for (TimelineEvent e : step.events) {
    if (e.frame >= 0) e.frame += frame;
    else e.at += now;
    events_.push_back(std::move(e));
  }
  // The old queues hold positions in the previous events_, so they have to be rebuilt before the
  // next apply().
  index();
}

InputTimeline InputTimeline::load(const std::string& file) {
  std::string text;
  try {
    text = readContentFile(file, file_kinds::kTimeline);
  } catch (const ContentFileError& e) {
    // Callers then have one exception type to catch, whether the file can't be read or can't be
    // parsed.
    throw TimelineError(std::string(e.what()));
  }
  return parse(text, file);
}

InputTimeline InputTimeline::parse(const std::string& source, const std::string& file) {
  YAML::Node root;
  try {
    root = loadYamlText(source);
  } catch (const YAML::ParserException& e) {
    throw TimelineError(printable(file + ":" + std::to_string(std::max(1, e.mark.line + 1)) + ":" +
                                  std::to_string(std::max(1, e.mark.column + 1)) + ": " + e.msg));
  }
  InputTimeline t;
  // An empty file is a timeline without events, which counts as finished from the start.
  if (root.IsNull()) return t;
  if (root.IsMap() && root["chain"]) return parseChain(root, file);
  if (!root.IsSequence()) fail(file, root, "an input timeline is a list of events");
  for (const auto& n : root) {
    if (!n.IsMap()) fail(file, n, "an event is a map with \"at\" (seconds) or \"frame\"");
    for (auto it = n.begin(); it != n.end(); ++it)
      if (!kKeys.count(it->first.Scalar())) fail(file, it->first, "unknown key \"" + it->first.Scalar() + "\"");
    // An entry may hold several actions; each becomes its own event with this time and line. They
    // are added in the order of the checks below, not of the keys in the file, so head comes
    // before press. If both are given, "at" wins over "frame".
    TimelineEvent base;
    base.line = n.Mark().line + 1;
    if (n["at"]) base.at = number(file, n["at"], "at");
    else if (n["frame"]) base.frame = frameNumber(file, n["frame"]);
    else fail(file, n, "an event needs \"at\" (seconds) or \"frame\"");
    auto add = [&](TimelineEvent e) { t.events_.push_back(std::move(e)); };
    if (auto h = n["head"]) {
      if (!h.IsMap()) fail(file, h, "head is a map of yaw, pitch and roll in degrees");
      for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first.Scalar() != "yaw" && it->first.Scalar() != "pitch" && it->first.Scalar() != "roll")
          fail(file, it->first, "unknown key \"" + it->first.Scalar() + "\" in head (expected yaw, pitch, roll)");
      TimelineEvent e = base;
      e.kind = TimelineEvent::Head;
      // Angles left out count as 0 and do not keep their present value: {yaw: 90} also levels
      // pitch and roll.
      e.euler = {h["pitch"] ? number(file, h["pitch"], "pitch") : 0.0f, h["yaw"] ? number(file, h["yaw"], "yaw") : 0.0f,
                 h["roll"] ? number(file, h["roll"], "roll") : 0.0f};
      add(e);
    }
    if (auto l = n["look_at"]) { TimelineEvent e = base; e.kind = TimelineEvent::LookAt; e.name = text(file, l, "look_at"); add(e); }
    // Each key takes a single name, so pressing two buttons at once needs two entries with the
    // same time.
    for (auto [key, kind] : {std::pair{"press", TimelineEvent::Press}, {"release", TimelineEvent::Release}, {"tap", TimelineEvent::Tap}})
      if (auto b = n[key]) { TimelineEvent e = base; e.kind = kind; e.name = text(file, b, key); add(e); }
    if (auto a = n["axis"]) {
      if (!a.IsMap()) fail(file, a, "axis is a map of axis names to values");
      for (auto it = a.begin(); it != a.end(); ++it) {
        TimelineEvent e = base;
        e.kind = TimelineEvent::Axis;
        e.name = it->first.Scalar();
        e.value = number(file, it->second, "axis " + e.name);
        add(e);
      }
    }
    if (auto acc = n["acceleration"]) {
      if (!acc.IsSequence() || acc.size() != 3) fail(file, acc, "acceleration is [x, y, z] in g");
      TimelineEvent e = base;
      e.kind = TimelineEvent::Acceleration;
      e.vector = {number(file, acc[0], "x"), number(file, acc[1], "y"), number(file, acc[2], "z")};
      add(e);
    }
    if (auto p = n["pointer"]) {
      if (!p.IsMap()) fail(file, p, "pointer is a map with position [x, y] and/or down: true|false");
      TimelineEvent e = base;
      e.kind = TimelineEvent::Pointer;
      if (auto pos = p["position"]) {
        if (!pos.IsSequence() || pos.size() != 2) fail(file, pos, "position is [x, y] in pixels from the bottom left");
        e.position = {number(file, pos[0], "x"), number(file, pos[1], "y")};
        // The flags record which half was given, so that an event moving the pointer leaves its
        // button alone, and the other way round.
        e.hasPosition = true;
      }
      if (auto d = p["down"]) {
        e.hasDown = true;
        // The exact words are compared, so other YAML spellings such as "yes" or "True" are
        // refused.
        e.down = d.IsScalar() && (d.Scalar() == "true");
        if (!d.IsScalar() || (d.Scalar() != "true" && d.Scalar() != "false")) fail(file, d, "down is true or false");
      }
      add(e);
    }
    if (auto g = n["gui_press"]) {
      if (!g.IsScalar() || g.Scalar().empty()) fail(file, g, "gui_press is the text of a GUI button");
      TimelineEvent e = base;
      e.kind = TimelineEvent::GuiPress;
      e.name = g.Scalar();
      add(e);
    }
  }
  t.index();
  return t;
}

// Replaces any earlier handler. An empty one takes the service away, and gui_press events then log
// an error.
void setGuiPressHandler(GuiPressHandler handler) { guiPressHandler() = std::move(handler); }

Quat headRotationToward(Engine& engine, const Vec3& worldPoint) {
  GameObject* head = engine.scene().findWithTag("MainCamera");
  if (!head) return engine.input().headRotation();
  Vec3 dir = worldPoint - head->transform().position();
  Quat world = lookRotation(dir);
  Quat parent = head->parent() ? head->parent()->transform().rotation() : Quat(1, 0, 0, 0);
  // World rotation is the parent's times the local one, so the parent's is undone first: a target
  // at 120 degrees yaw under a parent turned by 90 needs a local 30.
  return glm::normalize(glm::inverse(parent) * world);
}

void InputTimeline::applyOne(Engine& engine, Input& input, const TimelineEvent& e) {
  switch (e.kind) {
    case TimelineEvent::Head: input.setHeadRotation(quatFromEuler(e.euler)); break;
    // Aims once, at where the target is now; the head does not follow it afterwards.
    case TimelineEvent::LookAt:
      if (!engine.scene().findWithTag("MainCamera"))
        engine.log().error("Input timeline line " + std::to_string(e.line) + ": no camera tagged MainCamera to aim");
      else if (GameObject* target = engine.scene().find(e.name))
        input.setHeadRotation(headRotationToward(engine, target->transform().position()));
      else
        engine.log().error("Input timeline line " + std::to_string(e.line) + ": no active object \"" + e.name + "\" to look at");
      break;
    case TimelineEvent::Press:
      input.setButtonHeld(e.name, true);
      // held_ exists so that a chain can let go of these buttons when the next scene starts.
      held_.push_back(e.name);
      break;
    case TimelineEvent::Release:
      input.setButtonHeld(e.name, false);
      std::erase(held_, e.name);
      break;
    case TimelineEvent::Tap:
      input.setButtonHeld(e.name, true);
      // The next apply() releases the button, so a tap is down from this call to that one.
      tapped_.push_back(e.name);
      break;
    case TimelineEvent::Axis: input.setAxis(e.name, e.value); break;
    case TimelineEvent::Acceleration: input.setAcceleration(e.vector); break;
    case TimelineEvent::Pointer:
      if (e.hasPosition) input.setPointerPosition(e.position);
      if (e.hasDown) input.setPointerHeld(e.down);
      break;
    case TimelineEvent::GuiPress:
      if (guiPressHandler())
        guiPressHandler()(engine, e.name, e.line);
      else
        engine.log().error("Input timeline line " + std::to_string(e.line) + ": no GUI service to press \"" + e.name + "\"");
      break;
  }
}

void InputTimeline::apply(Engine& engine, Input& input) {
  // Releasing comes before this frame's events, so a new tap of the same button is not undone at
  // once.
  for (auto& name : tapped_) input.setButtonHeld(name, false);
  tapped_.clear();
  // Clock steps rarely add up exactly: ten of 0.1 s make 0.9999999999999999, and the 1e-9 margin
  // below still makes an event at 1 due.
  const double now = engine.time().unscaledTime;
  const long frame = engine.time().frameCount;
  // Each queue is in due order, so a frame looks only at the events that fall due in it; those apply in
  // file order, as soon as they are due.
  due_.clear();
  while (nextByFrame_ < byFrame_.size() && events_[byFrame_[nextByFrame_]].frame <= frame) due_.push_back(byFrame_[nextByFrame_++]);
  while (nextByTime_ < byTime_.size() && now + 1e-9 >= events_[byTime_[nextByTime_]].at) due_.push_back(byTime_[nextByTime_++]);
  // Indices follow the file, so sorting them merges the two queues into file order. After a long
  // frame several events can be due together, and they too apply in file order, not by time.
  std::sort(due_.begin(), due_.end());
  for (size_t i : due_) {
    TimelineEvent& e = events_[i];
    applyOne(engine, input, e);
    e.applied = true;
    // finished() compares this count with the number of events, so each may be counted once; the
    // cursors, which move only forward, see to that.
    ++applied_;
  }
}

void InputTimeline::index() {
  byFrame_.clear();
  byTime_.clear();
  nextByFrame_ = nextByTime_ = 0;
  // A frame of -1, the default, marks an event as timed in seconds.
  for (size_t i = 0; i < events_.size(); ++i) (events_[i].frame >= 0 ? byFrame_ : byTime_).push_back(i);
  std::stable_sort(byFrame_.begin(), byFrame_.end(), [&](size_t a, size_t b) { return events_[a].frame < events_[b].frame; });
  // Sorting positions leaves events_ itself in file order, which apply() relies on. Times 2, 1, 1
  // give the queue 1, 2, 0.
  std::stable_sort(byTime_.begin(), byTime_.end(), [&](size_t a, size_t b) { return events_[a].at < events_[b].at; });
}

}  // namespace somnia
