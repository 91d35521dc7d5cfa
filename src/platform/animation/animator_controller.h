#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/load_result.h"

namespace somnia {

enum class ParameterType { Bool, Float, Int, Trigger };
std::string_view parameterTypeName(ParameterType type);  // "bool", "float", "int", "trigger"

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  // Starting values; only the one matching the type is used. Triggers start unset.
  bool defaultBool = false;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
};

enum class ConditionTest {
  IsTrue,      // bool
  IsFalse,     // bool
  Greater,     // float or int, strictly
  Less,        // float or int, strictly
  Equals,      // int
  NotEqual,    // int
  TriggerSet,  // trigger; using the transition unsets it
};

struct TransitionCondition {
  int parameter = -1;  // index into AnimatorController::parameters
  ConditionTest test = ConditionTest::TriggerSet;
  double threshold = 0.0;
};

struct AnimatorTransition {
  int target = -1;  // index into the layer's states
  std::vector<TransitionCondition> conditions;  // all must hold
  // Normalized time of the source state at which the transition may happen. Below 1 it comes
  // round on every pass; from 1 up it holds once reached.
  std::optional<float> exitTime;
  float duration = 0.0f;  // seconds of blending; 0 switches at once
  float offset = 0.0f;    // normalized time the target state starts from
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorStateDefinition {
  std::string name;
  std::string clip;  // reference handed to the clip source; empty for a state without a clip
  float speed = 1.0f;
  std::vector<AnimatorTransition> transitions;  // tried in order
};

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorStateDefinition> states;  // never empty in a loaded controller
  int defaultState = 0;
  std::vector<AnimatorTransition> anyStateTransitions;  // tried before the current state's own
  int findState(std::string_view name) const;           // -1 when there is none
};

// A state machine asset. Only the first layer plays; further layers are read and checked so
// the file stays valid, but they have no effect.
struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  int findParameter(std::string_view name) const;  // -1 when there is none
};

// Reads a controller written in the controller file format (see docs/engine/animation.md).
// Without a `name`, the file name up to its first '.' is used.
LoadResult<AnimatorController> parseController(std::string_view text, std::string_view fileName);
LoadResult<AnimatorController> loadControllerFile(const std::filesystem::path& file);

}  // namespace somnia
