/*
 * Steps a voice through its clips, feeds the microphone into a source and converts sample blocks
 * in place. The voice and the microphone run as routines that wait across frames; the voice's
 * `iterations` chooses both the animator state awaited and the clip that follows. The conversion
 * keeps no state between blocks.
 */
#include "effects/sound_sequences.h"

#include "platform/animation/components/animator_component.h"
#include "platform/audio/components/audio_module.h"

namespace somnia {

// --- HauntedVentriloquistSound ---

void HauntedVentriloquistSound::playClip(int index) {
  _audioSource->setClip(sounds[static_cast<size_t>(index)]);
  _audioSource->play();
}

Routine HauntedVentriloquistSound::__nextIteration() {
  ++iterations;
  co_await nextFrame();
}

Routine HauntedVentriloquistSound::_kinorSound() {
  Ref<Animator> animator = gameObject().getComponent<Animator>();
  const std::uint32_t sitting = Animator::stringToHash("Creepiness#1 PART 1");
  const std::uint32_t leaning = Animator::stringToHash("Creepiness2");
  const std::uint32_t standing = Animator::stringToHash("STAND UP");
  const std::uint32_t haunted = Animator::stringToHash("Creepiness#3");
  auto current = [&] { return animator->currentStateInfo(0).shortNameHash; };
  // The next state is the one a transition is heading for, so steps using it react as the
  // transition begins, not once it has ended.
  auto next = [&] { return animator->nextStateInfo(0).shortNameHash; };
  auto free = [&] { return !_audioSource->isPlaying(); };
  for (;;) {
    switch (static_cast<iterationsName>(iterations)) {
      case iterationsName::creepiness:
        if (current() == sitting && free()) {
          co_await wait(0.4f);
          playClip(0);
          co_await __nextIteration();
        }
        break;
      case iterationsName::creepiness2:
        // This wait precedes every check, so the state is tested about once in 3.6 seconds during
        // this step, not every frame.
        co_await wait(3.6f);
        if (current() == leaning && free()) {
          playClip(1);
          co_await __nextIteration();
        }
        break;
      case iterationsName::standup:
        if (next() == standing && free()) {
          playClip(2);
          co_await __nextIteration();
        }
        break;
      case iterationsName::totalHaunted:
        if (next() == haunted && free()) {
          // The clip is set before the half-second pause and played after it, which is why
          // playClip is not used here.
          _audioSource->setClip(sounds[3]);
          co_await wait(0.5f);
          _audioSource->play();
          co_await __nextIteration();
        }
        break;
    }
    // No case handles 4, so the wrap to the first step has to come before the next pass.
    if (iterations == 4) iterations = 0;
    co_await nextFrame();
  }
}

// --- SetupMicrophone ---

Routine SetupMicrophone::setUp() {
  Ref<AudioSourceComponent> source = gameObject().getComponent<AudioSourceComponent>();
  AudioModule* audio = engine().module<AudioModule>();
  if (!audio || audio->microphoneDevices().empty()) co_return;
  source->setClip(audio->startMicrophone({}, true, 10, audio->outputSampleRate()));
  while (audio->microphonePosition({}) <= 50) co_await nextFrame();
  source->play();
}

// --- AmbsionicsFilter ---

void AmbsionicsFilter::convert(std::span<float> data) {
  float* p = data.data();
  // Samples beyond the last whole group stay unchanged: 10 samples make 2 groups and leave 2.
  const size_t groups = data.size() / 4;
  for (size_t g = 0; g < groups; ++g, p += 4) {
    // The inputs are copied first because the outputs overwrite them. Four samples of 1 become 2,
    // 0, 0, 0.
    const float a = p[0], b = p[1], c = p[2], d = p[3];
    p[0] = (a + b + c + d) * 0.5f;
    p[1] = (a - b + c - d) * 0.5f;
    p[2] = (a - b - c + d) * 0.5f;
    p[3] = (a + b - c - d) * 0.5f;
  }
}

}  // namespace somnia
