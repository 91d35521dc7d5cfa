/*
 * Mirrors the component's plain fields into a mixer source by comparing them with the values last
 * sent, and runs the object's enabled filter components on the main clip. onEnable gets the source
 * and joins the module, whose pass at the end of the frame calls endFrame. Both that pass and
 * play() sync the fields, then the filters, and only then start playback, so the first sound
 * already has the right clip, volume and filters. A play-on-awake is just a flag until endFrame,
 * or an earlier play, pause, stop or clip change, settles it.
 */
#include "platform/audio/components/audio_source_component.h"

#include "platform/audio/components/audio_filter_chain.h"
#include "platform/audio/components/audio_filter_handler.h"
#include "platform/audio/components/audio_module.h"
#include "platform/core/object.h"

namespace somnia {

AudioSourceComponent::AudioSourceComponent() = default;

// Enabled components leave the module in onDisable, which the engine always calls before destroying them.
AudioSourceComponent::~AudioSourceComponent() = default;

void AudioSourceComponent::describe(TypeBuilder<AudioSourceComponent>& t) {
  t.field("clip", &AudioSourceComponent::clip)
      .field("volume", &AudioSourceComponent::volume)
      .field("pitch", &AudioSourceComponent::pitch)
      .field("loop", &AudioSourceComponent::loop)
      .field("playOnAwake", &AudioSourceComponent::playOnAwake)
      .field("mute", &AudioSourceComponent::mute)
      .field("spatialBlend", &AudioSourceComponent::spatialBlend)
      .field("minDistance", &AudioSourceComponent::minDistance)
      .field("maxDistance", &AudioSourceComponent::maxDistance);
}

void AudioSourceComponent::onEnable() {
  if (!module_) module_ = engine().module<AudioModule>();
  if (!module_) return;
  // The source is made once and kept through later disables. syncFields sends only what differs
  // from applied_, so the defaults in Applied must match the state a new source starts in.
  if (!source_) {
    source_ = module_->createSource();
    applied_ = {};
  }
  module_->add(*this);
  awakePlayPending_ = playOnAwake && clip && source_;  // without a mixer nothing ever plays
}

void AudioSourceComponent::onDisable() {
  if (!module_) return;
  awakePlayPending_ = false;
  source_.stop();
  detachFilters();
  module_->remove(*this);
}

bool AudioSourceComponent::usable(const char* what) const {
  if (module_ && isActiveAndEnabled()) return true;
  engine().log().warning(std::string("Cannot ") + what + " the AudioSource of \"" + gameObject().path() +
                             "\": it is disabled or its object is inactive",
                         &gameObject());
  return false;
}

// Runs whether or not anything plays, so that field writes and movement still reach the mixer in
// frames without a play call.
void AudioSourceComponent::endFrame() {
  syncFields();
  syncFilters();
  if (awakePlayPending_) {
    awakePlayPending_ = false;
    source_.play();
  }
}

void AudioSourceComponent::play() {
  if (!usable("play")) return;
  awakePlayPending_ = false;
  syncFields();
  syncFilters();
  source_.play();
}

void AudioSourceComponent::playDelayed(float seconds) {
  if (!usable("play")) return;
  awakePlayPending_ = false;
  syncFields();
  syncFilters();
  source_.playDelayed(seconds);
}

// Leaves the filters alone, since only the main clip goes through them, but syncs the fields so
// the one-shot is heard with the current volume and position. A waiting play-on-awake stays
// pending.
void AudioSourceComponent::playOneShot(const Asset<AudioClipAsset>& oneShot, float volumeScale) {
  if (!usable("play a one-shot on")) return;
  if (!clipOf(oneShot)) {
    engine().log().warning("PlayOneShot on \"" + gameObject().path() + "\" was given no audio clip", &gameObject());
    return;
  }
  syncFields();
  source_.playOneShot(clipOf(oneShot), volumeScale);
}

// The flag has to be cleared too, or endFrame would start the clip after this stop.
void AudioSourceComponent::stop() {
  awakePlayPending_ = false;
  source_.stop();
}

void AudioSourceComponent::pause() {
  // A pending play-on-awake is started paused, as a play followed by a pause would be.
  if (awakePlayPending_) {
    awakePlayPending_ = false;
    syncFields();
    syncFilters();
    source_.play();
  }
  source_.pause();
}

void AudioSourceComponent::unPause() { source_.unpause(); }
// A pending play-on-awake counts as playing, so a caller asking between onEnable and the end of
// the frame already gets true.
bool AudioSourceComponent::isPlaying() const { return awakePlayPending_ || source_.isPlaying(); }
int AudioSourceComponent::oneShotsPlaying() const { return source_.oneShotsPlaying(); }
float AudioSourceComponent::time() const { return static_cast<float>(source_.time()); }

void AudioSourceComponent::setTime(float seconds) {
  syncFields();  // a clip written to the field is the one whose time is set
  source_.setTime(seconds);
}

void AudioSourceComponent::setClip(Asset<AudioClipAsset> newClip) {
  clip = std::move(newClip);
  awakePlayPending_ = false;  // changing the clip stops the source
  syncFields();
}

void AudioSourceComponent::syncFields() {
  if (!source_) return;
  AudioClip* current = clipOf(clip).get();
  // Clips are compared by address, so the mixer is handed a clip only when the field refers to
  // another one.
  if (current != applied_.clip) {
    source_.setClip(clipOf(clip));
    applied_.clip = current;
  }
  // Mute is sent as volume 0 and leaves the field alone: a volume of 0.8 goes out as 0 while muted
  // and as 0.8 again afterwards.
  const float effectiveVolume = mute ? 0.0f : volume;
  if (effectiveVolume != applied_.volume) {
    source_.setVolume(effectiveVolume);
    applied_.volume = effectiveVolume;
  }
  if (pitch != applied_.pitch) {
    source_.setPitch(pitch);
    applied_.pitch = pitch;
  }
  if (loop != applied_.loop) {
    source_.setLoop(loop);
    applied_.loop = loop;
  }
  if (spatialBlend != applied_.blend) {
    source_.setSpatialBlend(spatialBlend);
    applied_.blend = spatialBlend;
  }
  // Both distances share one setter, so a change to either sends the pair.
  if (minDistance != applied_.minDistance || maxDistance != applied_.maxDistance) {
    source_.setDistanceRange(minDistance, maxDistance);
    applied_.minDistance = minDistance;
    applied_.maxDistance = maxDistance;
  }
  // A plain 2D source is heard the same from anywhere.
  if (spatialBlend > 0.0f) {
    // Moves made while the blend was 0 were not sent; the first sync after it rises compares
    // against the last position sent and catches up.
    const Vec3 position = transform().position();
    if (position != applied_.position) {
      source_.setPosition(position);
      applied_.position = position;
    }
  }
}

void AudioSourceComponent::syncFilters() {
  if (!source_) return;
  scratch_.clear();
  const GameObject& object = gameObject();
  const auto& list = object.components();
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i].get();
    // A component waiting to be destroyed is still in the list and may still be enabled, so it is
    // left out explicitly.
    if (!dynamic_cast<IAudioFilterHandler*>(c) || !c->enabled() || list[i]->destroyRequested()) continue;
    scratch_.push_back(c);
  }
  // No chain counts as an empty one, so an object that never had filters never allocates a chain.
  const bool same = filters_ ? filters_->components() == scratch_ : scratch_.empty();
  if (!same) {
    if (!filters_) filters_ = std::make_shared<AudioFilterChain>();
    filters_->set(scratch_);
  }
  const bool wanted = !scratch_.empty();
  // The callback changes only between no filters and some. Going from one filter to two updates
  // the chain through set() above and keeps the callback in place.
  if (wanted == filterAttached_) return;
  if (wanted) {
    // The callback holds its own share of the chain and not `this`, so the chain lives as long as
    // the mixer may call it.
    source_.setFilter([chain = filters_](std::span<float> block, int channels) { chain->run(block, channels); });
  } else {
    source_.setFilter({});
  }
  filterAttached_ = wanted;
}

// Needs module_ still set to report failures. The emptied chain is kept for the next enable, and
// clearing filterAttached_ lets syncFilters attach it again.
void AudioSourceComponent::detachFilters() {
  if (filters_) {
    filters_->clear();
    if (module_) module_->reportFilterFailures(*filters_);
  }
  if (filterAttached_) {
    source_.setFilter({});
    filterAttached_ = false;
  }
}

}  // namespace somnia
