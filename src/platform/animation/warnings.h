#pragma once
#include <functional>
#include <string_view>

namespace somnia {

// Where the animation layer reports problems it can carry on from (an unknown parameter, a property
// nothing can animate). The engine points this at its log.
using WarningSink = std::function<void(std::string_view message)>;

// Prints "animation: warning: <message>" to standard error; used when no sink is given.
WarningSink warningsToStandardError();

}  // namespace somnia
