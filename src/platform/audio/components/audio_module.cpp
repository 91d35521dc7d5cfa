/*
 * Opens the audio device once, on first need, and drives sound from the engine's frame.
 * afterInput() updates the microphones; endFrame() places the listener, updates the source
 * components, mixes the frame if the device is a loopback, and then logs what went wrong.
 * Components enter and leave through add() and remove(). Where no device opens the game still
 * runs: createSource() gives empty sources, and the volume and sample rate fall back to fixed
 * values.
 */
#include "platform/audio/components/audio_module.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"
#include "platform/audio/components/audio_filter_chain.h"
#include "platform/audio/components/audio_listener.h"
#include "platform/audio/components/audio_source_component.h"
#include "platform/core/object.h"

namespace somnia {

namespace {
constexpr int kFallbackSampleRate = 48000;

// What the sound libraries print on standard error while the sound device opens (ALSA and OpenAL talk
// there when there is no sound card) goes to the game's log at debug level instead.
class StderrCapture {
 public:
  StderrCapture() {
    // Flushed first, so that text already buffered goes to the real standard error and not into
    // the file. Descriptor 2 itself is redirected, which also catches libraries that write to it
    // without going through stderr.
    std::fflush(stderr);
    file_ = std::tmpfile();
    saved_ = dup(2);
    if (file_ && saved_ >= 0) dup2(fileno(file_), 2);
  }
  // Puts standard error back and returns the captured text without blank lines; a line longer than
  // 1023 characters comes back in pieces. After a successful capture file_ is null, so the
  // destructor's second call returns at once.
  std::vector<std::string> finish() {
    std::vector<std::string> lines;
    if (!file_ || saved_ < 0) return lines;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    std::rewind(file_);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file_)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    std::fclose(file_);
    file_ = nullptr;
    return lines;
  }
  // Restores standard error when the scope is left without a call to finish().
  ~StderrCapture() { finish(); }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
};
}  // namespace

AudioModule::AudioModule(Engine& engine) : engine_(engine) {}

AudioModule::~AudioModule() = default;

void AudioModule::openDevice() {
  if (deviceTried_) return;
  // Set before the attempt, so that a failed opening is not tried again, and logged again, on
  // every call of device().
  deviceTried_ = true;
  if (!engine_.headless()) {
    StderrCapture libraries;
    std::string failure;
    try {
      OutputDeviceOptions options;
      options.hrtf = true;
      device_ = AudioDevice::openOutput(options);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // finish() runs once, before the first line is logged, so standard error is already restored
    // if the log writes there.
    for (const std::string& line : libraries.finish()) engine_.log().debug("Sound system: " + line);
    if (device_) return;
    engine_.log().warning("Audio: " + failure + "; mixing without sound output instead");
  }
  // Reached by headless engines directly and by others after the sound card failed. A loopback
  // device keeps sources playing in step with the frames even though nothing is heard.
  try {
    device_ = AudioDevice::openLoopback({});
  } catch (const std::exception& e) {
    engine_.log().warning(std::string("Audio: ") + e.what() + "; the game runs without sound");
  }
}

AudioDevice* AudioModule::device() {
  openDevice();
  return device_.get();
}

int AudioModule::outputSampleRate() { return device() ? device_->frequency() : kFallbackSampleRate; }

void AudioModule::setMasterVolume(float volume) {
  if (device()) device_->setMasterVolume(volume);
}

float AudioModule::masterVolume() { return device() ? device_->masterVolume() : 1.0f; }

AudioSource AudioModule::createSource() { return device() ? device_->createSource() : AudioSource(); }

// --- components ---

void AudioModule::add(AudioSourceComponent& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

void AudioModule::remove(AudioSourceComponent& source) { std::erase(sources_, &source); }

void AudioModule::add(AudioListener& listener) {
  if (std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end()) return;
  listeners_.push_back(&listener);
  // Warns only when the number of listeners passes the highest already warned about. With the mark
  // at 1, a second listener warns and raises it to 2; dropping from three to two and adding one
  // again stays quiet.
  if (listeners_.size() > listenersWarnedAt_) {
    listenersWarnedAt_ = listeners_.size();
    engine_.log().warning(std::to_string(listeners_.size()) + " audio listeners are enabled; the scene is heard from \"" +
                              listeners_.front()->gameObject().path() + "\"",
                          &listener.gameObject());
  }
}

void AudioModule::remove(AudioListener& listener) {
  std::erase(listeners_, &listener);
  // With one listener or none left the conflict is over, so the next second listener warns again.
  if (listeners_.size() <= 1) listenersWarnedAt_ = 1;
}

// The listener enabled longest wins, then the object tagged MainCamera; null when there is no
// scene or no such object.
GameObject* AudioModule::listenerObject() {
  if (!listeners_.empty()) return &listeners_.front()->gameObject();
  if (!engine_.hasScene()) return nullptr;
  const Scene& scene = engine_.scene();
  GameObject* camera = mainCamera_.get();
  // The look-up walks the scene, so its answer is kept while it still holds.
  if (!camera || !camera->activeInHierarchy() || !camera->compareTag("MainCamera") || mainCameraScene_ != &scene ||
      mainCameraVersion_ != scene.structureVersion()) {
    // Finding nothing is not remembered: a null camera fails the test above, so the search repeats
    // on each call until a camera turns up.
    camera = scene.findWithTag("MainCamera");
    mainCamera_ = camera;
    mainCameraScene_ = &scene;
    mainCameraVersion_ = scene.structureVersion();
  }
  return camera;
}

// --- microphones ---

std::vector<std::string> AudioModule::microphoneDevices() const {
  if (simulatedFeed_) return simulatedMicrophones_;
  return Microphone::deviceNames();
}

void AudioModule::simulateMicrophones(std::vector<std::string> names, FeedMaker feed) {
  simulatedMicrophones_ = std::move(names);
  simulatedFeed_ = std::move(feed);
}

// Turns an empty name into the default device's name, so that a recording started with an empty
// name is also found under its full one, as long as the default stays the same.
std::string AudioModule::microphoneKey(const std::string& device) const {
  if (!device.empty()) return device;
  if (simulatedFeed_) return simulatedMicrophones_.empty() ? std::string() : simulatedMicrophones_.front();
  return Microphone::defaultDeviceName();
}

Asset<AudioClipAsset> AudioModule::startMicrophone(const std::string& device, bool loop, int seconds, int frequency) {
  const std::string key = microphoneKey(device);
  // This makes the map entry even if the start then fails; later calls for this key find a
  // microphone object that may never have recorded.
  std::unique_ptr<Microphone>& microphone = microphones_[key];
  if (!microphone) microphone = std::make_unique<Microphone>();
  try {
    if (!simulatedFeed_) return AudioClipAsset::fromClip(microphone->start(device, loop, seconds, frequency));
    // Stopped before the checks, so a simulated start that is refused still ends the recording
    // that was running. The errors thrown below end in the catch as a warning and an empty asset.
    microphone->stop();
    if (std::find(simulatedMicrophones_.begin(), simulatedMicrophones_.end(), key) == simulatedMicrophones_.end())
      throw AudioError(key.empty() ? std::string("no microphone could be opened")
                                   : "microphone '" + key + "' could not be opened");
    if (frequency < kMinClipFrequency || frequency > kMaxClipFrequency)
      throw AudioError("microphone: frequency " + std::to_string(frequency) + " Hz is outside " +
                       std::to_string(kMinClipFrequency) + ".." + std::to_string(kMaxClipFrequency));
    return AudioClipAsset::fromClip(microphone->start(simulatedFeed_(key), loop, seconds, frequency));
  } catch (const std::exception& e) {
    engine_.log().warning(std::string("Audio: ") + e.what());
    return {};
  }
}

void AudioModule::endMicrophone(const std::string& device) {
  if (auto it = microphones_.find(microphoneKey(device)); it != microphones_.end()) it->second->stop();
}

int64_t AudioModule::microphonePosition(const std::string& device) const {
  auto it = microphones_.find(microphoneKey(device));
  return it != microphones_.end() ? it->second->position() : 0;
}

bool AudioModule::isMicrophoneRecording(const std::string& device) const {
  auto it = microphones_.find(microphoneKey(device));
  return it != microphones_.end() && it->second->isRecording();
}

// --- the frame ---

void AudioModule::sceneStarted(Scene&) {
  // A window engine has its sound card ready from the first scene on (opened here rather than at construction,
  // so that a failure reaches the log's sinks); headless engines, tests by the hundred among them, open a mixer
  // only when something asks for sound.
  if (!engine_.headless()) openDevice();
}

void AudioModule::sceneEnding(Scene&) {
  // Nothing of the old scene may be called from the mixing thread once its objects start to go.
  for (AudioSourceComponent* s : sources_) s->detachFilters();
  // The cache compares scenes by address, and a later scene could be given the same one, so the
  // entry must not outlive this scene.
  mainCamera_ = nullptr;
  mainCameraScene_ = nullptr;
}

void AudioModule::afterInput() {
  for (auto& [name, microphone] : microphones_) {
    try {
      microphone->update();
    } catch (const std::exception& e) {
      engine_.log().warning("Audio: microphone '" + name + "': " + e.what());
      // A microphone whose update fails is stopped, and the loop goes on with the others.
      microphone->stop();
    }
  }
}

void AudioModule::placeListener() {
  GameObject* ears = listenerObject();
  if (!ears) return;
  const Vec3 position = ears->transform().position();
  const Quat rotation = ears->transform().rotation();
  // The device keeps its listener between frames, so an unmoved one needs no call; listenerPlaced_
  // makes sure the first placement is sent whatever its values.
  if (listenerPlaced_ && position == listenerPosition_ && rotation == listenerRotation_) return;
  device_->setListener(position, rotation);
  listenerPlaced_ = true;
  listenerPosition_ = position;
  listenerRotation_ = rotation;
}

void AudioModule::endFrame() {
  // Cleared before the early return, so a frame that mixes nothing does not leave the previous
  // frame's count standing.
  mixSamples_ = 0;
  // Tests the pointer and does not call device(), which would open a device in an engine that
  // never asked for sound.
  if (!device_) return;
  placeListener();
  // Components destroyed this frame are still alive here and leave their chains now, before they go.
  for (AudioSourceComponent* s : sources_) {
    engine_.guard(*s, "audio update", [&] { s->endFrame(); });
  }
  // Mixing comes after the listener and sources are updated, so the block is made with this
  // frame's state. A real output device is mixed by its own thread.
  if (device_->isLoopback()) mixFrame();
  reportProblems();
}

void AudioModule::mixFrame() {
  // Exactly the frames of the frame's unscaled time, carrying the fraction of a frame to the next.
  const double exact = static_cast<double>(engine_.time().unscaledDeltaTime) * device_->frequency() + frameRemainder_;
  // At 44100 Hz a frame of 0.125 s holds 5512.5 sample frames: 5512 are mixed and 0.5 is kept, so
  // the next such frame mixes 5513. The small addend saves a whole number that rounding left just
  // below itself; the remainder may then be a hair under zero, which the next sum evens out.
  const auto frames = static_cast<int64_t>(std::floor(exact + 1e-6));
  frameRemainder_ = exact - static_cast<double>(frames);
  const int channels = device_->channels();
  mixSamples_ = static_cast<size_t>(frames * channels);
  // The buffer only grows, so it can hold old samples past the end; mixSamples_ tells how much of
  // it belongs to this frame.
  if (mix_.size() < mixSamples_) mix_.resize(mixSamples_);
  try {
    device_->render(std::span<float>(mix_.data(), mixSamples_));
  } catch (const std::exception& e) {
    engine_.log().warning(std::string("Audio: ") + e.what());
    // A failed mix counts as no samples, and onMix is not called for it.
    mixSamples_ = 0;
    return;
  }
  if (!onMix) return;
  try {
    onMix(lastMix(), channels);
  } catch (const std::exception& e) {
    engine_.log().error(std::string("Audio: the mix receiver failed: ") + e.what());
  }
}

void AudioModule::reportProblems() {
  for (const std::string& text : device_->takeErrors()) engine_.log().warning("Audio: " + text);
  for (AudioSourceComponent* s : sources_)
    if (s->filters_) reportFilterFailures(*s->filters_);
}

// Failures come summed by list entry, so a filter that threw in 40 blocks makes one report, with
// its first error and "(in 40 blocks)" after it.
void AudioModule::reportFilterFailures(AudioFilterChain& chain) {
  for (AudioFilterChain::Failure& f : chain.takeFailures()) {
    std::string text = f.error;
    if (f.count > 1) text += " (in " + std::to_string(f.count) + " blocks)";
    engine_.reportFailure(f.component.get(), "onAudioFilterRead", std::runtime_error(text));
  }
}

}  // namespace somnia
