/*
 * Runs sample filters on the mixing thread while the main thread swaps their list and gathers
 * their errors, with no lock between them. set() publishes the new list, waits until no run is
 * counted in, and only then empties the old list's failures into carried_ and frees it.
 * takeFailures() hands out those carried failures first, then the current list's.
 */
#include "platform/audio/components/audio_filter_chain.h"

#include <cstring>
#include <exception>
#include <thread>

namespace somnia {

namespace {
// While the flag is set the text belongs to the reader, so later errors leave it whole. Text
// beyond 199 characters is cut.
void note(std::atomic<bool>& hasError, char (&buffer)[200], const char* text) {
  if (!hasError.load(std::memory_order_acquire)) {
    std::strncpy(buffer, text, sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
    hasError.store(true, std::memory_order_release);
  }
}
}  // namespace

AudioFilterChain::~AudioFilterChain() { clear(); }

void AudioFilterChain::run(std::span<float> block, int channels) {
  // Counting in must come before loading the pointer: otherwise set() could read zero and free the
  // list this run has just loaded.
  running_.fetch_add(1);
  if (List* list = current_.load()) {
    for (size_t i = 0; i < list->size; ++i) {
      Entry& e = list->entries[i];
      try {
        e.handler->onAudioFilterRead(block, channels);
      } catch (const std::exception& ex) {
        note(e.hasError, e.error, ex.what());
        e.failures.fetch_add(1, std::memory_order_release);
      } catch (...) {
        note(e.hasError, e.error, "an unknown exception");
        e.failures.fetch_add(1, std::memory_order_release);
      }
    }
  }
  running_.fetch_sub(1);
}

void AudioFilterChain::set(const std::vector<Component*>& components) {
  List* next = nullptr;
  if (!components.empty()) {
    next = new List{std::make_unique<Entry[]>(components.size()), components.size()};
    for (size_t i = 0; i < components.size(); ++i) {
      next->entries[i].component = components[i];
      next->entries[i].handler = dynamic_cast<IAudioFilterHandler*>(components[i]);
      next->entries[i].ref = Ref<Component>(components[i]);
    }
  }
  std::unique_ptr<List> old(current_.exchange(next));
  // A run that began before the exchange may still hold the old list; one that begins after it sees the new.
  while (running_.load() != 0) std::this_thread::yield();
  if (old) collect(*old, carried_);
  mainCopy_ = components;
}

void AudioFilterChain::collect(List& list, std::vector<Failure>& out) {
  for (size_t i = 0; i < list.size; ++i) {
    Entry& e = list.entries[i];
    // The count is taken before the text, the reverse of run(), so a failure counted here has
    // already passed note().
    int count = e.failures.exchange(0, std::memory_order_acquire);
    if (e.hasError.load(std::memory_order_acquire)) {
      e.lastError = e.error;
      e.hasError.store(false, std::memory_order_release);
    }
    if (count == 0) continue;
    out.push_back({e.ref, e.lastError.empty() ? std::string("a failure") : e.lastError, count});
    e.lastError.clear();
  }
}

std::vector<AudioFilterChain::Failure> AudioFilterChain::takeFailures() {
  std::vector<Failure> out = std::move(carried_);
  carried_.clear();
  if (List* list = current_.load()) collect(*list, out);
  return out;
}

}  // namespace somnia
