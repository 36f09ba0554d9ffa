// SIGINT and SIGTERM ask a headless run to stop: it ends its files as after its last frame
// and exits 128 + the signal's number, as a shell expects. (The window hears them through
// SDL, as a close.) While a StopSignals lives, those signals only set what caught() answers;
// a second one stops the process at once; the handlers before it come back when it goes.
#pragma once
#include <csignal>

namespace korv::app {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  int caught() const;  // the signal's number, or 0

 private:
  struct sigaction old_int_ {}, old_term_ {};
};

}  // namespace korv::app
