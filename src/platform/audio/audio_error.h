#pragma once
#include <stdexcept>
#include <string>

namespace somnia {

// Raised for anything the audio layer cannot do: bad files, bad arguments, a missing device.
// The message says what failed and names the file or device involved.
class AudioError : public std::runtime_error {
 public:
  explicit AudioError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace somnia
