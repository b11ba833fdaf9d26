#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "core/cp437.h"
#include "core/keys.h"

namespace festra {

namespace {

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

// rxvt-unicode's cursor keys with Shift (ESC [ a) and with Ctrl (ESC O a).
constexpr KeyMapEntry<char> RxvtCursorFinals[] = {
    {'a', KeyUp},
    {'b', KeyDown},
    {'c', KeyRight},
    {'d', KeyLeft},
};

// rxvt-unicode's editing keys with Shift (ESC [ n $), Ctrl (ESC [ n ^) and
// both (ESC [ n @).
constexpr KeyMapEntry<int> RxvtEditingKeys[] = {
    {2, KeyIns}, {3, KeyDel}, {5, KeyPgUp}, {6, KeyPgDn}, {7, KeyHome}, {8, KeyEnd},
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

// The number `digits` holds when it is one or two decimal digits and nothing else.
std::optional<int> SmallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != digits.npos)
    return std::nullopt;
  return std::stoi(std::string(digits));
}

// The editing key of rxvt-unicode's "ESC [ n" and a modifier byte: one number, nothing else.
std::optional<std::uint16_t> RxvtEditingKey(std::string_view params) {
  const auto n = SmallNumber(params);
  return n ? Lookup(RxvtEditingKeys, *n) : std::nullopt;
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

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  elapsedMs_ = 0;
  for (char c : bytes) Step(static_cast<std::uint8_t>(c));
}

void KeyDecoder::Step(std::uint8_t byte) {
  for (;;) {
    const DecoderMove* move = nullptr;
    for (const DecoderMove& m : DecoderMoves(state_, utf8_))
      if (byte <= m.last) {
        move = &m;
        break;
      }
    state_ = move->next;
    Act(move->action, byte);
    if (!move->reread) return;
  }
}

void KeyDecoder::Act(DecoderAction action, std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  switch (action) {
    case DecoderAction::Ignore:
      return;
    case DecoderAction::Control:
      return ControlByte(byte);
    case DecoderAction::Print:
      return Key(byte);
    case DecoderAction::CharsetByte:
      if (const auto typed = charset_.Typed(byte))
        Key(*typed);
      else if (byte >= 0xA0 || charset_.kind() == TerminalCharset::Kind::Cp437)
        Refused();  // a character code page 437 lacks; 0x80 to 0x9F are C1 controls
      return;
    case DecoderAction::Begin:
      sequence_.assign(1, c);
      return;
    case DecoderAction::Keep:
      sequence_ += c;
      return;
    case DecoderAction::Collect:
      sequence_ += c;
      // Longer control sequences are dropped as they come, up to their end.
      if (sequence_.size() + 2 > MaxSequence) state_ = DecoderState::CsiIgnore;
      return;
    case DecoderAction::Clear:
      sequence_.clear();
      return;
    case DecoderAction::Utf8End:
      sequence_ += c;
      return Utf8Character(sequence_);
    case DecoderAction::EscKey:
      return Key(KeyEsc);
    case DecoderAction::AltKey:
      return Refused();
    case DecoderAction::EscP:
      sequence_.clear();
      if ((awaited_ & CursorStyleAwaited) == 0) {
        state_ = DecoderState::Ground;
        Refused();  // Alt+Shift+P
      }
      return;
    case DecoderAction::Dollar:
      if (const auto key = RxvtEditingKey(sequence_)) {
        state_ = DecoderState::Ground;
        return Key(*key);
      }
      sequence_ += c;
      return;
    case DecoderAction::CsiDispatch: {
      const std::string_view all(sequence_);
      std::size_t paramsEnd = 0;
      while (paramsEnd < all.size() && InRange(all[paramsEnd], 0x30, 0x3F)) ++paramsEnd;
      return CsiSequence(all.substr(0, paramsEnd), all.substr(paramsEnd), c);
    }
    case DecoderAction::Ss3Dispatch:
      return Ss3Sequence(c);
    case DecoderAction::ConsoleKey:
      if (const auto key = Lookup(ConsoleFunctionKeys, c)) Key(*key);
      return;
    case DecoderAction::MouseEnd:
      sequence_ += c;
      return X10Mouse(static_cast<unsigned char>(sequence_[0]) - 32,
                      static_cast<unsigned char>(sequence_[1]) - 32,
                      static_cast<unsigned char>(sequence_[2]) - 32);
    case DecoderAction::NotAReply:
      return NotAReply();
    case DecoderAction::ReplyStarted:
      stringBody_ = sequence_ + c;
      return;
    case DecoderAction::StringByte:
      if (stringBody_.size() < MaxReplyBody) stringBody_ += c;
      return;
    case DecoderAction::StringEnd:
      return StatusReply(stringBody_);
  }
}

void KeyDecoder::NotAReply() {
  Refused();
  state_ = DecoderState::Ground;
  const std::string typed = std::exchange(sequence_, {});
  for (char c : typed) Step(static_cast<std::uint8_t>(c));
}

void KeyDecoder::AwaitReplies(int limitMs) {
  awaitMs_ = std::max(limitMs, 0);
  awaited_ = awaitMs_ > 0 ? CursorStyleAwaited | ModifyKeysAwaited : 0;
}

void KeyDecoder::EndAwaiting() {
  awaitMs_ = 0;
  awaited_ = 0;
}

int KeyDecoder::Delay() const {
  // A lone ESC is the Esc key after the short wait, unless a reply may be starting.
  return state_ == DecoderState::Escape && awaitMs_ == 0 ? EscDelayMs : SequenceDelayMs;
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
  const DecoderState cut = std::exchange(state_, DecoderState::Ground);
  switch (cut) {
    case DecoderState::Escape:
      Key(KeyEsc);
      break;
    case DecoderState::ReplyStart:
    case DecoderState::ReplyDigit:
    case DecoderState::ReplyDollar:
      // The start of an awaited reply that went no further: Alt+Shift+P and
      // what was typed after it.
      NotAReply();
      break;
    default:
      break;  // a sequence or string cut off: dropped
  }
  sequence_.clear();
}

int KeyDecoder::MsUntilTimeout() const {
  if (state_ == DecoderState::Ground) return -1;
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

void KeyDecoder::Utf8Character(std::string_view bytes) {
  const std::size_t len = bytes.size();
  char32_t cp = static_cast<unsigned char>(bytes[0]) & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i)
    cp = cp << 6 | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
  if (!overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) Character(cp);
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

void KeyDecoder::Ss3Sequence(char final) {
  auto key = Lookup(CursorFinals, final);
  if (!key) key = Lookup(Ss3Finals, final);
  if (!key) key = Lookup(RxvtCursorFinals, final);  // with Ctrl
  if (key) Key(*key);
}

void KeyDecoder::StatusReply(std::string_view body) {
  awaited_ &= static_cast<std::uint8_t>(~CursorStyleAwaited);
  // DECRQSS answered: "1$r" and the setting, "2 q" for DECSCUSR 2.
  if (body.substr(0, 3) != "1$r" || body.size() < 5 || body.substr(body.size() - 2) != " q") return;
  if (const auto style = SmallNumber(body.substr(3, body.size() - 5))) cursorStyle_ = *style;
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
  if (marker == '>' && final == 'm' && arg(0, -1) == 4 && (awaited_ & ModifyKeysAwaited) != 0) {
    // XTQMODKEYS answered: CSI > 4 ; level m.
    modifyOtherKeys_ = std::min(arg(1, 0), 3);
    awaited_ &= static_cast<std::uint8_t>(~ModifyKeysAwaited);
    return;
  }
  if (marker != 0) return;  // other replies, and ones that came too late
  if (params.empty()) {
    if (const auto key = Lookup(RxvtCursorFinals, final)) return Key(*key);  // with Shift
  }
  if (final == '^' || final == '@') {  // rxvt-unicode's Ctrl, and Ctrl with Shift
    if (const auto key = RxvtEditingKey(params)) Key(*key);
    return;
  }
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
