#pragma once
// Sound beyond a single play: a ventriloquist's voice following its animator, the live microphone through a
// source, and four-channel ambisonic conversion on a source's blocks.
#include <span>

#include "platform/audio/components/audio_filter_handler.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/registry.h"

namespace somnia {

// Plays its four clips in a fixed cycle, each when the animator on its object reaches a named state.
class HauntedVentriloquistSound : public Component {
 public:
  enum class iterationsName { creepiness = 0, creepiness2 = 1, standup = 2, totalHaunted = 3 };

  List<Asset<AudioClipAsset>> sounds;  // clip 0 to clip 3, one per step

  int step() const { return iterations; }
  void awake() override { _audioSource = gameObject().getComponent<AudioSourceComponent>(); }
  void start() override { startRoutine(_kinorSound(), "_kinorSound"); }
  static void describe(TypeBuilder<HauntedVentriloquistSound>& t) { t.field("sounds", &HauntedVentriloquistSound::sounds); }

 private:
  Routine _kinorSound();
  Routine __nextIteration();
  void playClip(int index);

  Ref<AudioSourceComponent> _audioSource;
  int iterations = 0;
};

// Plays the default microphone's live input through the audio source on its object, by way of a looping
// ten-second clip, once the recording has begun. Without a microphone it does nothing.
class SetupMicrophone : public Component {
 public:
  void start() override { startRoutine(setUp(), "Start"); }
  static void describe(TypeBuilder<SetupMicrophone>&) {}

 private:
  Routine setUp();
};

// Converts four-channel sound passing through the audio source on its object from the capsule signals of a
// first-order ambisonic microphone (A-format) to its components (B-format, in W, Y, Z, X order, halved).
// Runs on the mixing thread; touches only the block it is given.
class AmbsionicsFilter : public Component, public IAudioFilterHandler {
 public:
  // Every whole group of four samples, from the first on, whatever the channel count.
  static void convert(std::span<float> data);
  void onAudioFilterRead(std::span<float> data, int /*channels*/) override { convert(data); }
  static void describe(TypeBuilder<AmbsionicsFilter>&) {}
};

}  // namespace somnia
