// The terminal the program runs on: raw mode, the alternate screen, mouse and
// modified-key reporting, the renderer and the key decoder, a notice while the
// window is too small, and the terminal given back whatever way the program ends.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_caps.h"

namespace festra {

class RealTerminal : public Terminal {
 public:
  RealTerminal(int inFd, int outFd, const TerminalCaps& caps);
  RealTerminal();  // standard input and output, as the environment describes them
  ~RealTerminal() override;
  RealTerminal(const RealTerminal&) = delete;
  RealTerminal& operator=(const RealTerminal&) = delete;

  // Takes the terminal; false with `error` when the program has none.
  bool Open(std::string& error);
  // Gives the terminal back as it was found. Does nothing the second time.
  void Close();

  bool ColourCapable() const override { return caps_.Colour; }
  bool MouseAvailable() const override { return caps_.Mouse; }
  void Present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<TerminalInput> ReadInput(bool wait) override;
  void Beep(int hz, int ms) override;

  // Rows of a screen as lines of text in their colours, for the main screen
  // once the terminal is given back.
  std::string MainScreenLines(const ScreenBuffer& screen, int first, int last) const;

 private:
  void Write(std::string_view bytes);
  void HandleEvents();
  void UpdateSize();
  void ShowNotice();
  void Tick();
  bool Poll(int timeoutMs);
  std::optional<TerminalInput> TakeDecoded();
  void TakeReplies();
  void ReadLateReplies();
  [[noreturn]] void HangUp();

  int in_, out_;
  TerminalCaps caps_;
  Renderer renderer_;
  KeyDecoder decoder_;
  bool open_ = false;
  int cols_ = ScreenCols, rows_ = ScreenRows;
  bool small_ = false;        // the window cannot show the screen
  bool noticeShown_ = false;  // the notice about it is on the terminal
  bool presented_ = false;
  int cursorStyle_ = -1;  // the cursor style the terminal told, -1 none yet
  int modifyKeys_ = -1;   // its modifyOtherKeys level, -1 none yet
  ScreenBuffer screen_;   // the frame last presented, drawn again after a resize
  CursorState cursor_;
  std::chrono::steady_clock::time_point lastTick_;
};

}  // namespace festra
