#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace festra {
namespace {

// Everything the decoder has given, as "1C0D" for a key, "R" for a refused one,
// "m5,7:1" for a mouse report (cell, then the buttons held) and "u5,7" or
// "d5,7" for a notch of the wheel up or down, separated by blanks.
std::string Drain(KeyDecoder& d) {
  std::string out;
  while (auto in = d.Next()) {
    char item[32];
    if (in->kind == TerminalInput::Kind::Key)
      std::snprintf(item, sizeof item, "%04X", in->Bios);
    else if (in->kind == TerminalInput::Kind::Refused)
      std::snprintf(item, sizeof item, "R");
    else if (in->Wheel != 0)
      std::snprintf(item, sizeof item, "%c%d,%d", in->Wheel < 0 ? 'u' : 'd', in->Col, in->Row);
    else
      std::snprintf(item, sizeof item, "m%d,%d:%d", in->Col, in->Row, in->Buttons);
    if (!out.empty()) out += ' ';
    out += item;
  }
  return out;
}

struct Case {
  const char* bytes;
  const char* result;
};

const Case Cases[] = {
    // characters and control keys
    {"a", "0061"},
    {"Z~", "005A 007E"},
    {"\r", "1C0D"},
    {"\n", "1C0A"},  // Ctrl+J stands for Ctrl+Enter
    {"\x7f", "0E08"},
    {"\x08", "0E08"},
    {"\t", "0F09"},
    {"\x03", "2E03"},
    {"\x1a", "2C1A"},
    {"\x01", "1E01"},
    {"\x00", ""},
    {"\x1c\x1d\x1e\x1f", "2B1C 1B1D 071E 0C1F"},  // Ctrl+\ ] ^ _
    // code page 437 characters from UTF-8
    {"\xc3\xa9", "0082"},             // é
    {"\xe2\x96\x91", "00B0"},         // ░
    {"\xc2\xa0", "00FF"},             // no-break space
    {"\xe2\x82\xac", "R"},            // € is not in the code page: refused
    {"\xe2\x99\xa6", "R"},            // ♦ is, but as a control byte
    {"\xf0\x9f\x98\x80x", "R 0078"},  // an emoji is refused, the next key is not
    {"\xff!", "0021"},                // not UTF-8
    {"\xc3(", "0028"},                // broken sequence
    {"\xe0\x80\xaf", ""},             // overlong
    {"\xed\xa0\x80", ""},             // surrogate
    // cursor keys in xterm, VT and Linux console forms
    {"\x1b[A", "48E0"},
    {"\x1b[B", "50E0"},
    {"\x1b[C", "4DE0"},
    {"\x1b[D", "4BE0"},
    {"\x1bOA", "48E0"},
    {"\x1bOD", "4BE0"},
    {"\x1b[H", "47E0"},
    {"\x1b[F", "4FE0"},
    {"\x1bOH", "47E0"},
    {"\x1bOF", "4FE0"},
    {"\x1b[1~", "47E0"},
    {"\x1b[4~", "4FE0"},
    {"\x1b[7~", "47E0"},
    {"\x1b[8~", "4FE0"},
    {"\x1b[5~", "49E0"},
    {"\x1b[6~", "51E0"},
    {"\x1b[2~", "52E0"},
    {"\x1b[3~", "53E0"},
    {"\x1b[1;5A", "48E0"},  // Ctrl+Up is Up
    {"\x1b[3;2~", "53E0"},
    {"\x1b[1;3A", "R"},  // Alt+Up, Alt+Del, Meta+PgDn, Alt+F1
    {"\x1b[3;3~", "R"},
    {"\x1b[6;9~", "R"},
    {"\x1b[1;3P", "R"},
    {"\x1bOM", "1C0D"},  // keypad Enter
    // the keypad in application mode
    {"\x1bOp\x1bOq\x1bOy", "0030 0031 0039"},
    {"\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo", "002A 002B 002C 002D 002E 002F"},
    {"\x1bOX\x1bOI", "003D 0F09"},
    {"\x1b[Z", "0F00"},  // Shift+Tab
    // rxvt-unicode's cursor keys with Shift and with Ctrl, and its editing
    // keys (Ins, Del, PgUp, PgDn, Home, End) with Shift, Ctrl and both
    {"\x1b[a\x1b[b\x1b[c\x1b[d", "48E0 50E0 4DE0 4BE0"},
    {"\x1bOa\x1bOb\x1bOc\x1bOd", "48E0 50E0 4DE0 4BE0"},
    {"\x1b[2$\x1b[3$\x1b[5$\x1b[6$\x1b[7$\x1b[8$", "52E0 53E0 49E0 51E0 47E0 4FE0"},
    {"\x1b[2^\x1b[3^\x1b[5^\x1b[6^\x1b[7^\x1b[8^", "52E0 53E0 49E0 51E0 47E0 4FE0"},
    {"\x1b[2@\x1b[3@\x1b[5@\x1b[6@\x1b[7@\x1b[8@", "52E0 53E0 49E0 51E0 47E0 4FE0"},
    {"\x1b[3$x", "53E0 0078"},  // the key is whole at its "$": what follows is typed
    {"\x1b[1$y\x1b[4^\x1b[1;2a\x1b[3;5^", ""},  // no editing keys, or not rxvt's form
    // function keys
    {"\x1bOP", "3B00"},
    {"\x1b[11~", "3B00"},
    {"\x1b[[A", "3B00"},
    {"\x1b[1;2P", "3B00"},
    {"\x1bOQ", "3C00"},
    {"\x1b[[E", "3F00"},
    {"\x1b[21~", "4400"},
    {"\x1bOR\x1bOS", "3D00 3E00"},
    {"\x1b[15~\x1b[17~", "3F00 4000"},  // F5, F6: 16 is no key
    {"\x1b[16~", ""},
    {"\x1b[23~\x1b[24~", "8500 8600"},  // F11, F12
    // modified keys as terminals with extended reporting send them
    {"\x1b[13;5u", "1C0A"},
    {"\x1b[27;5;13~", "1C0A"},
    {"\x1b[13u", "1C0D"},
    {"\x1b[27;2;13~", "1C0D"},
    {"\x1b[99;5u", "2E03"},      // Ctrl+C
    {"\x1b[27;5;122~", "2C1A"},  // Ctrl+Z
    {"\x1b[97u", "0061"},
    {"\x1b[65;2u", "0041"},
    {"\x1b[97;3u", "R"},   // Alt+a
    {"\x1b[13;3u", "R"},   // Alt+Enter
    {"\x1b[127;3u", "R"},  // Alt+Backspace
    {"\x1b[27;3;13~", "R"},
    {"\x1b[8364u", "R"},  // €
    {"\x1b[233u", "0082"},
    {"\x1b[57399u", ""},  // a keypad key of kitty's own
    // mouse, SGR and the older encoding
    {"\x1b[<0;5;7M", "m5,7:1"},
    {"\x1b[<0;5;7M\x1b[<0;5;7m", "m5,7:1 m5,7:0"},
    {"\x1b[<2;80;25M\x1b[<2;80;25m", "m80,25:2 m80,25:0"},
    {"\x1b[<0;5;7M\x1b[<2;5;7M\x1b[<0;5;7m", "m5,7:1 m5,7:3 m5,7:2"},
    {"\x1b[<35;6;7M", "m6,7:0"},                  // movement
    {"\x1b[<1;5;7M\x1b[<1;5;7m", ""},             // middle button
    {"\x1b[<64;5;7M\x1b[<65;9;8M", "u5,7 d9,8"},  // the wheel, a notch up and down
    {"\x1b[<66;5;7M\x1b[<64;5;7m", ""},           // sideways; a release of no button
    {"\x1b[<0;5;7M\x1b[<65;5;7M", "m5,7:1 d5,7"},
    {"\x1b[<0;300;2M", "m300,2:1"},
    {"\x1b[M !!\x1b[M#!!", "m1,1:1 m1,1:0"},
    {"\x1b[M 5(", "m21,8:1"},  // column 53 - 32, row 40 - 32
    {"\x1b[M`!!\x1b[Ma5(", "u1,1 d21,8"},
    // unknown and malformed sequences vanish whole
    {"\x1b[?1;2c", ""},
    {"\x1b[999z", ""},
    {"\x1b[1;2$y", ""},
    {"\x1b[1$5Ab", "0062"},
    {"\x1b[200~", ""},
    {"\x1bO5z", ""},
    {"\x1b[1;\r", "1C0D"},  // cut short by Enter: the Enter counts
    // ESC and a key at once: Alt and that key, refused
    {"\x1bx", "R"},
    {"\x1b\xc3\xa9", "R"},
    {"\x1b\x7f", "R"},  // Alt+Backspace, the readline habit
    {"\x1b\r", "R"},    // Alt+Enter
    {"\x1b\t", "R"},
    // ESC twice is Esc, and the second starts what follows
    {"\x1b\x1b[A", "011B 48E0"},
    {"\x1b\x1bOB", "011B 50E0"},
    {"\x1b\x1bx", "011B R"},  // Esc, then Alt+x
    {"\x1b\x1b[Ax", "011B 48E0 0078"},
    {"\x1b[Ax", "48E0 0078"},
    // Alt+Shift+P, Alt+Shift+X, Alt+], Alt+^ and Alt+_ start no terminal
    // string: the keys after them count, Enter too
    {"\x1bPx\r", "R 0078 1C0D"},
    {"\x1bXx\r", "R 0078 1C0D"},
    {"\x1b]x\r", "R 0078 1C0D"},
    {"\x1b^x\r", "R 0078 1C0D"},
    {"\x1b_x\r", "R 0078 1C0D"},
    {"\x1bP1$r2 q\x1b\\", "R 0031 0024 0072 0032 0020 0071 R"},  // a reply nobody asked for
};

TEST(KeyDecoder, Table) {
  for (const Case& c : Cases) {
    const std::string bytes = *c.bytes ? c.bytes : std::string(1, '\0');
    KeyDecoder whole;
    whole.Feed(bytes);
    EXPECT_EQ(Drain(whole), c.result) << "bytes: " << ::testing::PrintToString(bytes);
    EXPECT_EQ(whole.MsUntilTimeout(), -1) << ::testing::PrintToString(bytes);
    // The same bytes in single-byte reads.
    KeyDecoder split;
    for (char b : bytes) split.Feed(std::string(1, b));
    EXPECT_EQ(Drain(split), c.result) << "split: " << ::testing::PrintToString(bytes);
  }
}

// Bytes that bring a decoder awaiting the replies to each state.
std::string PathTo(DecoderState state) {
  static const char* const Paths[DecoderStateCount] = {
      "",      "\xc3",   "\xe2",   "\xf0",    "\x1b",     "\x1b\xc3",     "\x1b\xe2", "\x1b\xf0",
      "\x1b[", "\x1b[1", "\x1b[ ", "\x1b[ 1", "\x1b[[",   "\x1b[M",       "\x1b[M ",  "\x1b[M  ",
      "\x1bO", "\x1bP",  "\x1bP1", "\x1bP1$", "\x1bP1$r", "\x1bP1$r\x1b",
  };
  return Paths[static_cast<int>(state)];
}

bool Reachable(DecoderState state, bool utf8) {
  return utf8 || static_cast<unsigned char>(PathTo(state).back()) < 0x80;
}

DecoderState After(const std::string& bytes, bool utf8) {
  KeyDecoder d(TerminalCharset::Named(utf8 ? "UTF-8" : "ISO-8859-1"));
  d.AwaitReplies(5000);
  d.Feed(bytes);
  return d.CurrentState();
}

TEST(KeyDecoder, EveryMoveOfTheTableLeadsWhereItSays) {
  for (bool utf8 : {true, false}) {
    for (int s = 0; s < DecoderStateCount; ++s) {
      const auto state = static_cast<DecoderState>(s);
      if (s > 0 && !Reachable(state, utf8)) continue;
      const std::string path = s == 0 ? std::string() : PathTo(state);
      ASSERT_EQ(After(path, utf8), state) << ::testing::PrintToString(path);
      for (const DecoderMove& move : DecoderMoves(state, utf8)) {
        for (int b : {move.first, move.last}) {
          const std::string byte(1, static_cast<char>(b));
          // A byte read anew goes on from the next state as if it came there.
          const DecoderState expected =
              move.reread ? After(PathTo(move.next) + byte, utf8) : move.next;
          EXPECT_EQ(After(path + byte, utf8), expected)
              << (utf8 ? "UTF-8 " : "8-bit ") << ::testing::PrintToString(path + byte);
        }
      }
    }
  }
}

TEST(KeyDecoder, LoneEscAfterFiftyMilliseconds) {
  KeyDecoder d;
  d.Feed("\x1b");
  EXPECT_EQ(d.MsUntilTimeout(), 50);
  d.Timeout(49);
  EXPECT_EQ(Drain(d), "");
  EXPECT_EQ(d.MsUntilTimeout(), 1);
  d.Timeout(1);
  EXPECT_EQ(Drain(d), "011B");
  EXPECT_EQ(d.MsUntilTimeout(), -1);

  // A byte in time makes it a sequence.
  d.Feed("\x1b");
  d.Timeout(49);
  d.Feed("[B");
  EXPECT_EQ(Drain(d), "50E0");

  // Esc twice: the first at once, the second after the wait.
  d.Feed("\x1b\x1b");
  EXPECT_EQ(Drain(d), "011B");
  EXPECT_EQ(d.MsUntilTimeout(), 50);
  d.Timeout(50);
  EXPECT_EQ(Drain(d), "011B");
}

TEST(KeyDecoder, HalfSequenceIsDroppedAfterItsTimeout) {
  KeyDecoder d;
  d.Feed("\x1b[1;");
  d.Timeout(KeyDecoder::EscDelayMs);
  EXPECT_EQ(Drain(d), "");  // still waiting for the rest
  d.Timeout(KeyDecoder::SequenceDelayMs);
  d.Feed("A");
  EXPECT_EQ(Drain(d), "0041");  // typed afterwards: a letter, not the end of a sequence

  d.Feed("\xe2\x96");
  d.Timeout(KeyDecoder::SequenceDelayMs);
  d.Feed("b");
  EXPECT_EQ(Drain(d), "0062");
}

TEST(KeyDecoder, OverlongSequenceIsSwallowedToItsEnd) {
  KeyDecoder d;
  d.Feed("\x1b[" + std::string(300, '1'));
  d.Feed(std::string(50, ';') + "Ab");
  EXPECT_EQ(Drain(d), "0062");
}

TEST(KeyDecoder, CharactersInTheTerminalsOwnSet) {
  const struct {
    const char* charset;
    const char* bytes;
    const char* result;
  } cases[] = {
      // é, nothing for a C1 byte, °, ¤ (not in code page 437), q, no-break space
      {"ISO-8859-1", "\xe9\x80\xb0\xa4q\xa0", "0082 00F8 R 0071 00FF"},
      {"ISO-8859-15", "\xa4\xe9", "R 0082"},  // € and é
      {"ANSI_X3.4-1968",
       "\xe9"
       "a",
       "R 0061"},
      {"CP437", "\x82\xb0\xfe", "0082 00B0 00FE"},
      {"UTF-8", "\xc3\xa9", "0082"},
  };
  for (const auto& c : cases) {
    KeyDecoder d(TerminalCharset::Named(c.charset));
    d.Feed(c.bytes);
    EXPECT_EQ(Drain(d), c.result) << c.charset;
  }
}

// The replies to the queries at start: the cursor style (DECRQSS), the
// modifyOtherKeys level (XTQMODKEYS) and the device attributes (DA1) last.
constexpr int AwaitMs = 5000;

TEST(KeyDecoder, RepliesAwaitedAreNoKeys) {
  const struct {
    const char* bytes;
    int style;       // -1: no answer
    int modifyKeys;  // -1: no answer
  } cases[] = {
      {"\x1bP1$r2 q\x1b\\", 2, -1},   {"\x1bP1$r0 q\x1b\\x", 0, -1},
      {"\x1bP0$r\x1b\\", -1, -1},      // not known to the terminal
      {"\x1bP1$r0;1m\x1b\\", -1, -1},  // about another setting
      {"\x1bP1$r q\x1b\\", -1, -1},   {"\x1b[>4;2m\x1bP1$r4 q\x1b\\\x1b[?64;1c", 4, 2},
      {"\x1b[>4m\x1b[?1;2cx", -1, 0},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    d.AwaitReplies(AwaitMs);
    d.Feed(c.bytes);
    EXPECT_EQ(d.CursorStyleReply().value_or(-1), c.style) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(d.ModifyOtherKeysReply().value_or(-1), c.modifyKeys)
        << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(Drain(d), std::string(c.bytes).back() == 'x' ? "0078" : "");
  }
  // Not awaited, a modifyOtherKeys report is no reply either: nothing at all.
  KeyDecoder late;
  late.Feed("\x1b[>4;2m");
  EXPECT_FALSE(late.ModifyOtherKeysReply());
  EXPECT_EQ(Drain(late), "");
}

TEST(KeyDecoder, ReplySplitAtEveryByteStaysAReply) {
  const std::string replies = "\x1bP1$r2 q\x1b\\\x1b[>4;1m\x1b[?64;1;22c";
  const std::string longReply = "\x1bP1$r" + std::string(5000, 'x') + "\x1b\\";
  for (const std::string& reply : {replies, longReply}) {
    for (std::size_t at = 1; at<reply.size(); at += reply.size()> 100 ? 997 : 1) {
      SCOPED_TRACE(::testing::PrintToString(reply.substr(0, 30)) + " split at " +
                   std::to_string(at));
      KeyDecoder d;
      d.AwaitReplies(AwaitMs);
      d.Feed(reply.substr(0, at));
      d.Timeout(120);  // the second part comes later than a key's ESC may
      d.Feed(reply.substr(at));
      d.Feed("x");
      EXPECT_EQ(Drain(d), "0078");
      if (reply == replies) {
        EXPECT_EQ(d.CursorStyleReply().value_or(-1), 2);
      }
    }
  }
  // The long reply split right between its ESC and the backslash.
  KeyDecoder d;
  d.AwaitReplies(AwaitMs);
  d.Feed(longReply.substr(0, longReply.size() - 1));
  d.Feed("\\\r");
  EXPECT_EQ(Drain(d), "1C0D");
}

TEST(KeyDecoder, AwaitingEndsWithTheLastReplyOrTheTimeLimit) {
  KeyDecoder d;
  d.AwaitReplies(AwaitMs);
  // A lone ESC may be the start of a reply: it waits the longer time.
  d.Feed("\x1b");
  EXPECT_EQ(d.MsUntilTimeout(), KeyDecoder::SequenceDelayMs);
  d.Timeout(KeyDecoder::SequenceDelayMs);
  EXPECT_EQ(Drain(d), "011B");
  // ESC P and something that is no reply: Alt+Shift+P and the key.
  d.Feed("\x1bPx");
  EXPECT_EQ(Drain(d), "R 0078");
  // A start that goes no further is what was typed once the time is up.
  d.Feed("\x1bP1");
  EXPECT_EQ(Drain(d), "");
  d.Timeout(KeyDecoder::SequenceDelayMs);
  EXPECT_EQ(Drain(d), "R 0031");
  // DA1 answered: nothing more is awaited.
  d.Feed("\x1b[?62c");
  EXPECT_FALSE(d.AwaitingReplies());
  d.Feed("\x1bP1$r2 q\x1b\\");
  EXPECT_FALSE(d.CursorStyleReply());
  EXPECT_EQ(Drain(d), "R 0031 0024 0072 0032 0020 0071 R");
  d.Feed("\x1b");
  EXPECT_EQ(d.MsUntilTimeout(), KeyDecoder::EscDelayMs);

  // Without any answer the wait ends after its limit.
  KeyDecoder mute;
  mute.AwaitReplies(AwaitMs);
  mute.Timeout(AwaitMs - 1);
  EXPECT_TRUE(mute.AwaitingReplies());
  mute.Timeout(1);
  EXPECT_FALSE(mute.AwaitingReplies());
  mute.Feed("\x1bP1$r2 q");
  EXPECT_EQ(Drain(mute), "R 0031 0024 0072 0032 0020 0071");
}

}  // namespace
}  // namespace festra
