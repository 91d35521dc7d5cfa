/*
 * Turns the stop signals into a flag that the run's loop polls, so the handler itself does nothing
 * but one atomic write.
 */
#include <csignal>

#include "app/headless_run.h"

namespace somnia {

namespace {
volatile std::sig_atomic_t stop = 0;
extern "C" void onStopSignal(int) { stop = 1; }
}  // namespace

void installStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool stopRequested() { return stop != 0; }

}  // namespace somnia
