// Walls out of sector order: renumbered, and named by both numbers in the mend lines.
#include <gtest/gtest.h>

#include "check/check.h"
#include "examplemaps.h"
#include "support/checker.h"
#include "support/harness.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;

class WallOrder : public testing::FixTest {};

TEST_F(WallOrder, WallsOutOfOrderTogetherWithAWrongLoop) {
  writemap(helpcase1map());
  auto old = readbytes(mappath());
  auto r = fix({"--verbose"});
  EXPECT_EQ(r.status, 0) << r.out;
  auto lines = mendlines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "walls renumbered into sector order: 41 of the 46 walls moved");
  // The report names the hole by its walls as read; the mend line, after the renumbering,
  // by both numbers.
  EXPECT_NE(r.out.find("sector 5: the hole of walls 12 to 15 lies inside sector 4"),
            std::string::npos);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "wall 20 (12 as read) to wall 23 (15 as read) moved from sector 5 to "
                      "sector 4, which holds them"),
            lines.end())
      << r.out;
  EXPECT_EQ(readbytes(mappath() + ".bak"), old);
  EXPECT_EQ(errorsleft(), 0u);
  EXPECT_TRUE(check::checkkind(readmap(), Kind::wallorder).findings.empty());
  auto again = fix();
  EXPECT_NE(again.out.find("\nnothing to mend; nothing written\n"), std::string::npos);
}

}  // namespace
}  // namespace torvanel
