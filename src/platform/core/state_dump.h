#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace somnia {
class Engine;
// The whole state of a run: scene, clocks, every settings key and every object with its components'
// declared parameters.
nlohmann::json dumpState(Engine& engine);
// The dump as the JSON text a run writes. Names and keys come from files and are not trusted to be UTF-8:
// bytes that are not valid UTF-8 become U+FFFD.
std::string stateDumpText(Engine& engine);
}  // namespace somnia
