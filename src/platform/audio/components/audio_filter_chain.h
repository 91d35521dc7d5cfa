#pragma once
// The components of one object that filter its audio source's blocks, called from the mixing thread.
//
// The mixing thread takes no lock and allocates nothing here: it reads the current list through an atomic
// pointer and counts itself in while it runs it. The main thread publishes a new list and, before it frees the
// old one (and before the caller may destroy a component that left the list), waits for a run that may still
// be using it to end.
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/components/audio_filter_handler.h"
#include "platform/core/component.h"

namespace somnia {

class AudioFilterChain {
 public:
  struct Failure {
    Ref<Component> component;
    std::string error;  // the first error of the period
    int count = 0;      // blocks that failed in the period
  };

  AudioFilterChain() = default;
  ~AudioFilterChain();
  AudioFilterChain(const AudioFilterChain&) = delete;
  AudioFilterChain& operator=(const AudioFilterChain&) = delete;

  // Mixing thread: passes the block through every component in order. A component that throws is noted and
  // skipped for this block; the others still run.
  void run(std::span<float> block, int channels);

  // Main thread. When it returns, no run uses the previous components any more.
  void set(const std::vector<Component*>& components);
  void clear() { set({}); }
  // The components of the last set() (main thread only).
  const std::vector<Component*>& components() const { return mainCopy_; }
  // Failures noted since the last call, oldest component first (main thread only).
  std::vector<Failure> takeFailures();

 private:
  struct Entry {
    Component* component = nullptr;
    IAudioFilterHandler* handler = nullptr;
    Ref<Component> ref;               // main thread only, when reporting
    std::atomic<int> failures{0};     // blocks failed since last taken
    std::atomic<bool> hasError{false};  // `error` is written (mixing thread) and not yet read (main thread)
    char error[200] = {};
    std::string lastError;            // main thread: the text of the period's first failure
  };
  struct List {
    std::unique_ptr<Entry[]> entries;
    size_t size = 0;
  };
  void collect(List& list, std::vector<Failure>& out);

  std::atomic<List*> current_{nullptr};
  std::atomic<int> running_{0};
  std::vector<Failure> carried_;  // failures of entries replaced before they were taken
  std::vector<Component*> mainCopy_;
};

}  // namespace somnia
