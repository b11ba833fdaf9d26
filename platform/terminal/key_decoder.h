// Terminal input bytes to keys and mouse reports as the PC keyboard and mouse
// services would give them. The decoder never reads a clock: it is fed bytes
// and told how much time has passed, so that a lone ESC can be told from the
// start of an escape sequence. ESC followed at once by a key is that key with
// Alt, which no dialog takes: it comes out as a refused key, as does a typed
// character that code page 437 lacks. Replies to the terminal queries the
// program makes are kept apart from the keys: a terminal string (ESC P, ESC ],
// ESC X, ESC ^, ESC _) is one only while the program waits for the reply it
// starts, and only that reply; otherwise those are Alt keys like the others.
// Where the decoder stands is one state, and each byte moves it by the table
// in key_decoder_table.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/locale/terminal_charset.h"
#include "platform/terminal/key_decoder_table.h"
#include "platform/terminal/terminal.h"

namespace festra {

// Control keys the real terminal acts on itself (raw mode delivers them as bytes).
constexpr std::uint16_t BiosCtrlC = 0x2E03;
constexpr std::uint16_t BiosCtrlZ = 0x2C1A;

class KeyDecoder {
 public:
  // A lone ESC becomes the Esc key after this long without a following byte.
  static constexpr int EscDelayMs = 50;
  // A sequence that stops half-way is dropped after this long; while a reply
  // is awaited a lone ESC waits as long, as it may be the reply's start.
  static constexpr int SequenceDelayMs = 500;

  // `charset`: what the terminal sends bytes from 0x80 in.
  explicit KeyDecoder(TerminalCharset charset = {}) : charset_(std::move(charset)) {}

  void Feed(std::string_view bytes);
  // `elapsedMs` more milliseconds have passed without input.
  void Timeout(int elapsedMs);
  // Milliseconds until Timeout would decide a pending sequence; -1 when none is pending.
  int MsUntilTimeout() const;

  bool HasInput() const { return !out_.empty(); }
  std::optional<TerminalInput> Next();

  // The program has asked for the cursor style (DECRQSS), the modifyOtherKeys
  // level (XTQMODKEYS) and, last, the device attributes (DA1), which every
  // terminal answers after the others: the replies are awaited until that
  // answer comes or `limitMs` have passed.
  void AwaitReplies(int limitMs);
  bool AwaitingReplies() const { return awaitMs_ > 0; }

  // The cursor style the terminal reported (DECSCUSR's parameter, in answer
  // to DECRQSS), once it has.
  std::optional<int> CursorStyleReply() const { return cursorStyle_; }
  // The modifyOtherKeys level the terminal reported, once it has.
  std::optional<int> ModifyOtherKeysReply() const { return modifyOtherKeys_; }

  // Where the decoder stands; for tests that walk the table of moves.
  DecoderState CurrentState() const { return state_; }

 private:
  // The replies still awaited, besides the device attributes that end the wait.
  enum AwaitedReply : std::uint8_t { CursorStyleAwaited = 1, ModifyKeysAwaited = 2 };

  // One byte through the table of moves.
  void Step(std::uint8_t byte);
  void Act(DecoderAction action, std::uint8_t byte);
  // How long the current state may wait for the rest of its sequence.
  int Delay() const;
  // ESC P and what came after it were typed, not a reply: Alt+Shift+P and those keys.
  void NotAReply();
  void StatusReply(std::string_view body);
  void EndAwaiting();
  void Key(std::uint16_t bios);
  void Refused();
  // A cursor or editing key from a CSI sequence with its modifier parameter.
  void KeyWithModifiers(std::uint16_t bios, int modifiers);
  void Character(char32_t cp);
  void Utf8Character(std::string_view bytes);
  void ControlByte(std::uint8_t byte);
  void CsiSequence(std::string_view params, std::string_view intermediates, char final);
  void Ss3Sequence(char final);
  void ModifiedKey(int code, int modifiers);
  void SgrMouse(int b, int x, int y, bool press);
  void X10Mouse(int b, int x, int y);
  void MouseReport(int x, int y, int wheel = 0);
  // Buttons 64 and 65 of a mouse report: a notch of the wheel up or down.
  void WheelReport(int b, int x, int y);

  TerminalCharset charset_;
  bool utf8_ = charset_.kind() == TerminalCharset::Kind::Utf8;
  DecoderState state_ = DecoderState::Ground;
  std::string sequence_;    // the bytes the current state has kept
  std::string stringBody_;  // the awaited reply's string, as far as the reply needs it
  int elapsedMs_ = 0;
  int awaitMs_ = 0;           // how long replies are still awaited
  std::uint8_t awaited_ = 0;  // AwaitedReply bits
  std::uint8_t buttons_ = 0;  // mouse buttons held (bit 0 left, bit 1 right)
  std::optional<int> cursorStyle_;
  std::optional<int> modifyOtherKeys_;
  std::deque<TerminalInput> out_;
};

}  // namespace festra
