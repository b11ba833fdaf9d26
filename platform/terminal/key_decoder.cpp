#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/cp437.h"
#include "core/keys.h"

namespace festra {

namespace {

constexpr char Esc = '\x1b';
constexpr std::size_t MaxSequence = 128;  // longer control sequences are dropped as they come
constexpr std::size_t MaxReplyBody = 64;  // a terminal string's body kept for its reply

constexpr std::uint16_t KeyShiftTab = 0x0F00;
constexpr std::uint16_t KeyF[12] = {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4000,
                                    0x4100, 0x4200, 0x4300, 0x4400, 0x8500, 0x8600};

// One entry of a key map: a byte or number of a sequence and its key.
template <class From>
struct KeyMapEntry {
  From from;
  std::uint16_t key;
};

// The key `from` stands for in `map`, if it is there.
template <class From, std::size_t N>
constexpr std::optional<std::uint16_t> Lookup(const KeyMapEntry<From> (&map)[N], From from) {
  for (const auto& entry : map)
    if (entry.from == from) return entry.key;
  return std::nullopt;
}

// Control bytes with a key of their own; the others are Ctrl and a letter.
constexpr KeyMapEntry<std::uint8_t> ControlKeys[] = {
    {0x08, KeyBackspace}, {0x7F, KeyBackspace}, {0x09, KeyTab}, {0x0A, KeyCtrlEnter},
    {0x0D, KeyEnter},     {0x1B, KeyEsc},       {0x1C, 0x2B1C}, {0x1D, 0x1B1D},
    {0x1E, 0x071E},       {0x1F, 0x0C1F},
};

// The final bytes of the cursor keys, after CSI (with modifiers) and after SS3.
constexpr KeyMapEntry<char> CursorFinals[] = {
    {'A', KeyUp}, {'B', KeyDown}, {'C', KeyRight}, {'D', KeyLeft}, {'H', KeyHome}, {'F', KeyEnd},
};

// The other final bytes after SS3: keypad Enter, = and Tab, F1 to F4, and the
// keypad in application mode (* + , - . / and the digits).
constexpr KeyMapEntry<char> Ss3Finals[] = {
    {'M', KeyEnter}, {'X', '='}, {'I', KeyTab}, {'P', KeyF[0]}, {'Q', KeyF[1]}, {'R', KeyF[2]},
    {'S', KeyF[3]},  {'j', '*'}, {'k', '+'},    {'l', ','},     {'m', '-'},     {'n', '.'},
    {'o', '/'},      {'p', '0'}, {'q', '1'},    {'r', '2'},     {'s', '3'},     {'t', '4'},
    {'u', '5'},      {'v', '6'}, {'w', '7'},    {'x', '8'},     {'y', '9'},
};

// The numbers of CSI n ~: editing keys (1 and 7 Home, 4 and 8 End on some
// terminals) and F1 to F12.
constexpr KeyMapEntry<int> TildeKeys[] = {
    {1, KeyHome},  {2, KeyIns},   {3, KeyDel},   {4, KeyEnd},    {5, KeyPgUp},
    {6, KeyPgDn},  {7, KeyHome},  {8, KeyEnd},   {11, KeyF[0]},  {12, KeyF[1]},
    {13, KeyF[2]}, {14, KeyF[3]}, {15, KeyF[4]}, {17, KeyF[5]},  {18, KeyF[6]},
    {19, KeyF[7]}, {20, KeyF[8]}, {21, KeyF[9]}, {23, KeyF[10]}, {24, KeyF[11]},
};

// The Linux console's F1 to F5: ESC [ [ A to E.
constexpr KeyMapEntry<char> ConsoleFunctionKeys[] = {
    {'A', KeyF[0]}, {'B', KeyF[1]}, {'C', KeyF[2]}, {'D', KeyF[3]}, {'E', KeyF[4]},
};

static_assert(Lookup(TildeKeys, 24) == KeyF[11] && !Lookup(TildeKeys, 16));

// Scan codes of the letter keys A to Z, for Ctrl+letter.
constexpr std::uint8_t LetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool InRange(char c, int lo, int hi) {
  const auto b = static_cast<unsigned char>(c);
  return b >= lo && b <= hi;
}

// The numbers of a parameter string "1;5" (sub-parameters after ':' ignored);
// -1 for an empty one.
std::vector<int> Numbers(std::string_view params) {
  std::vector<int> out;
  if (params.empty()) return out;
  int value = -1;
  bool sub = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(value);
      value = -1;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (!sub && c >= '0' && c <= '9') {
      value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 100000);
    }
  }
  out.push_back(value);
  return out;
}

// The length of a UTF-8 sequence from its first byte; 0 when it cannot start one.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  elapsedMs_ = 0;
  pending_.append(bytes);
  while (!pending_.empty() && DecodeOne()) {
  }
}

void KeyDecoder::AwaitReplies(int limitMs) {
  awaitMs_ = std::max(limitMs, 0);
  awaitStatus_ = awaitModifyKeys_ = awaitMs_ > 0;
}

void KeyDecoder::EndAwaiting() {
  awaitMs_ = 0;
  awaitStatus_ = awaitModifyKeys_ = false;
}

namespace {

bool LoneEsc(std::string_view pending) {
  return pending.size() == 1 && pending[0] == Esc;
}

}  // namespace

int KeyDecoder::Delay() const {
  // A lone ESC is the Esc key after the short wait, unless a reply may be starting.
  return LoneEsc(pending_) && !inString_ && awaitMs_ == 0 ? EscDelayMs : SequenceDelayMs;
}

void KeyDecoder::Timeout(int elapsedMs) {
  elapsedMs = std::max(elapsedMs, 0);
  if (awaitMs_ > 0) {
    awaitMs_ -= std::min(awaitMs_, elapsedMs);
    if (awaitMs_ == 0) EndAwaiting();
  }
  if (MsUntilTimeout() < 0) return;
  elapsedMs_ += elapsedMs;
  if (elapsedMs_ < Delay()) return;
  elapsedMs_ = 0;
  skipCsi_ = false;
  if (inString_) {
    inString_ = false;  // a string cut off: dropped
  } else if (LoneEsc(pending_)) {
    Key(KeyEsc);
  } else if (pending_.size() >= 2 && pending_[0] == Esc && pending_[1] == 'P') {
    // The start of an awaited reply that went no further: Alt+Shift+P and
    // what was typed after it.
    Refused();
    Consume(2);
    while (!pending_.empty() && DecodeOne()) {
    }
  }
  pending_.clear();
}

int KeyDecoder::MsUntilTimeout() const {
  if (pending_.empty() && !skipCsi_ && !inString_) return -1;
  return std::max(Delay() - elapsedMs_, 0);
}

std::optional<TerminalInput> KeyDecoder::Next() {
  if (out_.empty()) return std::nullopt;
  TerminalInput in = out_.front();
  out_.pop_front();
  return in;
}

void KeyDecoder::Key(std::uint16_t bios) {
  TerminalInput in;
  in.Bios = bios;
  out_.push_back(in);
}

void KeyDecoder::Refused() {
  TerminalInput in;
  in.kind = TerminalInput::Kind::Refused;
  out_.push_back(in);
}

void KeyDecoder::KeyWithModifiers(std::uint16_t bios, int modifiers) {
  const int m = modifiers > 0 ? modifiers - 1 : 0;
  if ((m & ~5) != 0) return Refused();  // with Alt or Meta; Shift and Ctrl give the plain key
  Key(bios);
}

void KeyDecoder::MouseReport(int x, int y, int wheel) {
  TerminalInput in;
  in.kind = TerminalInput::Kind::Mouse;
  in.Col = std::clamp(x, 1, 999);
  in.Row = std::clamp(y, 1, 999);
  in.Buttons = buttons_;
  in.Wheel = wheel;
  out_.push_back(in);
}

void KeyDecoder::WheelReport(int b, int x, int y) {
  if ((b & 3) <= 1) MouseReport(x, y, (b & 3) == 0 ? -1 : 1);  // 66 and 67: sideways
}

bool KeyDecoder::DecodeOne() {
  if (inString_) return DecodeInString();
  const char c = pending_[0];
  const auto b = static_cast<unsigned char>(c);
  if (skipCsi_) {
    if (InRange(c, 0x20, 0x3F)) return Consume(1), true;
    skipCsi_ = false;
    if (InRange(c, 0x40, 0x7E)) return Consume(1), true;
  }
  if (c == Esc) return DecodeEscape();
  if (b < 0x20 || b == 0x7F) {
    ControlByte(b);
    return Consume(1), true;
  }
  if (b < 0x80) {
    Key(b);
    return Consume(1), true;
  }
  if (!utf8_) {
    if (const auto typed = charset_.Typed(b))
      Key(*typed);
    else if (b >= 0xA0 || charset_.kind() == TerminalCharset::Kind::Cp437)
      Refused();  // a character code page 437 lacks; 0x80 to 0x9F are C1 controls
    return Consume(1), true;
  }
  return DecodeUtf8();
}

bool KeyDecoder::DecodeUtf8() {
  const std::size_t len = Utf8Length(static_cast<unsigned char>(pending_[0]));
  if (len == 0) return Consume(1), true;
  for (std::size_t i = 1; i < len; ++i) {
    if (i >= pending_.size()) return false;
    if ((static_cast<unsigned char>(pending_[i]) & 0xC0) != 0x80) return Consume(i), true;
  }
  char32_t cp = static_cast<unsigned char>(pending_[0]) & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i)
    cp = cp << 6 | (static_cast<unsigned char>(pending_[i]) & 0x3F);
  Consume(len);
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (!overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) Character(cp);
  return true;
}

void KeyDecoder::Character(char32_t cp) {
  if (cp >= 0x20 && cp <= 0x7E) {
    Key(static_cast<std::uint16_t>(cp));
    return;
  }
  // Only the code page's own letters and signs; its glyphs for control bytes
  // would reach the dialogs as control keys.
  const auto byte = UnicodeToCp437(cp);
  if (byte && *byte >= 0x80)
    Key(*byte);
  else
    Refused();
}

void KeyDecoder::ControlByte(std::uint8_t byte) {
  if (byte == 0x00) return;  // Ctrl+Space: no key of its own
  // Ctrl+J (0x0A) is the one Ctrl+Enter every terminal can send.
  if (const auto key = Lookup(ControlKeys, byte)) return Key(*key);
  Key(static_cast<std::uint16_t>(LetterScan[byte - 1] << 8 | byte));
}

bool KeyDecoder::DecodeEscape() {
  if (pending_.size() < 2) return false;
  const char c = pending_[1];
  switch (c) {
    case '[':
      return DecodeCsi();
    case 'O':
      return DecodeSs3();
    case 'P':
      if (awaitStatus_) return DecodeStatusReplyStart();
      break;
    default:
      break;
  }
  // ESC ESC is the Esc key, and the second ESC starts what follows: Esc
  // pressed just before a cursor key is not lost in an Alt key.
  if (c == Esc) return Key(KeyEsc), Consume(1), true;
  // ESC and a key at once: that key with Alt (Alt+Backspace, Alt+Enter, Alt+x,
  // Alt+Shift+P, Alt+]).
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x80 && utf8_) {
    const std::size_t len = std::max<std::size_t>(Utf8Length(b), 1);
    if (pending_.size() < 1 + len) return false;
    Refused();
    return Consume(1 + len), true;
  }
  if (b != 0) Refused();  // ESC NUL: Alt+Ctrl+Space, no key at all
  return Consume(2), true;
}

bool KeyDecoder::DropIfOverlong() {
  if (pending_.size() <= MaxSequence) return false;  // wait for the rest
  pending_.clear();
  skipCsi_ = true;
  return true;
}

bool KeyDecoder::DecodeCsi() {
  if (pending_.size() < 3) return false;
  if (pending_[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (pending_.size() < 4) return false;
    if (const auto key = Lookup(ConsoleFunctionKeys, pending_[3])) Key(*key);
    return Consume(4), true;
  }
  std::size_t i = 2;
  while (i < pending_.size() && InRange(pending_[i], 0x30, 0x3F)) ++i;
  const std::size_t paramsEnd = i;
  while (i < pending_.size() && InRange(pending_[i], 0x20, 0x2F)) ++i;
  if (i == pending_.size()) return DropIfOverlong();
  const char final = pending_[i];
  if (InRange(final, 0x30, 0x3F)) {  // a parameter after an intermediate: broken
    Consume(i);
    skipCsi_ = true;
    return true;
  }
  if (!InRange(final, 0x40, 0x7E)) return Consume(i), true;  // cut short; the byte is read anew
  if (final == 'M' && i == 2) {
    // Mouse report in the old encoding: ESC [ M and three bytes.
    if (pending_.size() < 6) return false;
    X10Mouse(static_cast<unsigned char>(pending_[3]) - 32,
             static_cast<unsigned char>(pending_[4]) - 32,
             static_cast<unsigned char>(pending_[5]) - 32);
    return Consume(6), true;
  }
  const std::string_view all(pending_);
  CsiSequence(all.substr(2, paramsEnd - 2), all.substr(paramsEnd, i - paramsEnd), final);
  return Consume(i + 1), true;
}

bool KeyDecoder::DecodeSs3() {
  if (pending_.size() < 3) return false;
  std::size_t i = 2;
  while (i < pending_.size() && InRange(pending_[i], 0x30, 0x3F)) ++i;
  if (i == pending_.size()) return DropIfOverlong();
  const char final = pending_[i];
  if (!InRange(final, 0x40, 0x7E)) return Consume(i), true;
  auto key = Lookup(CursorFinals, final);
  if (!key) key = Lookup(Ss3Finals, final);
  if (key) Key(*key);
  return Consume(i + 1), true;
}

bool KeyDecoder::DecodeStatusReplyStart() {
  // The reply to DECRQSS starts "ESC P 1 $ r" (or "0 $ r" for a request the
  // terminal does not know); anything else after ESC P was typed.
  static constexpr std::string_view Starts[] = {"1$r", "0$r"};
  const std::string_view after = std::string_view(pending_).substr(2);
  for (std::string_view start : Starts) {
    if (after.substr(0, start.size()) != start.substr(0, after.size())) continue;
    if (after.size() < start.size()) return false;  // it may still become the reply
    Consume(2);
    inString_ = true;
    stringBody_.clear();
    return true;
  }
  Refused();  // Alt+Shift+P
  return Consume(2), true;
}

bool KeyDecoder::DecodeInString() {
  // The string runs to ESC \ whatever reads it comes in; an ESC followed by
  // anything else ends it too, and starts a sequence of its own.
  const std::size_t esc = pending_.find(Esc);
  const std::size_t run = esc == pending_.npos ? pending_.size() : esc;
  if (stringBody_.size() < MaxReplyBody)
    stringBody_.append(pending_, 0, std::min(run, MaxReplyBody - stringBody_.size()));
  Consume(run);
  if (pending_.empty()) return true;
  if (pending_.size() < 2) return false;  // ESC: the next byte decides
  inString_ = false;
  if (pending_[1] != '\\') return true;  // the ESC is read anew with what follows
  Consume(2);
  StatusReply(stringBody_);
  return true;
}

void KeyDecoder::StatusReply(std::string_view body) {
  awaitStatus_ = false;
  // DECRQSS answered: "1$r" and the setting, "2 q" for DECSCUSR 2.
  if (body.substr(0, 3) != "1$r" || body.size() < 5 || body.substr(body.size() - 2) != " q") return;
  const std::string_view digits = body.substr(3, body.size() - 5);
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != digits.npos)
    return;
  cursorStyle_ = std::stoi(std::string(digits));
}

void KeyDecoder::CsiSequence(std::string_view params, std::string_view intermediates, char final) {
  if (!intermediates.empty()) return;
  char marker = 0;
  if (!params.empty() && InRange(params[0], 0x3C, 0x3F)) {
    marker = params[0];
    params.remove_prefix(1);
  }
  const std::vector<int> n = Numbers(params);
  auto arg = [&n](std::size_t k, int otherwise) {
    return k < n.size() && n[k] >= 0 ? n[k] : otherwise;
  };
  if (marker == '<') {
    if ((final == 'M' || final == 'm') && n.size() >= 3)
      SgrMouse(arg(0, 0), arg(1, 1), arg(2, 1), final == 'M');
    return;
  }
  if (marker == '?' && final == 'c') return EndAwaiting();  // DA1: every reply has come
  if (marker == '>' && final == 'm' && arg(0, -1) == 4 && awaitModifyKeys_) {
    // XTQMODKEYS answered: CSI > 4 ; level m.
    modifyOtherKeys_ = std::min(arg(1, 0), 3);
    awaitModifyKeys_ = false;
    return;
  }
  if (marker != 0) return;  // other replies, and ones that came too late
  // Cursor and function keys with Shift or Ctrl (CSI 1;5A) give the plain key.
  const int modifiers = arg(1, 1);
  if (const auto key = Lookup(CursorFinals, final)) return KeyWithModifiers(*key, modifiers);
  switch (final) {
    case 'Z':
      return Key(KeyShiftTab);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      if (arg(0, 1) == 1) KeyWithModifiers(KeyF[final - 'P'], modifiers);
      return;
    case 'u':
      return ModifiedKey(arg(0, 0), arg(1, 1));
    case '~':
      break;
    default:
      return;
  }
  const int code = arg(0, 0);
  if (code == 27) return ModifiedKey(arg(2, 0), modifiers);  // xterm's modifyOtherKeys
  if (const auto key = Lookup(TildeKeys, code)) KeyWithModifiers(*key, modifiers);
}

void KeyDecoder::ModifiedKey(int code, int modifiers) {
  const int m = modifiers > 0 ? modifiers - 1 : 0;
  const bool shift = (m & 1) != 0;
  const bool ctrl = (m & 4) != 0;
  const bool other = (m & ~5) != 0;  // Alt, Meta, Super, Hyper
  if (other) return Refused();
  switch (code) {
    case 13:
      return Key(ctrl ? KeyCtrlEnter : KeyEnter);
    case 9:
      return Key(shift ? KeyShiftTab : KeyTab);
    case 27:
      return Key(KeyEsc);
    case 8:
    case 127:
      return Key(KeyBackspace);
    default:
      break;
  }
  if (code >= 0x20 && code <= 0x7E) {
    if (!ctrl) return Key(static_cast<std::uint16_t>(code));
    int c = code >= 'a' && code <= 'z' ? code - 0x20 : code;
    if (c >= 0x40 && c <= 0x5F) ControlByte(static_cast<std::uint8_t>(c - 0x40));
    return;
  }
  const bool ownKey = code >= 0xE000 && code <= 0xF8FF;  // kitty's keys without a character
  if (code >= 0xA0 && !ownKey && !ctrl) Character(static_cast<char32_t>(code));
}

void KeyDecoder::SgrMouse(int b, int x, int y, bool press) {
  if (b & 128) return;  // extra buttons
  if (b & 64) {
    if (press && (b & 32) == 0) WheelReport(b, x, y);
    return;
  }
  if (b & 32) return MouseReport(x, y);  // movement
  const int button = b & 3;
  if (button == 1 || button == 3) return;  // middle button
  const std::uint8_t bit = button == 0 ? 1 : 2;
  if (press)
    buttons_ |= bit;
  else
    buttons_ &= static_cast<std::uint8_t>(~bit);
  MouseReport(x, y);
}

void KeyDecoder::X10Mouse(int b, int x, int y) {
  if (b & 128) return;
  if (b & 64) return WheelReport(b, x, y);
  if (b & 32) return MouseReport(x, y);
  switch (b & 3) {
    case 0:
      buttons_ |= 1;
      break;
    case 2:
      buttons_ |= 2;
      break;
    case 3:
      buttons_ = 0;  // a release that does not say which button
      break;
    default:
      return;
  }
  MouseReport(x, y);
}

}  // namespace festra
