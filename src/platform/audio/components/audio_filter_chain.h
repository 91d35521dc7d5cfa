#pragma once
// The components of one object that filter its audio source's blocks, called from the mixing thread.
#include <mutex>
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

  // Mixing thread: passes the block through every component in order. A component that throws is noted and
  // skipped for this block; the others still run.
  void run(std::span<float> block, int channels);

  // Main thread. `components` must stay alive until the next call to set() or clear().
  void set(const std::vector<Component*>& components);
  void clear() { set({}); }
  // The components of the last set(), to compare against without locking (main thread only).
  const std::vector<Component*>& components() const { return mainCopy_; }
  // Failures noted since the last call, oldest component first.
  std::vector<Failure> takeFailures();

 private:
  struct Entry {
    Component* component;
    IAudioFilterHandler* handler;
    Ref<Component> ref;  // used on the main thread only, when reporting
    std::string error;
    int failures = 0;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::vector<Failure> carried_;  // failures of entries replaced before they were taken
  std::vector<Component*> mainCopy_;
};

}  // namespace somnia
