/*
 * Plays audio clips through OpenAL Soft. A source has a main voice and a pool of one-shot voices,
 * and a voice either plays one cached buffer or streams its clip in blocks. On an output device
 * mixerLoop() starts delayed sounds, refills streams and runs filters on its own thread; on a
 * loopback device render() does this in the caller's thread. Playback state is guarded by the
 * core's mutex, and bind() must follow the lock before AL calls, because contexts are set per
 * thread. Output blocks for a filter are staged under the lock, filtered without it, then queued
 * under it again.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <glm/geometric.hpp>
#include <utility>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_error.h"
#include "platform/audio/audio_internal.h"

namespace somnia {
namespace {

// Streamed clips are cut into blocks of this many frames; each block goes through the filter once.
constexpr int kStreamBlockFrames = 1024;
// The loopback mixer renders at most this many frames between stream refills.
constexpr int64_t kRenderChunkFrames = 256;
// Extra clip frames kept queued beyond what the next mix needs, for the resampler's look-ahead.
constexpr int64_t kResamplerPadding = 64;
// The output mixer thread wakes this often and keeps this much audio queued ahead.
constexpr auto kMixerTick = std::chrono::milliseconds(5);
// Twenty mixer ticks' worth, so a few late wake-ups do not run a stream dry. At 48000 Hz it is
// 4800 frames.
constexpr double kMixerAheadSeconds = 0.1;
constexpr size_t kMaxOneShotsPerSource = 32;
constexpr ALCint kMonoSources = 1024;
constexpr ALCint kStereoSources = 64;

// The context this thread bound last, so that bind() can skip the call when it is still the right
// one. With several devices open, one thread may switch between contexts.
thread_local ALCcontext* boundContext = nullptr;

ALenum formatFor(int channels) { return channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32; }

std::string describeHrtf(ALCint status) {
  switch (status) {
    case ALC_HRTF_DISABLED_SOFT:
      return "off";
    case ALC_HRTF_ENABLED_SOFT:
      return "on";
    case ALC_HRTF_DENIED_SOFT:
      return "off: denied by the user's configuration";
    case ALC_HRTF_REQUIRED_SOFT:
      return "on: required by the user's configuration";
    case ALC_HRTF_HEADPHONES_DETECTED_SOFT:
      return "on: headphones detected";
    case ALC_HRTF_UNSUPPORTED_FORMAT_SOFT:
      return "off: not supported for this output format";
    default:
      return "unknown (" + std::to_string(status) + ")";
  }
}

// NaN and both infinities give the lower bound, not the nearest one: an infinite volume becomes 0,
// not 1.
float clampFinite(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Core

AlBuffer::~AlBuffer() {
  // OpenAL refuses to delete a buffer that is still attached to a source, which is why stopVoice()
  // detaches it before dropping its reference.
  if (id != 0) alDeleteBuffers(1, &id);
}

AudioDeviceCore::~AudioDeviceCore() {
  // The mixer takes the mutex in each round, so it must be joined before the lock is taken here;
  // joining with the lock held could wait forever.
  if (mixer.joinable()) {
    stopMixer = true;
    mixer.join();
  }
  std::lock_guard lock(mutex);
  bind();
  // The order matters: voices let go of their buffers, the buffers go while their context is still
  // bound, then the context is destroyed, and the device is closed last.
  for (auto& s : sources) {
    destroyVoice(s->main);
    for (auto& v : s->oneShots) destroyVoice(*v);
  }
  sources.clear();
  buffers.clear();
  alcSetThreadContext(nullptr);
  boundContext = nullptr;
  if (context) alcDestroyContext(context);
  if (device) alcCloseDevice(device);
}

void AudioDeviceCore::bind() {
  if (boundContext != context) {
    alcSetThreadContext(context);
    boundContext = context;
  }
}

// Loopback time is the number of frames rendered, so delays come out the same on each run. An
// output device reports nanoseconds, which are turned into frames: 500,000,000 ns at 48000 Hz is
// frame 24000.
int64_t AudioDeviceCore::clock() const {
  if (loopback || !getInteger64) return renderedFrames;
  ALCint64SOFT nanoseconds = 0;
  getInteger64(device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  return static_cast<int64_t>(static_cast<double>(nanoseconds) * frequency / 1e9);
}

void AudioDeviceCore::error(std::string text) {
  // The cap keeps an error that repeats on each mixer tick from growing the list without end. Once
  // 256 are waiting, new ones are dropped until takeErrors() empties the list.
  if (errors.size() < 256) errors.push_back(std::move(text));
}

void AudioDeviceCore::applyParams(SourceState& s, Voice& v) {
  // There is no AL source until the first beginVoice(), which calls this again once it has made
  // one.
  if (v.source == 0) return;
  alSourcef(v.source, AL_PITCH, s.pitch);
  float gain = s.volume * v.volumeScale;
  // Plain 2D: no spatialising and no distance, so the gain is just the source volume times the
  // voice's scale.
  if (s.blend <= 0.0f) {
    alSourcei(v.source, AL_SOURCE_SPATIALIZE_SOFT, AL_FALSE);
    alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(v.source, AL_SOURCE_RADIUS, 0.0f);
  } else {
    // Listener space in OpenAL's terms: +x right, +y up, -z ahead.
    const glm::vec3 d = s.position - listenerPosition;
    const glm::vec3 rel{glm::dot(d, listenerRight), glm::dot(d, listenerUp), -glm::dot(d, listenerForward)};
    const float distance = glm::length(rel);
    // With a range of 1 to 500 and a distance of 4, the attenuation is 0.25; at blend 0.5 the gain
    // factor is 1 - 0.75 * 0.5 = 0.625. Closer than minDistance the factor stays 1, and beyond
    // maxDistance it falls no further.
    const float clamped = std::clamp(distance, s.minDistance, s.maxDistance);
    const float attenuation = s.minDistance / clamped;
    gain *= 1.0f + (attenuation - 1.0f) * s.blend;
    // Direction only (distance is handled by the gain above). A blend below 1 widens the source
    // towards all around the listener, which is how it turns into plain 2D.
    const glm::vec3 dir = distance > 1e-6f ? rel / distance : glm::vec3(0.0f);
    alSourcei(v.source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
    alSource3f(v.source, AL_POSITION, dir.x, dir.y, dir.z);
    // The source sits one unit away, so the radius is measured against 1. Blend 0.5 gives radius
    // 1, which just reaches the listener, and blend 0.25 gives 3, well around it. The 2D branch
    // above has already taken blend 0, so the division holds.
    alSourcef(v.source, AL_SOURCE_RADIUS, s.blend >= 1.0f ? 0.0f : (1.0f - s.blend) / s.blend);
  }
  alSourcef(v.source, AL_GAIN, gain);
}

void AudioDeviceCore::applyAll(SourceState& s) {
  applyParams(s, s.main);
  for (auto& v : s.oneShots) applyParams(s, *v);
}

std::shared_ptr<AlBuffer> AudioDeviceCore::cachedBuffer(const std::shared_ptr<AudioClip>& clip) {
  // For a clip not seen before this adds an empty entry, which both failure paths below take out
  // again.
  BufferCacheEntry& entry = buffers[clip->id()];
  // The version is read before the samples. If another thread writes in between, the buffer is
  // newer than its number and is merely uploaded once more next time. The other way round, old
  // samples could be kept under the new number.
  const uint64_t version = clip->version();
  if (entry.buffer && entry.version == version) return entry.buffer;

  const std::vector<float> samples = clip->samples();
  auto buffer = std::make_shared<AlBuffer>();
  alGetError();
  alGenBuffers(1, &buffer->id);
  if (alGetError() != AL_NO_ERROR) {
    buffer->id = 0;
    buffers.erase(clip->id());
    return nullptr;
  }
  alBufferData(buffer->id, formatFor(clip->channels()), samples.data(),
               static_cast<ALsizei>(samples.size() * sizeof(float)), clip->frequency());
  if (alGetError() != AL_NO_ERROR) {
    // The new buffer is not in the cache yet, so returning drops its last reference and deletes
    // it.
    buffers.erase(clip->id());
    return nullptr;
  }
  // A voice still playing the previous version holds its own reference, so that buffer lives until
  // the voice stops.
  entry = {clip, version, buffer};
  // Entries do not keep their clips alive, so those of clips that are gone pile up, each with its
  // AL buffer. Every 64th upload sweeps them out.
  if (++uploadsSincePurge >= 64) {
    uploadsSincePurge = 0;
    std::erase_if(buffers, [](const auto& item) { return item.second.clip.expired(); });
  }
  return buffer;
}

bool AudioDeviceCore::beginVoice(SourceState& s, Voice& v, const std::shared_ptr<AudioClip>& clip, int64_t offset) {
  stopVoice(v);
  if (v.source == 0) {
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      v.source = 0;
      error("no free voice to play '" + clip->name() + "'");
      return false;
    }
    // These two hold for the life of the AL source: positions are relative to the listener, and AL
    // applies no distance falloff of its own.
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  v.clip = clip;
  // Filters apply to the main voice only, so a one-shot is streamed just when its clip is a
  // runtime clip.
  v.streamed = (v.isMain && s.filter) || clip->isRuntime();
  applyParams(s, v);
  if (v.streamed) {
    // fillStream() loops by wrapping the cursor. AL_LOOPING would repeat whatever blocks happen to
    // be queued.
    alSourcei(v.source, AL_LOOPING, AL_FALSE);
    v.cursor = offset;
    v.ended = false;
    // Loopback rendering tops streams up before each chunk, so one chunk ahead is enough. The
    // mixer thread only comes by now and then and needs the full reserve.
    fillStream(s, v, loopback ? kRenderChunkFrames : static_cast<int64_t>(kMixerAheadSeconds * frequency));
    if (v.queue.empty() && v.stagedFrames > 0) {
      v.playWhenQueued = true;  // the mixing thread starts it once its first blocks are filtered
      v.active = true;
      return true;
    }
  } else {
    // The voice keeps a reference of its own, so the buffer outlives its cache entry for as long
    // as it is attached.
    v.buffer = cachedBuffer(clip);
    if (!v.buffer) {
      error("audio clip '" + clip->name() + "' could not be handed to the mixer");
      v.clip.reset();
      return false;
    }
    alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer->id));
    alSourcei(v.source, AL_LOOPING, v.isMain && s.loop ? AL_TRUE : AL_FALSE);
    // The offset refers to the attached buffer, so it can only be set after AL_BUFFER.
    alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(offset));
  }
  alSourcePlay(v.source);
  v.active = true;
  return true;
}

// Brings the voice to rest but keeps its AL source and stream buffers for the next start.
void AudioDeviceCore::stopVoice(Voice& v) {
  if (v.source != 0) {
    // A source must be stopped before its buffers can be taken away. With no buffer attached it
    // may next be used either for a single buffer or for a queue.
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);  // also empties a stream's queue
  }
  for (const QueuedBlock& block : v.queue) v.spare.push_back(block.buffer);
  v.queue.clear();
  v.buffer.reset();
  v.clip.reset();
  v.active = false;
  v.ended = false;
  v.stagedFrames = 0;
  v.playWhenQueued = false;
  // Blocks staged earlier carry the old number, so queueStaged() recognises them as stale and
  // drops them.
  v.generation = nextGeneration++;
}

void AudioDeviceCore::destroyVoice(Voice& v) {
  // After this the stream's buffers are all in `spare` and none is attached, so they can be
  // deleted.
  stopVoice(v);
  if (!v.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(v.spare.size()), v.spare.data());
  v.spare.clear();
  if (v.source != 0) alDeleteSources(1, &v.source);
  v.source = 0;
}

void AudioDeviceCore::startMain(SourceState& s) {
  if (!s.clip) {
    stopVoice(s.main);
    return;
  }
  // The position that setTime() stored while the source was idle serves for one start only. A clip
  // has at least one frame, so the upper bound is never below 0.
  const int64_t offset = std::clamp<int64_t>(s.startOffset, 0, s.clip->frames() - 1);
  s.startOffset = 0;
  beginVoice(s, s.main, s.clip, offset);
}

// Reuses a buffer that has been played before making a new one. Returns 0 when none can be made;
// fillStream() then stops without moving the cursor, and a later refill tries the same block
// again.
ALuint AudioDeviceCore::streamBuffer(Voice& v) {
  ALuint id = 0;
  if (!v.spare.empty()) {
    id = v.spare.back();
    v.spare.pop_back();
    return id;
  }
  alGetError();
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    error("out of stream buffers for '" + (v.clip ? v.clip->name() : std::string()) + "'");
    return 0;
  }
  return id;
}

// Takes back the blocks already played, then adds new ones until enough unplayed audio is waiting
// for `aheadDeviceFrames` of output. The caller must hold the lock with the context bound.
void AudioDeviceCore::fillStream(SourceState& s, Voice& v, int64_t aheadDeviceFrames) {
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  // v.queue mirrors AL's own queue in the same order, so its front is the buffer that AL hands
  // back.
  while (processed-- > 0 && !v.queue.empty()) {
    ALuint id = 0;
    alSourceUnqueueBuffers(v.source, 1, &id);
    v.spare.push_back(v.queue.front().buffer);
    v.queue.pop_front();
  }
  ALint offset = 0;
  alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
  // AL counts the offset from the start of the first block still queued. Two blocks of 1024 with
  // an offset of 300 leave 1748 frames. Staged blocks count too, or they would be staged again on
  // the next tick.
  int64_t unplayed = -offset + v.stagedFrames;
  for (const QueuedBlock& block : v.queue) unplayed += block.frames;

  const AudioClip& clip = *v.clip;
  // Clip frames used up per device frame. A 44100 Hz clip at pitch 2 on a 48000 Hz device gives
  // 1.8375, so 256 frames ahead need 471 clip frames, 535 with the padding.
  const double rate = static_cast<double>(s.pitch) * clip.frequency() / frequency;
  const int64_t want =
      static_cast<int64_t>(std::ceil(static_cast<double>(aheadDeviceFrames) * rate)) + kResamplerPadding;
  const bool loop = v.isMain && s.loop;
  while (!v.ended && unplayed < want) {
    // Blocks are cut at the end of the clip, so a read does not wrap and each block covers one
    // unbroken stretch. A clip of 2500 frames is cut into 1024, 1024 and 452.
    const int frames = static_cast<int>(std::min<int64_t>(kStreamBlockFrames, clip.frames() - v.cursor));
    if (!loopback && v.isMain && s.filter) {
      // The filter runs on the mixing thread without the lock, concurrently with the frame.
      stageBlock(s, v, frames);
      unplayed += frames;
      v.cursor += frames;
      if (v.cursor >= clip.frames()) {
        v.cursor = 0;
        v.ended = !loop;
      }
      continue;
    }
    scratch.resize(static_cast<size_t>(frames * clip.channels()));
    clip.getData(scratch, v.cursor);
    if (v.isMain && s.filter) {
      try {
        (*s.filter)(std::span<float>(scratch), clip.channels());
      } catch (const std::exception& e) {
        // Thrown on the mixing thread, it would end the program: drop the filter instead.
        error("filter on the source playing '" + clip.name() + "' failed and was removed: " + e.what());
        // This block is still queued, as the filter left it, and later ones go out unfiltered. The
        // voice stays a stream.
        s.filter = nullptr;
      } catch (...) {
        error("filter on the source playing '" + clip.name() + "' failed and was removed");
        s.filter = nullptr;
      }
    }
    const ALuint id = streamBuffer(v);
    if (id == 0) return;
    alBufferData(id, formatFor(clip.channels()), scratch.data(), static_cast<ALsizei>(scratch.size() * sizeof(float)),
                 clip.frequency());
    alSourceQueueBuffers(v.source, 1, &id);
    v.queue.push_back({id, v.cursor, frames});
    unplayed += frames;
    v.cursor += frames;
    if (v.cursor >= clip.frames()) {
      v.cursor = 0;
      v.ended = !loop;
    }
  }
}

// Seeks in a stream by throwing away what is queued and filling again from `frame`. Unlike
// stopVoice() it keeps the clip and leaves the voice active. It starts the AL source playing, so a
// caller whose source is paused must pause it again.
void AudioDeviceCore::restartStream(SourceState& s, Voice& v, int64_t frame) {
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  for (const QueuedBlock& block : v.queue) v.spare.push_back(block.buffer);
  v.queue.clear();
  v.cursor = frame;
  v.ended = false;
  v.stagedFrames = 0;
  // Blocks staged for the old position must not be queued behind the new ones.
  v.generation = nextGeneration++;
  fillStream(s, v, loopback ? kRenderChunkFrames : static_cast<int64_t>(kMixerAheadSeconds * frequency));
  if (v.queue.empty() && v.stagedFrames > 0) v.playWhenQueued = true;
  else alSourcePlay(v.source);
}

// Walks the queue to find the block being heard, which also gives the right answer across a loop.
// With blocks of 452 frames from 2048 and 1024 frames from 0, an offset of 500 lies 48 frames into
// the second one, so the result is 48 and not 2548.
int64_t AudioDeviceCore::voiceFrame(Voice& v) {
  ALint offset = 0;
  alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
  if (!v.streamed) return offset;
  int64_t left = offset;
  for (const QueuedBlock& block : v.queue) {
    if (left < block.frames) return block.start + left;
    left -= block.frames;
  }
  return v.cursor;
}

// Nothing announces that a sound has ended, so voices are polled: one that AL has stopped and that
// has nothing left to play becomes inactive. Call this before relying on v.active.
void AudioDeviceCore::refresh(SourceState& s, Voice& v) {
  // A voice waiting for its first filtered blocks may look stopped to AL and must not be taken for
  // finished.
  if (!v.active || v.source == 0 || v.playWhenQueued) return;
  ALint state = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  if (state != AL_STOPPED) return;
  if (v.streamed) {
    // Even with 0 frames ahead this tops up to the resampler padding, so a stream with clip left
    // gets new blocks queued or staged. If both are missing afterwards, the clip has been played
    // out.
    fillStream(s, v, 0);  // takes back what was played
    if (!v.queue.empty()) {
      alSourcePlay(v.source);  // the mixer ran dry before the end: carry on
      return;
    }
    if (v.stagedFrames > 0) {
      v.playWhenQueued = true;  // its next blocks are being filtered
      return;
    }
  }
  stopVoice(v);
}

// A pendingStart of -1 means that none is waiting. It is reset before the start so that each delay
// fires once.
void AudioDeviceCore::startDue(int64_t now) {
  for (auto& s : sources) {
    if (s->pendingStart >= 0 && s->pendingStart <= now) {
      s->pendingStart = -1;
      startMain(*s);
    }
  }
}

void AudioDeviceCore::serviceStreams(int64_t aheadDeviceFrames) {
  for (auto& s : sources) {
    auto service = [&](Voice& v) {
      if (!v.active) return;
      if (v.streamed) fillStream(*s, v, aheadDeviceFrames);
      // On a loopback device finished voices are only noticed when a call on their source
      // refreshes them.
      if (!loopback) refresh(*s, v);
    };
    service(s->main);
    for (auto& v : s->oneShots) service(*v);
  }
}

void AudioDeviceCore::renderLocked(float* out, int64_t frames) {
  bind();
  startDue(renderedFrames);
  int64_t done = 0;
  while (done < frames) {
    int64_t chunk = std::min(frames - done, kRenderChunkFrames);
    for (auto& s : sources) {
      // Ends the chunk where the next delayed sound begins, so it starts on its exact frame. At
      // frame 100 with a start due at 150, only 50 frames are rendered first.
      if (s->pendingStart > renderedFrames) chunk = std::min(chunk, s->pendingStart - renderedFrames);
    }
    // Refilling must come before rendering, since the mixer can only use what is already queued.
    serviceStreams(chunk);
    renderSamples(device, out + done * channels, static_cast<ALCsizei>(chunk));
    renderedFrames += chunk;
    done += chunk;
    // A start that falls on the end of this chunk begins now, in time for the next one.
    startDue(renderedFrames);
  }
}

// Copies the next stretch of the clip, with what is needed to filter and queue it later, so that
// filtering touches neither the voice nor the clip.
void AudioDeviceCore::stageBlock(SourceState& s, Voice& v, int frames) {
  // Used entries stay in the vector and incomingCount tells how many are current, so their sample
  // memory is reused from round to round.
  if (incomingCount == incoming.size()) incoming.emplace_back();
  StagedBlock& b = incoming[incomingCount++];
  b.source = &s;
  b.generation = v.generation;
  b.start = v.cursor;
  b.frames = frames;
  b.channels = v.clip->channels();
  b.clipFrequency = v.clip->frequency();
  b.samples.resize(static_cast<size_t>(frames * b.channels));
  v.clip->getData(b.samples, v.cursor);
  // The block shares ownership of the filter, so setFilter() can replace it while the old one is
  // still running.
  b.filter = s.filter;
  b.failed = false;
  v.stagedFrames += frames;
}

// Runs on the mixer thread without the lock. That works because `filtering` belongs to this thread
// between the swap and queueStaged(). A failure is stored as text, since the error list may only
// be touched under the lock.
void AudioDeviceCore::filterStaged() {
  for (size_t i = 0; i < filteringCount; ++i) {
    StagedBlock& b = filtering[i];
    try {
      (*b.filter)(std::span<float>(b.samples), b.channels);
    } catch (const std::exception& e) {
      b.failed = true;
      b.failure = e.what();
    } catch (...) {
      b.failed = true;
      b.failure = "an unknown exception";
    }
  }
}

// Hands the filtered blocks to their voices. Sources may have been released, stopped or moved
// elsewhere while the lock was free, so each block is checked against the current state first.
void AudioDeviceCore::queueStaged() {
  for (size_t i = 0; i < filteringCount; ++i) {
    StagedBlock& b = filtering[i];
    b.filter.reset();
    // The stored pointer is only compared, not followed, until the source is found among the live
    // ones.
    auto live = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.get() == b.source; });
    if (live == sources.end()) continue;  // the source was released meanwhile
    SourceState& s = **live;
    Voice& v = s.main;
    if (v.generation != b.generation || v.source == 0) continue;  // restarted or stopped meanwhile
    // From here the frames count through v.queue instead, so fillStream() does not count them
    // twice.
    v.stagedFrames -= b.frames;
    // A block whose filter threw is queued all the same, as the filter left it, so the sound goes
    // on without a gap.
    if (b.failed) {
      error("filter on the source playing '" + (v.clip ? v.clip->name() : std::string()) +
            "' failed and was removed: " + b.failure);
      s.filter = nullptr;
    }
    const ALuint id = streamBuffer(v);
    if (id == 0) continue;
    alBufferData(id, formatFor(b.channels), b.samples.data(), static_cast<ALsizei>(b.samples.size() * sizeof(float)),
                 b.clipFrequency);
    alSourceQueueBuffers(v.source, 1, &id);
    v.queue.push_back({id, b.start, b.frames});
  }
  filteringCount = 0;
  for (auto& s : sources) {
    Voice& v = s->main;
    // A paused source keeps its flag, and a later round sees to it after unpause().
    if (!v.playWhenQueued || v.queue.empty() || s->paused) continue;
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // AL restarts a source from the beginning when told to play while it is playing, so the state
    // is checked first.
    if (state != AL_PLAYING) alSourcePlay(v.source);
    v.playWhenQueued = false;
  }
}

// One round stages blocks under the lock, filters them without it and queues them under it again.
// A slow filter therefore delays the mixer but does not hold up threads that call into the device.
void AudioDeviceCore::mixerLoop() {
  while (!stopMixer) {
    {
      std::lock_guard lock(mutex);
      bind();
      startDue(clock());
      serviceStreams(static_cast<int64_t>(kMixerAheadSeconds * frequency));
      // queueStaged() left filteringCount at 0, so the swap also empties `incoming`. Blocks that
      // other threads stage from now on wait for the next round.
      std::swap(incoming, filtering);
      std::swap(incomingCount, filteringCount);
    }
    filterStaged();  // concurrently with the frame: the main thread may use the device meanwhile
    {
      std::lock_guard lock(mutex);
      bind();
      queueStaged();
    }
    std::this_thread::sleep_for(kMixerTick);
  }
  // Lets go of the context on this thread, because the core's destructor destroys it right after
  // joining.
  alcSetThreadContext(nullptr);
  boundContext = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Device

namespace {

// The part of opening that both kinds of device share; core->device must be open already.
// Frequency and HRTF are read back because the device may not grant what was asked. If this
// throws, the core's destructor closes the device.
std::shared_ptr<AudioDeviceCore> finishCore(std::shared_ptr<AudioDeviceCore> core, const ALCint* attributes) {
  core->context = alcCreateContext(core->device, attributes);
  if (!core->context) {
    throw AudioError("audio device '" + core->name + "': the mixer could not be set up (ALC error " +
                     std::to_string(alcGetError(core->device)) + ")");
  }
  core->getInteger64 =
      reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(core->device, "alcGetInteger64vSOFT"));
  ALCint value = 0;
  alcGetIntegerv(core->device, ALC_FREQUENCY, 1, &value);
  core->frequency = value > 0 ? value : 48000;
  value = 0;
  alcGetIntegerv(core->device, ALC_HRTF_SOFT, 1, &value);
  core->hrtf = value == ALC_TRUE;
  value = ALC_HRTF_DISABLED_SOFT;
  alcGetIntegerv(core->device, ALC_HRTF_STATUS_SOFT, 1, &value);
  core->hrtfStatus = describeHrtf(value);
  if (core->hrtf) {
    if (const ALCchar* hrtfName = alcGetString(core->device, ALC_HRTF_SPECIFIER_SOFT))
      core->hrtfStatus += std::string(" (") + hrtfName + ")";
  }
  std::lock_guard lock(core->mutex);
  core->bind();
  alDistanceModel(AL_NONE);  // distance is applied by our own gain, see applyParams
  return core;
}

}  // namespace

AudioDevice::AudioDevice(std::shared_ptr<AudioDeviceCore> core) : core_(std::move(core)) {}
// Sources hold the core too, so it lives on, mixer thread included, until the last of them has
// been released.
AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::openOutput(const OutputDeviceOptions& options) {
  auto core = std::make_shared<AudioDeviceCore>();
  core->device = alcOpenDevice(options.deviceName.empty() ? nullptr : options.deviceName.c_str());
  if (!core->device) {
    throw AudioError(options.deviceName.empty()
                         ? std::string("no audio output device could be opened")
                         : "audio output device '" + options.deviceName + "' could not be opened");
  }
  const ALCchar* deviceName = alcGetString(core->device, ALC_DEVICE_SPECIFIER);
  core->name = deviceName ? deviceName : options.deviceName;
  std::vector<ALCint> attributes{ALC_HRTF_SOFT,      options.hrtf ? ALC_TRUE : ALC_FALSE,
                                 ALC_MONO_SOURCES,   kMonoSources,
                                 ALC_STEREO_SOURCES, kStereoSources};
  if (options.frequency > 0) attributes.insert(attributes.end(), {ALC_FREQUENCY, options.frequency});
  // ALC reads the list as pairs of key and value up to a single 0. Without a frequency entry the
  // device picks its own rate.
  attributes.push_back(0);
  finishCore(core, attributes.data());
  // Started last, because the loop needs the context and frequency that finishCore() sets up. It
  // captures a raw pointer: a shared one would keep the core alive, so the destructor that stops
  // the thread would not run.
  core->mixer = std::thread([raw = core.get()] { raw->mixerLoop(); });
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(core)));
}

std::unique_ptr<AudioDevice> AudioDevice::openLoopback(const LoopbackDeviceOptions& options) {
  if (options.channels != 1 && options.channels != 2)
    throw AudioError("loopback audio device: " + std::to_string(options.channels) + " channels; must be 1 or 2");
  if (options.frequency < 8000 || options.frequency > 192000)
    throw AudioError("loopback audio device: frequency " + std::to_string(options.frequency) +
                     " Hz is outside 8000..192000");
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    throw AudioError("loopback audio device: the mixer library lacks ALC_SOFT_loopback");
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  auto core = std::make_shared<AudioDeviceCore>();
  core->loopback = true;
  core->name = "loopback";
  core->channels = options.channels;
  core->renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  // The device is opened only when all three functions were found; otherwise it stays null and the
  // error below is thrown.
  core->device = open && supported && core->renderSamples ? open(nullptr) : nullptr;
  if (!core->device) throw AudioError("loopback audio device could not be opened");
  const ALCenum layout = options.channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT;
  if (!supported(core->device, options.frequency, layout, ALC_FLOAT_SOFT))
    throw AudioError("loopback audio device: " + std::to_string(options.channels) + " channels of float at " +
                     std::to_string(options.frequency) + " Hz is not supported");
  // The limiter is switched off because it would turn loud passages down, and the rendered samples
  // would no longer be the plain mix.
  const ALCint attributes[] = {ALC_FREQUENCY,
                               options.frequency,
                               ALC_FORMAT_CHANNELS_SOFT,
                               layout,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_HRTF_SOFT,
                               options.hrtf ? ALC_TRUE : ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               ALC_MONO_SOURCES,
                               kMonoSources,
                               ALC_STEREO_SOURCES,
                               kStereoSources,
                               0};
  finishCore(core, attributes);
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(core)));
}

std::vector<std::string> AudioDevice::outputDeviceNames() {
  std::vector<std::string> names;
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
  const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  // A run of NUL-terminated names ending with an empty one.
  for (const ALCchar* p = list; p && *p; p += std::char_traits<char>::length(p) + 1) names.emplace_back(p);
  return names;
}

bool AudioDevice::isLoopback() const { return core_->loopback; }
const std::string& AudioDevice::name() const { return core_->name; }
int AudioDevice::frequency() const { return core_->frequency; }
int AudioDevice::channels() const { return core_->channels; }
bool AudioDevice::hrtfEnabled() const { return core_->hrtf; }
const std::string& AudioDevice::hrtfStatus() const { return core_->hrtfStatus; }

// The core owns the state and the AudioSource only points to it. Each state is allocated by
// itself, so the pointer holds while the list of sources grows.
AudioSource AudioDevice::createSource() {
  std::lock_guard lock(core_->mutex);
  auto state = std::make_unique<SourceState>();
  // Marks the one voice that loops and runs through the filter; one-shots do neither.
  state->main.isMain = true;
  SourceState* raw = state.get();
  core_->sources.push_back(std::move(state));
  return AudioSource(core_, raw);
}

void AudioDevice::setListener(const glm::vec3& position, const glm::vec3& forward, const glm::vec3& up) {
  std::lock_guard lock(core_->mutex);
  core_->bind();
  glm::vec3 f = glm::length(forward) > 1e-6f ? glm::normalize(forward) : glm::vec3(0, 0, 1);
  glm::vec3 r = glm::cross(up, f);  // left-handed: right = up x forward
  // An `up` that is parallel to forward gives no right axis, so another helper is used: world up,
  // or -z when looking almost straight up or down.
  if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, -1), f);
  r = glm::normalize(r);
  core_->listenerPosition = position;
  core_->listenerForward = f;
  core_->listenerRight = r;
  // Worked out again so that the three axes stand at right angles even when `up` did not. Forward
  // (0,0,1) with up (0,1,0) gives right (1,0,0) and the same up.
  core_->listenerUp = glm::cross(f, r);
  // Voices store their position relative to the listener, so all of them change when it moves.
  for (auto& s : core_->sources) core_->applyAll(*s);
}

void AudioDevice::setListener(const glm::vec3& position, const glm::quat& rotation) {
  setListener(position, rotation * glm::vec3(0, 0, 1), rotation * glm::vec3(0, 1, 0));
}

glm::vec3 AudioDevice::listenerPosition() const {
  std::lock_guard lock(core_->mutex);
  return core_->listenerPosition;
}

void AudioDevice::setMasterVolume(float volume) {
  std::lock_guard lock(core_->mutex);
  core_->bind();
  core_->masterVolume = clampFinite(volume, 0.0f, 1.0f);
  // Set on AL's listener, which scales the whole mix, so the voices need no update.
  alListenerf(AL_GAIN, core_->masterVolume);
}

float AudioDevice::masterVolume() const {
  std::lock_guard lock(core_->mutex);
  return core_->masterVolume;
}

std::vector<float> AudioDevice::render(int64_t frames) {
  if (frames < 0) throw AudioError("audio render: negative frame count " + std::to_string(frames));
  std::vector<float> out(static_cast<size_t>(frames * core_->channels));
  render(out);
  return out;
}

void AudioDevice::render(std::span<float> out) {
  if (!core_->loopback)
    throw AudioError("audio device '" + core_->name + "' mixes by itself; render() is for loopback");
  if (out.size() % static_cast<size_t>(core_->channels) != 0)
    throw AudioError("audio render: " + std::to_string(out.size()) + " samples is not a whole number of " +
                     std::to_string(core_->channels) + "-channel frames");
  std::lock_guard lock(core_->mutex);
  core_->renderLocked(out.data(), static_cast<int64_t>(out.size()) / core_->channels);
}

// Carries the fraction of a frame over to the next call, so many short steps add up. At 48000 Hz a
// step of 1/70 s is 685.71 frames: the first call renders 685, the second 686.
std::vector<float> AudioDevice::renderSeconds(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0.0)
    throw AudioError("audio render: " + std::to_string(seconds) + " s is not a time to render");
  // The braces give up the lock before render() takes it.
  int64_t frames = 0;
  {
    std::lock_guard lock(core_->mutex);
    const double exact = seconds * core_->frequency + core_->frameRemainder;
    // A hair of tolerance so that sums of rounded frame times such as 70 x 1/70 s come out whole.
    frames = static_cast<int64_t>(std::floor(exact + 1e-6));
    // May come out a hair below zero when the tolerance rounded up; the next call evens it out.
    core_->frameRemainder = exact - static_cast<double>(frames);
  }
  return render(frames);
}

int64_t AudioDevice::renderedFrames() const {
  std::lock_guard lock(core_->mutex);
  return core_->clock();
}

std::vector<std::string> AudioDevice::takeErrors() {
  std::lock_guard lock(core_->mutex);
  // Hands the list over and leaves an empty one, so each error is reported once.
  return std::exchange(core_->errors, {});
}

// ---------------------------------------------------------------------------------------------
// Source

AudioSource::AudioSource(std::shared_ptr<AudioDeviceCore> core, SourceState* state)
    : core_(std::move(core)), state_(state) {}

// The source moved from is left with a null state, which makes its later calls do nothing or
// return their fallback.
AudioSource::AudioSource(AudioSource&& other) noexcept
    : core_(std::move(other.core_)), state_(std::exchange(other.state_, nullptr)) {}

AudioSource& AudioSource::operator=(AudioSource&& other) noexcept {
  // Moving onto itself must not reach release(), which would destroy the state that is being kept.
  if (this != &other) {
    release();
    core_ = std::move(other.core_);
    state_ = std::exchange(other.state_, nullptr);
  }
  return *this;
}

AudioSource::~AudioSource() { release(); }

void AudioSource::release() {
  if (!state_) return;
  {
    std::lock_guard lock(core_->mutex);
    core_->bind();
    core_->destroyVoice(state_->main);
    for (auto& v : state_->oneShots) core_->destroyVoice(*v);
    // The voices must be destroyed first, since erasing the state does not delete their AL
    // sources.
    std::erase_if(core_->sources, [this](const auto& s) { return s.get() == state_; });
  }
  state_ = nullptr;
  // Done after the lock is gone: this may be the last reference, and the core's destructor takes
  // the same mutex.
  core_.reset();
}

namespace {

// Runs `body(core, state)` under the device lock with its context bound; an empty source gives `fallback`.
template <class T, class F>
T query(const std::shared_ptr<AudioDeviceCore>& core, SourceState* state, T fallback, F&& body) {
  if (!state) return fallback;
  std::lock_guard lock(core->mutex);
  core->bind();
  return body(*core, *state);
}

template <class F>
void run(const std::shared_ptr<AudioDeviceCore>& core, SourceState* state, F&& body) {
  if (!state) return;
  std::lock_guard lock(core->mutex);
  core->bind();
  body(*core, *state);
}

}  // namespace

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    // Stops the main voice only, and one-shots play on. A delayed start or stored position belongs
    // to the old clip and is dropped with it.
    core.stopVoice(s.main);
    s.pendingStart = -1;
    s.delayLeft = -1;
    s.startOffset = 0;
    s.clip = std::move(clip);
  });
}

std::shared_ptr<AudioClip> AudioSource::clip() const {
  return query(core_, state_, std::shared_ptr<AudioClip>(), [](AudioDeviceCore&, SourceState& s) { return s.clip; });
}

void AudioSource::setVolume(float volume) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    s.volume = clampFinite(volume, 0.0f, 1.0f);
    core.applyAll(s);
  });
}
float AudioSource::volume() const {
  return query(core_, state_, 0.0f, [](AudioDeviceCore&, SourceState& s) { return s.volume; });
}

void AudioSource::setPitch(float pitch) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    s.pitch = clampFinite(pitch, 0.0f, kMaxPitch);
    core.applyAll(s);
  });
}
float AudioSource::pitch() const {
  return query(core_, state_, 0.0f, [](AudioDeviceCore&, SourceState& s) { return s.pitch; });
}

void AudioSource::setLoop(bool loop) {
  run(core_, state_, [&](AudioDeviceCore&, SourceState& s) {
    s.loop = loop;
    Voice& v = s.main;
    if (!v.active) return;
    // A single buffer loops inside AL and must be told. A stream reads the flag at its next
    // refill, so only one that has already reached its end needs a nudge.
    if (!v.streamed) {
      alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    } else if (loop && v.ended) {
      v.ended = false;  // the end is queued but not yet played: carry on from the start
      v.cursor = 0;
    }
  });
}
bool AudioSource::loop() const {
  return query(core_, state_, false, [](AudioDeviceCore&, SourceState& s) { return s.loop; });
}

void AudioSource::setSpatialBlend(float blend) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    s.blend = clampFinite(blend, 0.0f, 1.0f);
    core.applyAll(s);
  });
}
float AudioSource::spatialBlend() const {
  return query(core_, state_, 0.0f, [](AudioDeviceCore&, SourceState& s) { return s.blend; });
}

void AudioSource::setDistanceRange(float minDistance, float maxDistance) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    s.minDistance = clampFinite(minDistance, 1e-3f, 1e9f);
    // A maximum below the minimum is raised to it, so (10, 5) becomes 10 and 10. The clamp in
    // applyParams() needs the two in order.
    s.maxDistance = std::max(s.minDistance, clampFinite(maxDistance, 1e-3f, 1e9f));
    core.applyAll(s);
  });
}
float AudioSource::minDistance() const {
  return query(core_, state_, 0.0f, [](AudioDeviceCore&, SourceState& s) { return s.minDistance; });
}
float AudioSource::maxDistance() const {
  return query(core_, state_, 0.0f, [](AudioDeviceCore&, SourceState& s) { return s.maxDistance; });
}

void AudioSource::setPosition(const glm::vec3& position) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    // A position with a NaN or infinite part is ignored as a whole, and the source stays where it
    // was.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return;
    s.position = position;
    core.applyAll(s);
  });
}
glm::vec3 AudioSource::position() const {
  return query(core_, state_, glm::vec3(0.0f), [](AudioDeviceCore&, SourceState& s) { return s.position; });
}

void AudioSource::play() {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    // pause() held the one-shots as well, so they are resumed here; the main voice needs no
    // resuming because it starts afresh below.
    if (s.paused) {
      s.paused = false;
      for (auto& v : s.oneShots)
        if (v->active) alSourcePlay(v->source);
    }
    s.pendingStart = -1;
    s.delayLeft = -1;
    core.startMain(s);
  });
}

void AudioSource::playDelayed(double seconds) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    if (!s.clip) return;
    if (!std::isfinite(seconds) || seconds <= 0.0) seconds = 0.0;
    // 0.25 s at 48000 Hz is 12000 frames. The cap of 1e6 seconds keeps a huge delay within the
    // integer range.
    const int64_t delay = std::llround(std::min(seconds, 1e6) * core.frequency);
    if (delay == 0) {
      s.paused = false;
      s.pendingStart = -1;
      core.startMain(s);
      return;
    }
    // What was playing stops at once, not when the delay is over.
    core.stopVoice(s.main);
    s.paused = false;
    s.delayLeft = -1;
    s.pendingStart = core.clock() + delay;
  });
}

void AudioSource::stop() {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    s.pendingStart = -1;
    s.delayLeft = -1;
    s.paused = false;
    s.startOffset = 0;
    core.stopVoice(s.main);
    // Stopped one-shot voices stay in the pool for playOneShot() to use again.
    for (auto& v : s.oneShots) core.stopVoice(*v);
  });
}

void AudioSource::pause() {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    if (s.paused) return;
    s.paused = true;
    // The clock runs on during a pause, so a waiting start is kept as the frames still to go. A
    // start at 5000 paused at 3000 leaves 2000, which unpause() adds to the clock of that moment.
    if (s.pendingStart >= 0) {
      s.delayLeft = std::max<int64_t>(0, s.pendingStart - core.clock());
      s.pendingStart = -1;
    }
    if (s.main.active) alSourcePause(s.main.source);
    for (auto& v : s.oneShots)
      if (v->active) alSourcePause(v->source);
  });
}

void AudioSource::unpause() {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    if (!s.paused) return;
    s.paused = false;
    if (s.delayLeft >= 0) {
      s.pendingStart = core.clock() + s.delayLeft;
      s.delayLeft = -1;
    }
    if (s.main.active) alSourcePlay(s.main.source);
    for (auto& v : s.oneShots)
      if (v->active) alSourcePlay(v->source);
  });
}

bool AudioSource::isPaused() const {
  return query(core_, state_, false, [](AudioDeviceCore&, SourceState& s) { return s.paused; });
}

bool AudioSource::isPlaying() const {
  return query(core_, state_, false, [&](AudioDeviceCore& core, SourceState& s) {
    if (s.paused) return false;
    // A source waiting out its delay counts as playing.
    if (s.pendingStart >= 0) return true;
    core.refresh(s, s.main);
    return s.main.active;
  });
}

int64_t AudioSource::timeFrames() const {
  return query(core_, state_, int64_t{0}, [&](AudioDeviceCore& core, SourceState& s) {
    core.refresh(s, s.main);
    if (s.main.active) return core.voiceFrame(s.main);
    // When idle, this is the frame that the next play() will start from.
    return s.startOffset;
  });
}

double AudioSource::time() const {
  return query(core_, state_, 0.0, [&](AudioDeviceCore& core, SourceState& s) {
    core.refresh(s, s.main);
    const int64_t frame = s.main.active ? core.voiceFrame(s.main) : s.startOffset;
    const AudioClip* clip = s.main.active ? s.main.clip.get() : s.clip.get();
    // Positions count in the clip's own rate, not the device's: frame 22050 of a 44100 Hz clip is
    // 0.5 s.
    return clip ? static_cast<double>(frame) / clip->frequency() : 0.0;
  });
}

void AudioSource::setTime(double seconds) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    Voice& v = s.main;
    core.refresh(s, v);
    const AudioClip* clip = v.active ? v.clip.get() : s.clip.get();
    if (!clip) return;
    if (!std::isfinite(seconds)) seconds = 0.0;
    // Times before the start go to frame 0 and times past the end to the last frame, so seeking
    // too far does not wrap.
    const int64_t frame = std::clamp<int64_t>(std::llround(seconds * clip->frequency()), 0, clip->frames() - 1);
    if (!v.active) {
      s.startOffset = frame;
    } else if (!v.streamed) {
      alSourcei(v.source, AL_SAMPLE_OFFSET, static_cast<ALint>(frame));
    } else {
      core.restartStream(s, v, frame);
      if (s.paused) alSourcePause(v.source);
    }
  });
}

bool AudioSource::playOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  return query(core_, state_, false, [&](AudioDeviceCore& core, SourceState& s) {
    if (!clip) return false;
    Voice* voice = nullptr;
    // The loop goes on after finding a free voice, so that each finished one-shot is noticed and
    // lets go of its clip.
    for (auto& v : s.oneShots) {
      core.refresh(s, *v);
      if (!v->active && !voice) voice = v.get();
    }
    if (!voice) {
      if (s.oneShots.size() >= kMaxOneShotsPerSource) {
        core.error("source has " + std::to_string(kMaxOneShotsPerSource) + " one-shots playing; '" + clip->name() +
                   "' dropped");
        return false;
      }
      s.oneShots.push_back(std::make_unique<Voice>());
      voice = s.oneShots.back().get();
    }
    // Must be set before beginVoice(), which works the gain out from it.
    voice->volumeScale = clampFinite(volumeScale, 0.0f, 1.0f);
    if (!core.beginVoice(s, *voice, clip, 0)) return false;
    // A one-shot added while the source is paused waits for unpause() with the others.
    if (s.paused) alSourcePause(voice->source);
    return true;
  });
}

int AudioSource::oneShotsPlaying() const {
  return query(core_, state_, 0, [&](AudioDeviceCore& core, SourceState& s) {
    int count = 0;
    for (auto& v : s.oneShots) {
      core.refresh(s, *v);
      count += v->active ? 1 : 0;
    }
    return count;
  });
}

void AudioSource::setFilter(Filter filter) {
  run(core_, state_, [&](AudioDeviceCore& core, SourceState& s) {
    // Held through a shared pointer so that blocks already staged can keep using the filter they
    // were staged with.
    s.filter = filter ? std::make_shared<const Filter>(std::move(filter)) : nullptr;
    Voice& v = s.main;
    core.refresh(s, v);
    if (!v.active) return;
    const bool streamed = s.filter || v.clip->isRuntime();
    // On the same path the new filter simply takes effect from the next block on. Runtime clips
    // are streamed with or without one.
    if (streamed == v.streamed) return;
    // Switch paths where the clip is now.
    const int64_t frame = core.voiceFrame(v);
    // A copy, because beginVoice() clears v.clip before it uses its argument.
    const auto clip = v.clip;
    core.beginVoice(s, v, clip, frame);
    if (s.paused) alSourcePause(v.source);
  });
}

bool AudioSource::hasFilter() const {
  return query(core_, state_, false, [](AudioDeviceCore&, SourceState& s) { return static_cast<bool>(s.filter); });
}

bool AudioSource::isStreamed() const {
  return query(core_, state_, false, [&](AudioDeviceCore&, SourceState& s) {
    if (s.main.active) return s.main.streamed;
    // For an idle source this applies the same rule as beginVoice(), so it tells how the next
    // play() would run.
    return s.filter || (s.clip && s.clip->isRuntime());
  });
}

}  // namespace somnia
