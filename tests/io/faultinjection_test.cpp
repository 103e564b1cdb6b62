// Fault injection on the two files the tool writes: a write that fails after N bytes, for
// every N on a small map and every record boundary of the largest one, must leave the old
// file whole, report the failure and leave no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "base/outcome.h"
#include "examplemaps.h"
#include "io/writeback.h"
#include "support/harness.h"
#include "support/maps.h"

namespace torvanel {
namespace {

using testing::FailingIo;
using testing::readbytes;

class FaultInjection : public testing::ToolTest {
 protected:
  // One injected fault: the edit's write-back fails after `budget` bytes.
  void inject(size_t budget, const std::vector<std::string>& edit, const std::string& keys,
              const std::string& message) {
    FailingIo io(budget);
    auto r = runtool(edit, keys, &io);
    ++injected_;
    bool kept =
        r.status == 1 && r.out.ends_with(message) && io.failed() && readbytes(mappath()) == old_;
    if (!kept) ++lost_;
    EXPECT_TRUE(kept) << "fault after " << budget << " bytes";
  }
  void report(const char* what) {
    std::cout << "fault injection, " << what << ": " << injected_ << " faults injected, " << lost_
              << " files lost\n";
    EXPECT_EQ(strayfiles({"level.map", "other.map", "TORVANEL.WFT"}), std::vector<std::string>{});
  }

  std::vector<uint8_t> old_;
  int injected_ = 0;
  int lost_ = 0;
};

TEST_F(FaultInjection, EveryByteOfASmallMapBothWays) {
  writemap(demomap());
  old_ = readbytes(mappath());
  size_t newsize = old_.size() + 2 * kSpriteSize;  // case 6 adds two sprites
  std::string message = "\n\nWriting new map...\nerror writing <" + mappath() + ">";
  for (size_t n = 0; n < newsize; ++n) inject(n, {"6"}, "y", message);
  std::filesystem::create_hard_link(mappath(), path("other.map"));  // now written in place
  for (size_t n = 0; n < newsize; ++n) inject(n, {"6"}, "y", message);
  EXPECT_EQ(readbytes(path("other.map")), old_);
  report("small map, through a temporary file and in place");
}

TEST_F(FaultInjection, EveryRecordBoundaryOfTheLargestMap) {
  MapBuilder b;
  for (int i = 0; i < 1024; ++i) {
    b.sector({testing::square(i * 100, 0, 64), testing::square(i * 100 + 10, 10, 8)});
  }
  Map map = b.build();
  map.sprites.resize(4096);
  writemap(map);
  old_ = readbytes(mappath());
  ASSERT_EQ(old_.size(), kMaxMapSize);
  map.sprites[0].picnum = 1;
  size_t size = imagesize(map);
  std::vector<size_t> boundaries{0, 1, 20, 22};
  for (size_t i = 1; i <= 1024; ++i) boundaries.push_back(22 + 40 * i);
  for (size_t i = 1; i <= 8192; ++i) boundaries.push_back(24 + 40 * 1024 + 32 * i);
  for (size_t i = 1; i < 4096; ++i) boundaries.push_back(26 + 40 * 1024 + 32 * 8192 + 44 * i);
  for (size_t n = 5; n < size; n += 997) boundaries.push_back(n);  // and a spread between
  auto fail = [&](size_t n) {
    FailingIo io(n);
    try {
      writeback(io, mappath(), map);
      ADD_FAILURE() << "no failure reported after " << n << " bytes";
    } catch (const Stop& failure) {
      EXPECT_EQ(failure.message, "\nerror writing <" + mappath() + ">");
    }
    ++injected_;
    if (readbytes(mappath()) != old_) ++lost_;
  };
  for (size_t n : boundaries) fail(n);
  std::filesystem::create_hard_link(mappath(), path("other.map"));
  for (size_t i = 0; i < boundaries.size(); i += 61) fail(boundaries[i]);
  EXPECT_EQ(lost_, 0);
  report("largest map, record boundaries");
}

TEST_F(FaultInjection, EveryByteOfTheTileList) {
  MapBuilder b;
  walltype w;
  w.picnum = 31;
  b.sector({testing::square(0, 0, 64)}, {}, w);
  writemap(b.build());
  std::string list = "walls\n5\n6\n7\nfloors\n8\nceilings\n9\n";
  testing::writetext(tilelistpath(), list);
  size_t newsize =
      list.size() + 3;  // the wall tile 31; tile 0 of the floor and ceiling is not saved
  for (size_t n = 0; n < newsize; ++n) {
    FailingIo io(n);
    auto r = runtool({"7"}, "", &io);
    ++injected_;
    bool kept = r.status == 1 &&
                r.out.ends_with("\nerror writing TORVANEL.WFT, could not save entire tile list") &&
                testing::readtext(tilelistpath()) == list;
    if (!kept) ++lost_;
    EXPECT_TRUE(kept) << n;
  }
  report("tile list");
}

TEST_F(FaultInjection, LeftoversOfAKilledRunNeverBlockTheNext) {
  writemap(demomap());
  for (const char* leftover : {".level.map.AAAAAA", ".level.map.XXXXXX", ".level.map."}) {
    testing::writetext(path(leftover), "half a map");
  }
  EXPECT_EQ(runtool({"6"}, "y").status, 0);
  EXPECT_EQ(readmap().numsprites(), demomap().numsprites() + 2);
  // Files that the tool did not make stay, whatever their names.
  for (const char* leftover : {".level.map.AAAAAA", ".level.map.XXXXXX", ".level.map."}) {
    EXPECT_EQ(testing::readtext(path(leftover)), "half a map");
  }
}

}  // namespace
}  // namespace torvanel
