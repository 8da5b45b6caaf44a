// A temporary folder holding a copy of the sample directory, and commands run in it by the shell.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/command_output.h"
#include "tests/support/test_folder.h"

namespace telcsv::test {

class TelcsvRig : public ::testing::Test {
 protected:
  TelcsvRig() : folder_("telcsv-e2e"), dir_(folder_.root()) {
    std::filesystem::copy_file(TEL_SAMPLE, dir_ / "TEL.DAT");
  }

  std::string at(const std::string& name) const { return (dir_ / name).string(); }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
  }

  // Runs `command` in the folder (TELCSV stands for the program); its standard output, and its
  // exit status in `status`.
  std::string shell(const std::string& command, int* status = nullptr) const {
    std::string line = "cd '" + dir_.string() + "' || exit 99; TELCSV='" TELCSV_PROGRAM "'; " + command;
    test_support::CommandOutput r = test_support::run_command(line);
    if (status) *status = r.status;
    return r.out;
  }
  static bool installed(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
  }

  // The sample directory's entries as the CSV export gives them: name, initials, number, extension.
  std::vector<std::vector<std::string>> entries() const {
    std::vector<std::vector<std::string>> rows;
    std::string csv = shell("$TELCSV export - 2>/dev/null");
    std::size_t at = csv.find('\n') + 1;  // past the header
    while (at < csv.size()) {
      std::size_t end = csv.find('\n', at);
      std::string line = csv.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
      std::vector<std::string> fields(1);
      bool quoted = false;
      for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
      }
      rows.push_back(fields);
    }
    return rows;
  }

  test_support::TestFolder folder_;
  std::filesystem::path dir_;
};

}  // namespace telcsv::test
