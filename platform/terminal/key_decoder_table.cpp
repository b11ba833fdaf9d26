#include "platform/terminal/key_decoder_table.h"

namespace festra {

namespace {

using S = DecoderState;
using A = DecoderAction;

// Between keys. ESC starts a sequence; bytes from 0x80 start a UTF-8
// character (0xC2 to 0xF4 lead one, the others are dropped).
constexpr DecoderMove Ground[] = {
    {0x00, 0x1A, A::Control, S::Ground},  {0x1B, 0x1B, A::Ignore, S::Escape},
    {0x1C, 0x1F, A::Control, S::Ground},  {0x20, 0x7E, A::Print, S::Ground},
    {0x7F, 0x7F, A::Control, S::Ground},  {0x80, 0xC1, A::Ignore, S::Ground},
    {0xC2, 0xDF, A::Begin, S::Utf8Need1}, {0xE0, 0xEF, A::Begin, S::Utf8Need2},
    {0xF0, 0xF4, A::Begin, S::Utf8Need3}, {0xF5, 0xFF, A::Ignore, S::Ground},
};

// Between keys on a terminal with a single-byte set: every byte from 0x80 is a character.
constexpr DecoderMove GroundSingleByte[] = {
    {0x00, 0x1A, A::Control, S::Ground}, {0x1B, 0x1B, A::Ignore, S::Escape},
    {0x1C, 0x1F, A::Control, S::Ground}, {0x20, 0x7E, A::Print, S::Ground},
    {0x7F, 0x7F, A::Control, S::Ground}, {0x80, 0xFF, A::CharsetByte, S::Ground},
};

// A UTF-8 character: a byte that does not continue it drops what came and is read anew.
constexpr DecoderMove Utf8Need1[] = {
    {0x00, 0x7F, A::Ignore, S::Ground, true},
    {0x80, 0xBF, A::Utf8End, S::Ground},
    {0xC0, 0xFF, A::Ignore, S::Ground, true},
};
constexpr DecoderMove Utf8Need2[] = {
    {0x00, 0x7F, A::Ignore, S::Ground, true},
    {0x80, 0xBF, A::Keep, S::Utf8Need1},
    {0xC0, 0xFF, A::Ignore, S::Ground, true},
};
constexpr DecoderMove Utf8Need3[] = {
    {0x00, 0x7F, A::Ignore, S::Ground, true},
    {0x80, 0xBF, A::Keep, S::Utf8Need2},
    {0xC0, 0xFF, A::Ignore, S::Ground, true},
};

// After ESC: a control sequence, SS3, an awaited reply, or ESC and a key at
// once, which is that key with Alt. ESC ESC is the Esc key, and the second ESC
// starts what follows; ESC NUL (Alt+Ctrl+Space) is no key at all.
constexpr DecoderMove Escape[] = {
    {0x00, 0x00, A::Ignore, S::Ground},       {0x01, 0x1A, A::AltKey, S::Ground},
    {0x1B, 0x1B, A::EscKey, S::Escape},       {0x1C, 0x4E, A::AltKey, S::Ground},
    {0x4F, 0x4F, A::Clear, S::Ss3},           {0x50, 0x50, A::EscP, S::ReplyStart},
    {0x51, 0x5A, A::AltKey, S::Ground},       {0x5B, 0x5B, A::Clear, S::CsiEntry},
    {0x5C, 0xC1, A::AltKey, S::Ground},       {0xC2, 0xDF, A::Ignore, S::AltUtf8Need1},
    {0xE0, 0xEF, A::Ignore, S::AltUtf8Need2}, {0xF0, 0xF4, A::Ignore, S::AltUtf8Need3},
    {0xF5, 0xFF, A::AltKey, S::Ground},
};
constexpr DecoderMove EscapeSingleByte[] = {
    {0x00, 0x00, A::Ignore, S::Ground}, {0x01, 0x1A, A::AltKey, S::Ground},
    {0x1B, 0x1B, A::EscKey, S::Escape}, {0x1C, 0x4E, A::AltKey, S::Ground},
    {0x4F, 0x4F, A::Clear, S::Ss3},     {0x50, 0x50, A::EscP, S::ReplyStart},
    {0x51, 0x5A, A::AltKey, S::Ground}, {0x5B, 0x5B, A::Clear, S::CsiEntry},
    {0x5C, 0xFF, A::AltKey, S::Ground},
};

// ESC and a UTF-8 character: its bytes are taken as they come.
constexpr DecoderMove AltUtf8Need1[] = {{0x00, 0xFF, A::AltKey, S::Ground}};
constexpr DecoderMove AltUtf8Need2[] = {{0x00, 0xFF, A::Ignore, S::AltUtf8Need1}};
constexpr DecoderMove AltUtf8Need3[] = {{0x00, 0xFF, A::Ignore, S::AltUtf8Need2}};

// Control sequences: parameters 0x30 to 0x3F, then intermediates 0x20 to 0x2F,
// then a final byte 0x40 to 0x7E. Any other byte cuts the sequence short and
// is read anew; a parameter after an intermediate breaks it. rxvt-unicode
// ends Shift and an editing key with "$", an intermediate byte (ESC [ 3 $):
// after one number of those keys it is the key at once.
constexpr DecoderMove CsiEntry[] = {
    {0x00, 0x1F, A::Ignore, S::Ground, true}, {0x20, 0x2F, A::Collect, S::CsiIntermediate},
    {0x30, 0x3F, A::Collect, S::CsiParam},    {0x40, 0x4C, A::CsiDispatch, S::Ground},
    {0x4D, 0x4D, A::Clear, S::X10Need3},      {0x4E, 0x5A, A::CsiDispatch, S::Ground},
    {0x5B, 0x5B, A::Ignore, S::ConsoleKey},   {0x5C, 0x7E, A::CsiDispatch, S::Ground},
    {0x7F, 0xFF, A::Ignore, S::Ground, true},
};
constexpr DecoderMove CsiParam[] = {
    {0x00, 0x1F, A::Ignore, S::Ground, true},    {0x20, 0x23, A::Collect, S::CsiIntermediate},
    {0x24, 0x24, A::Dollar, S::CsiIntermediate}, {0x25, 0x2F, A::Collect, S::CsiIntermediate},
    {0x30, 0x3F, A::Collect, S::CsiParam},       {0x40, 0x7E, A::CsiDispatch, S::Ground},
    {0x7F, 0xFF, A::Ignore, S::Ground, true},
};
constexpr DecoderMove CsiIntermediate[] = {
    {0x00, 0x1F, A::Ignore, S::Ground, true}, {0x20, 0x2F, A::Collect, S::CsiIntermediate},
    {0x30, 0x3F, A::Ignore, S::CsiIgnore},    {0x40, 0x7E, A::CsiDispatch, S::Ground},
    {0x7F, 0xFF, A::Ignore, S::Ground, true},
};
constexpr DecoderMove CsiIgnore[] = {
    {0x00, 0x1F, A::Ignore, S::Ground, true},
    {0x20, 0x3F, A::Ignore, S::CsiIgnore},
    {0x40, 0x7E, A::Ignore, S::Ground},
    {0x7F, 0xFF, A::Ignore, S::Ground, true},
};

// ESC [ [ and any byte; ESC [ M and any three bytes.
constexpr DecoderMove ConsoleKey[] = {{0x00, 0xFF, A::ConsoleKey, S::Ground}};
constexpr DecoderMove X10Need3[] = {{0x00, 0xFF, A::Keep, S::X10Need2}};
constexpr DecoderMove X10Need2[] = {{0x00, 0xFF, A::Keep, S::X10Need1}};
constexpr DecoderMove X10Need1[] = {{0x00, 0xFF, A::MouseEnd, S::Ground}};

// ESC O, parameters (which are ignored) and a final byte.
constexpr DecoderMove Ss3[] = {
    {0x00, 0x2F, A::Ignore, S::Ground, true},
    {0x30, 0x3F, A::Collect, S::Ss3},
    {0x40, 0x7E, A::Ss3Dispatch, S::Ground},
    {0x7F, 0xFF, A::Ignore, S::Ground, true},
};

// The cursor style's reply, "ESC P 1 $ r ... ESC \" (or "0 $ r" for a request
// the terminal does not know). Anything else after ESC P was typed. Inside the
// string an ESC followed by anything but a backslash ends it and starts a
// sequence of its own.
constexpr DecoderMove ReplyStart[] = {
    {0x00, 0x2F, A::NotAReply, S::Ground, true},
    {0x30, 0x31, A::Keep, S::ReplyDigit},
    {0x32, 0xFF, A::NotAReply, S::Ground, true},
};
constexpr DecoderMove ReplyDigit[] = {
    {0x00, 0x23, A::NotAReply, S::Ground, true},
    {0x24, 0x24, A::Keep, S::ReplyDollar},
    {0x25, 0xFF, A::NotAReply, S::Ground, true},
};
constexpr DecoderMove ReplyDollar[] = {
    {0x00, 0x71, A::NotAReply, S::Ground, true},
    {0x72, 0x72, A::ReplyStarted, S::ReplyString},
    {0x73, 0xFF, A::NotAReply, S::Ground, true},
};
constexpr DecoderMove ReplyString[] = {
    {0x00, 0x1A, A::StringByte, S::ReplyString},
    {0x1B, 0x1B, A::Ignore, S::ReplyStringEsc},
    {0x1C, 0xFF, A::StringByte, S::ReplyString},
};
constexpr DecoderMove ReplyStringEsc[] = {
    {0x00, 0x5B, A::Ignore, S::Escape, true},
    {0x5C, 0x5C, A::StringEnd, S::Ground},
    {0x5D, 0xFF, A::Ignore, S::Escape, true},
};

constexpr std::span<const DecoderMove> Moves(DecoderState state, bool utf8) {
  switch (state) {
    case S::Ground:
      return utf8 ? std::span<const DecoderMove>(Ground) : GroundSingleByte;
    case S::Utf8Need1:
      return Utf8Need1;
    case S::Utf8Need2:
      return Utf8Need2;
    case S::Utf8Need3:
      return Utf8Need3;
    case S::Escape:
      return utf8 ? std::span<const DecoderMove>(Escape) : EscapeSingleByte;
    case S::AltUtf8Need1:
      return AltUtf8Need1;
    case S::AltUtf8Need2:
      return AltUtf8Need2;
    case S::AltUtf8Need3:
      return AltUtf8Need3;
    case S::CsiEntry:
      return CsiEntry;
    case S::CsiParam:
      return CsiParam;
    case S::CsiIntermediate:
      return CsiIntermediate;
    case S::CsiIgnore:
      return CsiIgnore;
    case S::ConsoleKey:
      return ConsoleKey;
    case S::X10Need3:
      return X10Need3;
    case S::X10Need2:
      return X10Need2;
    case S::X10Need1:
      return X10Need1;
    case S::Ss3:
      return Ss3;
    case S::ReplyStart:
      return ReplyStart;
    case S::ReplyDigit:
      return ReplyDigit;
    case S::ReplyDollar:
      return ReplyDollar;
    case S::ReplyString:
      return ReplyString;
    case S::ReplyStringEsc:
      return ReplyStringEsc;
  }
  return {};
}

// Every state's moves cover the bytes 0x00 to 0xFF in order, each byte once.
constexpr bool CoversEveryByte(std::span<const DecoderMove> moves) {
  int next = 0;
  for (const DecoderMove& move : moves) {
    if (move.first != next || move.last < move.first) return false;
    next = move.last + 1;
  }
  return next == 0x100;
}

constexpr bool EveryStateCoversEveryByte() {
  for (int s = 0; s < DecoderStateCount; ++s)
    for (bool utf8 : {true, false})
      if (!CoversEveryByte(Moves(static_cast<DecoderState>(s), utf8))) return false;
  return true;
}
static_assert(EveryStateCoversEveryByte());

}  // namespace

std::span<const DecoderMove> DecoderMoves(DecoderState state, bool utf8) {
  return Moves(state, utf8);
}

}  // namespace festra
