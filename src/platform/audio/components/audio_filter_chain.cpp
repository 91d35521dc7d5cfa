#include "platform/audio/components/audio_filter_chain.h"

#include <exception>

namespace somnia {

void AudioFilterChain::run(std::span<float> block, int channels) {
  std::lock_guard lock(mutex_);
  for (Entry& e : entries_) {
    try {
      e.handler->onAudioFilterRead(block, channels);
    } catch (const std::exception& ex) {
      if (e.failures++ == 0) e.error = ex.what();
    } catch (...) {
      if (e.failures++ == 0) e.error = "an unknown exception";
    }
  }
}

void AudioFilterChain::set(const std::vector<Component*>& components) {
  std::vector<Entry> next;
  next.reserve(components.size());
  for (Component* c : components) next.push_back(Entry{c, dynamic_cast<IAudioFilterHandler*>(c), Ref<Component>(c), {}, 0});
  {
    std::lock_guard lock(mutex_);
    for (Entry& e : entries_)
      if (e.failures > 0) carried_.push_back({e.ref, std::move(e.error), e.failures});
    entries_.swap(next);
  }
  mainCopy_ = components;
}

std::vector<AudioFilterChain::Failure> AudioFilterChain::takeFailures() {
  std::lock_guard lock(mutex_);
  std::vector<Failure> out = std::move(carried_);
  carried_.clear();
  for (Entry& e : entries_) {
    if (e.failures == 0) continue;
    out.push_back({e.ref, std::move(e.error), e.failures});
    e.error.clear();
    e.failures = 0;
  }
  return out;
}

}  // namespace somnia
