#include "platform/os/signal_hold.h"

#include "platform/os/terminal_signals.h"

namespace festra {

SignalHold::SignalHold() {
  sigset_t set;
  sigemptyset(&set);
  AddEndSignals(set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_BLOCK, &set, &old_);
}

SignalHold::~SignalHold() {
  sigprocmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace festra
