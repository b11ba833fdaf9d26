#include "platform/os/clock.h"

#include <gtest/gtest.h>

#include "platform/os/feast_setting.h"

namespace festra {
namespace {

TEST(Clock, DateSettingIsParsedOrRefused) {
  const auto d = ParseDateSetting("1996-02-29");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->Year, 1996);
  EXPECT_EQ(d->Month, 2);
  EXPECT_EQ(d->Day, 29);
  EXPECT_EQ(d->WeekDay, 4);  // a Thursday
  for (const char* bad : {"", "1995-02-29", "1996-13-01", "1996-00-10", "96-01-01", "1996/01/01",
                          "1996-01-32", "abcd-01-01", "1996-01-01x"}) {
    EXPECT_FALSE(ParseDateSetting(bad).has_value()) << bad;
  }
}

TEST(Clock, MalformedSettingIsReported) {
  ::setenv("FESTRA_TODAY", "tomorrow", 1);
  std::string error;
  ReadToday(error);
  EXPECT_NE(error.find("FESTRA_TODAY"), std::string::npos);
  ::setenv("FESTRA_TODAY", "2001-12-25", 1);
  const DateRecord d = ReadToday(error);
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(d.Year, 2001);
  EXPECT_EQ(d.WeekDay, 2);
  ::unsetenv("FESTRA_TODAY");
}

TEST(FeastSetting, TableComputedOrRefused) {
  std::string error;
  ::unsetenv("FESTRA_FEASTS");
  EXPECT_FALSE(ReadTableOnlyFeasts(error));
  EXPECT_TRUE(error.empty());
  ::setenv("FESTRA_FEASTS", "table", 1);
  EXPECT_TRUE(ReadTableOnlyFeasts(error));
  EXPECT_TRUE(error.empty());
  ::setenv("FESTRA_FEASTS", "computed", 1);
  EXPECT_FALSE(ReadTableOnlyFeasts(error));
  EXPECT_TRUE(error.empty());
  ::setenv("FESTRA_FEASTS", "Table", 1);
  EXPECT_FALSE(ReadTableOnlyFeasts(error));
  EXPECT_NE(error.find("FESTRA_FEASTS"), std::string::npos);
  ::unsetenv("FESTRA_FEASTS");
}

}  // namespace
}  // namespace festra
