// torvanel-check as a user runs it: the built program, its heap laid out at start and its
// output through the C library, gives the bytes of the run in process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::readbytes;
using testing::writebytes;

class CheckerProgram : public testing::CheckerTest {
 protected:
  // The built program with these words after its name, in the test's folder, where the run
  // in process runs too (the report tells whether a tile list is there); `setup` runs first.
  testing::Result runchecker(std::vector<std::string> words,
                             const std::function<void()>& setup = {}) {
    std::string folder = path(".");
    return testing::runprogram(TORVANEL_CHECK_BINARY, std::move(words), "", [&] {
      if (::chdir(folder.c_str()) != 0) ::_exit(127);
      if (setup) setup();
    });
  }
};

// The map files to run on: the example, the fixtures that fuzzing found, and the corpus.
std::vector<std::string> mapfiles() {
  std::vector<std::string> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(TORVANEL_SOURCE_DIR "/tests/check/fixtures")) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  for (const std::string& name : testing::corpusmaps()) files.push_back(name);
  std::sort(files.begin(), files.end());
  return files;
}

// The report, the JSON and --fix: the same output on both streams, the same status and the
// same map file after, whether the program runs or the library in process.
TEST_F(CheckerProgram, GivesTheBytesOfTheRunInProcess) {
  std::vector<std::vector<uint8_t>> maps{encodemap(demomap())};
  for (const std::string& file : mapfiles()) maps.push_back(readbytes(file));
  const std::vector<std::vector<std::string>> optionsets = {
      {}, {"--json"}, {"--fix", "--no-backup"}};
  for (size_t m = 0; m < maps.size(); ++m) {
    for (const auto& options : optionsets) {
      std::vector<std::string> words{mappath()};
      words.insert(words.end(), options.begin(), options.end());
      writebytes(mappath(), maps[m]);
      testing::Result ran = runchecker(words);
      auto written = readbytes(mappath());
      writebytes(mappath(), maps[m]);
      testing::Checked inprocess = checkwords(words);
      SCOPED_TRACE("map " + std::to_string(m) + (options.empty() ? "" : " " + options[0]));
      EXPECT_EQ(ran.signal, 0);
      EXPECT_EQ(ran.status, inprocess.status);
      EXPECT_EQ(ran.out, inprocess.out);
      EXPECT_EQ(ran.err, inprocess.err);
      EXPECT_EQ(written, readbytes(mappath()));
    }
  }
}

// With both streams in one file, an error line comes after all the report printed before it.
TEST_F(CheckerProgram, AnErrorFollowsTheReportBeforeIt) {
  writemap(demomap());
  std::vector<std::string> words{mappath(), "--svg", path("o.svg")};
  testing::Result ran = runchecker(words, [] { ::dup2(STDOUT_FILENO, STDERR_FILENO); });
  testing::Checked inprocess = checkwords(words);
  ASSERT_EQ(inprocess.err, "picture written: " + path("o.svg") + "\n");
  EXPECT_FALSE(inprocess.out.empty());
  EXPECT_EQ(ran.out, inprocess.out + inprocess.err);
  EXPECT_EQ(ran.err, "");
}

}  // namespace
}  // namespace torvanel
