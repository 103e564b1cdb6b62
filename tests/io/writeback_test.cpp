// The write-back never loses a map: real faults on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>

#include "examplemaps.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::becomenobody;
using testing::FailingIo;
using testing::KillingIo;
using testing::readbytes;

class WriteBack : public testing::ToolTest {
 protected:
  void SetUp() override {
    writemap(demomap());
    old_ = readbytes(mappath());
  }
  // case 6 adds two sprites: the new map is longer than the old one.
  std::vector<std::string> edit() const { return {"6"}; }
  // Gives the folder and the map to nobody, for the tests that must run without root.
  void handover() {
    if (::geteuid() != 0) return;
    for (const auto& name : {path(""), mappath()}) {
      ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    }
  }
  mode_t modeof(const std::string& name) const {
    struct stat st {};
    ::stat(name.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::string writtenand(const std::string& message) const {
    return "\n\nWriting new map..." + message;
  }

  std::vector<uint8_t> old_;
};

TEST_F(WriteBack, ReadOnlyMapIsLeftAlone) {
  ::chmod(mappath().c_str(), 0444);
  handover();
  auto r = runinchild(becomenobody, edit(), "y");
  EXPECT_TRUE(r.out.ends_with(writtenand("\ncannot open <" + mappath() + "> for write")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old_);
  EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, MapDeletedSinceTheLoadIsNotCreatedAgain) {
  atkey = [this] { std::filesystem::remove(mappath()); };
  auto r = runtool(edit(), "y");
  EXPECT_TRUE(r.out.ends_with(writtenand("\ncannot open <" + mappath() + "> for write")));
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(std::filesystem::exists(mappath()));
  EXPECT_EQ(strayfiles({}), std::vector<std::string>{});
}

TEST_F(WriteBack, SymbolicLinkStaysALinkAndItsTargetIsWritten) {
  std::filesystem::rename(mappath(), path("real.map"));
  std::filesystem::create_symlink("real.map", mappath());
  auto r = runtool(edit(), "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(mappath()));
  EXPECT_EQ(readbytes(path("real.map")).size(), old_.size() + 2 * kSpriteSize);
  EXPECT_EQ(strayfiles({"level.map", "real.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, PermissionBitsAreKept) {
  ::chmod(mappath().c_str(), 0640);
  EXPECT_EQ(runtool(edit(), "y").status, 0);
  EXPECT_EQ(modeof(mappath()), 0640u);
  EXPECT_NE(readbytes(mappath()), old_);
}

TEST_F(WriteBack, HardLinkedMapIsWrittenInPlace) {
  std::filesystem::create_hard_link(mappath(), path("other.map"));
  EXPECT_EQ(runtool(edit(), "y").status, 0);
  auto written = readbytes(mappath());
  EXPECT_EQ(written.size(), old_.size() + 2 * kSpriteSize);
  EXPECT_EQ(readbytes(path("other.map")), written);
  EXPECT_EQ(std::filesystem::hard_link_count(mappath()), 2u);
}

TEST_F(WriteBack, UnwritableFolderIsWrittenInPlace) {
  handover();
  auto r = runinchild(
      [this] {
        becomenobody();
        ::chmod(path("").c_str(), 0555);
      },
      edit(), "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
  EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
}

// A file-size limit below the new map's size: the write fails (no death by SIGXFSZ), the old
// map stays whole through a temporary file and in place, and all that was printed is there.
TEST_F(WriteBack, FileSizeLimitLeavesTheOldMapAndReportsIt) {
  auto limit = [] {
    struct rlimit bytes {
      200, 200
    };
    ::setrlimit(RLIMIT_FSIZE, &bytes);
  };
  for (bool hardlinked : {false, true}) {
    if (hardlinked) std::filesystem::create_hard_link(mappath(), path("other.map"));
    auto r = testing::runbinary({mappath(), "6"}, "y", limit);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.out.starts_with(testing::kBanner));
    EXPECT_TRUE(r.out.ends_with(writtenand("\nerror writing <" + mappath() + ">"))) << r.out;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(readbytes(mappath()), old_) << (hardlinked ? "in place" : "through a temp file");
  }
  EXPECT_EQ(strayfiles({"level.map", "other.map"}), std::vector<std::string>{});
}

// Raises a signal in the middle of the write-back, at the write or once the temporary file
// has its name (the close comes after it).
class SignallingIo : public FileIo {
 public:
  SignallingIo(int signal, bool atclose) : signal_(signal), atclose_(atclose) {}
  ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset) override {
    if (!atclose_) std::raise(signal_);
    return FileIo::pwritev(fd, pieces, count, offset);
  }
  int close(int fd) override {
    if (atclose_) std::raise(signal_);
    return FileIo::close(fd);
  }

 private:
  int signal_;
  bool atclose_;
};

TEST_F(WriteBack, SignalDuringTheWriteLeavesNoTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (bool atclose : {false, true}) {
      SignallingIo io(signal, atclose);
      auto r = runinchild([] {}, edit(), "y", &io);
      EXPECT_EQ(r.signal, signal);
      EXPECT_EQ(readbytes(mappath()), old_);
      EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{}) << signal << atclose;
    }
  }
}

// A signal during a write in place waits until the new map is whole.
TEST_F(WriteBack, SignalDuringAWriteInPlaceWaitsForTheWholeMap) {
  std::filesystem::create_hard_link(mappath(), path("other.map"));
  SignallingIo io(SIGTERM, false);
  auto r = runinchild([] {}, edit(), "y", &io);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
}

// A run killed during a write in place leaves the old bytes in a journal beside the map; the
// next editing run puts them back when the map is cut short, or only removes the journal when
// the map is whole. A refused edit (no sprite 999) shows what that tidying alone did.
TEST_F(WriteBack, AKillDuringAWriteInPlaceLeavesTheOldMapOrTheNew) {
  std::filesystem::create_hard_link(mappath(), path("other.map"));
  std::string copy = path(".level.map.torvanel-old");
  size_t newsize = old_.size() + 2 * kSpriteSize;
  size_t copysize = 84 + old_.size() + newsize;
  struct Case {
    size_t budget;
    int atfsync;
    bool whole;  // the kill came after the new map was all there
    std::string err;
  } cases[] = {
      {copysize + newsize - 10, 0, false,
       "torvanel: <" + mappath() +
           "> was left part-written by a run that was stopped; its old bytes are back, from <" +
           copy + ">"},
      {SIZE_MAX, 3, true,
       "torvanel: removed <" + copy + ">, left by a run that was stopped; <" + mappath() +
           "> is whole"},
  };
  for (const Case& c : cases) {
    testing::writebytes(mappath(), old_);
    KillingIo io(c.budget, c.atfsync);
    auto killed = runinchild([] {}, edit(), "y", &io);
    EXPECT_EQ(killed.signal, SIGKILL);
    ASSERT_TRUE(std::filesystem::exists(copy));
    auto left = readbytes(mappath());
    EXPECT_NE(left, old_);
    auto r = runtool({"2", "999", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readbytes(mappath()), c.whole ? left : old_);
    EXPECT_EQ(readbytes(path("other.map")), readbytes(mappath()));
    EXPECT_FALSE(std::filesystem::exists(copy));
  }
}

// A map that another user owns, in a folder both may write, with and without the sticky bit:
// it is written, in place where the rename would give it away or is refused, and keeps its
// owner.
TEST_F(WriteBack, MapOfAnotherUserKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the files of two users";
  constexpr uid_t kOwner = 65534, kEditor = 4321;
  for (mode_t folder : {mode_t{0777}, mode_t{01777}}) {
    writemap(demomap());
    ASSERT_EQ(::chown(mappath().c_str(), kOwner, kOwner), 0);
    ::chmod(mappath().c_str(), 0666);
    ::chmod(path("").c_str(), folder);
    auto r = runinchild([] { testing::becomeuser(kEditor); }, edit(), "y");
    EXPECT_EQ(r.status, 0) << std::oct << folder << r.out;
    struct stat st {};
    ::stat(mappath().c_str(), &st);
    EXPECT_EQ(st.st_uid, kOwner) << std::oct << folder;
    EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
    EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
  }
}

// Not a regular file: refused at the load, without reading forever or waiting for a writer.
TEST_F(WriteBack, OnlyARegularFileIsAMap) {
  ASSERT_EQ(::mkfifo(path("fifo.map").c_str(), 0644), 0);
  std::filesystem::create_directory(path("folder.map"));
  for (std::string map : {std::string("/dev/zero"), path("fifo.map"), path("folder.map")}) {
    for (const char* cased : {"0", "6"}) {
      auto r = runwords({map, cased, "0"}, "y");
      EXPECT_EQ(r.out, testing::kBanner + std::string("\ncannot open <") + map + ">");
      EXPECT_EQ(r.status, 1);
    }
  }
}

// Counts the bytes that reads deliver.
class CountingIo : public FileIo {
 public:
  ssize_t readv(int fd, const iovec* pieces, int count) override {
    ssize_t n = FileIo::readv(fd, pieces, count);
    if (n > 0) total += static_cast<size_t>(n);
    return n;
  }
  size_t total = 0;
};

// Hands out at most seven bytes per read, as a pipe or a slow network file system may.
class TricklingIo : public FileIo {
 public:
  ssize_t readv(int fd, const iovec* pieces, int count) override {
    auto first = testing::firstbytes(pieces, count, 7);
    return FileIo::readv(fd, first.data(), static_cast<int>(first.size()));
  }
};

TEST_F(WriteBack, ShortReadsLoadTheSameMap) {
  auto whole = runtool(edit(), "y");
  auto edited = readbytes(mappath());
  testing::writebytes(mappath(), old_);
  TricklingIo io;
  auto trickled = runtool(edit(), "y", &io);
  EXPECT_EQ(trickled.status, 0);
  EXPECT_EQ(trickled.out, whole.out);
  EXPECT_EQ(readbytes(mappath()), edited);
  EXPECT_NE(edited, old_);
}

// The tables are read straight from the file, and the bytes after the sprites, dropped by the
// write-back, are never read.
TEST_F(WriteBack, TheLoadReadsTheMapAndNothingAfterIt) {
  auto bytes = old_;
  bytes.resize(3 * kMaxMapSize, 0x55);
  testing::writebytes(mappath(), bytes);
  CountingIo io;
  auto r = runtool({"9"}, "", &io);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(io.total, old_.size());
}

TEST_F(WriteBack, FailedWriteLeavesTheOldBytesBothWays) {
  for (bool hardlinked : {false, true}) {
    if (hardlinked) std::filesystem::create_hard_link(mappath(), path("other.map"));
    // In place, the copy of the old bytes beside the map is written first.
    size_t copy = hardlinked ? 46 + old_.size() : 0;
    for (size_t budget : {size_t{0}, size_t{1}, size_t{26}, old_.size() - 1, old_.size() + 50}) {
      FailingIo io(copy + budget);
      auto r = runtool(edit(), "y", &io);
      EXPECT_TRUE(io.failed());
      EXPECT_TRUE(r.out.ends_with(writtenand("\nerror writing <" + mappath() + ">"))) << budget;
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(readbytes(mappath()), old_) << budget << (hardlinked ? " in place" : "");
    }
  }
  EXPECT_EQ(strayfiles({"level.map", "other.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, FailedFinalCloseIsStatus255WithTheNewMapInPlace) {
  for (bool hardlinked : {false, true}) {
    if (hardlinked) std::filesystem::create_hard_link(mappath(), path("other.map"));
    writemap(demomap());
    FailingIo io(SIZE_MAX, true);
    auto r = runtool(edit(), "y", &io);
    EXPECT_TRUE(r.out.ends_with("\n\nWriting new map..."));
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
  }
}

TEST_F(WriteBack, EditingRunsOnOneMapTakeTurnsAndReportsDoNotWait) {
  auto start = std::chrono::steady_clock::now();
  testing::QuickLockIo io;
  testing::HeldLock other(mappath(), testing::kLockHeld);
  auto report = runtool({"9"}, "", &io);
  EXPECT_EQ(report.err, "");
  auto r = runtool(edit(), "y", &io);
  EXPECT_GE(std::chrono::steady_clock::now() - start, testing::kLockHeld);
  EXPECT_EQ(r.err, "torvanel: waiting for another run on <" + mappath() + ">");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
}

// The run it waited for replaced the map by a rename: the new map is the one edited. A wait
// shorter than a second is not told.
TEST_F(WriteBack, AWaitingRunEditsTheMapThatTheRunBeforeItWrote) {
  Map newer = demomap();
  newer.posx = 12345;
  testing::HeldLock other(mappath(), std::chrono::milliseconds(200), [&] {
    testing::writebytes(path("newer.map"), encodemap(newer));
    std::filesystem::rename(path("newer.map"), mappath());
  });
  auto r = runtool(edit(), "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  Map after = readmap();
  EXPECT_EQ(after.posx, 12345);
  EXPECT_EQ(after.sprites.size(), newer.sprites.size() + 2);
}

}  // namespace
}  // namespace torvanel
