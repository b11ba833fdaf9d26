// Writes the seed inputs of every fuzz target, each laid out as its target
// reads its input, from the sample data files and the program's own record
// encoders.
//
//   make_fuzz_seeds SAMPLES_DIR OUTPUT_DIR
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "platform/files/file_stamp.h"
#include "print/printer_files.h"
#include "swap/swap_record.h"
#include "tests/support/zip_writer.h"

namespace festra {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::filesystem::path samples;
std::filesystem::path output;

Bytes Sample(const std::string& name) {
  std::ifstream in(samples / name, std::ios::binary);
  if (!in) throw std::runtime_error("no sample " + (samples / name).string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Seed {
  Bytes data;
  Seed& Byte(std::uint8_t b) {
    data.push_back(b);
    return *this;
  }
  Seed& Word(std::uint16_t w) { return Byte(w & 0xFF).Byte(w >> 8); }
  Seed& Raw(const Bytes& b) {
    data.insert(data.end(), b.begin(), b.end());
    return *this;
  }
  Seed& Raw(const std::string& s) { return Raw(Bytes(s.begin(), s.end())); }
  // A 16-bit length and the bytes.
  Seed& Block(const Bytes& b) { return Word(static_cast<std::uint16_t>(b.size())).Raw(b); }
  Seed& Block(const std::string& s) { return Block(Bytes(s.begin(), s.end())); }
};

void Write(const std::string& target, const std::string& name, const Seed& seed) {
  std::filesystem::create_directories(output / target);
  std::ofstream out(output / target / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(seed.data.data()),
            static_cast<std::streamsize>(seed.data.size()));
  if (!out) throw std::runtime_error("cannot write seed " + target + "/" + name);
}

// Terminal input as the fuzz targets take it: a head byte (0: a UTF-8
// terminal, bytes read one chunk at a time), then what the keys send.
std::string Typed(const std::string& bytes) {
  return std::string(1, '\x02') + bytes;
}

const std::string Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
const std::string Enter = "\r", Esc = "\x1b", CtrlEnter = "\n", Del = "\x1b[3~";

std::string Click(int col, int row) {
  const std::string at = std::to_string(col) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

void HolidaySeeds() {
  const Bytes dat = Sample("FESTRA.DAT");
  // Enter begins printing in the dialog before printing; Esc cancels it.
  for (std::uint16_t year : {1994, 1996, 2000, 2024, 2100})
    Write("holiday_file", "sample-" + std::to_string(year),
          Seed().Word(year - 1).Block(Typed(year == 2024 ? Esc : Enter)).Raw(dat));
  Write("holiday_file", "three-records",
        Seed()
            .Word(1998 - 1)
            .Block(Typed(Enter))
            .Raw(Bytes(dat.begin(), dat.begin() + std::min<std::size_t>(192, dat.size()))));
  Write("holiday_file", "short", Seed().Word(1994 - 1).Block(Typed(Enter)).Raw(Bytes(40, 0x41)));
}

void ConfigSeeds() {
  ConfigRecord c;
  c.SysopName = "Sam Sysop";
  c.BbsName = "The Fault Line BBS";
  c.SourcePath = "C:\\WC30\\EVENT1\\SCREENS\\";
  c.ArchiveFile = "HOLISCRN.ZIP";
  c.AnsiFileType = "SCR";
  c.AsciiFileType = "BBS";
  c.GraphicFileType = "RIP";
  c.GraphicSupport = 1;
  c.BbsPackage = 4;
  const auto encoded = EncodeConfigRecord(c);
  const Bytes ini(encoded.begin(), encoded.end());
  Write("config_file", "sysop",
        Seed().Block(Typed(Enter + "Pat" + Enter + Down + Enter + Esc)).Raw(ini));
  Write("config_file", "packages",
        Seed()
            .Block(Typed("\x1b[F" + Up + Up + Up + Enter + Down + Enter + "\x1b[F" + Enter + Enter))
            .Raw(ini));
  Write("config_file", "empty", Seed().Block(Typed(Esc)));
  Bytes longer = ini;
  longer.resize(400, 0x77);
  Write("config_file", "longer",
        Seed().Block(Typed(Down + Enter + "x" + Enter + Esc + Enter)).Raw(longer));
}

void PrintEngineSeeds() {
  const Bytes codes = Sample("Printer.Cde");
  const std::size_t epson = 24 * PrinterCodeRecordSize;
  const Bytes record =
      codes.size() >= epson + PrinterCodeRecordSize
          ? Bytes(codes.begin() + epson, codes.begin() + epson + PrinterCodeRecordSize)
          : Bytes(PrinterCodeRecordSize, 0);
  const auto dft = EncodePrinterSettings(DefaultPrinterSettings());
  const Bytes lpt(dft.begin(), dft.end());
  PrinterSettings serial = DefaultPrinterSettings();
  serial.Port = PortCom1;
  serial.LinesPerPage = 2;
  const auto serialEncoded = EncodePrinterSettings(serial);
  const Bytes com(serialEncoded.begin(), serialEncoded.end());
  const std::string text =
      "[BON]A Total Of 12 Holidays![BOFF]\r\n"
      "Price [10%] off   \r\n"
      "[FF]\r\n"
      "\xda\xc4\xc4\xc4\xc4\xc4\xbf [lqon][LQOFF][[BON] [CON]tail [\r\n" +
      std::string(300, 'L') + "\r\n";
  Write("print_engine", "lpt", Seed().Raw(lpt).Raw(record).Byte(0).Block(Typed("")).Raw(text));
  Write("print_engine", "com", Seed().Raw(com).Raw(record).Byte(0).Block(Typed("")).Raw(text));
  Write("print_engine", "refusals",
        Seed().Raw(lpt).Raw(record).Byte(0x03).Block(Typed("x" + Enter + "y" + Esc)).Raw(text));
  Write("print_engine", "abort",
        Seed().Raw(lpt).Raw(record).Byte(0).Block(Typed("a" + Left + Enter)).Raw(text));
}

void SwapSeeds() {
  auto db = std::make_unique<SwapDatabase>();
  TargetFileRecord& t1 = db->Target(1);
  t1.TargetName = "WELCOME";
  t1.TargetPath = "C:\\BBS\\TEXT\\";
  t1.OnOffSwitch = 1;
  t1.FlaggedForHoliday = 1;
  t1.LastCopied = 3;
  t1.SwapScreens[0] = "XMAS1.ANS";
  t1.SwapScreens[3] = "XMAS2.ANS";
  t1.SwapScreens[99] = "LAST.ANS";
  TargetFileRecord& t2 = db->Target(2);
  t2.TargetName = "NEWS";
  t2.TargetPath = std::string(50, 'P');
  t2.SequenceType = 1;
  for (int i = 0; i < SwapScreenCount; ++i) t2.SwapScreens[i] = "SCREEN" + std::to_string(i);
  Bytes bytes(SwapDatabaseSize);
  EncodeSwapDatabase(*db, std::span<std::uint8_t, SwapDatabaseSize>(bytes.data(), bytes.size()));

  Write("swap_file", "targets",
        Seed().Byte(0).Block(Typed(Enter + "abc" + Enter + Esc)).Raw(bytes));
  Write("swap_file", "full-screens",
        Seed().Byte(1).Block(Typed(Down + Down + Enter + Del + Enter + Esc + Esc)).Raw(bytes));
  Write("swap_file", "zero", Seed().Byte(19).Block(Typed(Esc)).Raw(Bytes(SwapDatabaseSize, 0)));
  Write("swap_file", "one-target",
        Seed().Byte(0).Block(Typed(Click(30, 8))).Raw(Bytes(bytes.begin(), bytes.begin() + 1544)));
  Bytes longer = bytes;
  longer.resize(SwapDatabaseSize + 100, 0x55);
  Write("swap_file", "longer", Seed().Byte(0).Block(Typed(Esc + Esc + Enter)).Raw(longer));
}

void PrinterSeeds() {
  const Bytes names = Sample("Printer.Nme");
  const Bytes codes = Sample("Printer.Cde");
  const auto dft = EncodePrinterSettings(DefaultPrinterSettings());
  const Bytes dftBytes(dft.begin(), dft.end());
  PrinterSettings com = DefaultPrinterSettings();
  com.Port = PortCom2;
  com.BaudRate = 8;
  com.Parity = 3;
  com.DataBits = 4;
  com.StopBits = 1;
  const auto comEncoded = EncodePrinterSettings(com);
  const Bytes comBytes(comEncoded.begin(), comEncoded.end());

  Write("printer_files", "samples",
        Seed().Byte(0).Block(dftBytes).Block(names).Block(Typed(Down + Enter + Esc)).Raw(codes));
  Write("printer_files", "com-port",
        Seed()
            .Byte(0)
            .Block(comBytes)
            .Block(names)
            .Block(Typed(Up + Enter + Enter + CtrlEnter))
            .Raw(codes));
  Write("printer_files", "choose-printer",
        Seed()
            .Byte(0)
            .Block(dftBytes)
            .Block(names)
            .Block(Typed(Enter + Down + Down + Enter + CtrlEnter))
            .Raw(codes));
  Write("printer_files", "no-dft",
        Seed().Byte(1).Block(Bytes()).Block(names).Block(Typed(Esc)).Raw(codes));
  Write("printer_files", "no-cde", Seed().Byte(4).Block(dftBytes).Block(names).Block(Typed(Esc)));
  Write("printer_files", "short-dft",
        Seed()
            .Byte(0)
            .Block(Bytes(dftBytes.begin(), dftBytes.begin() + 30))
            .Block(names)
            .Block(Typed(Esc))
            .Raw(codes));
}

void WindowSeeds() {
  const Bytes win = Sample("fPrint.WIN");
  for (std::uint8_t n : {0, 1, 2})
    Write("window_file", "window-" + std::to_string(n), Seed().Byte(n).Raw(win));
  Write("window_file", "empty", Seed().Byte(0));
}

// The sequences terminals send, for the decoder and the dialogs.
const std::vector<std::string>& Sequences() {
  static const std::vector<std::string> all = {Up,
                                               Down,
                                               Right,
                                               Left,
                                               "\x1bOA",
                                               "\x1bOB",
                                               "\x1b[H",
                                               "\x1b[F",
                                               "\x1b[1~",
                                               "\x1b[4~",
                                               "\x1b[2~",
                                               Del,
                                               "\x1b[5~",
                                               "\x1b[6~",
                                               "\x1bOP",
                                               "\x1b[11~",
                                               "\x1b[1;5A",
                                               "\x1b[1;2B",
                                               "\x1b[27;5;13~",
                                               "\x1b[13;5u",
                                               Enter,
                                               CtrlEnter,
                                               Esc,
                                               "\x7f",
                                               "\x08",
                                               "\t",
                                               "\x1b[Z",
                                               "\x1bx",
                                               Click(1, 1),
                                               Click(80, 25),
                                               "\x1b[<2;10;5M\x1b[<2;10;5m",
                                               "\x1b[<0;5;5M\x1b[<2;5;5M\x1b[<0;5;5m",
                                               "\x1b[M !!\x1b[M#!!",
                                               "\xc3\xa9",
                                               "\xe2\x94\x80",
                                               "\x1b[?1;2c",
                                               "\x1b[12;40R",
                                               "\x1b]11;rgb:0000/0000/0000\x1b\\",
                                               "\x1b[200~paste\x1b[201~",
                                               "abc",
                                               "\x1b[",
                                               "\x1b[1;"};
  return all;
}

// The screens' archive: a head byte (the BBS package, graphic support), then
// the ZIP bytes.
void ScreenArchiveSeeds() {
  const std::string ansi =
      "\x1b[2J\x1b[1;33;44m\xc9\xcd\xbb\x1b[0m\x1b[5;10HHappy\x1b[s\x1b[K\x1b[u\r\n\x1a";
  const Bytes zip = testing::ZipBytes(
      {{"HD1001.SCR", ansi}, {"hd1001.bbs", "@CLS@New Year\r\n"}, {"OLD.SCR", "imploded", 6}});
  Write("screen_archive", "screens", Seed().Byte(2).Raw(zip));
  Write("screen_archive", "truncated",
        Seed().Byte(4).Raw(Bytes(zip.begin(), zip.begin() + static_cast<long>(zip.size() / 2))));
  Write("screen_archive", "ansi-text", Seed().Byte(0x0C).Raw(ansi));

  // Each package's codes, in the ANSI form with an ASCII form beside it, and
  // a screen longer than 25 rows paged through and Tabbed.
  std::string lines;
  for (int i = 1; i <= 40; ++i) lines += "line " + std::to_string(i) + "\r\n";
  const std::string paging = "\x1b[6~\x1b[6~\x1b[A\x1b[5~\x1b[B\t\t";
  Write("bbs_screen", "wildcat",
        Seed().Byte(0x1A).Block(Typed(paging)).Raw("@CLS@@1E@MERRY@07@ XMAS@PAUSE@\f" + lines));
  Write("bbs_screen", "renegade",
        Seed().Byte(0x1B).Block(Typed(paging)).Raw("%CL|14|17MERRY|07|16 XMAS%PA%LF" + lines));
  Write("bbs_screen", "ansi",
        Seed().Byte(0x3C).Block(Typed(paging)).Raw(ansi + lines + "\x1b[30B\x1b[5Aup"));
  Write(
      "bbs_screen", "pcboard",
      Seed().Byte(0x1D).Block(Typed(paging)).Raw("@cls@@X1EMERRY@X00@X07 XMAS@XFF@MORE@@DELAY:5@"));
  Write("bbs_screen", "rbbs", Seed().Byte(0x0E).Block(Typed("x")).Raw("{CSplain\x0c" + lines));
}

void InputSeeds() {
  int i = 0;
  std::string all;
  for (const auto& seq : Sequences()) {
    Write("key_decoder", "seq-" + std::to_string(i++), Seed().Raw(Typed(seq)));
    all += seq;
  }
  Write("key_decoder", "all", Seed().Raw(Typed(all)));
  Write("key_decoder", "all-latin1", Seed().Byte(3).Raw(all + "\xe9\xff"));

  const std::string swapTop =
      "Target File #1\nTarget File #2\nTarget File #3\nTarget File #4\nTarget File #5\n"
      "Target File #6\nTarget File #7\nTarget File #8\nTarget File #9\nTarget File #10\n"
      "Target File #11\nTarget File #12\nTarget File #13\nTarget File #14\nTarget File #15\n"
      "Target File #16\nTarget File #17\nTarget File #18\nTarget File #19\nTarget File #20\n"
      "\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\nCANCEL\nOK";
  Write("pick_menu", "swap-menu",
        Seed()
            .Byte(0)
            .Byte(0x41)
            .Byte(0)
            .Block(Typed(Down + Down + "\x1b[6~" + Up + Enter))
            .Raw(swapTop));
  Write("pick_menu", "sort-menu",
        Seed()
            .Byte(0)
            .Byte(0x01)
            .Byte(2)
            .Block(Typed(Click(40, 8) + Enter))
            .Raw("No Sort\nSort By Name\nSort By Date"));
  Write("pick_menu", "field-mode",
        Seed()
            .Byte(0)
            .Byte(0x02)
            .Byte(1)
            .Block(Typed(Down + Esc))
            .Raw("LPT1\nLPT2\nLPT3\nLPT4\nCOM1\nCOM2"));
  std::string many;
  for (int k = 1; k <= 255; ++k) many += "Holiday " + std::to_string(k) + "\n";
  Write("pick_menu", "long-list",
        Seed()
            .Byte(0)
            .Byte(0x20)
            .Byte(200)
            .Block(Typed("\x1b[6~\x1b[6~\x1b[F\x1b[H" + Up + Enter))
            .Raw(many));

  Write("line_editor", "text",
        Seed().Byte(0).Byte(7).Byte(30).Byte(8).Byte(1).Byte(7).Raw("WELCOME").Block(
            Typed("\x1b[H" + Right + "ab\x7f" + Del + "\x1b[2~x" + Enter)));
  Write("line_editor", "path",
        Seed().Byte(0).Byte(49).Byte(14).Byte(8).Byte(1).Byte(3).Raw("C:\\").Block(
            Typed("bbs\\text" + Click(2, 2))));
  Write("line_editor", "byte",
        Seed().Byte(1).Byte(2).Byte(50).Byte(12).Byte(2).Byte(60).Block(Typed("\x1b[F\x7f"
                                                                              "99" +
                                                                              Down)));
  Write("line_editor", "signed",
        Seed().Byte(2).Byte(3).Byte(10).Byte(8).Byte(4).Byte(0xFB).Block(Typed("-12" + CtrlEnter)));
  Write("line_editor", "long",
        Seed().Byte(3).Byte(10).Byte(10).Byte(8).Byte(0).Word(0x1234).Word(0x8000).Block(
            Typed("2147483648" + Enter)));
}

// The journal of a save of FESTRA.DAT as a save in place writes it: the
// magic, the file's identity (four fields), the new length, the content's
// size, the old length, the size of the old bytes kept, those bytes, the
// digest of all before it.
Bytes JournalOf(const Bytes& content, std::uint64_t length, const Bytes& old) {
  Bytes out = {'F', 'e', 's', 't', 'r', 'a', 'J', '3'};
  const auto put = [&](std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const std::uint64_t touched =
      length < old.size() ? old.size() : std::min<std::uint64_t>(content.size(), old.size());
  for (int i = 0; i < 4; ++i) put(0);
  put(length);
  put(content.size());
  put(old.size());
  put(touched);
  out.insert(out.end(), content.begin(), content.end());
  out.insert(out.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(touched));
  put(ContentDigest(out));
  return out;
}

// The save journal reader: FESTRA.DAT as a 16-bit length and its bytes, then
// the journal planted beside it.
void SaveJournalSeeds() {
  const Bytes old = Sample("FESTRA.DAT");
  Bytes fresh = old;
  for (std::size_t i = 0; i < fresh.size(); i += 5) fresh[i] ^= 0x20;
  Bytes torn = fresh;
  std::copy(old.begin() + 1000, old.end(), torn.begin() + 1000);
  const Bytes shorter(fresh.begin(), fresh.begin() + 640);
  Write("save_journal", "torn", Seed().Block(torn).Raw(JournalOf(fresh, fresh.size(), old)));
  Write("save_journal", "untouched", Seed().Block(old).Raw(JournalOf(fresh, fresh.size(), old)));
  Write("save_journal", "cut", Seed().Block(old).Raw(JournalOf(shorter, shorter.size(), old)));
  Write("save_journal", "kept-tail", Seed().Block(old).Raw(JournalOf(shorter, old.size(), old)));
  Bytes damaged = JournalOf(fresh, fresh.size(), old);
  damaged[100] ^= 1;
  Write("save_journal", "damaged", Seed().Block(torn).Raw(damaged));
}

}  // namespace
}  // namespace festra

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_fuzz_seeds SAMPLES_DIR OUTPUT_DIR\n");
    return 2;
  }
  try {
    festra::samples = argv[1];
    festra::output = argv[2];
    festra::HolidaySeeds();
    festra::ConfigSeeds();
    festra::SwapSeeds();
    festra::PrintEngineSeeds();
    festra::PrinterSeeds();
    festra::WindowSeeds();
    festra::InputSeeds();
    festra::ScreenArchiveSeeds();
    festra::SaveJournalSeeds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
