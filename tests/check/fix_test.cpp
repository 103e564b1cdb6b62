// torvanel-check --fix as a whole: the guard, the report of the mends, the backups and the
// failures of the write, the maps it must leave alone, and every corpus map mended and mended
// again. Each kind's own mend is tested beside the kind, under kinds/.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "check/check.h"
#include "check/facts.h"
#include "check/fixing.h"
#include "check/report.h"
#include "check/walls.h"
#include "examplemaps.h"
#include "game/rules.h"
#include "map/tags.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/looprules.h"
#include "support/maps.h"
#include "support/places.h"
#include "support/transforms.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::square;
using testing::tworooms;

class Fix : public testing::FixTest {};

TEST_F(Fix, AnErrorThatNoMendReachesWritesNothing) {
  for (auto spoil :
       {+[](Map& m) { m.sectors[1].wallnum = 9; }, +[](Map& m) { m.walls[6].point2 = 1; }}) {
    Map map = tworooms();
    spoil(map);
    writemap(map);
    auto old = readbytes(mappath());
    auto r = fix();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("\nnot mended: errors that no mend reaches (sector wall ranges, wall "
                         "loops); nothing written\n"),
              std::string::npos)
        << r.out;
    // Nor does the check print a mend that would not run.
    auto c = check();
    EXPECT_EQ(c.out.find("mend: --fix"), std::string::npos) << c.out;
    EXPECT_EQ(c.out.find("torvanel-check --fix"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("\nmend: none: "), std::string::npos) << c.out;
    EXPECT_EQ(readbytes(mappath()), old);
    EXPECT_FALSE(std::filesystem::exists(mappath() + ".bak"));
  }
}

// The help screen's picture stores its walls out of sector order and gives a loop to the wrong
// sector: both are mended, the loop numbered as the new order has it.
// The guard knows an error that --fix leaves from one that it makes: a wrong loop too long to
// move stays, its walls renumbered by the wall-order mend, and is not new; against a map as
// read that had no errors, it is.
TEST_F(Fix, TheGuardFollowsErrorsThroughTheRenumbering) {
  Loop wrong = testing::polygon(129);
  std::reverse(wrong.begin(), wrong.end());
  MapBuilder b;
  int16_t room = b.newsector(testing::tiledroom());
  int16_t holder = b.newsector(testing::tiledroom());
  b.walls(holder, {square(30000, 0, 1000), wrong}, testing::tiledwall());  // walls 0 to 132
  b.walls(room, {square(-10000, -10000, 20000)}, testing::tiledwall());    // walls 133 to 136
  Map map = b.build();
  auto before = check::checkmap(map);
  ASSERT_EQ(before[static_cast<size_t>(Kind::wallorder)].findings.size(), 2u);
  ASSERT_EQ(before[static_cast<size_t>(Kind::wrongloops)].findings.size(), 1u);
  Map mended = map;
  auto fixed = check::fixmap(mended, {}, before);
  ASSERT_TRUE(fixed);
  EXPECT_TRUE(fixed->newerrors.empty());
  EXPECT_EQ(mended.sectors[1].wallptr, 4);
  Map again = map;
  std::vector<check::Group> unchecked;
  auto unguarded = check::fixmap(again, {}, unchecked);
  ASSERT_TRUE(unguarded);
  ASSERT_EQ(unguarded->newerrors.size(), 1u);
  EXPECT_EQ(unguarded->newerrors[0].kind, Kind::wrongloops);
  // What the refusal of such a map prints.
  testing::ScriptedConsole refusal("");
  check::printnewerrors(refusal, check::reportof(unguarded->newerrors, "level.map", 0));
  EXPECT_EQ(refusal.out,
            "\n--fix would leave new errors: 1 error\n  wall loops given to the wrong "
            "sector: " +
                unguarded->newerrors[0].findings.at(0).message + "\nnothing written\n");
  writemap(map);
  auto r = fix();
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("\nwritten: "), std::string::npos) << r.out;
}

// Without a backup nothing is written; the map itself likewise, each a status of 3.
TEST_F(Fix, AFailedWriteIsStatusThreeWithTheMapAsItWas) {
  writemap(demomap());
  auto old = readbytes(mappath());
  std::filesystem::create_directory(mappath() + ".bak");  // no file can go there
  auto r = fix();
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "torvanel-check: cannot write " + mappath() +
                       ".bak: Is a directory; nothing written\n");
  EXPECT_EQ(readbytes(mappath()), old);
  ::chmod(path("").c_str(), 0755);
  ::chmod(mappath().c_str(), 0444);
  EXPECT_EQ(checkasnobody({"--fix", "--no-backup", mappath()}), 3);
  EXPECT_EQ(readbytes(mappath()), old);
}

// --fix takes its turn with torvanel's editing runs on the map.
// MAP.bak is always a new file holding the map as read, with the map's mode: a link there is
// replaced, never written through.
TEST_F(Fix, TheBackupIsANewFileHoldingTheMapAsItWas) {
  struct Case {
    const char* name;
    void (*make)(const std::string& bak, const std::string& map, const std::string& other);
  } cases[] = {
      {"none", [](const std::string&, const std::string&, const std::string&) {}},
      {"an older backup", [](const std::string& bak, const std::string&,
                             const std::string&) { testing::writetext(bak, "older"); }},
      {"a symlink to the map",
       [](const std::string& bak, const std::string& map, const std::string&) {
         std::filesystem::create_symlink(map, bak);
       }},
      {"a hard link of the map",
       [](const std::string& bak, const std::string& map, const std::string&) {
         std::filesystem::create_hard_link(map, bak);
       }},
      {"a symlink to another file",
       [](const std::string& bak, const std::string&, const std::string& other) {
         std::filesystem::create_symlink(other, bak);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(mappath() + ".bak");
    writemap(demomap());
    ::chmod(mappath().c_str(), 0600);
    auto old = readbytes(mappath());
    testing::writetext(path("other"), "other");
    c.make(mappath() + ".bak", mappath(), path("other"));
    auto r = fix();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(readbytes(mappath()), old);
    struct stat bak {};
    ASSERT_EQ(::lstat((mappath() + ".bak").c_str(), &bak), 0);
    EXPECT_TRUE(S_ISREG(bak.st_mode));
    EXPECT_EQ(bak.st_nlink, 1u);
    EXPECT_EQ(bak.st_mode & 07777, 0600u);
    EXPECT_EQ(readbytes(mappath() + ".bak"), old);
    EXPECT_EQ(testing::readtext(path("other")), "other");
    EXPECT_EQ(strayfiles({"level.map", "level.map.bak", "level.map.orig", "other"}),
              std::vector<std::string>{});
  }
}

// The bytes after the sprites are dropped from the map, but kept in its backup; a map named
// twice is mended once, so that its backup is not the first pass's output.
TEST_F(Fix, TheBackupHoldsTheWholeFileAndAMapGivenTwiceIsMendedOnce) {
  writemap(demomap());
  auto old = readbytes(mappath());
  old.resize(kMaxMapSize + 1000, 0x5a);
  testing::writebytes(mappath(), old);
  auto r = fix({path("./level.map")});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err,
            "torvanel-check: " + path("./level.map") + " was given before; it is mended once\n");
  EXPECT_EQ(readbytes(mappath() + ".bak"), old);
  EXPECT_LT(readbytes(mappath()).size(), old.size());
}

// A map that cannot be written leaves the backup that an earlier run made, and a backup
// owned by another user gives way to one with the map's owner.
TEST_F(Fix, TheBackupFollowsTheMapsWriteAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as another user";
  writemap(demomap());
  auto old = readbytes(mappath());
  testing::writetext(mappath() + ".bak", "older");  // root's
  ::chmod(path("").c_str(), 0777);
  ::chmod(mappath().c_str(), 0444);  // root's, and nobody may not write it
  EXPECT_EQ(checkasnobody({"--fix", mappath()}), 3);
  EXPECT_EQ(readbytes(mappath()), old);
  EXPECT_EQ(testing::readtext(mappath() + ".bak"), "older");
  EXPECT_EQ(strayfiles({"level.map", "level.map.bak"}), std::vector<std::string>{});
  ::chmod(mappath().c_str(), 0644);
  ASSERT_EQ(::chown(mappath().c_str(), 65534, 65534), 0);
  EXPECT_EQ(checkasnobody({"--fix", mappath()}), 0);
  struct stat bak {};
  ASSERT_EQ(::stat((mappath() + ".bak").c_str(), &bak), 0);
  EXPECT_EQ(bak.st_uid, 65534u);
  EXPECT_EQ(readbytes(mappath() + ".bak"), old);
}

// A batch of maps in two folders: level.map and sub/other.map to mend, clean.map with
// nothing to mend.
class FixBatch : public Fix {
 protected:
  FixBatch() {
    std::filesystem::create_directory(path("sub"));
    writemap(demomap());
    testing::writebytes(maps[1], encodemap(tworooms()));
    testing::writebytes(maps[2], encodemap(helpcase1map()));
    for (const std::string& map : maps) old.push_back(readbytes(map));
    // Each alone: the block and the map that the batch must give.
    for (size_t i = 0; i < maps.size(); ++i) {
      auto r = checkwords({"--fix", maps[i]});
      blocks.push_back(r.out);
      mended.push_back(readbytes(maps[i]));
    }
    restore();
  }
  testing::Checked batch(FileIo& io) {
    return checkwords({"--fix", maps[0], maps[1], maps[2]}, io);
  }
  // The batch in a child that reads and writes through `io`; its wait status.
  int batchinchild(FileIo& io) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(batch(io).status);
    int wait = 0;
    ::waitpid(child, &wait, 0);
    return wait;
  }
  // The maps as they were, without backups.
  void restore() {
    for (size_t i = 0; i < maps.size(); ++i) {
      testing::writebytes(maps[i], old[i]);
      std::filesystem::remove(maps[i] + ".bak");
      std::filesystem::remove(maps[i] + ".orig");
    }
  }

  // What is in the folders besides the maps and their backups.
  std::vector<std::string> leftovers() const {
    auto names = strayfiles({"level.map", "level.map.bak", "level.map.orig", "clean.map", "sub"});
    for (const auto& entry : std::filesystem::directory_iterator(path("sub"))) {
      std::string name = entry.path().filename().string();
      if (!name.starts_with("other.map") || name.size() > std::string("other.map.orig").size())
        names.push_back("sub/" + name);
    }
    return names;
  }

  std::vector<std::string> maps{mappath(), path("clean.map"), path("sub/other.map")};
  std::vector<std::vector<uint8_t>> old, mended;
  std::vector<std::string> blocks;
};

// What the two maps to mend hold at each flush: "o" as they were, "n" mended.
class FlushWatchingIo : public FileIo {
 public:
  explicit FlushWatchingIo(std::vector<std::string> maps, std::vector<std::vector<uint8_t>> old)
      : maps_(std::move(maps)), old_(std::move(old)) {}
  int fsync(int fd) override {
    struct stat st {};
    ::fstat(fd, &st);
    std::string state;
    for (size_t i = 0; i < maps_.size(); ++i) state += readbytes(maps_[i]) == old_[i] ? "o" : "n";
    (S_ISDIR(st.st_mode) ? folders : files).push_back(state);
    return FileIo::fsync(fd);
  }
  std::vector<std::string> files, folders;

 private:
  std::vector<std::string> maps_;
  std::vector<std::vector<uint8_t>> old_;
};

// Every backup and temporary file is flushed before any map is replaced, and each folder is
// synced once, after all are; the report is each map's block as a run on it alone tells it,
// "written:" and all, then the summary.
TEST_F(FixBatch, FlushesEveryFileBeforeItReplacesOneAndEachFolderOnce) {
  EXPECT_NE(blocks[1].find("\nnothing to mend; nothing written\n"), std::string::npos) << blocks[1];
  FlushWatchingIo io({maps[0], maps[2]}, {old[0], old[2]});
  auto r = batch(io);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(io.files, std::vector<std::string>(6, "oo"));  // four backups, two maps
  EXPECT_EQ(io.folders, (std::vector<std::string>{"nn", "nn"}));
  EXPECT_TRUE(r.out.starts_with(blocks[0] + "\n" + blocks[1] + "\n" + blocks[2] + "\nsummary:\n"))
      << r.out;
  EXPECT_EQ(r.err, "");
  for (size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(readbytes(maps[i]), mended[i]) << maps[i];
  for (const char* backup : {".bak", ".orig"}) {
    EXPECT_EQ(readbytes(maps[0] + backup), old[0]);
    EXPECT_EQ(readbytes(maps[2] + backup), old[2]);
  }
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A map whose backup cannot be made is not written, and says so; the others are.
TEST_F(FixBatch, AMapThatCannotBeWrittenLeavesTheOthersToBe) {
  std::filesystem::create_directory(maps[0] + ".bak");
  auto r = batch(systemio());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err,
            "torvanel-check: cannot write " + maps[0] + ".bak: Is a directory; nothing written\n");
  EXPECT_EQ(readbytes(maps[0]), old[0]);
  EXPECT_EQ(r.out.find("written: " + maps[0]), std::string::npos) << r.out;
  EXPECT_EQ(readbytes(maps[2]), mended[2]);
  EXPECT_NE(r.out.find("\nwritten: " + maps[2] + ", the map as it was in " + maps[2] +
                       ".bak, as --fix first found it in " + maps[2] + ".orig\n"),
            std::string::npos)
      << r.out;
}

// At the fsync numbered `at` (from 1): raises `signal` (SIGKILL: where no handler can run,
// SIGTERM: which the batch holds back), or with none, fails as a disk that cannot take the
// data would.
class AtFsync : public FileIo {
 public:
  AtFsync(int at, int signal) : at_(at), signal_(signal) {}
  int fsync(int fd) override {
    if (++count_ == at_) {
      if (signal_ == 0) {
        errno = EIO;
        return -1;
      }
      std::raise(signal_);
    }
    return FileIo::fsync(fd);
  }

 private:
  int at_, signal_, count_ = 0;
};

// The flush of the first map's new contents fails (the third flush: its backups' come first):
// that map and its backups stay as they were, the other map is written.
TEST_F(FixBatch, AFailedFlushLeavesThatMapAsItWas) {
  AtFsync io(3, 0);
  auto r = batch(io);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "torvanel-check: cannot write " + maps[0] +
                       ": Input/output error; the map is as it was\n");
  EXPECT_EQ(readbytes(maps[0]), old[0]);
  EXPECT_FALSE(std::filesystem::exists(maps[0] + ".bak"));
  EXPECT_FALSE(std::filesystem::exists(maps[0] + ".orig"));
  EXPECT_EQ(readbytes(maps[2]), mended[2]);
  EXPECT_EQ(readbytes(maps[2] + ".bak"), old[2]);
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

// A batch killed at any of its flushes leaves each map as it was or mended and each backup
// absent or the map as it was; the next batch tidies what the kill left and mends the rest.
TEST_F(FixBatch, AKillAtAnyFlushLeavesEachMapOldOrNew) {
  for (int at = 1;; ++at) {
    SCOPED_TRACE(at);
    restore();
    AtFsync io(at, SIGKILL);
    int wait = batchinchild(io);
    for (size_t i : {size_t{0}, size_t{2}}) {
      auto now = readbytes(maps[i]);
      EXPECT_TRUE(now == old[i] || now == mended[i]) << maps[i];
      for (const char* backup : {".bak", ".orig"}) {
        if (std::filesystem::exists(maps[i] + backup)) {
          EXPECT_EQ(readbytes(maps[i] + backup), old[i]);
        }
      }
    }
    auto again = batch(systemio());
    EXPECT_LE(again.status, 1) << again.err;
    for (size_t i = 0; i < maps.size(); ++i) EXPECT_EQ(readbytes(maps[i]), mended[i]) << maps[i];
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    if (WIFEXITED(wait)) break;  // no flush was left to kill it at
    EXPECT_EQ(WTERMSIG(wait), SIGKILL);
    ASSERT_LT(at, 20);
  }
}

// A signal that comes while the files are flushed ends the run before any map is replaced,
// with no temporary file left; one that comes once they are being replaced waits for all.
TEST_F(FixBatch, ASignalDuringTheFlushesEndsTheRunWithEveryMapAsItWas) {
  for (int at : {1, 6, 7}) {
    SCOPED_TRACE(at);
    AtFsync io(at, SIGTERM);
    int wait = batchinchild(io);
    EXPECT_TRUE(WIFSIGNALED(wait) && WTERMSIG(wait) == SIGTERM);
    bool replaced = at > 6;  // the seventh flush is a folder's, once the maps are in place
    for (size_t i = 0; i < maps.size(); ++i)
      EXPECT_EQ(readbytes(maps[i]), replaced ? mended[i] : old[i]) << maps[i];
    EXPECT_EQ(std::filesystem::exists(maps[0] + ".bak"), replaced);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    restore();
  }
}

TEST_F(Fix, WaitsForAnEditingRunOnTheMap) {
  writemap(demomap());
  testing::Checked r;
  {
    testing::QuickLockIo io;
    testing::HeldLock other(mappath(), testing::kLockHeld);
    r = checkwords({"--fix", "--no-backup", mappath()}, io);
  }
  EXPECT_EQ(r.err, "torvanel: waiting for another run on <" + mappath() + ">\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(check::checkkind(readmap(), Kind::doors).findings.empty());
}

TEST_F(Fix, AMapThatCannotBeReadIsStatusTwo) {
  testing::writebytes(mappath(), {7, 0, 0, 0});
  auto r = fix();
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "torvanel-check: error reading <" + mappath() + ">\n");
  EXPECT_EQ(readbytes(mappath()), (std::vector<uint8_t>{7, 0, 0, 0}));
}

// --fix tells what it mended and what is left, not the whole report: a kind left says why
// no mend reaches it, and the map's mend line after is the seed's; --verbose prints the whole
// report, before and after.
TEST_F(Fix, PrintsTheMendsAndWhatIsLeft) {
  Map map = tworooms();
  map.sectors[1].floorz = -1024;  // above its ceiling: no mend reaches it
  map.sprites.push_back(spritetype{});
  map.sprites[0].x = 10;
  map.sprites[0].y = 10;
  map.sprites[0].sectnum = 0;
  map.sprites[0].picnum = 1;
  map.sectors[0].floorpicnum = 0;
  map.sprites[0].sectnum = 1;  // filed under the other room
  writemap(map);
  auto r = fix();
  EXPECT_EQ(r.status, 0);
  std::string p = mappath();
  EXPECT_EQ(r.out, "torvanel-check: " + p +
                       ": 2 sectors, 8 walls, 1 sprites\n"
                       "3 findings: 1 error, 2 warnings\n"
                       "\n"
                       "mends: 1\n"
                       "  sprite 0 filed under sector 0, which holds it (it was filed under 1)\n"
                       "\n"
                       "written: " +
                       p + ", the map as it was in " + p +
                       ".bak, as --fix first "
                       "found it in " +
                       p +
                       ".orig\n"
                       "\n"
                       "left after the mends:\n"
                       "\n"
                       "floors above their ceilings (floor-ceiling): 1 warning\n"
                       "  sector 1: its floor at z -1024 lies above its ceiling at z 0\n"
                       "  mend: none: no mend of --fix reaches it\n"
                       "\n"
                       "tile-0 surfaces (tile-zero): 1 warning\n"
                       "  0 walls, 1 floors and 0 ceilings of ordinary sectors are on tile 0\n"
                       "  note: --fix --seed draws from the tiles the map itself uses; case 8 "
                       "draws from TORVANEL.WFT in the working directory, which case 7 gathers "
                       "first, from this map or finished ones\n"
                       "  mend: --fix --seed\n"
                       "  by hand, instead of --fix: torvanel " +
                       p +
                       " 7\n"
                       "  by hand, instead of --fix: torvanel " +
                       p +
                       " 8 1\n"
                       "\n"
                       "2 findings: 0 errors, 2 warnings\n"
                       "mend: torvanel-check --fix --seed 1 " +
                       p + "\n");
  auto seeded = fix({"--seed", "1", "--verbose"});
  EXPECT_EQ(seeded.status, 0);
  EXPECT_NE(seeded.out.find("\nsector wall ranges (sector-ranges): none\n"), std::string::npos)
      << seeded.out;
  EXPECT_NE(
      seeded.out.find("\nleft after the mends:\n\nsector wall ranges (sector-ranges): none\n"),
      std::string::npos)
      << seeded.out;
  EXPECT_TRUE(
      seeded.out.ends_with("\n1 finding: 0 errors, 1 warning\nmend: none: no mend of "
                           "--fix reaches it\n"))
      << seeded.out;
  map.sectors[1].floorz = 0;
  writemap(map);
  EXPECT_NE(fix({"--seed", "1"}).out.find("\nleft after the mends: none\n"), std::string::npos);
}

TEST_F(Fix, JsonListsTheMends) {
  writemap(demomap());
  auto r = fix({"--json", "--no-backup"});
  auto doc = nlohmann::json::parse(r.out);
  const auto& map = doc["maps"][0];
  EXPECT_EQ(map["status"], 0);
  ASSERT_FALSE(map["mends"].empty());
  // Sprites are filed before the doors get theirs.
  EXPECT_EQ(map["mends"][0]["kind"], "sprite-sectors");
  EXPECT_EQ(map["mends"][0]["records"][0],
            nlohmann::json::parse(R"({"table": "sprites", "index": 3})"));
  EXPECT_EQ(map["mends"][1]["kind"], "doors");
  EXPECT_EQ(map["mends"][1]["records"][0],
            nlohmann::json::parse(R"({"table": "walls", "index": 7})"));
}

// A path that is not UTF-8 reaches the JSON with each stray byte as the character of that
// number, after the map is written, and the run ends as any other.
TEST_F(Fix, JsonCarriesPathsThatAreNotUtf8) {
  std::string name = path("lev\xff\xc3l.map");
  testing::writebytes(name, encodemap(demomap()));
  std::vector<std::string> words{"torvanel-check", "--fix", "--json", name};
  std::vector<std::string_view> views(words.begin(), words.end());
  testing::ScriptedConsole console("");
  EXPECT_EQ(check::runcheck(views, console), 0) << console.err;
  auto doc = nlohmann::json::parse(console.out);
  EXPECT_EQ(doc["maps"][0]["path"], path("lev\xc3\xbf\xc3\x83l.map"));
  EXPECT_FALSE(doc["maps"][0]["mends"].empty());
  EXPECT_EQ(readbytes(name + ".bak"), encodemap(demomap()));
}

// A bad --sector or --svg is refused before any picture, backup or map is written, and no
// later step gives the run another status.
TEST_F(Fix, BadPictureOptionsWriteNothing) {
  writemap(demomap());
  auto old = readbytes(mappath());
  struct Case {
    std::vector<std::string> options;
    std::string err;
  } cases[] = {
      {{"--svg", path("o.svg"), "--sector", "999"},
       "torvanel-check: --sector takes a sector of the map, 0 to 4, not 999\n"},
      {{"--svg", path("no/o.svg")},
       "torvanel-check: cannot write " + path("no/o.svg") + ": No such file or directory\n"},
  };
  for (const Case& c : cases) {
    auto r = fix(c.options);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readbytes(mappath()), old);
    EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
  }
}

// The picture never takes the place of the backup that the same run writes, by its name or
// through a link to an older backup; the map is mended and backed up all the same.
TEST_F(Fix, ThePictureIsNeverTheBackup) {
  std::filesystem::create_symlink("level.map.bak", path("link.svg"));
  for (const std::string& picture :
       {mappath() + ".bak", path("link.svg"), path("./level.map.bak")}) {
    writemap(demomap());
    auto old = readbytes(mappath());
    testing::writetext(mappath() + ".bak", "an older backup");
    auto r = fix({"--svg", picture});
    EXPECT_EQ(r.status, 2) << picture;
    EXPECT_EQ(r.err, "torvanel-check: " + picture + " is the map's backup, not written\n");
    EXPECT_EQ(readbytes(mappath() + ".bak"), old) << picture;
    EXPECT_NE(readbytes(mappath()), old) << picture;
  }
}

// A map and its backup given to one run (as `--fix *` gives them in a folder where an earlier
// --fix left a backup): the backup is left out, whichever comes first, so that the map's bytes
// as read are what the backup holds after the run.
TEST_F(Fix, AMapAndItsBackupAreNeverMendedInOneRun) {
  Map older = demomap();
  older.sprite(0).x += 64;
  for (bool backupfirst : {false, true}) {
    writemap(demomap());
    auto old = readbytes(mappath());
    testing::writebytes(mappath() + ".bak", encodemap(older));
    std::vector<std::string> words{"--fix", mappath(), mappath() + ".bak"};
    if (backupfirst) std::swap(words[1], words[2]);
    auto r = checkwords(words);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "torvanel-check: " + mappath() + ".bak is the backup of " + mappath() +
                         ", given in the same run; it is left out\n");
    EXPECT_EQ(readbytes(mappath() + ".bak"), old);
    EXPECT_TRUE(check::checkkind(readmap(), Kind::doors).findings.empty());
  }
}

// After any runs of --fix, with a map edited between them, MAP.orig holds the map as the first
// run that backed it up read it, and MAP.bak as the latest run that wrote it read it; a run
// with --no-backup touches neither. Then `--fix *` in the folder leaves both backups out.
TEST_F(Fix, BothBackupsHoldWhatTheyShouldAfterAnySequenceOfRuns) {
  const std::vector<std::vector<std::string>> sequences = {
      {"--fix"},
      {"--fix", "--fix"},
      {"--fix", "--seed"},
      {"--seed", "--fix"},
      {"--fix", "edit", "--fix"},
      {"--fix", "edit", "--seed", "edit", "--fix", "--seed"},
      {"--no-backup", "edit", "--fix", "edit", "--no-backup"},
      {"edit", "--tiles", "--fix", "edit", "--seed"},
  };
  for (const auto& steps : sequences) {
    std::string name;
    for (const std::string& step : steps) name += step + " ";
    SCOPED_TRACE(name);
    for (const char* backup : {".bak", ".orig"}) std::filesystem::remove(mappath() + backup);
    writemap(demomap());
    std::optional<std::vector<uint8_t>> first, latest;
    for (const std::string& step : steps) {
      auto before = readbytes(mappath());
      if (step == "edit") {
        Map map = readmap();
        map.sprite(0).x = static_cast<int32_t>(map.sprite(0).x + 16);
        writemap(map);
        continue;
      }
      std::vector<std::string> options;
      if (step == "--seed") options = {"--seed", "1"};
      if (step == "--tiles") options = {"--seed", "2", "--tiles", path("TORVANEL.WFT")};
      if (step == "--no-backup") options = {"--no-backup"};
      if (step == "--tiles")
        testing::writetext(path("TORVANEL.WFT"), "list\n100\nfloors\n110\nceilings\n120\n");
      auto r = fix(options);
      ASSERT_LE(r.status, 1) << r.out << r.err;
      if (readbytes(mappath()) == before || step == "--no-backup") continue;
      if (!first) first = before;
      latest = before;
    }
    for (auto [backup, held] : {std::pair(".orig", first), std::pair(".bak", latest)}) {
      ASSERT_EQ(std::filesystem::exists(mappath() + backup), held.has_value()) << backup;
      if (held) {
        EXPECT_EQ(readbytes(mappath() + backup), *held) << backup;
      }
    }
    if (!first) continue;
    auto now = readbytes(mappath());
    auto r = checkwords({"--fix", "level.map", "level.map.bak", "level.map.orig"});
    EXPECT_EQ(r.err,
              "torvanel-check: level.map.bak is the backup of level.map, given in the same run; "
              "it is left out\n"
              "torvanel-check: level.map.orig is the backup of level.map, given in the same run; "
              "it is left out\n");
    EXPECT_EQ(readbytes(mappath() + ".orig"), *first);
    EXPECT_EQ(readbytes(mappath() + ".bak"), readbytes(mappath()) == now ? *latest : now);
  }
}

// A first backup that appears while the run writes (by another program: no run of the tool
// takes the map's lock meanwhile) is never replaced: MAP.orig is made only where nothing is.
TEST_F(Fix, AFirstBackupThatAppearsMeanwhileIsKept) {
  class Appearing : public FileIo {
   public:
    explicit Appearing(std::string path) : path_(std::move(path)) {}
    int fsync(int fd) override {
      if (!done_) testing::writetext(path_, "theirs");
      done_ = true;
      return FileIo::fsync(fd);
    }

   private:
    std::string path_;
    bool done_ = false;
  } io(mappath() + ".orig");
  writemap(demomap());
  auto old = readbytes(mappath());
  auto r = checkwords({"--fix", mappath()}, io);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(testing::readtext(mappath() + ".orig"), "theirs");
  EXPECT_EQ(readbytes(mappath() + ".bak"), old);
  EXPECT_EQ(strayfiles({"level.map", "level.map.bak", "level.map.orig"}),
            std::vector<std::string>{});
}

// The run holds the lock of the backup it replaces, so that no other run mends the backup, or
// takes its temporary file for a leftover, meanwhile.
TEST_F(Fix, TakesTheLockOfTheBackupToo) {
  writemap(demomap());
  auto old = readbytes(mappath());
  testing::writebytes(mappath() + ".bak", old);
  testing::Checked r;
  {
    testing::QuickLockIo io;
    testing::HeldLock other(mappath() + ".bak", testing::kLockHeld);
    r = checkwords({"--fix", mappath()}, io);
  }
  EXPECT_EQ(r.err, "torvanel: waiting for another run on <" + mappath() + ".bak>\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath() + ".bak"), old);
}

// The picture's title names the map file: XML's special characters in it are escaped.
TEST_F(Fix, ThePictureEscapesTheMapsName) {
  std::string name = path("a&b<c\xff.map");
  testing::writebytes(name, encodemap(demomap()));
  std::vector<std::string> words{"torvanel-check", name, "--svg", path("o.svg")};
  std::vector<std::string_view> views(words.begin(), words.end());
  testing::ScriptedConsole console("");
  EXPECT_EQ(check::runcheck(views, console), 1) << console.err;
  EXPECT_NE(testing::readtext(path("o.svg")).find(">a&amp;b&lt;c\xc3\xbf.map: 5 sectors"),
            std::string::npos);
}

// x -> -x: every loop then runs the other way round, outlines as holes and holes as outlines.
Map mirrored(Map map) {
  auto flip = [](int32_t x) { return x == INT32_MIN ? INT32_MAX : -x; };
  for (walltype& w : map.walls) w.x = flip(w.x);
  for (spritetype& p : map.sprites) p.x = flip(p.x);
  map.posx = flip(map.posx);
  return map;
}

// How many errors of each kind the tool's own check finds.
std::vector<size_t> errorkinds(const Map& map) {
  std::vector<size_t> counts;
  for (const auto& g : check::checkmap(map))
    counts.push_back(check::info(g.kind).severity == check::Severity::error ? g.findings.size()
                                                                            : 0);
  return counts;
}

// Maps that --fix used to make worse, each drawn to show one fault.
std::vector<std::pair<std::string, Map>> hardmaps() {
  std::vector<std::pair<std::string, Map>> maps;
  auto room = testing::tiledroom();
  auto wall = testing::tiledwall();
  {
    // A hole of sector 0 that lies in sector 1 and runs along an island of sector 1, edge for
    // edge: linked to the island before it moves, it would be linked into its own sector after.
    MapBuilder b;
    b.sector({square(10000, 0, 64), hole(512, 512, 64)}, room, wall);
    b.sector({square(0, 0, 4096), square(512, 512, 64)}, room, wall);
    maps.emplace_back("hole moved onto an island of its new sector", b.build());
  }
  sectortype door = room;
  door.lotag = 20;
  door.floorz = room.ceilingz + 1024;  // open: its first use closes it
  for (const sectortype& inner : {room, door}) {
    // A room inside a room, the inner one drawn counter-clockwise; moved out, a door of no
    // walls had its sound sprite read from past the wall table.
    MapBuilder b;
    b.sector({square(0, 0, 1024), hole(256, 256, 256)}, room, wall);
    b.sector({hole(256, 256, 256)}, inner, wall);
    maps.emplace_back(
        inner.lotag == 0 ? "room in a room, drawn as a hole" : "door in a room, drawn as a hole",
        b.build());
  }
  for (int gap : {0, 36}) {
    MapBuilder b;  // two rooms side by side, both drawn counter-clockwise
    b.sector({hole(0, 0, 64)}, room, wall);
    b.sector({hole(64 + gap, 0, 64)}, room, wall);
    maps.emplace_back("two rooms drawn as holes, gap " + std::to_string(gap), b.build());
  }
  {
    MapBuilder b;  // a door whose first wall has length 0, its first corner by the room
    b.sector({{{64, 0}, {64, 0}, {64, 8}, {0, 8}, {0, 0}}}, door, wall);
    b.sector({square(64, 0, 64)}, room, wall);
    maps.emplace_back("door with a first wall of length 0", b.build());
  }
  {
    MapBuilder b;  // a door whose corners' sums wrap in 32 bits
    b.sector({square(1 << 30, 1 << 30, 64)}, door, wall);
    b.header().posx = b.header().posy = (1 << 30) + 8;
    maps.emplace_back("door near 2^30", b.build());
  }
  {
    MapBuilder b;  // a door whose sound sprite stands in the room beside it
    b.sector({square(0, 0, 64)}, door, wall);
    b.sector({square(64, 0, 64)}, room, wall);
    b.sprite(100, 10, 0, kSoundSpriteTile);
    maps.emplace_back("door with its sound sprite outside", b.build());
  }
  {
    MapBuilder b;  // a full sprite table, one of which the engine drops, and a door
    b.sector({square(0, 0, 64)}, door, wall);
    b.sector({square(64, 0, 4096)}, room, wall);
    for (int i = 0; i < kMaxSprites; ++i) b.sprite(100 + i % 64 * 60, 10 + i / 64 * 60, 1, 9);
    b.header().sprites[7].picnum = 30720;
    maps.emplace_back("full sprite table with a dropped sprite", b.build());
  }
  return maps;
}

// Where case 6 would put a door's sound sprite outside the door (a first wall of length 0),
// --fix puts it beside the middle of a wall, inside the door. A door that lies beyond the
// editor's grid (corners near 2^30, whose sums wrap) gets none: the report says so, and the
// printed case 6 command, which would put one there, is left out.
TEST_F(Fix, ADoorsSoundSpriteIsPutInsideTheDoorAndTheGrid) {
  for (const auto& [name, map] : hardmaps()) {
    bool beyondgrid = name == "door near 2^30";
    if (name != "door with a first wall of length 0" && !beyondgrid) continue;
    SCOPED_TRACE(name);
    writemap(map);
    auto report = check();
    EXPECT_EQ(report.commands.empty(), beyondgrid) << report.out;
    auto r = fix();
    EXPECT_NE(r.out.find("\nwritten: "), std::string::npos) << r.out;
    Map fixed = readmap();
    if (beyondgrid) {
      auto lines = mendlines(r.out);
      EXPECT_NE(std::find(lines.begin(), lines.end(),
                          "not mended: door sector 0 has no sound sprite, and no point beside the "
                          "middle of one of its walls lies inside it and the editor's grid"),
                lines.end())
          << r.out;
      EXPECT_EQ(fixed.numsprites(), map.numsprites());
      continue;
    }
    ASSERT_EQ(fixed.numsprites(), map.numsprites() + 1);
    EXPECT_EQ(fixed.sprites.back().picnum, kSoundSpriteTile);
    EXPECT_EQ(fixed.sprites.back().sectnum, 0);  // the door
    for (Kind kind : {Kind::doors, Kind::spritesectors, Kind::lostsprites})
      EXPECT_TRUE(check::checkkind(fixed, kind).findings.empty());
  }
}

// An elevator with a corner at the end of the 32-bit range: case 6's point lies far outside
// the editor's grid, and --fix puts the sound sprite beside the middle of another wall.
TEST_F(Fix, NoMendPutsASpriteOutsideTheGrid) {
  MapBuilder b;
  sectortype lift = testing::tiledroom();
  lift.lotag = 17;
  b.sector({{{INT32_MAX, 2}, {2048, 2}, {2048, 0}, {INT32_MAX, 0}}}, lift, testing::tiledwall());
  b.header().posx = 4096;
  b.header().posy = 1;
  Map map = b.build();
  writemap(map);
  auto report = check();
  EXPECT_EQ(report.commands, std::vector<std::string>{}) << report.out;
  EXPECT_NE(report.out.find("  note: no torvanel command: case 6 would put the sound sprite of "
                            "elevator sector 0 at (-1073740799,1), outside the editor's grid\n"),
            std::string::npos)
      << report.out;
  auto r = fix();
  Map fixed = readmap();
  ASSERT_EQ(fixed.numsprites(), 1) << r.out;
  EXPECT_TRUE(ingrid(fixed.sprite(0).x, fixed.sprite(0).y))
      << fixed.sprite(0).x << "," << fixed.sprite(0).y;
}

// The maps above, case1.map mirrored, and the maps that fuzzing found --fix to make worse or
// leave unsettled, each kept as it was found.
std::vector<std::pair<std::string, Map>> fixturemaps() {
  auto maps = hardmaps();
  auto found = [&maps](const std::string& name) {
    std::string path = testing::fixture(name);
    maps.emplace_back(name, decodemap(readbytes(path), path));
  };
  maps.emplace_back("case1.map mirrored", mirrored(helpcase1map()));
  // Found by fuzzing: freedoom1-E1M1 with an outline drawn the other way round around its
  // sector's holes, which --fix took for a misplaced hole and moved, leaving the holes behind.
  found("e1m1-outline-drawn-as-a-hole.map");
  // Found by fuzzing: a door of other than four walls whose walls lie outside the table, whose
  // tracks the check read from there.
  found("door-walls-outside-the-table.map");
  // Found by fuzzing: freedoom2-MAP04 mirrored, one corner moved so that a loop's wall runs
  // across a small loop of its sector: the outline tests at a wall's middle then depended on
  // which way the loop ran, and a second --fix turned it round again.
  found("map04-mirrored-a-loop-across-its-outline.map");
  // Found by fuzzing: a hole of sector 20 lying in sector 0, one of its walls running the same
  // way along a wall of sector 0. Moved there and turned round as an outline of sector 0, it
  // made an open zero-width pair, which only a second --fix removed.
  found("map04-mirrored-a-hole-along-a-wall-of-its-new-sector.map");
  // Found by fuzzing: freedoom2-MAP07 mirrored and changed, two holes of sectors 3 and 4 side
  // by side, both lying in sector 27. Moved there, the walls between them, linked to each
  // other, made an open zero-width pair of sector 27, which only a second --fix removed.
  found("map07-mirrored-two-holes-side-by-side-in-one-sector.map");
  // Found by fuzzing: freedoom2-MAP01 mirrored with its loops left as they ran, changed in
  // two places. Sector 110's loops each pass two corners twice, along a blocking pair drawn
  // through the loop: the pair had no clear corner beside it, and once the loop was split
  // where it touched itself, it crossed its sector, which only a second --fix split. Where the
  // pair met the split, two walls of the loop went on along one, and which corner was split
  // depended on where the loop started.
  found("map01-mirrored-a-pair-that-crosses-its-sector-once-its-loop-is-split.map");
  // Found by fuzzing: two sectors of crossing, touching loops. Where a hole touched its
  // outline, the cut of sector 0 left two walls of one sector running both ways along one
  // line, each a portal to the sector beyond, which the link mend leaves to the pairs' mend;
  // that had run, and only a second --fix removed them.
  found("a-cut-that-leaves-two-portals-of-one-sector.map");
  // Found by fuzzing: freedoom2-MAP07 changed so that sector 3's loops cross themselves.
  // Split into seven pieces, one of them, alone, was in two pieces, which only a second
  // --fix split. (Kept apart from the fixtures that the invariance test turns: where loops
  // cross themselves, the order of a sector's loops decides which lies in which, and with
  // them reordered the mends leave new errors, which the guard does not write.)
  found("loops-crossing/map07-a-piece-itself-in-pieces-once-alone.map");
  // Found by fuzzing: the map of two sectors above, changed again. After the winding's mend, a
  // cut and the split of the pieces made sector 8 of a loop wound as a hole, which only a
  // second --fix turned round.
  found("loops-crossing/a-piece-wound-as-a-hole-after-the-winding.map");
  // Found by fuzzing: a small map of touching loops where walls 4 and 5 of sector 0 run both
  // ways along a line that wall 26 of sector 4 runs along too. The pairs' mend made wall 5
  // solid, as its partner was; the link mend then linked wall 4 to wall 26, and each --fix
  // after did both again.
  found("a-solid-pair-linked-again-to-another-sector.map");
  // Found by fuzzing: the map of two sectors above, changed again. The cut that the touches'
  // mend made once the winding's mend had run left a loop wound as a hole, and the winding's
  // mend, which ran again only after a later mend, did not run after that cut.
  found("loops-crossing/a-loop-a-late-cut-leaves-wound-as-a-hole.map");
  // Found by fuzzing: a corpus map with sprite 243 on picnum -32768, a frame that no IWAD
  // has. The engine drops it, and the mend removed it, but which IWAD explains the sprites'
  // frames was kept from the map as read: Doom's things were left, and only a second --fix
  // made them the game's.
  found("a-dropped-sprite-that-no-iwad-explains.map");
  // Found by fuzzing: a small map of touching loops where walls 2 and 3 of sector 0 run both
  // ways along one line. Removing an open pair made wall 3 solid, as the wall it faced went,
  // after the rule that makes a solid wall's partner solid had passed the pair; only a second
  // --fix made wall 2 solid and the wall of another sector that faced it. (The loops of the
  // sector that the cut makes cross.)
  found("loops-crossing/a-pair-whose-wall-a-removal-made-solid.map");
  // Found by fuzzing: wall 0 has nextwall 32767 and is one of a pair of portals of sector 0,
  // whose link the link mend keeps for the pairs' mend. The mend read the owner of the kept
  // link's wall, beyond the table, which the sanitizers' build stopped at.
  found("a-link-beyond-the-table-kept-for-the-pairs-mend.map");
  // Found by fuzzing: a corpus map changed so that a split of a sector along one blocking pair
  // took the walls of another pair of the sector into the new sector, in the same pass; the
  // pass then looked the second pair up in the old sector, found nothing there, and read a
  // loop before the first, which the sanitizers' build stopped at. (Kept apart from the
  // fixtures that the invariance test turns: which pairs are left linked on it still depends
  // on the order of its walls and loops.)
  found("order-dependent/a-pair-whose-walls-an-earlier-split-moved.map");
  return maps;
}

// --fix on maps that nobody drew for it (the corpus, mirrored and changed in one place) and on
// the maps above: a written map has no kind of error the map as read had not, a second --fix
// writes nothing, and the backup is the map as read.
TEST_F(Fix, NeverLeavesAMapWorse) {
  auto maps = fixturemaps();
  maps.emplace_back("demo.map mirrored", mirrored(demomap()));
  for (const auto& name : testing::corpusmaps()) {
    if (name.find("overlimit") != std::string::npos) continue;
    Map map = decodemap(readbytes(name), name);
    auto base = std::filesystem::path(name).filename().string();
    maps.emplace_back(base + " mirrored", mirrored(map));
    if (base == "freedoom2-MAP05.map") {
      map.walls[1245].x = 2;
      maps.emplace_back(base + " with wall 1245 at x 2", map);
    }
  }
  for (const auto& [name, map] : maps) {
    SCOPED_TRACE(name);
    std::filesystem::remove(mappath() + ".bak");
    writemap(map);
    auto original = readbytes(mappath());
    auto before = errorkinds(readmap());
    auto r = fix();
    EXPECT_LE(r.status, 1) << r.out << r.err;
    // The mends themselves keep these maps sound: the guard has nothing to stop.
    EXPECT_EQ(r.out.find("--fix would leave new errors"), std::string::npos) << r.out;
    if (readbytes(mappath()) == original) continue;
    auto after = errorkinds(readmap());
    // Where loops cross themselves, which lies in which, and so which sector holds a place,
    // has no one answer: those places are not compared.
    bool crossing = name.rfind("loops-crossing/", 0) == 0;
    if (before[static_cast<size_t>(Kind::wrongloops)] == 0 && !crossing) {
      EXPECT_EQ(testing::placeschanged(map, readmap(), 32), std::vector<std::string>{});
    }
    // A real level with all its loops the other way round: a thin sector beside a pair goes on
    // the side its loop keeps out of the sector, so that the shots, sight and moves stay the
    // same.
    if (name.find(".map mirrored") != std::string::npos) {
      EXPECT_EQ(testing::sightchanged(map, readmap(), 32).changed, std::vector<std::string>{});
      EXPECT_EQ(testing::traceschanged(map, readmap(), 32).other, std::vector<std::string>{});
    }
    for (size_t k = 0; k < after.size(); ++k) {
      if (before[k] == 0) {
        EXPECT_EQ(after[k], 0u) << check::info(static_cast<Kind>(k)).title << "\n" << r.out;
      }
    }
    EXPECT_EQ(readbytes(mappath() + ".bak"), original);
    auto written = readbytes(mappath());
    auto again = fix();
    EXPECT_EQ(readbytes(mappath()), written) << again.out;
  }
}

// The corpus maps within the tables' limits, upright and mirrored.
void addcorpus(std::vector<std::pair<std::string, Map>>& maps) {
  for (const auto& name : testing::corpusmaps()) {
    if (name.find("overlimit") != std::string::npos) continue;
    Map map = decodemap(readbytes(name), name);
    maps.emplace_back(name, map);
    maps.emplace_back(name + " mirrored", mirrored(map));
  }
}

// The mends start from the facts of the check before while the map stands as read: they must
// make what they make from facts worked out afresh, on maps that every kind of mend reaches.
TEST_F(Fix, MendsFromTheFactsOfTheCheckBeforeAsFromFreshOnes) {
  auto maps = hardmaps();
  addcorpus(maps);
  auto texts = [](const std::vector<check::Mend>& mends) {
    std::vector<std::string> lines;
    for (const check::Mend& m : mends) lines.push_back(m.message);
    return lines;
  };
  for (const auto& [name, map] : maps) {
    SCOPED_TRACE(name);
    Map fresh = map, kept = map;
    auto asread = check::checkmap(map);
    auto freshfix = check::fixmap(fresh, {}, asread);
    check::MapFacts facts(kept);
    auto before = check::checkmap(facts);
    auto keptfix = check::fixmap(kept, {}, before, &facts);
    ASSERT_EQ(freshfix.has_value(), keptfix.has_value());
    if (!freshfix) continue;
    EXPECT_EQ(texts(keptfix->mends), texts(freshfix->mends));
    EXPECT_TRUE(kept == fresh);
    ASSERT_EQ(keptfix->after.size(), freshfix->after.size());
    for (size_t k = 0; k < keptfix->after.size(); ++k) {
      EXPECT_EQ(testing::messages(keptfix->after[k]), testing::messages(freshfix->after[k]));
    }
  }
}

// The check after the mends starts from the facts that the mends kept: it must find what a
// check of the mended map finds afresh, on maps that every kind of mend reaches.
TEST_F(Fix, ChecksTheMendedMapAsAFreshCheckDoes) {
  auto maps = fixturemaps();
  addcorpus(maps);
  for (const auto& [name, asread] : maps) {
    SCOPED_TRACE(name);
    Map map = asread;
    check::MapFacts facts(map);
    auto before = check::checkmap(facts);
    auto fixed = check::fixmap(map, {}, before, &facts);
    if (!fixed) continue;
    auto fresh = check::checkmap(Map(map));
    ASSERT_EQ(fixed->after.size(), fresh.size());
    for (size_t k = 0; k < fresh.size(); ++k) {
      EXPECT_EQ(testing::messages(fixed->after[k]), testing::messages(fresh[k]));
      std::vector<std::vector<check::Record>> records, freshrecords;
      for (const auto& f : fixed->after[k].findings)
        records.emplace_back(f.records.begin(), f.records.end());
      for (const auto& f : fresh[k].findings)
        freshrecords.emplace_back(f.records.begin(), f.records.end());
      EXPECT_EQ(records, freshrecords);
      EXPECT_EQ(fixed->after[k].notes, fresh[k].notes);
    }
  }
}

// A mend draws as loops only the sectors it changes, and the others are redrawn from their
// walls as they stand. The map so redrawn, and the mend lines, must be those of a drawing of
// every sector, here with the largest sector's last loop moved into a new sector, the walls of
// other sectors facing it following it there, and the first wall of its first loop taken out,
// the walls that faced it made solid.
TEST_F(Fix, SectorsLeftUndrawnAreRedrawnAsDrawnOnes) {
  auto maps = fixturemaps();
  addcorpus(maps);
  size_t drawn = 0;
  for (const auto& named : maps) {
    SCOPED_TRACE(named.first);
    const Map& asread = named.second;  // a reference the lambda can take, as a binding is not
    using Redrawn = std::pair<Map, std::vector<std::string>>;  // the map and its mend lines
    auto redrawn = [&asread](bool everysector) -> std::optional<Redrawn> {
      Map map = asread;
      check::FixOptions options;
      check::Fixing fixing(map, options);
      auto drawing = fixing.drawing();
      if (!drawing || map.sectors.empty()) return std::nullopt;
      if (everysector) {
        for (size_t s = 0; s < drawing->size(); ++s) (*drawing)[s];
      }
      auto largest =
          std::max_element(map.sectors.begin(), map.sectors.end(),
                           [](const auto& a, const auto& b) { return a.wallnum < b.wallnum; });
      check::DrawnSector& sector = (*drawing)[static_cast<size_t>(largest - map.sectors.begin())];
      auto& loops = sector.loops;
      if (!loops.empty() && loops[0].size() > 3) loops[0].erase(loops[0].begin());
      if (loops.size() > 1) {
        check::DrawnSector moved{sector.sector, fixing.newsector(), {loops.back()}};
        loops.pop_back();
        drawing->push_back(std::move(moved));  // last: the table of sectors may move
      }
      fixing.redraw(*drawing, Kind::zerowalls);
      std::vector<std::string> lines;
      for (const check::Mend& m : fixing.finish()) lines.push_back(m.message);
      return Redrawn{map, lines};
    };
    auto some = redrawn(false), all = redrawn(true);
    ASSERT_EQ(some.has_value(), all.has_value());
    if (!some) continue;
    ++drawn;
    EXPECT_TRUE(some->first == all->first);
    EXPECT_EQ(some->second, all->second);
  }
  EXPECT_GT(drawn, maps.size() / 2);
}

// Every corpus map, as read and mirrored: --fix leaves no error, a second --fix writes nothing,
// the backup holds the map as it was, and the JSON parses. The level the game played comes
// out with the same floors and ceilings and sight everywhere, no zero-width pair, no wall
// linked into its own sector, the editor's loop rules held, and a tagged sector alone in
// pieces. The hand-made maps need no mend but a door's.
TEST_F(Fix, CorpusMapsComeOutClean) {
  auto maps = testing::corpusmaps();
  if (maps.empty()) GTEST_SKIP() << "no corpus at " TORVANEL_CORPUS_DIR;
  for (const auto& file : maps) {
    std::string base = std::filesystem::path(file).filename().string();
    auto asread = readbytes(file);
    if (file.find("overlimit") != std::string::npos) {
      testing::writebytes(mappath(), asread);
      auto r = fix();
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("has 1037 sectors, limit is 1024"), std::string::npos);
      EXPECT_EQ(readbytes(mappath()), asread);
      continue;
    }
    Map map = decodemap(asread, file);
    for (bool mirror : {false, true}) {
      std::string name = base + (mirror ? " mirrored" : "");
      SCOPED_TRACE(name);
      std::filesystem::remove(mappath() + ".bak");
      Map level = mirror ? testing::transformed(map, testing::Transform::mirror) : map;
      writemap(level);
      auto original = readbytes(mappath());
      auto before = check::checkmap(level);
      auto r = fix();
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(errorsleft(), 0u) << r.out;
      Map fixed = readmap();
      EXPECT_EQ(testing::placeschanged(level, fixed, 48), std::vector<std::string>{});
      auto sight = testing::sightchanged(level, fixed, 32);
      EXPECT_EQ(sight.changed, std::vector<std::string>{});
      auto traces = testing::traceschanged(level, fixed, 32);
      EXPECT_EQ(traces.other, std::vector<std::string>{});
      auto after = check::checkmap(fixed);
      for (Kind kind : {Kind::zeropairs, Kind::walllinks, Kind::looptouches})
        EXPECT_EQ(testing::messages(after[static_cast<size_t>(kind)]), std::vector<std::string>{})
            << r.out;
      for (const auto& f : after[static_cast<size_t>(Kind::sectorpieces)].findings)
        EXPECT_NE(f.message.find("tagged"), std::string::npos) << f.message;
      // The editor's loop rules: one outline for every untagged sector, every hole strictly
      // inside its outline, no loop through one corner twice.
      EXPECT_EQ(testing::looprules(fixed), testing::LoopRules{});
      auto again = fix();
      EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos)
          << again.out;
      auto lines = mendlines(r.out);
      if (lines.empty()) {
        EXPECT_FALSE(std::filesystem::exists(mappath() + ".bak"));
      } else {
        EXPECT_EQ(readbytes(mappath() + ".bak"), original);
      }
      if (base.find("LKDemo") != std::string::npos) {
        for (const auto& line : lines)
          EXPECT_NE(line.find("door sector"), std::string::npos) << line;
      }
      testing::writebytes(mappath(), original);
      EXPECT_FALSE(nlohmann::json::parse(check({"--json"}).out)["maps"].empty());
      std::cout << name << ":";
      for (const auto& g : before) std::cout << " " << g.findings.size();
      // The moves do meet walls with the player's radius: the clip is not a point's.
      if (traces.traced > 0) {
        EXPECT_GT(traces.touched, 0u);
      }
      std::cout << " -> " << lines.size() << " mends; " << sight.pairs << " sight pairs, "
                << traces.traced << " traces (" << traces.touched
                << " moves stopped by the player's radius), " << traces.offline
                << " stopped at most " << testing::kOffline << " off their line\n";
    }
  }
}

// The words of the map's mend line that the report ends with, after "torvanel-check"; none
// when it has none.
std::vector<std::string> printedmend(const std::string& out) {
  size_t at = out.rfind("\nmend: torvanel-check ");
  if (at == std::string::npos) return {};
  std::istringstream line(out.substr(at + 22, out.find('\n', at + 1) - at - 22));
  std::vector<std::string> words;
  for (std::string word; line >> word;) words.push_back(word);
  return words;
}

// On every map that nobody drew for the test and on the hard ones: the check's one mend line,
// run exactly as printed, writes the map; the check after then prints either no mend line or
// one that writes again; every finding that the mends leave says "mend: none" and the reason
// they gave; and a group line says --fix only where the map's line is there to run.
TEST_F(Fix, EveryPrintedMendLineWrites) {
  auto maps = fixturemaps();
  addcorpus(maps);
  for (const auto& [name, map] : maps) {
    SCOPED_TRACE(name);
    writemap(map);
    for (int round = 0;; ++round) {
      auto c = check();
      auto words = printedmend(c.out);
      bool grouplines = c.out.find("\n  mend: --fix") != std::string::npos;
      EXPECT_EQ(grouplines, !words.empty()) << c.out;
      EXPECT_EQ(c.out.find("\nmend: "), c.out.rfind("\nmend: ")) << "one mend line per map";
      EXPECT_EQ(c.out.find("--fix left it as it was"), std::string::npos) << c.out;
      if (words.empty()) {
        EXPECT_EQ(c.out.find("torvanel-check --fix"), std::string::npos) << c.out;
        break;
      }
      auto before = readbytes(mappath());
      auto r = checkwords(words);
      EXPECT_LE(r.status, 1) << r.out << r.err;
      EXPECT_NE(readbytes(mappath()), before) << r.out;
      if (readbytes(mappath()) == before) break;
      ASSERT_LT(round, 2) << "a mend line printed after " << round + 1 << " runs" << c.out;
    }
  }
}

// The commands the report prints, run by hand, mend what they are for and add no error.
TEST_F(Fix, CorpusRoundTripByHand) {
  auto maps = testing::corpusmaps();
  if (maps.empty()) GTEST_SKIP() << "no corpus at " TORVANEL_CORPUS_DIR;
  for (const auto& name : maps) {
    if (name.find("overlimit") != std::string::npos) continue;
    SCOPED_TRACE(name);
    std::filesystem::remove(tilelistpath());
    for (const auto& other : maps) {
      if (other == name || other.find("overlimit") != std::string::npos) continue;
      testing::writebytes(mappath(), readbytes(other));
      runtool({"7"});
    }
    testing::writebytes(mappath(), readbytes(name));
    auto before = check::checkmap(readmap());
    runcommands(check().commands);
    auto after = check::checkmap(readmap());
    for (Kind kind : {Kind::wrongloops, Kind::spritesectors})
      EXPECT_EQ(after[static_cast<size_t>(kind)].findings.size(), 0u) << check::info(kind).title;
    // Case 8 retextures the ordinary sectors only; --fix --seed the doors and masked walls too.
    for (const auto& f : after[static_cast<size_t>(Kind::tilezero)].findings)
      EXPECT_EQ(f.message.find("of ordinary sectors"), std::string::npos) << f.message;
    // Case 6 orients the tracks of four-walled doors only; --fix those of the others.
    Map mended = readmap();
    for (const auto& f : after[static_cast<size_t>(Kind::doors)].findings) {
      if (f.message.find("never moves") != std::string::npos) continue;  // no case mends it
      ASSERT_EQ(f.records.size(), 2u) << f.message;
      int16_t s = check::wallowners(mended)[static_cast<size_t>(f.records[0].index)];
      EXPECT_NE(mended.sectors[static_cast<size_t>(s)].wallnum, 4) << f.message;
    }
    for (Kind kind : {Kind::sectorranges, Kind::wallloops, Kind::walllinks})
      EXPECT_LE(after[static_cast<size_t>(kind)].findings.size(),
                before[static_cast<size_t>(kind)].findings.size())
          << check::info(kind).title;
  }
}

}  // namespace
}  // namespace torvanel
