// Builds the sample Printer.Nme, Printer.Cde and fPrint.WIN from the readable
// sources beside it, through the program's own record encoders.
//
//   make_printer_samples SOURCE_DIR OUTPUT_DIR
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/cp437.h"
#include "core/window_record.h"
#include "print/printer_files.h"
#include "print/printer_form_layout.h"
#include "util/strings.h"

namespace festra {
namespace {

struct SourceError : std::runtime_error {
  SourceError(const std::string& file, int line, const std::string& what)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
};

struct SourceLine {
  int Number;
  std::string Text;
};

// The lines of a source with comments (from a '#' that opens a line) and blank
// lines removed; a window's image keeps its blanks.
std::vector<SourceLine> ReadSource(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<SourceLine> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    const std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    lines.push_back({number, text});
  }
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int Number(const std::string& word, const std::string& file, int line) {
  std::size_t used = 0;
  int value = 0;
  try {
    value = std::stoi(word, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != word.size()) throw SourceError(file, line, "not a number: " + word);
  return value;
}

// "\eE", "\e(s16.67H", "\x0F": the bytes of a code.
std::string DecodeEscapes(const std::string& text, const std::string& file, int line) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) throw SourceError(file, line, "a lone \\ ends the code");
    switch (text[i]) {
      case 'e':
        out += '\x1B';
        break;
      case 'f':
        out += '\x0C';
        break;
      case '\\':
        out += '\\';
        break;
      case 'x': {
        const std::string hex = text.substr(i + 1, 2);
        if (hex.size() != 2 ||
            hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
          throw SourceError(file, line, "\\x needs two hex digits");
        }
        out += static_cast<char>(std::stoi(hex, nullptr, 16));
        i += 2;
        break;
      }
      default:
        throw SourceError(file, line, std::string("unknown escape \\") + text[i]);
    }
  }
  return out;
}

// Lays a code into the record's pool, sharing bytes already there.
void AddCode(PrinterCodeRecord& record, int& poolUsed, int slot, const std::string& code,
             const std::string& file, int line) {
  if (code.empty() || code.size() > PrinterCodeMax) {
    throw SourceError(file, line, "a code has 1 to 40 bytes");
  }
  const std::string pool(reinterpret_cast<const char*>(record.Pool.data()),
                         static_cast<std::size_t>(poolUsed));
  std::size_t at = pool.find(code);
  if (at == std::string::npos) {
    if (poolUsed + static_cast<int>(code.size()) > CodePoolSize) {
      throw SourceError(file, line, "the codes of this printer need more than 180 bytes");
    }
    at = static_cast<std::size_t>(poolUsed);
    for (std::size_t i = 0; i < code.size(); ++i) {
      record.Pool[at + i] = static_cast<std::uint8_t>(code[i]);
    }
    poolUsed += static_cast<int>(code.size());
  }
  record.Slots[slot - 1].Start = static_cast<std::uint8_t>(at + 1);
  record.Slots[slot - 1].End = static_cast<std::uint8_t>(at + code.size());
}

std::vector<PrinterCodeRecord> ReadCodes(const std::string& file) {
  static const std::map<std::string, int> slots = {
      {"FF", 1},    {"BON", 2},   {"BOFF", 3},  {"CON", 4},   {"COFF", 5},
      {"UON", 6},   {"UOFF", 7},  {"DWON", 8},  {"DWOFF", 9}, {"LPI6", 10},
      {"LPI8", 11}, {"LQON", 12}, {"LQOFF", 13}};
  std::map<int, PrinterCodeRecord> records;
  PrinterCodeRecord* current = nullptr;
  int poolUsed = 0;
  for (const auto& [line, text] : ReadSource(file)) {
    const auto words = Words(text);
    if (words[0] == "record") {
      if (words.size() < 2) throw SourceError(file, line, "record needs its number");
      const int number = Number(words[1], file, line);
      if (number < 0 || number > 32767 || records.count(number)) {
        throw SourceError(file, line, "bad or repeated record number");
      }
      current = &records[number];
      const std::size_t name = text.find(words[1]) + words[1].size();
      current->Description = Trim(text.substr(name));
      poolUsed = 0;
      continue;
    }
    if (current == nullptr) throw SourceError(file, line, "no record started");
    if (words.size() != 2) throw SourceError(file, line, "expected a name and a value");
    if (words[0] == "box-characters") {
      if (words[1] != "yes" && words[1] != "no") throw SourceError(file, line, "yes or no");
      current->ExtendedLines = words[1] == "yes" ? 1 : 0;
      continue;
    }
    const auto slot = slots.find(UpperCase(words[0]));
    if (slot == slots.end()) throw SourceError(file, line, "unknown code name " + words[0]);
    AddCode(*current, poolUsed, slot->second, DecodeEscapes(words[1], file, line), file, line);
  }
  if (records.empty()) throw SourceError(file, 0, "no records");
  std::vector<PrinterCodeRecord> out(static_cast<std::size_t>(records.rbegin()->first + 1));
  for (const auto& [number, record] : records) out[static_cast<std::size_t>(number)] = record;
  return out;
}

std::vector<PrinterNameRecord> ReadNames(const std::string& file, std::size_t codeRecords) {
  std::vector<PrinterNameRecord> names;
  for (const auto& [line, text] : ReadSource(file)) {
    const auto words = Words(text);
    PrinterNameRecord r;
    const int record = Number(words[0], file, line);
    if (record < 0 || static_cast<std::size_t>(record) >= codeRecords) {
      throw SourceError(file, line, "no such record in Printer.Cde");
    }
    r.CodeRecord = static_cast<std::int16_t>(record);
    r.Name = Utf8ToCp437(Trim(text.substr(text.find(words[0]) + words[0].size())));
    if (r.Name.empty() || r.Name.size() > PrinterNameMax) {
      throw SourceError(file, line, "a name has 1 to 50 characters");
    }
    names.push_back(r);
  }
  if (names.empty() || names.size() > 255) throw SourceError(file, 0, "1 to 255 names");
  return names;
}

std::uint8_t ColourIndex(char c, const std::string& file, int line) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c == 'a' || c == 'b') return static_cast<std::uint8_t>(10 + c - 'a');
  throw SourceError(file, line, std::string("colour index 0-9, a or b, not ") + c);
}

std::vector<WindowRecord> ReadWindows(const std::string& file) {
  std::vector<WindowRecord> windows;
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file);
  std::vector<std::string> all;
  for (std::string text; std::getline(in, text);) all.push_back(text);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const auto words = Words(all[i]);
    if (words.empty() || words[0][0] == '#') continue;
    if (words[0] != "window" || words.size() != 6) {
      throw SourceError(file, line, "expected: window N X1 Y1 X2 Y2");
    }
    const int number = Number(words[1], file, line);
    if (number != static_cast<int>(windows.size())) {
      throw SourceError(file, line, "windows are numbered 0, 1, ... in order");
    }
    WindowRecord w;
    const int x1 = Number(words[2], file, line), y1 = Number(words[3], file, line);
    const int x2 = Number(words[4], file, line), y2 = Number(words[5], file, line);
    if (!ScreenBuffer::Inside(x1, y1) || !ScreenBuffer::Inside(x2, y2) || x1 > x2 || y1 > y2) {
      throw SourceError(file, line, "the rectangle must lie on the screen");
    }
    w.X1 = static_cast<std::uint8_t>(x1);
    w.Y1 = static_cast<std::uint8_t>(y1);
    w.X2 = static_cast<std::uint8_t>(x2);
    w.Y2 = static_cast<std::uint8_t>(y2);
    w.ColourIndexes = 1;
    for (std::size_t c = 0; c < w.Image.size(); c += 2) {
      w.Image[c] = ' ';
      w.Image[c + 1] = 0x07;
    }
    const int width = x2 - x1 + 1;
    auto expect = [&](const char* word) {
      if (++i >= all.size() || Trim(all[i]) != word) {
        throw SourceError(file, static_cast<int>(i) + 1, std::string("expected ") + word);
      }
    };
    expect("image");
    for (int row = y1; row <= y2; ++row) {
      if (++i >= all.size()) throw SourceError(file, line, "image ends early");
      const std::string cells = Utf8ToCp437(all[i]);
      if (static_cast<int>(cells.size()) != width) {
        throw SourceError(file, static_cast<int>(i) + 1,
                          "image row must be " + std::to_string(width) + " cells");
      }
      for (int col = x1; col <= x2; ++col) {
        w.Image[ScreenBuffer::Offset(col, row)] = static_cast<std::uint8_t>(cells[col - x1]);
      }
    }
    expect("colours");
    for (int row = y1; row <= y2; ++row) {
      if (++i >= all.size()) throw SourceError(file, line, "colours end early");
      if (static_cast<int>(all[i].size()) != width) {
        throw SourceError(file, static_cast<int>(i) + 1,
                          "colour row must be " + std::to_string(width) + " cells");
      }
      for (int col = x1; col <= x2; ++col) {
        w.Image[ScreenBuffer::Offset(col, row) + 1] =
            ColourIndex(all[i][col - x1], file, static_cast<int>(i) + 1);
      }
    }
    expect("end");
    windows.push_back(w);
  }
  return windows;
}

// Every value the forms write has to fall inside its window.
void CheckFormsFit(const std::vector<WindowRecord>& windows, const std::string& file) {
  if (windows.size() < 2) throw SourceError(file, 0, "the printer and serial forms are needed");
  auto inside = [](const WindowRecord& w, int col, int row, int width) {
    return col > w.X1 && col + width - 1 < w.X2 && row > w.Y1 && row < w.Y2;
  };
  const WindowRecord& printer = windows[PrinterWindowNumber];
  if (printer.X1 != PrinterFormX1 || printer.Y1 != PrinterFormY1 || printer.X2 != PrinterFormX2 ||
      printer.Y2 != PrinterFormY2) {
    throw SourceError(file, 0, "the printer form's border is columns 4-74, rows 7-17");
  }
  for (int n = 1; n <= 4; ++n) {
    if (!inside(printer, PrinterValueCol, PrinterValueRow[n], PrinterValueWidth[n])) {
      throw SourceError(file, 0, "printer value " + std::to_string(n) + " is off the form");
    }
  }
  const WindowRecord& serial = windows[SerialWindowNumber];
  for (int n = 0; n <= 4; ++n) {
    if (!inside(serial, SerialValueCol[n], SerialValueRow[n], SerialValueWidth[n])) {
      throw SourceError(file, 0, "serial value " + std::to_string(n) + " is off the form");
    }
  }
}

template <class Record, class Encode>
void WriteRecords(const std::string& path, const std::vector<Record>& records, Encode encode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& r : records) {
    const auto bytes = encode(r);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace
}  // namespace festra

int main(int argc, char** argv) {
  using namespace festra;
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_printer_samples SOURCE_DIR OUTPUT_DIR\n");
    return 2;
  }
  const std::string source = argv[1], output = argv[2];
  try {
    const auto codes = ReadCodes(source + "/printer_codes.txt");
    const auto names = ReadNames(source + "/printer_names.txt", codes.size());
    const auto windows = ReadWindows(source + "/fprint_windows.txt");
    CheckFormsFit(windows, source + "/fprint_windows.txt");
    WriteRecords(output + "/Printer.Cde", codes, EncodePrinterCodeRecord);
    WriteRecords(output + "/Printer.Nme", names, EncodePrinterNameRecord);
    WriteRecords(output + "/fPrint.WIN", windows, EncodeWindowRecord);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_printer_samples: %s\n", e.what());
    return 1;
  }
  return 0;
}
