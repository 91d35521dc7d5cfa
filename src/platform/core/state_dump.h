#pragma once
#include <nlohmann/json.hpp>

namespace somnia {
class Engine;
// The whole state of a run: scene, clocks, every settings key and every object with its components'
// declared parameters.
nlohmann::json dumpState(Engine& engine);
}  // namespace somnia
