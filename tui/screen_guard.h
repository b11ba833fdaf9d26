// The screen a dialog draws over, kept while it runs and put back on every way
// out of it.
#pragma once

#include "tui/screen.h"

namespace festra {

class ScreenGuard {
 public:
  ScreenGuard() { SaveScreen(saved_); }
  ~ScreenGuard() { Restore(); }
  ScreenGuard(const ScreenGuard&) = delete;
  ScreenGuard& operator=(const ScreenGuard&) = delete;

  // Puts the screen back now, for a dialog that shows it before it returns;
  // the guard then has nothing more to do.
  void Restore() {
    if (!restored_) RestoreScreen(saved_);
    restored_ = true;
  }

 private:
  ScreenSave saved_;
  bool restored_ = false;
};

}  // namespace festra
