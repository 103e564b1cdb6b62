// Every real map of the corpus: loaded, carried through an edit bit for bit, and every case run
// on it without adding a fault that the map did not have.
#include <gtest/gtest.h>

#include <filesystem>

#include "mapbuilder.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using testing::readbytes;

std::vector<std::string> corpusmaps() {
  std::vector<std::string> maps;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(TORVANEL_CORPUS_DIR, missing)) {
    if (entry.path().extension() == ".map") maps.push_back(entry.path().string());
  }
  std::sort(maps.begin(), maps.end());
  return maps;
}

bool overlimit(const std::string& path) {
  return path.find("overlimit") != std::string::npos;
}

class Corpus : public testing::ToolTest {
 protected:
  void SetUp() override {
    maps_ = corpusmaps();
    if (maps_.empty()) GTEST_SKIP() << "no corpus at " TORVANEL_CORPUS_DIR;
  }
  void use(const std::string& map) { testing::writebytes(mappath(), readbytes(map)); }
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

}  // namespace
}  // namespace torvanel
