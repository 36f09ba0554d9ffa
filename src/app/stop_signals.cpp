#include "app/stop_signals.h"

namespace korv::app {

namespace {

// A handler can only set a flag: one for the process.
volatile std::sig_atomic_t caught_signal = 0;
extern "C" void on_stop_signal(int sig) { caught_signal = sig; }

}  // namespace

StopSignals::StopSignals() {
  caught_signal = 0;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, &old_int_);
  sigaction(SIGTERM, &sa, &old_term_);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
}

int StopSignals::caught() const { return caught_signal; }

}  // namespace korv::app
