// What the next run does with what a killed run left: its own leftovers go, the user's files
// stay, and a journal puts a torn map right only when it is the tool's own record of that map
// and the map is still the torn write it records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::KillingIo;
using testing::readbytes;

class Tidying : public testing::CheckerTest {
 protected:
  void SetUp() override {
    writemap(demomap());
    old_ = readbytes(mappath());
  }
  // Case 6 adds two sprites; with a second hard link the map is overwritten in place.
  size_t newsize() const { return old_.size() + 2 * kSpriteSize; }
  // The journal: a header of 76 bytes, the old map, the new one, a checksum of 8.
  size_t journalsize() const { return 76 + old_.size() + newsize() + 8; }
  std::string journal() const { return path(".level.map.torvanel-old"); }

  // A run of case 6 killed once `budget` bytes are written (or at the close numbered
  // `atclose`), with the map overwritten in place when `inplace`.
  void killedit(size_t budget, int atclose = 0, bool inplace = true) {
    if (inplace && !std::filesystem::exists(path("other.map")))
      std::filesystem::create_hard_link(mappath(), path("other.map"));
    KillingIo io(budget, 0, atclose);
    auto killed = runinchild([] {}, {"6"}, "y", &io);
    ASSERT_EQ(killed.signal, SIGKILL);
  }
  // An editing run that the tool refuses (there is no sprite 999): what the tidying alone did.
  testing::Result tidy(const std::string& map = "level.map") {
    return runwords({path(map), "2", "999", "0"});
  }
  // The names in the folder that start with `prefix`.
  std::vector<std::string> named(const std::string& prefix) const {
    std::vector<std::string> names;
    for (const auto& name : strayfiles({})) {
      if (name.starts_with(prefix)) names.push_back(name);
    }
    return names;
  }

  std::vector<uint8_t> old_;
};

// A torn write is put right from the journal, whichever of the map's hard links in its folder
// the next run is given.
TEST_F(Tidying, ATornWriteIsPutRightThroughAnyHardLink) {
  for (const std::string map : {"level.map", "other.map"}) {
    testing::writebytes(mappath(), old_);
    killedit(journalsize() + newsize() - 10);
    ASSERT_TRUE(std::filesystem::exists(journal()));
    ASSERT_NE(readbytes(mappath()), old_);
    auto r = tidy(map);
    EXPECT_EQ(r.err, "torvanel: <" + path(map) +
                         "> was left part-written by a run that was stopped; its old bytes are "
                         "back, from <" +
                         journal() + ">")
        << map;
    EXPECT_EQ(readbytes(mappath()), old_) << map;
    EXPECT_FALSE(std::filesystem::exists(journal())) << map;
  }
}

// Work saved into the map after the kill, in place or through a new file, is never reverted:
// the journal goes aside under a name no run reads, and the map stays as the user left it.
TEST_F(Tidying, AJournalOfAMapChangedSinceIsSetAsideNeverApplied) {
  Map saved = demomap();
  saved.sprite(0).x += 64;
  struct Case {
    size_t budget;  // the kill: before the map's first byte, or after ten of them
    bool renamed;   // the user's editor writes a new file and renames it over the map
  } cases[] = {
      {journalsize(), false}, {journalsize() + newsize() - 10, false}, {journalsize(), true}};
  for (const Case& c : cases) {
    testing::writebytes(mappath(), old_);
    for (const auto& name : named(".level.map.torvanel-old")) std::filesystem::remove(path(name));
    killedit(c.budget);
    ASSERT_TRUE(std::filesystem::exists(journal()));
    if (c.renamed) {
      testing::writebytes(path("saved.map"), encodemap(saved));
      std::filesystem::rename(path("saved.map"), mappath());
    } else {
      testing::writebytes(mappath(), encodemap(saved));
    }
    auto r = tidy();
    EXPECT_EQ(readbytes(mappath()), encodemap(saved)) << c.budget;
    EXPECT_FALSE(std::filesystem::exists(journal()));
    auto aside = named(".level.map.torvanel-old.");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(r.err, "torvanel: <" + mappath() +
                         "> has changed since a run that was stopped wrote <" + journal() +
                         ">; the map is left as it is, the journal set aside as <" +
                         path(aside[0]) + ">");
    // Set aside, it is nobody's journal: the next run leaves it and the map alone.
    EXPECT_EQ(tidy().err, "");
    EXPECT_EQ(named(".level.map.torvanel-old."), aside);
  }
}

// Whatever else has the journal's name is not read as one: not a link (to a file, another
// journal, a device), nor a file whose checksum, length or first line is not a whole journal's.
TEST_F(Tidying, OnlyAWholeJournalOfTheToolsOwnIsRead) {
  testing::writetext(path("notes.txt"), "the user's notes");
  std::filesystem::create_directory(path("elsewhere"));
  testing::writebytes(path("elsewhere/.level.map.torvanel-old"),
                      std::vector<uint8_t>(journalsize(), 0));
  const std::string firstline = "torvanel old bytes, version 1\n";
  struct Case {
    std::string name;
    std::function<void()> plant;
  } cases[] = {
      {"a link to a file", [&] { std::filesystem::create_symlink("notes.txt", journal()); }},
      {"a link to a journal elsewhere",
       [&] { std::filesystem::create_symlink("elsewhere/.level.map.torvanel-old", journal()); }},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", journal()); }},
      {"a first line alone", [&] { testing::writetext(journal(), firstline); }},
      {"a first line and any bytes",
       [&] { testing::writetext(journal(), firstline + std::string(16, '\x7f') + "planted"); }},
      {"a journal cut short",
       [&] {
         killedit(journalsize() + newsize() - 10);
         auto whole = readbytes(journal());
         whole.pop_back();
         testing::writebytes(journal(), whole);
       }},
  };
  for (const Case& c : cases) {
    testing::writebytes(mappath(), old_);
    std::filesystem::remove(journal());
    c.plant();
    auto before = readbytes(mappath());
    auto r = tidy();
    EXPECT_EQ(r.err, "torvanel: <" + journal() + "> is not a journal that this tool wrote for <" +
                         mappath() + ">; left as it is")
        << c.name;
    EXPECT_EQ(readbytes(mappath()), before) << c.name;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(journal()))) << c.name;
    EXPECT_EQ(testing::readtext(path("notes.txt")), "the user's notes") << c.name;
  }
}

// An overwrite in place writes its journal as a new file under the journal's name: a link
// there is replaced, never written through.
TEST_F(Tidying, AJournalIsNeverWrittenThroughALink) {
  testing::writetext(path("notes.txt"), "the user's notes");
  std::filesystem::create_symlink("notes.txt", journal());
  std::filesystem::create_hard_link(mappath(), path("other.map"));
  auto r = runtool({"6"}, "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath()).size(), newsize());
  EXPECT_EQ(testing::readtext(path("notes.txt")), "the user's notes");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(journal())));
}

// In a folder that others may write, a journal that another user made is not applied, even
// one that the tool wrote; given back to the map's owner, it is.
TEST_F(Tidying, AJournalOfAnotherUserIsNotApplied) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the files of two users";
  ASSERT_EQ(::chmod(path("").c_str(), 01777), 0);
  killedit(journalsize() + newsize() - 10);
  auto torn = readbytes(mappath());
  ASSERT_EQ(::chown(journal().c_str(), 65534, 65534), 0);
  auto r = tidy();
  EXPECT_EQ(r.err, "torvanel: <" + journal() + "> is not a journal that this tool wrote for <" +
                       mappath() + ">; left as it is");
  EXPECT_EQ(readbytes(mappath()), torn);
  ASSERT_EQ(::chown(journal().c_str(), 0, 0), 0);
  tidy();
  EXPECT_EQ(readbytes(mappath()), old_);
  EXPECT_FALSE(std::filesystem::exists(journal()));
}

// Only what the tool itself left goes: a temporary file of the map or of its journal, named
// and not yet renamed when the run was killed. The user's files of any name stay, and so does
// a copy of a leftover (its name's mark is not its own) and a leftover that a live run holds;
// the checker names the strangers, the cases say nothing of them.
TEST_F(Tidying, OnlyTheToolsOwnLeftoversGo) {
  killedit(SIZE_MAX, 1, false);  // the map's temporary file, named
  auto mapleftovers = named(".level.map.torvanel.");
  ASSERT_EQ(mapleftovers.size(), 1u);
  // Kept out of the way of the next killed run's tidying; a rename keeps the file's mark.
  std::filesystem::rename(path(mapleftovers[0]), path("kept"));
  killedit(SIZE_MAX, 1, true);  // the journal's, named
  std::filesystem::rename(path("kept"), path(mapleftovers[0]));
  auto journalleftovers = named("..level.map.torvanel-old.torvanel.");
  ASSERT_EQ(journalleftovers.size(), 1u);
  std::string copied = ".level.map.torvanel.AbC123" + std::string(16, '0');
  std::filesystem::copy_file(path(mapleftovers[0]), path(copied));
  std::vector<std::string> users{".level.map.backup", ".level.map.bak.before", ".level.map.AbC123",
                                 ".level.map.bak.Zz9999", copied};
  for (const auto& name : users) {
    if (name != copied) testing::writetext(path(name), "the user's");
  }
  {
    int held = ::open(path(mapleftovers[0]).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    auto r = tidy();
    EXPECT_TRUE(std::filesystem::exists(path(mapleftovers[0])));
    EXPECT_EQ(r.err, "torvanel: removed <" + path(journalleftovers[0]) +
                         ">, left by a run that was stopped");
    ::close(held);
  }
  auto r = tidy();
  EXPECT_EQ(r.err,
            "torvanel: removed <" + path(mapleftovers[0]) + ">, left by a run that was stopped");
  for (const auto& name : users) EXPECT_TRUE(std::filesystem::exists(path(name))) << name;
  auto checked = checkwords({"--fix", mappath()});
  EXPECT_EQ(checked.err, "torvanel: <" + path(copied) +
                             "> looks like a file left by a run that was stopped, but this "
                             "tool did not make it; left as it is\n");
  for (const auto& name : users) EXPECT_TRUE(std::filesystem::exists(path(name))) << name;
}

// The tile list's journal and leftovers are told apart by the same rules.
TEST_F(Tidying, TheTileListsJournalAndLeftoversToo) {
  testing::writetext(tilelistpath(), "tiles\n5\nfloors\n6\nceilings\n7\n");
  auto fresh = runtool({"7"});
  auto expected = testing::readtext(tilelistpath());
  testing::writetext(tilelistpath(), "tiles\n5\nfloors\n6\nceilings\n7\n");
  testing::writetext(path(".TORVANEL.WFT.torvanel-old"),
                     "torvanel old bytes, version 1\n" + std::string(16, '\x7f') + "planted");
  testing::writetext(path(".TORVANEL.WFT.backup"), "the user's");
  auto r = runtool({"7"});
  EXPECT_EQ(testing::readtext(tilelistpath()), expected);
  EXPECT_EQ(testing::readtext(path(".TORVANEL.WFT.backup")), "the user's");
  EXPECT_NE(r.err.find("torvanel: <" + path(".TORVANEL.WFT.torvanel-old") +
                       "> is not a journal that this tool wrote for <" + tilelistpath() +
                       ">; left as it is"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(fresh.status, r.status);
}

}  // namespace
}  // namespace torvanel
