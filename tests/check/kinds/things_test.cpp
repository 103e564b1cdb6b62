// Doom's things on WAD2MAP's frames: told by the frames of the IWAD that explains them, mended
// by the things table's rows, and left alone where no IWAD explains them; the IWADs sought as
// Doom's ports seek them; the corpus with Debian's freedoom IWADs.
#include "game/things.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "check/check.h"
#include "game/rules.h"
#include "io/wadfile.h"
#include "support/checker.h"
#include "support/harness.h"
#include "support/wads.h"

namespace torvanel {
namespace {

using check::Kind;
using testing::readbytes;
using testing::wadfile;

// Lumps 2 to 5 are sprite frames: two that WAD2MAP writes, one it never writes, and the
// deathmatch start's.
const std::vector<std::string> kLumps = {"PLAYPAL", "S_START", "POSSA1", "BON2A0",
                                         "TROOB1",  "PLAYA1",  "S_END"};

// Sets the environment variable for the scope, or unsets it; puts it back after.
class Environment {
 public:
  Environment(const char* name, const char* value) : name_(name) {
    if (const char* was = ::getenv(name)) was_ = was;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~Environment() { was_ ? ::setenv(name_, was_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

class Things : public testing::FixTest {
 protected:
  // A room, its start inside, and sprites as WAD2MAP makes them on the given picnums; sprite
  // `owned` is the editor's (owner -1), not WAD2MAP's.
  Map level(const std::vector<int16_t>& picnums, int owned = -1) {
    MapBuilder b;
    b.sector({testing::square(0, 0, 1024)}, testing::tiledroom(), testing::tiledwall());
    b.header().posx = b.header().posy = 10;
    for (int16_t picnum : picnums) b.sprite(100, 100, 0, picnum);
    Map map = b.build();
    for (spritetype& s : map.sprites) testing::asconverted(s, map.sectors[0].floorz);
    if (owned >= 0) map.sprites[static_cast<size_t>(owned)].owner = -1;
    return map;
  }
  std::string iwad() {
    std::string file = path("doom.wad");
    testing::writebytes(file, wadfile("IWAD", kLumps));
    return file;
  }
};

TEST_F(Things, TheFramesOfTheIwadAreToldAndMendedByTheTable) {
  std::string doom = iwad();
  Map map = level({2, 2, 3, 1, 5, 2}, 5);  // 3 is a start, 4 a deathmatch start, 5 the editor's
  writemap(map);
  auto c = check({"--iwad", doom});
  EXPECT_NE(c.out.find("\nDoom's things on WAD2MAP's frames (things): 2 warnings\n"
                       "  2 sprites show Doom's frame POSSA1 (lump 2 of doom.wad, a monster) as "
                       "the game's tile 2\n"
                       "  1 sprite shows Doom's frame BON2A0 (lump 3 of doom.wad, armour) as the "
                       "game's tile 3\n"
                       "  note: the sprites' frames are those of " +
                       doom + "\n  mend: --fix\n"),
            std::string::npos)
      << c.out;
  EXPECT_EQ(nlohmann::json::parse(check({"--iwad", doom, "--json"}).out)["maps"][0]["iwad"], doom);
  auto r = fix({"--iwad", doom});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  auto lines = mendlines(r.out);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "2 sprites on Doom's frame POSSA1 now show tile 1680, a monster"),
            lines.end())
      << r.out;
  Map mended = readmap();
  for (int p : {0, 1}) {
    const spritetype& s = mended.sprites[static_cast<size_t>(p)];
    EXPECT_EQ(s.picnum, 1680);
    EXPECT_EQ(s.cstat, 257);
    EXPECT_EQ(s.xrepeat, 40);
    EXPECT_EQ(s.clipdist, 80);
    EXPECT_EQ(s.owner, -1);
    EXPECT_FALSE(wad2mapsprite(mended, s));
  }
  EXPECT_EQ(mended.sprites[2].picnum, 54);
  EXPECT_EQ(mended.sprites[2].pal, 1);
  EXPECT_EQ(mended.sprites[3].picnum, kPlayerStartTile);  // the starts' own mend
  EXPECT_EQ(mended.sprites[4].picnum, kPlayerStartTile);
  EXPECT_EQ(mended.sprites[5], map.sprites[5]);
  // A mapper who places his own monsters leaves the kind unmended.
  writemap(map);
  auto skipped = fix({"--iwad", doom, "--skip", "things,skies"});
  EXPECT_NE(skipped.out.find("\nDoom's things on WAD2MAP's frames (things): 2 warnings\n"),
            std::string::npos)
      << skipped.out;
  EXPECT_NE(skipped.out.find("  mend: none: --skip leaves it\n"), std::string::npos) << skipped.out;
  EXPECT_EQ(readmap().sprites[0], map.sprites[0]);
  EXPECT_EQ(readmap().sprites[3].picnum, kPlayerStartTile);  // the starts' kind is not skipped
  writemap(mended);
  auto bytes = readbytes(mappath());
  auto again = fix({"--iwad", doom});
  EXPECT_EQ(readbytes(mappath()), bytes) << again.out;
  EXPECT_EQ(check::checkkind(mended, Kind::things).findings.size(), 0u);
}

TEST_F(Things, NothingIsMendedWhereNoIwadExplainsTheFrames) {
  std::string doom = iwad();
  Map map = level({2, 4});  // lump 4 is a frame that WAD2MAP never writes
  writemap(map);
  auto c = check({"--iwad", doom});
  EXPECT_NE(c.out.find("\nDoom's things on WAD2MAP's frames (things): 1 warning\n"
                       "  2 sprites made by WAD2MAP from Doom's things: no IWAD found in " +
                       doom + " explains their frames\n  mend: none: no IWAD found in " + doom +
                       " explains their frames\n"),
            std::string::npos)
      << c.out;
  auto r = fix({"--iwad", doom});
  EXPECT_EQ(readmap(), map) << r.out;
  testing::writebytes(path("patch.wad"), wadfile("PWAD", kLumps));
  auto pwad = check({"--iwad", path("patch.wad")});
  EXPECT_EQ(pwad.status, 2);
  EXPECT_EQ(pwad.err, "torvanel-check: <" + path("patch.wad") + "> is a PWAD, not an IWAD\n");
}

// Without --iwad: the IWADs of DOOMWADDIR, then of each folder of DOOMWADPATH; a PWAD or a
// file that is no WAD there is passed over.
TEST_F(Things, TheIwadsAreSoughtAsDoomsPortsSeekThem) {
  std::filesystem::create_directories(path("one"));
  std::filesystem::create_directories(path("two"));
  testing::writebytes(path("one/patch.wad"), wadfile("PWAD", kLumps));
  testing::writebytes(path("one/notes.WAD"), {'n', 'o'});
  testing::writebytes(path("two/DOOM.WAD"), wadfile("IWAD", kLumps));
  writemap(level({2}));
  Environment dir("DOOMWADDIR", path("one").c_str());
  Environment wadpath("DOOMWADPATH", (path("nowhere") + ":" + path("two")).c_str());
  auto c = check({"--json"});
  EXPECT_EQ(nlohmann::json::parse(c.out)["maps"][0]["iwad"], path("two") + "/DOOM.WAD") << c.out;
}

// Two IWADs whose frames at the map's picnums are WAD2MAP's but different ones: no guess.
TEST_F(Things, TwoIwadsThatNameTheFramesDifferentlyAreNoAnswer) {
  std::filesystem::create_directories(path("wads"));
  testing::writebytes(path("wads/one.wad"), wadfile("IWAD", {"S_START", "x", "POSSA1", "S_END"}));
  testing::writebytes(path("wads/two.wad"), wadfile("IWAD", {"S_START", "x", "TROOA1", "S_END"}));
  Map map = level({2});
  writemap(map);
  Environment dir("DOOMWADDIR", path("wads").c_str());
  auto c = check();
  EXPECT_NE(c.out.find("  1 sprite made by WAD2MAP from Doom's things: both " + path("wads") +
                       "/one.wad and " + path("wads") +
                       "/two.wad explain the sprites, as different frames; --iwad FILE names "
                       "the one\n"),
            std::string::npos)
      << c.out;
  fix();
  EXPECT_EQ(readmap(), map);
  fix({"--iwad", path("wads/two.wad")});
  EXPECT_EQ(readmap().sprites[0].picnum, 1680);
}

TEST_F(Things, AThingsTableOfTheMappersOwn) {
  std::string doom = iwad();
  writemap(level({2, 3}));
  testing::writebytes(path("mine.txt"), {});
  std::string table = "# mine\nPOSSA1 monster 2000 0 0 257 0 40 40 80 # pig cops only\n";
  testing::writebytes(path("mine.txt"), std::vector<uint8_t>(table.begin(), table.end()));
  auto c = check({"--iwad", doom, "--things", path("mine.txt")});
  EXPECT_NE(c.out.find("  1 sprite shows Doom's frame BON2A0 (lump 3 of doom.wad, the things "
                       "table has no row for frame BON2A0) as the game's tile 3\n"),
            std::string::npos)
      << c.out;
  EXPECT_NE(c.out.find("  mend: none for sprite 1: the things table has no row for frame BON2A0\n"),
            std::string::npos)
      << c.out;
  fix({"--iwad", doom, "--things", path("mine.txt")});
  EXPECT_EQ(readmap().sprites[0].picnum, 2000);
  EXPECT_EQ(readmap().sprites[1].picnum, 3);
  testing::writebytes(path("bad.txt"), {'P', 'O', 'S', 'S', 'A', '1', ' ', 'x'});
  auto bad = check({"--things", path("bad.txt")});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err, "torvanel-check: " + path("bad.txt") + ", line 1: x is no class of thing\n");
  EXPECT_EQ(checkwords({"--print-things"}).out, builtinthings());
}

// Debian's freedoom IWADs, where they are installed: each converted level's things are told
// by the IWAD it was converted from, and after one --fix no sprite is WAD2MAP's, each stands
// on its row's tile, and a second --fix changes nothing.
TEST_F(Things, TheCorpusWithTheFreedoomIwads) {
  if (!std::filesystem::exists("/usr/share/games/doom/freedoom2.wad"))
    GTEST_SKIP() << "Debian's freedoom package is not installed";
  Environment dir("DOOMWADDIR", nullptr), wadpath("DOOMWADPATH", nullptr);
  ThingTable table = readthings(builtinthings(), "built in");
  for (const std::string& file : testing::corpusmaps()) {
    std::string name = std::filesystem::path(file).filename().string();
    SCOPED_TRACE(name);
    testing::writebytes(mappath(), readbytes(file));
    auto json = nlohmann::json::parse(check({"--json"}).out)["maps"][0];
    if (!name.starts_with("freedoom")) {
      EXPECT_TRUE(json["iwad"].is_null());
      continue;
    }
    if (json.contains("error")) continue;  // over the limits
    std::string expected = name.starts_with("freedoom1") ? "freedoom1.wad" : "freedoom2.wad";
    EXPECT_EQ(json["iwad"], "/usr/share/games/doom/" + expected);
    // What each of WAD2MAP's sprites is to become, by where it stands (some stand together).
    auto iwad = loadwaddirectory(systemio(), json["iwad"].get<std::string>());
    auto frameof = [&](const spritetype& s) -> const std::string& {
      return iwad.lumps[static_cast<size_t>(s.picnum)].name;
    };
    std::map<std::tuple<int32_t, int32_t, int16_t>, std::multiset<int16_t>> becomes;
    Map before = readmap();
    for (const spritetype& s : before.sprites) {
      if (s.picnum == 1 || !wad2mapsprite(before, s) || frameof(s) == kDeathmatchFrame) continue;
      becomes[{s.x, s.y, s.ang}].insert(table.find(frameof(s))->tile);
    }
    fix({"--no-backup"});
    Map mended = readmap();
    size_t became = 0;
    for (const spritetype& s : mended.sprites) {
      EXPECT_FALSE(wad2mapsprite(mended, s)) << s.picnum;
      auto it = becomes.find({s.x, s.y, s.ang});
      if (it == becomes.end() || s.picnum == kPlayerStartTile) continue;
      EXPECT_TRUE(it->second.contains(s.picnum)) << s.picnum;
      ++became;
    }
    EXPECT_GT(became, 0u);
    auto bytes = readbytes(mappath());
    fix({"--no-backup"});
    EXPECT_EQ(readbytes(mappath()), bytes);
  }
}

}  // namespace
}  // namespace torvanel
