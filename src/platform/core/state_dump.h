#pragma once
#include <functional>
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

// Class-wide state that outlives scenes (the game's counters and timers): each area adds its sections, dumped
// under "classWide" by name. Adding a name again replaces that section.
void addClassWideDump(const std::string& name, std::function<nlohmann::json()> dump);
}  // namespace somnia
