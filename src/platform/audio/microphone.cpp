/*
 * Records mono sound into a runtime clip by polling a sample feed, either an OpenAL capture device
 * or one passed in. start() builds the clip and a ring around it, and each update() moves what the
 * feed has gathered through the ring into the clip. Having a feed is what counts as recording; the
 * ring outlives it, so clip and position can still be read after a stop.
 */
#include "platform/audio/microphone.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/sound_file.h"

namespace somnia {
namespace {

constexpr int kMaxRecordSeconds = 3600;

// A capture device, read as 16-bit mono (the format every backend offers).
class CaptureDeviceFeed : public SampleFeed {
 public:
  // The device buffer never goes below 1024 samples: 48000 Hz gives 24000, while 1000 Hz gives
  // 1024 and not 500.
  CaptureDeviceFeed(const std::string& name, int frequency) {
    // Room for half a second between reads, more than a slow frame ever takes.
    device_ = alcCaptureOpenDevice(name.empty() ? nullptr : name.c_str(), static_cast<ALCuint>(frequency),
                                   AL_FORMAT_MONO16, std::max(frequency / 2, 1024));
    // Throwing from the constructor means the destructor does not run, so a null device is never
    // stopped or closed.
    if (!device_) {
      throw AudioError(name.empty() ? std::string("no microphone could be opened")
                                    : "microphone '" + name + "' could not be opened");
    }
    alcCaptureStart(device_);
  }
  ~CaptureDeviceFeed() override {
    alcCaptureStop(device_);
    alcCaptureCloseDevice(device_);
  }
  void read(std::vector<float>& out) override {
    ALCint available = 0;
    // The count is asked for first because OpenAL treats a request for more samples than are
    // available as an error.
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, &available);
    if (available <= 0) return;
    raw_.resize(static_cast<size_t>(available));
    alcCaptureSamples(device_, raw_.data(), available);
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    for (int16_t v : raw_) out.push_back(v / 32768.0f);
  }

 private:
  ALCdevice* device_ = nullptr;
  std::vector<int16_t> raw_;
};

// The names lie back to back, each ended by a zero, with an empty name closing the list. A null
// list gives no names.
std::vector<std::string> splitList(const ALCchar* list) {
  std::vector<std::string> names;
  for (const ALCchar* p = list; p && *p; p += std::char_traits<char>::length(p) + 1) names.emplace_back(p);
  return names;
}

}  // namespace

CaptureRing::CaptureRing(std::shared_ptr<AudioClip> clip, bool loop) : clip_(std::move(clip)), loop_(loop) {
  if (!clip_ || clip_->channels() != 1) throw AudioError("capture ring: needs a mono clip");
}

// Splits the input where the clip ends. With a 10-frame clip at position 8, five samples go in as
// two at frame 8 and, when looping, three at frame 0, leaving position 3. Without looping two are
// taken and the position stays at 10.
size_t CaptureRing::write(std::span<const float> samples) {
  size_t taken = 0;
  while (taken < samples.size() && !full_) {
    const size_t n = std::min<size_t>(samples.size() - taken, static_cast<size_t>(clip_->frames() - position_));
    clip_->setData(samples.subspan(taken, n), position_);
    taken += n;
    position_ += static_cast<int64_t>(n);
    if (position_ == clip_->frames()) {
      position_ = 0;
      full_ = !loop_;
    }
  }
  // A full non-looping clip reports its length, as its next sample would go past the end.
  if (full_) position_ = clip_->frames();
  return taken;
}

std::vector<std::string> Microphone::deviceNames() {
  return splitList(alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER));
}

std::string Microphone::defaultDeviceName() {
  const ALCchar* name = alcGetString(nullptr, ALC_CAPTURE_DEFAULT_DEVICE_SPECIFIER);
  return name ? name : "";
}

Microphone::Microphone() = default;
Microphone::~Microphone() = default;

std::shared_ptr<AudioClip> Microphone::start(const std::string& device, bool loop, int seconds, int frequency) {
  // Closes the old device before a new one is opened, perhaps the same one. A start that throws
  // therefore leaves nothing recording.
  stop();
  // Checked before the feed is made, so bad arguments never open a device; the other overload
  // checks the length again because it can be called directly.
  if (seconds < 1 || seconds > kMaxRecordSeconds)
    throw AudioError("microphone: recording length " + std::to_string(seconds) + " s is outside 1.." +
                     std::to_string(kMaxRecordSeconds));
  if (frequency < kMinClipFrequency || frequency > kMaxClipFrequency)
    throw AudioError("microphone: frequency " + std::to_string(frequency) + " Hz is outside " +
                     std::to_string(kMinClipFrequency) + ".." + std::to_string(kMaxClipFrequency));
  return start(std::make_unique<CaptureDeviceFeed>(device, frequency), loop, seconds, frequency);
}

std::shared_ptr<AudioClip> Microphone::start(std::unique_ptr<SampleFeed> feed, bool loop, int seconds, int frequency) {
  stop();
  if (!feed) throw AudioError("microphone: no sample feed");
  if (seconds < 1 || seconds > kMaxRecordSeconds)
    throw AudioError("microphone: recording length " + std::to_string(seconds) + " s is outside 1.." +
                     std::to_string(kMaxRecordSeconds));
  // Widened to 64 bits before multiplying, as this overload sets no limit on the frequency itself.
  // Ten seconds at 48000 Hz make 480000 frames.
  auto clip = AudioClip::create("microphone", 1, frequency, int64_t{seconds} * frequency);
  ring_ = std::make_unique<CaptureRing>(clip, loop);
  feed_ = std::move(feed);
  return clip;
}

void Microphone::update() {
  if (!feed_) return;
  // read() appends, so last frame's samples must go first or they would be written twice.
  incoming_.clear();
  feed_->read(incoming_);
  ring_->write(incoming_);
  if (ring_->full()) feed_.reset();  // a non-looping recording ends when its clip is full
}

// Dropping a device feed stops and closes the device in its destructor. The ring stays, which
// keeps clip() and position() valid.
void Microphone::stop() { feed_.reset(); }

bool Microphone::isRecording() const { return feed_ != nullptr; }

int64_t Microphone::position() const { return ring_ ? ring_->position() : 0; }

std::shared_ptr<AudioClip> Microphone::clip() const { return ring_ ? ring_->clip() : nullptr; }

}  // namespace somnia
