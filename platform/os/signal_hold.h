// Holds back the signals that end the program (and SIGTSTP) while a data file
// is being written, so that it is never left half written by them. For the
// platform's own files.
#pragma once

#include <signal.h>

namespace festra {

class SignalHold {
 public:
  SignalHold();
  SignalHold(const SignalHold&) = delete;
  SignalHold& operator=(const SignalHold&) = delete;
  ~SignalHold();

 private:
  sigset_t old_;
};

}  // namespace festra
