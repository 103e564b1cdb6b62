// The checker's options: the man page lists the table's options as the help does, and the
// words are read as the usage says.
#include "check/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

// The page must hold the generated list as one unbroken run of text, so a changed word, order or
// space in the table fails here until the page follows. A page that cannot be opened leaves the
// text empty, and the search fails as well.
TEST(CheckerOptions, TheManPageListsTheOptionsOfTheTable) {
  std::ifstream page(TORVANEL_SOURCE_DIR "/doc/torvanel-check.1");
  std::stringstream text;
  text << page.rdbuf();
  // With the heading before it and the paragraph break after it in the searched text, an entry
  // added by hand at either end of the page's list breaks the match too.
  std::string list = ".SH OPTIONS\n" + check::manoptions() + ".PP\n";
  EXPECT_NE(text.str().find(list), std::string::npos)
      << "doc/torvanel-check.1 should list the options as:\n"
      << list;
}

class Options : public testing::CheckerTest {};

TEST_F(Options, ExitStatusesAndOptions) {
  writemap(helpcase1map());
  // A map that can be read ends in status 1 here; the refusals and unreadable files below end in
  // 2.
  EXPECT_EQ(check().status, 1);
  struct Case {
    std::vector<std::string> words;
    const char* err;
  } cases[] = {
      {{"--colour"}, "torvanel-check: unknown option or missing value: --colour\n"},
      {{"--sector", "1"}, "torvanel-check: --sector goes with --svg\n"},
      {{"--svg", "p.svg", "second.map"}, "torvanel-check: --svg and --sector take one map\n"},
      {{"--no-backup"},
       "torvanel-check: --no-backup, --seed, --tiles, --threshold, --sky and --skip go with "
       "--fix\n"},
      {{"--fix", "--tiles", "T"}, "torvanel-check: --tiles goes with --seed\n"},
      {{"--fix", "--threshold", "5"}, "torvanel-check: --threshold goes with --seed\n"},
      {{"--fix", "--skip", "things,sector-ranges"},
       "torvanel-check: --skip takes the ids of kinds that --fix mends, as the report names "
       "them; sector-ranges is none\n"},
      {{"--fix", "--skip", "thing"},
       "torvanel-check: --skip takes the ids of kinds that --fix mends, as the report names "
       "them; thing is none\n"},
      {{"--fix", "--tiles", "T", "--seed", "0"},
       "torvanel-check: --seed takes a number from 1 to 32767\n"},
      {{"--fix", "--tiles", "T", "--seed", "1x"},
       "torvanel-check: --seed takes a number from 1 to 32767\n"},
      {{"--fix", "--tiles", "T", "--seed", "1", "--threshold", "2147483648"},
       "torvanel-check: --threshold takes a whole number\n"},
      {{"--fix", "--tiles", "T", "--seed", "1", "--threshold", "-2147483649"},
       "torvanel-check: --threshold takes a whole number\n"},
  };
  // Errors are compared by their start, so more text may follow, and the empty output shows that
  // no report was begun. The two threshold values lie one beyond each end of the 32-bit range, and
  // 1x shows that digits with a tail are not read as 1.
  for (const Case& c : cases) {
    auto r = check(c.words);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with(c.err)) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // The map written at the top is still in place and has sectors 0 to 8, so 9 is the first number
  // past its end. The message for -1 shows that the word is taken as the value of --sector, not as
  // an option.
  for (const char* sector : {"9", "abc", "70001", "-1", "1.5"}) {
    auto r = check({"--svg", path("p.svg"), "--sector", sector});
    EXPECT_EQ(r.status, 2) << sector;
    EXPECT_EQ(r.err,
              std::string("torvanel-check: --sector takes a sector of the map, 0 to 8, not ") +
                  sector + "\n");
  }
  // Only now may the map go: the loop above needs its sector count for the message.
  std::filesystem::remove(mappath());
  auto r = check();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "torvanel-check: cannot open <" + mappath() + ">: No such file or directory\n");
  // Every error about a file names the system's reason.
  r = checkwords({path(".")});
  EXPECT_EQ(r.err, "torvanel-check: cannot open <" + path(".") + ">: Is a directory\n");
  // With --json the error moves into the map's entry of the report on standard output, without the
  // program's name or a line end.
  r = checkwords({"--json", path(".")});
  EXPECT_EQ(nlohmann::json::parse(r.out)["maps"][0]["error"],
            "cannot open <" + path(".") + ">: Is a directory");
}

// An option's value may follow it after "=", "--" ends the options (a map may then start with
// "-"), and -V and -h are --version and --help.
TEST_F(Options, OptionsTakeValuesAfterAnEqualsSignAndEndAtTwoDashes) {
  writemap(demomap());
  std::filesystem::copy_file(mappath(), path("-odd.map"));
  auto r = checkwords({"--svg=p.svg", "level.map"});
  EXPECT_EQ(r.err, "picture written: p.svg\n");
  EXPECT_TRUE(std::filesystem::exists(path("p.svg")));
  // Here the two dashes come after the map's name, too late to shield it, so it is read as an
  // option. The refusal leaves the copy unmended for the comparison below.
  auto refused = checkwords({"--fix", "--no-backup", "--seed=1", "-odd.map", "--"});
  EXPECT_TRUE(
      refused.err.starts_with("torvanel-check: unknown option or missing value: -odd.map\n"))
      << refused.err;
  std::filesystem::copy_file(mappath(), path("b.map"));
  auto seeded = checkwords({"--fix", "--no-backup", "--seed=1", "--", "-odd.map"});
  auto spaced = checkwords({"--fix", "--no-backup", "--seed", "1", "b.map"});
  EXPECT_EQ(seeded.status, spaced.status) << seeded.out << seeded.err;
  // Without this check, two copies that neither run had touched would pass the next one.
  EXPECT_NE(testing::readbytes(path("b.map")), testing::readbytes(mappath()));
  EXPECT_EQ(testing::readbytes(path("-odd.map")), testing::readbytes(path("b.map")));
  auto named = checkwords({"--", "--version"});  // a map of that name
  EXPECT_EQ(named.status, 2);
  EXPECT_NE(named.err.find("cannot open"), std::string::npos) << named.err;
  EXPECT_EQ(checkwords({"-V"}).out, "torvanel-check 1.04\n");
  EXPECT_EQ(checkwords({"-h"}).out, checkwords({"--help"}).out);
  // An empty value counts as missing; the next word is not taken as the seed.
  auto empty = checkwords({"--fix", "--seed=", "level.map"});
  EXPECT_TRUE(empty.err.starts_with("torvanel-check: unknown option or missing value: --seed=\n"))
      << empty.err;
}

}  // namespace
}  // namespace torvanel
