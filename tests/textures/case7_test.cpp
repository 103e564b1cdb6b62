// Case 7: the tile list gathers the tiles of ordinary surfaces and is saved safely.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>

#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::kBanner;
using testing::readtext;
using testing::square;
using testing::writetext;

// Runs case 7 on small maps built in memory and compares the printed text, the exit status, the
// saved list and the bytes of the map. The two helpers give each sector its own numbers (floors 11
// up, ceilings 21 up, walls 31 up), so a number in the saved list tells which surface it came
// from. Where an old list matters it is written before the run, because the run merges into it.
// The failure tests make reading or saving fail and then check that what was there before is
// unchanged; two of them put case 8 through the same unreadable lists.
sectortype surfaces(int16_t floorpic, int16_t ceilingpic, int16_t floorstat = 0,
                    int16_t lotag = 0) {
  sectortype s;
  s.floorpicnum = floorpic;
  s.ceilingpicnum = ceilingpic;
  s.floorstat = floorstat;
  s.lotag = lotag;
  return s;
}

// The defaults make a wall that gets listed; a cstat of 16 or a nonzero overpicnum keeps its tile
// out.
walltype tiled(int16_t picnum, int16_t cstat = 0, int16_t overpicnum = 0) {
  walltype w;
  w.picnum = picnum;
  w.cstat = cstat;
  w.overpicnum = overpicnum;
  return w;
}

class TileListUpdate : public testing::ToolTest {};

TEST_F(TileListUpdate, RecordsOrdinarySurfacesOnly) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  // The floorstat of 1 keeps out the ceiling tile 22 as well as the floor tile 12, though
  // ceilingstat is cleared below. The wall is still listed as 32, so cstat bits 1, 8 and 256 do
  // not exclude it.
  b.sector({square(100, 0, 64)}, surfaces(12, 22, 1), tiled(32, 1 | 8 | 256));
  b.sector({square(200, 0, 64)}, surfaces(13, 23), tiled(33, 16));
  b.sector({square(300, 0, 64)}, surfaces(14, 24), tiled(34, 0, 3));
  // A tagged sector gives nothing at all: 15, 25 and 35 are missing from the expected list.
  b.sector({square(400, 0, 64)}, surfaces(15, 25, 0, 20), tiled(35));
  // An ordinary room beside the door: its wall facing the door is not recorded.
  b.sector({{{400, 64}, {464, 64}, {464, 128}, {400, 128}}}, surfaces(16, 26), tiled(36));
  // Tile 0 and negative numbers are not recorded even from an ordinary sector, so neither 0 nor -4
  // shows up.
  b.sector({square(600, 0, 64)}, surfaces(0, -4), tiled(0, 0x200));
  Map map = b.build();
  map.sectors[1].ceilingstat = 0;
  map.sectors[0].ceilingstat = 1;  // ceilingstat plays no part
  map.walls[20].picnum = 37;       // room 5's wall that faces the door (wall 20..23)
  writemap(map);
  auto old = testing::readbytes(mappath());
  auto r = runtool({"7"});
  EXPECT_EQ(r.out, std::string(kBanner) + "\nno existing list of tiles found");
  // The list was saved and the status is still 1, so only the printed text tells this outcome from
  // a failed save.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readtext(tilelistpath()),
            "walls\n31\n32\n36\nfloors\n11\n13\n14\n16\nceilings\n21\n23\n24\n26\n");
  EXPECT_EQ(testing::readbytes(mappath()), old);
  EXPECT_EQ(readmap().walls[20].nextsector, 4) << "the fixture's wall 20 faces the door";
}

TEST_F(TileListUpdate, AddsToTheOldListAndSavesTheSameTwice) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  writemap(b.build());
  // Numbers ahead of any known heading count as walls. The count of 3 takes in both 5s and 32767,
  // but the saved list holds 5 once and drops 32767; the line that is no number is skipped.
  writetext(tilelistpath(), "my tiles\n5\n5\n32767\nnot a tile\nfloors\n2\nceilings\n");
  auto r = runtool({"7"});
  EXPECT_EQ(r.out, std::string(kBanner) + "\nread 3 walls, 1 floors, 0 ceilings");
  std::string saved = "walls\n5\n31\nfloors\n2\n11\nceilings\n21\n";
  EXPECT_EQ(readtext(tilelistpath()), saved);
  runtool({"7"});
  EXPECT_EQ(readtext(tilelistpath()), saved);
  EXPECT_EQ(strayfiles({"level.map", "TORVANEL.WFT"}), std::vector<std::string>{});
}

TEST_F(TileListUpdate, ReadOnlyListIsKept) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  writemap(b.build());
  writetext(tilelistpath(), "walls\n5\n");
  ::chmod(tilelistpath().c_str(), 0444);
  // Root is not held back by mode bits, so under root the folder and the map go to uid 65534 while
  // the list stays root's. The folder is then writable, and only the list's own mode can stop the
  // save.
  if (::geteuid() == 0) {
    ::chown(path("").c_str(), 65534, 65534);
    ::chown(mappath().c_str(), 65534, 65534);
  }
  auto r = runinchild(testing::becomenobody, {"7"});
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nread 1 walls, 0 floors, 0 ceilings"
                       "\nerror opening TORVANEL.WFT, could not save tile list");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readtext(tilelistpath()), "walls\n5\n");
}

TEST_F(TileListUpdate, FailedSaveLeavesTheOldListWhole) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  writemap(b.build());
  writetext(tilelistpath(), "walls\n5\n6\n7\n");
  ::chmod(tilelistpath().c_str(), 0604);
  // The list is not rewritten between rounds, so it has to survive three failed saves in a row.
  for (size_t budget : {size_t{0}, size_t{3}, size_t{20}}) {
    testing::FailingIo io(budget);
    auto r = runtool({"7"}, "", &io);
    EXPECT_TRUE(r.out.ends_with("\nerror writing TORVANEL.WFT, could not save entire tile list"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readtext(tilelistpath()), "walls\n5\n6\n7\n");
  }
  EXPECT_EQ(strayfiles({"level.map", "TORVANEL.WFT"}), std::vector<std::string>{});
  runtool({"7"});
  struct stat st {};
  ::stat(tilelistpath().c_str(), &st);
  // 0604 is an unlikely mode for a newly created file, so finding it after a good save shows the
  // old list's mode was carried over.
  EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(TileListUpdate, WallsOutsideTheMapAreRefusedBeforeTheListIsRead) {
  MapBuilder b;
  b.sector({square(0, 0, 64)});
  Map map = b.build();
  map.walls[2].nextsector = 5;
  writemap(map);
  auto r = runtool({"7"});
  EXPECT_EQ(r.out,
            std::string(kBanner) + "\nwall 2 has nextsector 5, outside the 1 sectors of the map");
  // The refusal comes without the line about a missing list, and no list is created either.
  EXPECT_FALSE(std::filesystem::exists(tilelistpath()));
}

// Fails every read of one file (found by its inode) with EIO, as a failing disk would.
class UnreadableIo : public FileIo {
 public:
  // The file must exist by now: its identity is taken once, and a file put in its place later
  // would not match.
  explicit UnreadableIo(const std::string& path) { ::stat(path.c_str(), &file_); }
  ssize_t readv(int fd, const iovec* pieces, int count) override {
    struct stat st {};
    // Only the descriptor is known here, not the path. Inode numbers are unique only within one
    // device, so both fields are compared.
    if (::fstat(fd, &st) == 0 && st.st_ino == file_.st_ino && st.st_dev == file_.st_dev) {
      errno = EIO;
      return -1;
    }
    // Other files read normally, so the map still loads and the run gets as far as the list.
    return FileIo::readv(fd, pieces, count);
  }

 private:
  struct stat file_ {};
};

// A list that is there but cannot be read is no empty list: cases 7 and 8 stop, and neither
// the list nor the map changes.
TEST_F(TileListUpdate, AListThatCannotBeReadStopsBothCases) {
  MapBuilder b;
  // Tile 0 is what case 8 replaces, so the map would change if the run went on past the unreadable
  // list.
  b.sector({square(0, 0, 64)}, surfaces(0, 0), tiled(0));
  writemap(b.build());
  auto map = testing::readbytes(mappath());
  writetext(tilelistpath(), "walls\n5\nfloors\n6\nceilings\n7\n");
  for (const char* cased : {"7", "8"}) {
    UnreadableIo io(tilelistpath());
    auto r = runtool({cased, "1"}, "", &io);
    EXPECT_EQ(r.out, std::string(kBanner) + "\nerror reading TORVANEL.WFT") << cased;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readtext(tilelistpath()), "walls\n5\nfloors\n6\nceilings\n7\n");
    EXPECT_EQ(testing::readbytes(mappath()), map);
  }
}

// Only a regular file of at most a mebibyte is a tile list: a FIFO would block the read, and
// /dev/zero would fill the memory.
TEST_F(TileListUpdate, AListThatIsNoRegularFileOrTooLargeIsNotRead) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(0, 0), tiled(0));
  writemap(b.build());
  auto map = testing::readbytes(mappath());
  // ASSERT_EQ returns only from the lambda, so a failed mkfifo is reported but does not end the
  // test.
  auto fifo = [this] { ASSERT_EQ(::mkfifo(tilelistpath().c_str(), 0644), 0); };
  auto zero = [this] { std::filesystem::create_symlink("/dev/zero", tilelistpath()); };
  // 6 bytes of heading and 1048576 digits make 1048582 bytes, just 6 over the limit.
  auto large = [this] { writetext(tilelistpath(), "walls\n" + std::string(1 << 20, '5')); };
  auto folder = [this] { std::filesystem::create_directory(tilelistpath()); };
  for (const auto& make : std::vector<std::function<void()>>{fifo, zero, large, folder}) {
    for (const char* cased : {"7", "8"}) {
      // Clears whatever the previous round left, folder included; for the symlink it removes the
      // link and not /dev/zero.
      std::filesystem::remove_all(tilelistpath());
      make();
      auto r = runtool({cased, "1"});
      EXPECT_EQ(r.out, std::string(kBanner) + "\nerror reading TORVANEL.WFT") << cased;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(testing::readbytes(mappath()), map);
    }
  }
}

TEST_F(TileListUpdate, FileSizeLimitLeavesTheOldList) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  writemap(b.build());
  writetext(tilelistpath(), "walls\n5\n");
  auto r = testing::runbinary({mappath(), "7"}, "", [this] {
    // The new list takes 33 bytes, so it cannot be written whole within 12, while the old one has
    // 8. A write past the limit raises SIGXFSZ, which ends a process by default, so the message
    // and status 1 also show that the run outlives the signal.
    struct rlimit bytes {
      12, 12
    };
    ::setrlimit(RLIMIT_FSIZE, &bytes);
    // Only the map is passed by path; the list is looked for in the current folder.
    EXPECT_EQ(::chdir(path("").c_str()), 0);
  });
  EXPECT_EQ(r.out, std::string(kBanner) +
                       "\nread 1 walls, 0 floors, 0 ceilings"
                       "\nerror writing TORVANEL.WFT, could not save entire tile list");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readtext(tilelistpath()), "walls\n5\n");
  EXPECT_EQ(strayfiles({"level.map", "TORVANEL.WFT"}), std::vector<std::string>{});
}

// Two runs of case 7 on different maps take turns with the one list, so that neither loses
// the tiles the other adds.
TEST_F(TileListUpdate, RunsTakeTurnsWithTheList) {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, surfaces(11, 21), tiled(31));
  writemap(b.build());
  writetext(tilelistpath(), "walls\n5\n");
  testing::Result r;
  {
    testing::QuickLockIo io;
    // The lock stands in for the second run and must be taken before the tool starts, or there
    // would be nothing to wait for.
    testing::HeldLock other(tilelistpath(), testing::kLockHeld);
    r = runtool({"7"}, "", &io);
  }
  EXPECT_EQ(r.err, "torvanel: waiting for another run on <" + tilelistpath() + ">");
  EXPECT_EQ(readtext(tilelistpath()), "walls\n5\n31\nfloors\n11\nceilings\n21\n");
}

}  // namespace
}  // namespace torvanel
