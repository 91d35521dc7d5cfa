#include "platform/core/safe_text.h"

#include <gtest/gtest.h>

namespace somnia {
namespace {

// Valid UTF-8 passes unchanged; every byte that is not part of a valid sequence, and control characters, are
// escaped one by one.
TEST(SafeText, PrintableEscapesWhatIsNotUtf8OrIsAControlCharacter) {
  const std::pair<std::string, std::string> cases[] = {
      {"Plage \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x99\ttab", "Plage \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\x99\ttab"},
      {"bad\xff", "bad\\xFF"},
      {"line\nbreak\x1b[2J", "line\\x0Abreak\\x1B[2J"},
      {"\xC0\xAF", "\\xC0\\xAF"},                  // an overlong slash
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},         // a UTF-16 surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // beyond U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},                  // cut short
      {"\xE2\x82z", "\\xE2\\x82z"},
      {std::string("a\0b", 3), "a\\x00b"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(printable(text), expected);
}

}  // namespace
}  // namespace somnia
