#pragma once
// One background thread for the work of scene loads that may run off the main thread (reading, parsing,
// freeing parsed trees). It runs at the lowest scheduling class, so that waking it never takes the
// processor from the frame that handed it work.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace somnia {

class LoaderThread {
 public:
  LoaderThread();
  ~LoaderThread();  // finishes the work already handed over
  LoaderThread(const LoaderThread&) = delete;
  LoaderThread& operator=(const LoaderThread&) = delete;

  void post(std::function<void()> job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace somnia
