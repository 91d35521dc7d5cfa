#pragma once
// Shared state behind AudioDevice and AudioSource. Not part of the public interface.
// Declares the extension functions too, which the library exports.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <glm/vec3.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_source.h"

namespace somnia {

class AudioClip;
struct AudioDeviceCore;

// An OpenAL buffer holding a whole clip; shared by the voices playing it.
struct AlBuffer {
  ALuint id = 0;
  ~AlBuffer();
};

// A block of a streamed clip waiting in a source's queue.
struct QueuedBlock {
  ALuint buffer;
  int64_t start;  // first sample frame of the clip in this block
  int frames;
};

// One OpenAL source playing one clip: a source's main clip, or one of its one-shots.
struct Voice {
  ALuint source = 0;
  bool isMain = false;
  std::shared_ptr<AudioClip> clip;
  std::shared_ptr<AlBuffer> buffer;  // the whole clip, when not streamed
  bool streamed = false;
  bool active = false;  // started and not yet seen to have finished
  float volumeScale = 1.0f;
  // Stream path: the next frame to queue, whether the clip's end has been queued, and the ring.
  int64_t cursor = 0;
  bool ended = false;
  std::deque<QueuedBlock> queue;
  std::vector<ALuint> spare;
  // Output devices filter on the mixing thread outside the lock: blocks read but not yet filtered and
  // queued, whether to start playing once they are, and a number that changes whenever the voice restarts
  // or stops, so that blocks staged for an earlier start are dropped.
  int64_t stagedFrames = 0;
  bool playWhenQueued = false;
  uint64_t generation = 0;
};

// A block of a filtered stream read under the lock, filtered outside it, and queued under it again.
struct StagedBlock {
  SourceState* source = nullptr;  // compared against the live sources before it is dereferenced
  uint64_t generation = 0;
  int64_t start = 0;
  int frames = 0;
  int channels = 1;
  int clipFrequency = 0;
  std::vector<float> samples;  // kept between uses, so that staging allocates only while the pool grows
  std::shared_ptr<const std::function<void(std::span<float>, int)>> filter;
  bool failed = false;
  std::string failure;  // written on the mixing thread only when a filter throws
};

struct SourceState {
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  float blend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  glm::vec3 position{0.0f};
  // Shared so that the mixing thread can run it outside the lock while the main thread replaces it.
  std::shared_ptr<const AudioSource::Filter> filter;
  Voice main;
  std::vector<std::unique_ptr<Voice>> oneShots;
  int64_t pendingStart = -1;  // device frame at which a delayed play begins, or -1
  int64_t delayLeft = -1;     // frames of delay still to wait, kept while paused
  int64_t startOffset = 0;    // clip frame the next play() starts from
  bool paused = false;
};

struct BufferCacheEntry {
  std::weak_ptr<AudioClip> clip;
  uint64_t version = 0;
  std::shared_ptr<AlBuffer> buffer;
};

struct AudioDeviceCore {
  ~AudioDeviceCore();

  // Makes this device's context current on the calling thread.
  void bind();
  int64_t clock() const;  // frames mixed so far; caller holds the mutex

  // All below expect the mutex held and the context bound.
  void applyParams(SourceState& s, Voice& v);
  void applyAll(SourceState& s);
  bool beginVoice(SourceState& s, Voice& v, const std::shared_ptr<AudioClip>& clip, int64_t offset);
  void stopVoice(Voice& v);
  void destroyVoice(Voice& v);
  void startMain(SourceState& s);
  void refresh(SourceState& s, Voice& v);
  void fillStream(SourceState& s, Voice& v, int64_t aheadDeviceFrames);
  // A spare buffer of the voice's ring, or a new one; 0 (with an error noted) when none can be made.
  ALuint streamBuffer(Voice& v);
  void restartStream(SourceState& s, Voice& v, int64_t frame);
  int64_t voiceFrame(Voice& v);
  void startDue(int64_t now);
  void serviceStreams(int64_t aheadDeviceFrames);
  std::shared_ptr<AlBuffer> cachedBuffer(const std::shared_ptr<AudioClip>& clip);
  void renderLocked(float* out, int64_t frames);
  void mixerLoop();
  // Output devices: reads the next block of a filtered stream into `incoming`, for the mixing thread.
  void stageBlock(SourceState& s, Voice& v, int frames);
  // Mixing thread, no lock held: every staged block through its filter.
  void filterStaged();
  // Under the lock again: queues the filtered blocks whose voices still play the same start.
  void queueStaged();
  void error(std::string text);

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  std::string name;
  int frequency = 0;
  int channels = 2;
  bool hrtf = false;
  std::string hrtfStatus;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  LPALCGETINTEGER64VSOFT getInteger64 = nullptr;

  std::mutex mutex;
  std::vector<std::unique_ptr<SourceState>> sources;
  glm::vec3 listenerPosition{0.0f};
  glm::vec3 listenerForward{0.0f, 0.0f, 1.0f};
  glm::vec3 listenerUp{0.0f, 1.0f, 0.0f};
  glm::vec3 listenerRight{1.0f, 0.0f, 0.0f};
  float masterVolume = 1.0f;
  int64_t renderedFrames = 0;   // loopback clock
  double frameRemainder = 0.0;  // part of a frame owed by renderSeconds()
  std::unordered_map<uint64_t, BufferCacheEntry> buffers;
  int uploadsSincePurge = 0;
  std::vector<std::string> errors;
  std::vector<float> scratch;

  // Output devices: blocks staged under the lock (incoming) and those being filtered (filtering).
  std::vector<StagedBlock> incoming, filtering;
  size_t incomingCount = 0, filteringCount = 0;
  uint64_t nextGeneration = 1;

  std::thread mixer;
  std::atomic<bool> stopMixer{false};
};

}  // namespace somnia
