// Every real map of the corpus: loaded, carried through an edit bit for bit, and every case run
// on it without adding a fault that the map did not have.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "map/references.h"
#include "support/harness.h"
#include "support/integrity.h"

namespace torvanel {
namespace {

using testing::Integrity;
using testing::integrity;

using testing::readbytes;

bool overlimit(const std::string& path) {
  return path.find("overlimit") != std::string::npos;
}

class Corpus : public testing::ToolTest {
 protected:
  void SetUp() override {
    maps_ = testing::corpusmaps();
    if (maps_.empty()) GTEST_SKIP() << "no corpus at " TORVANEL_CORPUS_DIR;
  }
  void use(const std::string& map) { testing::writebytes(mappath(), readbytes(map)); }
  // A tile list gathered by case 7 from every loadable map.
  void writetilelist() {
    for (const auto& map : maps_) {
      if (overlimit(map)) continue;
      use(map);
      ASSERT_EQ(runtool({"7"}).status, 1);
    }
  }
  std::vector<std::string> maps_;
};

TEST_F(Corpus, OverLimitMapIsRefusedWithItsLimitMessage) {
  for (const auto& map : maps_) {
    if (!overlimit(map)) continue;
    use(map);
    auto r = runtool({"9"});
    EXPECT_EQ(r.out, std::string(testing::kBanner) + "<" + mappath() +
                         "> has 1037 sectors, limit is 1024");
    EXPECT_EQ(r.status, 1);
  }
}

TEST_F(Corpus, UnchangedEditGivesBackTheSameBytes) {
  for (const auto& map : maps_) {
    if (overlimit(map)) continue;
    use(map);
    auto r = runtool({"4", "32000", "32001"});
    EXPECT_EQ(r.status, 0) << map;
    EXPECT_EQ(readbytes(mappath()), readbytes(map)) << map;
  }
}

// The second wall loop of a sector, as consecutive walls whose last one closes back on the
// first; std::nullopt when the sector has one loop.
std::optional<std::pair<int16_t, int16_t>> secondloop(const Map& map, const sectortype& s) {
  int16_t start = s.wallptr;
  int loop = 0;
  for (int16_t k = s.wallptr; k < wallend(s); ++k) {
    if (map.walls[static_cast<size_t>(k)].point2 != start) continue;
    if (loop++ == 1) return std::pair{start, k};
    start = static_cast<int16_t>(k + 1);
  }
  return std::nullopt;
}

TEST_F(Corpus, EveryCaseRunsAndNoEditAddsAFault) {
  writetilelist();
  int moves = 0;
  for (const auto& name : maps_) {
    if (overlimit(name)) continue;
    SCOPED_TRACE(name);
    use(name);
    Map map = readmap();
    Integrity before = integrity(map);

    auto r = runtool({"0", std::to_string(map.numsectors() - 1)}, std::string(64, ' '));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    r = runtool({"9"});
    EXPECT_EQ(r.status, 1);
    // one comma in the banner and the header, one in each entry
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), ','), map.numsectors() + 2);
    r = runtool({"3", std::to_string(map.sprites[0].picnum)}, std::string(64, ' '));
    EXPECT_NE(r.out.find("\nsprite 0 ("), std::string::npos);

    // Case 1: move a sector's second loop to another sector, one that the loop does not face
    // (given to the sector it faced, its walls would be linked into their own sector).
    for (int16_t ss = 0; ss < map.numsectors(); ++ss) {
      auto loop = secondloop(map, map.sectors[static_cast<size_t>(ss)]);
      if (!loop) continue;
      int16_t faced = map.walls[static_cast<size_t>(loop->first)].nextsector;
      if (faced < 0 || faced == ss) continue;
      int16_t os = 0;
      while (os == ss || os == faced) ++os;
      r = runtool({"1", std::to_string(os), std::to_string(ss), std::to_string(loop->first),
                   std::to_string(loop->second)},
                  "y");
      ASSERT_EQ(r.status, 0) << r.out;
      Map moved = readmap();
      EXPECT_EQ(integrity(moved), before) << "sector " << ss << " to " << os;
      EXPECT_EQ(moved.sectors[static_cast<size_t>(os)].wallnum,
                map.sectors[static_cast<size_t>(os)].wallnum + loop->second - loop->first + 1);
      ++moves;
      break;
    }

    use(name);
    r = runtool({"6"}, std::string(300, ' ') + "y");
    ASSERT_EQ(r.status, 0) << r.out;
    Map fixed = readmap();
    EXPECT_EQ(integrity(fixed), before);
    int doors = 0;
    for (const sectortype& s : map.sectors) doors += s.lotag >= 16 && s.lotag <= 21;
    EXPECT_EQ(fixed.numsprites(), map.numsprites() + doors);

    r = runtool({"8", "1"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(integrity(readmap()), before);

    use(name);
    r = runtool({"5", std::to_string(map.sprites[0].picnum)}, "y");
    ASSERT_EQ(r.status, 0);
    EXPECT_LT(readmap().numsprites(), map.numsprites());
    EXPECT_EQ(integrity(readmap()), before);

    use(name);
    ASSERT_EQ(runtool({"2", std::to_string(map.numsprites() - 1), "0"}).status, 0);
    ASSERT_EQ(runtool({"4", std::to_string(map.sprites[0].picnum), "7"}).status, 0);
    Map retiled = readmap();
    EXPECT_EQ(integrity(retiled), before);
    EXPECT_EQ(retiled.sprites.back().sectnum, 0);
    EXPECT_EQ(retiled.sprites[0].picnum, 7);
  }
  EXPECT_GE(moves, 10) << "case 1 ran on too few maps";
}

}  // namespace
}  // namespace torvanel
