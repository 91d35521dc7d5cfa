#pragma once
// The per-source sample filter (onAudioFilterRead), as an interface a component takes on when it wants it:
//   class Echo : public Component, public IAudioFilterHandler { void onAudioFilterRead(std::span<float>, int) override; };
// The callback is still declared on Component while the engine moves it here.
namespace somnia {
class IAudioFilterHandler {};
}  // namespace somnia
