// The seeded generator gives the same sequence on every build.
#include <gtest/gtest.h>

#include "textures/textures.h"

namespace torvanel {
namespace {

// Holds the generator to literal sequences, so a change to its arithmetic or seeding fails here;
// draws works on a copy and leaves the caller's generator where it was.
std::vector<int16_t> draws(Generator g, size_t n) {
  std::vector<int16_t> values;
  for (size_t i = 0; i < n; ++i) values.push_back(g.rand());
  return values;
}

Generator seeded(uint16_t seed) {
  Generator g;
  g.srand(seed);
  return g;
}

TEST(Generator, KnownSequences) {
  const std::vector<int16_t> seed1 = {346,  130,   10982, 1090,  11656,
                                      7117, 17595, 6415,  22948, 31126};
  // An unseeded generator must match seed 1.
  EXPECT_EQ(draws(Generator{}, 10), seed1);
  EXPECT_EQ(draws(seeded(1), 10), seed1);
  // Seed 0 yields 0 first, then follows seed 1's sequence from its start.
  EXPECT_EQ(draws(seeded(0), 5), (std::vector<int16_t>{0, 346, 130, 10982, 1090}));
  EXPECT_EQ(draws(seeded(12345), 5), (std::vector<int16_t>{15301, 24996, 10921, 23577, 19316}));
  EXPECT_EQ(draws(seeded(65535), 5), (std::vector<int16_t>{19674, 22826, 13739, 4027, 10529}));
}

}  // namespace
}  // namespace torvanel
