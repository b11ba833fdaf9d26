#include "holidays/tests/holiday_fixtures.h"

#include <fstream>
#include <iterator>

#include "tui/keys.h"

namespace festra::testing {

namespace fs = std::filesystem;

HolidayRecord Holiday(std::string name, HolidayType type, int month, int day, int week, int shift,
                      std::string screen, int on, int lock) {
  HolidayRecord r;
  r.Name = std::move(name);
  r.ScreenFileName = std::move(screen);
  r.Type = type;
  r.Month = static_cast<std::uint16_t>(month);
  r.Day = static_cast<std::uint16_t>(day);
  r.Week = static_cast<std::uint16_t>(week);
  r.Shift = static_cast<std::int8_t>(shift);
  r.OnOffSwitch = static_cast<std::uint8_t>(on);
  r.AuthorLock = static_cast<std::uint8_t>(lock);
  return r;
}

std::vector<std::uint8_t> DatBytes(const std::vector<HolidayRecord>& records,
                                   const std::vector<std::uint8_t>& tail) {
  std::vector<std::uint8_t> out;
  for (const auto& r : records) {
    const auto bytes = EncodeHoliday(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

void HolidayFileTest::SetUp() {
  previous_ = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "festra-holidays-XXXXXX").string();
  ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  fs::current_path(dir_);
}

void HolidayFileTest::TearDown() {
  fs::current_path(previous_);
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, ec);
  fs::remove_all(dir_, ec);
}

void HolidayFileTest::WriteDat(const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(dir_ / "FESTRA.DAT", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> HolidayFileTest::ReadDat() const {
  std::ifstream in(dir_ / "FESTRA.DAT", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HolidayFileTest::DatExists() const {
  return fs::exists(dir_ / "FESTRA.DAT");
}

void ExpectMessage(ScriptedTerminal& term, const std::string& text) {
  term.Check([text](const ScreenBuffer& s) {
        EXPECT_NE(FindText(s, text).first, 0) << "expected the message '" << text << "' on\n"
                                              << ScreenText(s);
      })
      .Key(KeyEnter);
}

}  // namespace festra::testing
