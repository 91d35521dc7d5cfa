#pragma once
// Numbers written by people (scene fields, timelines, the command line): plain decimal notation only, and
// always finite. "nan", "inf", hexadecimal and values beyond the type's range are refused, so that no outside
// text can put a non-finite number into the engine or an out-of-range value into an integer conversion.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace somnia {

enum class NumberProblem { None, NotANumber, NotFinite, OutOfRange };

struct ParsedNumber {
  double value = 0;
  NumberProblem problem = NumberProblem::None;
  explicit operator bool() const { return problem == NumberProblem::None; }
};

// A decimal number such as "2.5", "-1", "+3e2", "1E-3". NotFinite for nan and inf (in any spelling),
// OutOfRange for a value beyond double's range.
ParsedNumber parseDecimal(std::string_view text);
// The same within float's range (OutOfRange above it: 1e39 is refused, not made infinite).
ParsedNumber parseFloatDecimal(std::string_view text);
// A whole decimal number in [min, max] ("10", not "1e1", "0x10" or "10.0"); nullopt otherwise.
std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max);

// The message for a refused number, e.g. "expected a finite number, got \"nan\"".
std::string numberProblemText(const ParsedNumber& parsed, std::string_view text);

}  // namespace somnia
