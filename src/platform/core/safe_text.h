#pragma once
// Text from files, the settings store or the command line is never trusted to be UTF-8 or free of control
// characters: what is printed (log lines, error messages) goes through printable().
#include <string>
#include <string_view>

namespace somnia {

// `text` with every byte that is not part of valid UTF-8, and every control character but the tab, written as
// \xNN (a backslash is kept as it is). Valid text comes back unchanged.
std::string printable(std::string_view text);

// The length of the valid UTF-8 sequence starting at text[at] (1 to 4), or 0 when the byte there does not
// start one.
size_t utf8SequenceLength(std::string_view text, size_t at);

}  // namespace somnia
