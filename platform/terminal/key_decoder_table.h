// The key decoder's states and its table of moves: for each state, byte ranges
// that together cover every byte once, each naming what is done with the byte
// and the state that follows. The whole decoder reads from this table; the
// actions themselves are in key_decoder.cpp.
#pragma once

#include <cstdint>
#include <span>

namespace festra {

enum class DecoderState : std::uint8_t {
  Ground,           // between keys
  Utf8Need1,        // a UTF-8 character, one byte still to come
  Utf8Need2,        //   two bytes
  Utf8Need3,        //   three bytes
  Escape,           // after ESC
  AltUtf8Need1,     // ESC and a UTF-8 character (an Alt key), one byte still to come
  AltUtf8Need2,     //   two bytes
  AltUtf8Need3,     //   three bytes
  CsiEntry,         // after ESC [
  CsiParam,         // in the parameter bytes of a control sequence
  CsiIntermediate,  // in its intermediate bytes
  CsiIgnore,        // a broken or overlong control sequence, dropped up to its end
  ConsoleKey,       // after ESC [ [ (the Linux console's F1 to F5)
  X10Need3,         // a mouse report in the old encoding (ESC [ M), three bytes to come
  X10Need2,         //   two bytes
  X10Need1,         //   one byte
  Ss3,              // after ESC O
  ReplyStart,       // ESC P while the cursor style's reply is awaited
  ReplyDigit,       //   and its "1" (or "0")
  ReplyDollar,      //   and "1$"
  ReplyString,      // the reply's terminal string, up to ESC backslash
  ReplyStringEsc,   // an ESC inside it
};
constexpr int DecoderStateCount = static_cast<int>(DecoderState::ReplyStringEsc) + 1;

enum class DecoderAction : std::uint8_t {
  Ignore,        // nothing
  Control,       // a control byte: its key
  Print,         // an ASCII character: its key
  CharsetByte,   // a byte from 0x80 in a single-byte set: its character, or refused
  Begin,         // the first byte of a sequence is kept
  Keep,          // one more byte of it is kept
  Collect,       // a byte of a control sequence is kept; an overlong one is dropped to its end
  Clear,         // a sequence starts; nothing kept yet
  Utf8End,       // the last byte of a UTF-8 character: its key
  EscKey,        // the Esc key
  AltKey,        // a key with Alt: refused
  EscP,          // ESC P: the start of an awaited reply, else Alt+Shift+P
  Dollar,        // "$" after one number: rxvt-unicode's Shift and an editing key, else kept
  CsiDispatch,   // the final byte of a control sequence
  Ss3Dispatch,   // the final byte after ESC O
  ConsoleKey,    // the byte after ESC [ [
  MouseEnd,      // the last byte of an old-style mouse report
  NotAReply,     // ESC P and what followed it were typed: Alt+Shift+P and those keys
  ReplyStarted,  // "ESC P 1 $ r" (or "0 $ r"): the reply's string begins
  StringByte,    // a byte of the reply's string
  StringEnd,     // ESC backslash: the reply is complete
};

struct DecoderMove {
  std::uint8_t first;  // the byte range, both ends included
  std::uint8_t last;
  DecoderAction action;
  DecoderState next;
  // The byte ends what came before it and is read anew in `next`.
  bool reread = false;
};

// The moves out of `state`, ordered by byte, for a terminal that sends UTF-8
// (`utf8`) or a single-byte set.
std::span<const DecoderMove> DecoderMoves(DecoderState state, bool utf8);

}  // namespace festra
