// Helpers for the printer tests: a fresh working directory and small files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scripted_terminal.h"

namespace festra::testing {

// Runs the test in a new empty directory, removed afterwards.
class InTempDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("festra_print_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

inline void WriteBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

template <class Range>
void AppendBytes(std::vector<std::uint8_t>& out, const Range& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The script expects a message box showing `text` and closes it with a key.
inline ScriptedTerminal& ExpectMessage(ScriptedTerminal& term, const std::string& text) {
  term.Check([text](const ScreenBuffer& s) {
    EXPECT_NE(FindText(s, text).first, 0) << "no message \"" << text << "\" on\n" << ScreenText(s);
  });
  return term.Key(' ');
}

}  // namespace festra::testing
