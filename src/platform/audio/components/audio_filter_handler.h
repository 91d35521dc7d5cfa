#pragma once
// The per-source sample filter, as an interface a component takes on when it wants it:
//   class Echo : public Component, public IAudioFilterHandler { void onAudioFilterRead(std::span<float>, int) override; };
// Each block of interleaved samples of the audio source on the component's object is handed to it on the
// mixing thread, before it is mixed: touch only the block.
#include <span>

namespace somnia {
class IAudioFilterHandler {
 public:
  virtual ~IAudioFilterHandler() = default;
  virtual void onAudioFilterRead(std::span<float> /*samples*/, int /*channels*/) {}
};
}  // namespace somnia
