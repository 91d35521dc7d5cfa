/*
 * Runs queued jobs one at a time, in the order posted, on an idle-priority thread. The queue and
 * the stop flag change under mutex_, and the lock is released before a job runs, so a job may post
 * another.
 */
#include "platform/scene_file/loader_thread.h"

#include <sched.h>

namespace somnia {

LoaderThread::LoaderThread() : thread_([this] { run(); }) {}

LoaderThread::~LoaderThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LoaderThread::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void LoaderThread::run() {
  sched_param param{};
  sched_setscheduler(0, SCHED_IDLE, &param);  // this thread only; where refused, it runs as it is
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Tests the queue, not stopping_, so jobs already queued still run before the thread ends.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // An exception leaving a job would end the program, so jobs must catch their own.
    job();
  }
}

}  // namespace somnia
