// The write-back never loses a map: real faults on real files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "examplemaps.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::becomenobody;
using testing::FailingIo;
using testing::readbytes;

class WriteBack : public testing::ToolTest {
 protected:
  void SetUp() override {
    writemap(demomap());
    // The bytes on disk before the edit, which each failed write must leave as they were.
    old_ = readbytes(mappath());
  }
  // case 6 adds two sprites: the new map is longer than the old one.
  std::vector<std::string> edit() const { return {"6"}; }
  // Gives the folder and the map to nobody, for the tests that must run without root.
  void handover() {
    // Without root the test already owns these files and could not give them away.
    if (::geteuid() != 0) return;
    for (const auto& name : {path(""), mappath()}) {
      ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    }
  }
  mode_t modeof(const std::string& name) const {
    struct stat st {};
    ::stat(name.c_str(), &st);
    // Drops the file type from the mode and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
  }
  std::string writtenand(const std::string& message) const {
    return "\n\nWriting new map..." + message;
  }

  std::vector<uint8_t> old_;
};

TEST_F(WriteBack, ReadOnlyMapIsLeftAlone) {
  ::chmod(mappath().c_str(), 0444);
  // Root may write a file whatever its permission bits say, so the run must be made as nobody for
  // mode 0444 to count.
  handover();
  auto r = runinchild(becomenobody, edit(), "y");
  EXPECT_TRUE(r.out.ends_with(writtenand("\ncannot open <" + mappath() + "> for write")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old_);
  EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, MapDeletedSinceTheLoadIsNotCreatedAgain) {
  // The map is removed while the confirmation waits for its key, which is after the load and
  // before the write.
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
  // The growth of two sprite records shows that the edit reached the file behind the link.
  EXPECT_EQ(readbytes(path("real.map")).size(), old_.size() + 2 * kSpriteSize);
  EXPECT_EQ(strayfiles({"level.map", "real.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, PermissionBitsAreKept) {
  ::chmod(mappath().c_str(), 0640);
  EXPECT_EQ(runtool(edit(), "y").status, 0);
  EXPECT_EQ(modeof(mappath()), 0640u);
  // Proves that the map was really written, as the mode would trivially be kept if nothing had
  // happened.
  EXPECT_NE(readbytes(mappath()), old_);
}

TEST_F(WriteBack, HardLinkedMapIsWrittenInPlace) {
  // Putting a new file in the map's place would leave the second name with the old bytes and drop
  // the link count to 1, so this map has to be written through its existing file.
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
        // The folder was handed to nobody, who can therefore change its mode. With 0555 no file
        // can be created in it, but the map itself stays writable.
        becomenobody();
        ::chmod(path("").c_str(), 0555);
      },
      edit(), "y");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
  EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, FileSizeLimitLeavesTheOldMap) {
  auto r = runinchild(
      [] {
        // The default action of SIGXFSZ ends the process. Ignored, it lets the write fail with an
        // error that the program can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The demo map has at least five sectors of 40 bytes each, so it passes 200 bytes before
        // its walls begin.
        struct rlimit limit {
          200, 200
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
      },
      edit(), "y");
  EXPECT_TRUE(r.out.ends_with(writtenand("\nerror writing <" + mappath() + ">")));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readbytes(mappath()), old_);
  EXPECT_EQ(strayfiles({"level.map"}), std::vector<std::string>{});
}

TEST_F(WriteBack, FailedWriteLeavesTheOldBytesBothWays) {
  for (bool hardlinked : {false, true}) {
    if (hardlinked) std::filesystem::create_hard_link(mappath(), path("other.map"));
    // The new map is 88 bytes longer than the old one, so a budget of the old size plus 50 fails
    // among the added sprites, when all the old length has been written.
    for (size_t budget : {size_t{0}, size_t{1}, size_t{26}, old_.size() - 1, old_.size() + 50}) {
      FailingIo io(budget);
      auto r = runtool(edit(), "y", &io);
      // Makes sure that the budget really ran out, so that the checks below are about a fault.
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
    // Starts each round from the old map again; otherwise the second would begin with the two
    // sprites already added.
    writemap(demomap());
    // No write can use up this budget, so the close is the only step that fails.
    FailingIo io(SIZE_MAX, true);
    auto r = runtool(edit(), "y", &io);
    EXPECT_TRUE(r.out.ends_with("\n\nWriting new map..."));
    // The bytes are all in place by then, so no message is printed and the status alone tells of
    // the failure.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(readbytes(mappath()).size(), old_.size() + 2 * kSpriteSize);
  }
}

}  // namespace
}  // namespace torvanel
