/*
 * Decimals pass a hand-written grammar check before std::from_chars converts them, because
 * from_chars on its own would also accept "nan" and "inf". Whole numbers go straight to from_chars
 * and are then held to the caller's range. Refusals come back as a problem code or nullopt rather
 * than an exception, and a code can be turned into a message that quotes the text.
 */
#include "platform/core/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/core/safe_text.h"

namespace somnia {

namespace {

bool plainDecimal(std::string_view t) {
  // Digits with an optional sign, point and exponent: no letters but e/E, so no nan, inf or hexadecimal.
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  // Counted across both sides of the point, so "5." and ".5" pass while "." and "-" fail.
  size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++exponent;
    if (exponent == 0) return false;
  }
  // Leftover text is refused, spaces included: "2.5m" stops with i = 3 of 4.
  return i == t.size();
}

// Consulted only after plainDecimal has failed, to pick the more exact problem. The sign and then
// one point are dropped, so "-.INF" is compared as "inf".
bool looksNonFinite(std::string_view t) {
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  if (!t.empty() && t[0] == '.') t.remove_prefix(1);  // YAML's .nan and .inf
  std::string lower;
  for (char c : t) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return lower == "nan" || lower == "inf" || lower == "infinity";
}

}  // namespace

ParsedNumber parseDecimal(std::string_view text) {
  ParsedNumber out;
  if (!plainDecimal(text)) {
    out.problem = looksNonFinite(text) ? NumberProblem::NotFinite : NumberProblem::NotANumber;
    return out;
  }
  // from_chars takes a leading minus but no plus. plainDecimal has ensured that a digit or a point
  // follows, so the text cannot become empty.
  if (text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out.value);
  if (ec == std::errc::result_out_of_range) {
    // Tiny values underflow to zero, which is what they mean; huge ones are refused.
    const auto e = text.find_first_of("eE");
    out.problem = e != std::string_view::npos && text.substr(e + 1).front() == '-' ? NumberProblem::None
                                                                                   : NumberProblem::OutOfRange;
    out.value = 0;
    return out;
  }
  if (ec != std::errc() || end != text.data() + text.size()) out.problem = NumberProblem::NotANumber;
  else if (!std::isfinite(out.value)) out.problem = NumberProblem::OutOfRange;
  return out;
}

ParsedNumber parseFloatDecimal(std::string_view text) {
  ParsedNumber out = parseDecimal(text);
  // The check is made in double, before any narrowing: 4e38 is an ordinary double but lies above
  // float's limit of about 3.4e38. Text that was already refused keeps its first problem.
  if (out && std::abs(out.value) > static_cast<double>(std::numeric_limits<float>::max()))
    out.problem = NumberProblem::OutOfRange;
  return out;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // Both bounds are inclusive. Overflow of 64 bits, leftover characters and a value outside the
  // bounds all end in the same nullopt.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

std::string numberProblemText(const ParsedNumber& parsed, std::string_view text) {
  const std::string quoted = "\"" + printable(text) + "\"";
  switch (parsed.problem) {
    case NumberProblem::NotFinite: return "expected a finite number, got " + quoted;
    case NumberProblem::OutOfRange: return "the number " + quoted + " is out of range";
    default: return "expected a number, got " + quoted;
  }
}

}  // namespace somnia
