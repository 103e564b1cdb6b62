// WAD files: the directory read from a file made here, bounded on truncated and hostile ones,
// the sprite frames between their markers, and the IWADs of Debian's freedoom package where
// they are installed.
#include "wad/wad.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/ascii.h"
#include "base/outcome.h"
#include "io/wadfile.h"
#include "support/harness.h"
#include "support/wads.h"

namespace torvanel {
namespace {

using testing::wadfile;

// Builds small WAD files in memory, reads them back through the real file layer, and checks the
// directory, the sprite range or the exact text of a refusal. Tests call load for the directory or
// refusal for the message; both go through one path, t.wad, so each call replaces the file before
// it. The last test reads installed IWADs instead and skips itself when they are absent.
class Wad : public testing::ToolTest {
 protected:
  wad::Directory load(const std::vector<uint8_t>& bytes) {
    testing::writebytes(path("t.wad"), bytes);
    return loadwaddirectory(systemio(), path("t.wad"));
  }
  // The refusal of the file, or "" when it is read.
  std::string refusal(const std::vector<uint8_t>& bytes) {
    // Only a Stop becomes text; any other exception leaves the helper and fails the test.
    try {
      load(bytes);
    } catch (const Stop& stopped) {
      return stopped.because();
    }
    return "";
  }
};

TEST_F(Wad, TheDirectoryAndItsSpriteFrames) {
  auto dir = load(wadfile("IWAD", {"PLAYPAL", "S_START", "POSSA1", "bar1a0", "S_END", "F_START"}));
  EXPECT_TRUE(dir.iwad);
  // This must be an ASSERT, since the lines below index up to lump 3 and would read outside a
  // shorter vector.
  ASSERT_EQ(dir.lumps.size(), 6u);
  EXPECT_EQ(dir.lumps[2].name, "POSSA1");
  // Each lump made by wadfile holds 4 bytes, so lump 2 starts after two of them, 8 bytes past the
  // header.
  EXPECT_EQ(dir.lumps[2].offset, wad::kHeaderSize + 8);
  EXPECT_EQ(dir.lumps[2].size, 4u);
  auto frames = wad::spriteframes(dir);
  ASSERT_TRUE(frames);
  // The range is half-open and leaves out both markers: S_START is lump 1 and S_END lump 4, so the
  // frames are lumps 2 and 3.
  EXPECT_EQ(frames->first, 2u);
  EXPECT_EQ(frames->end, 4u);
  EXPECT_TRUE(asciiequal(dir.lumps[3].name, "BAR1A0"));
  EXPECT_FALSE(load(wadfile("PWAD", {"MAP01"})).iwad);
  EXPECT_TRUE(load(wadfile("PWAD", {})).lumps.empty());
}

TEST_F(Wad, TruncatedAndHostileFilesAreRefused) {
  std::string file = path("t.wad");
  // The layout is a 12-byte header, 3 lumps of 4 bytes and 3 directory entries of 16: the
  // directory starts at byte 24 and the file is 72 bytes long.
  auto good = wadfile("IWAD", {"S_START", "POSSA1", "S_END"});
  auto cut = good;
  cut.resize(cut.size() - 5);  // the directory's last entry cut short
  auto past = good;
  // The last entry starts at 72 - 16 = 56, and its size field follows the 4-byte offset, at byte
  // 60.
  put32(past, good.size() - 16 + 4, 1 << 20);  // the last lump's size runs past the end
  auto negative = good;
  put32(negative, 4, -1);
  auto wrapping = good;
  // Bytes 8 to 11 hold the directory's offset. Adding the directory's 48 bytes to this value
  // overflows 32 signed bits, so the bounds check has to work in a wider type or by subtraction.
  put32(wrapping, 8, INT32_MAX);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string refusal;
  } cases[] = {
      {"a truncated directory", cut,
       "<" + file + ">: its directory of 3 lumps at byte 24 does not lie inside its 67 bytes"},
      {"a lump past the end", past, "<" + file + ">: lump 2 runs past the end of the file"},
      {"a negative count", negative,
       "<" + file + ">: its directory of -1 lumps at byte 24 does not lie inside its 72 bytes"},
      {"a directory past the end", wrapping,
       "<" + file +
           ">: its directory of 3 lumps at byte 2147483647 does not lie inside its 72 bytes"},
      {"no WAD", {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, "<" + file + "> is no WAD file"},
      {"shorter than a header",
       {'I', 'W'},
       "<" + file + "> is no WAD file: it is 2 bytes long, shorter than a header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.bytes), c.refusal);
  }
  // The unedited file is accepted, so the refusals of its four altered copies come from the edits
  // alone.
  EXPECT_EQ(refusal(good), "");
  std::filesystem::create_directory(path("folder.wad"));
  try {
    loadwaddirectory(systemio(), path("folder.wad"));
    // Without this, a call that returned normally would let the test pass.
    ADD_FAILURE() << "a folder read as a WAD";
  } catch (const Stop& stopped) {
    EXPECT_EQ(stopped.because(), "cannot open <" + path("folder.wad") + ">: Is a directory");
  }
}

TEST_F(Wad, SpriteFramesNeedBothMarkersAndNamesKeepTheirBytes) {
  EXPECT_FALSE(wad::spriteframes(load(wadfile("IWAD", {"S_START", "POSSA1"}))));
  EXPECT_FALSE(wad::spriteframes(load(wadfile("IWAD", {"S_END", "POSSA1", "S_START"}))));
  auto dir = load(wadfile("IWAD", {"S_START", "S_END"}));
  ASSERT_TRUE(wad::spriteframes(dir));
  // Adjacent markers give an empty range, which differs from the missing range above: both ends
  // are 1, the index of S_END.
  EXPECT_EQ(wad::spriteframes(dir)->first, wad::spriteframes(dir)->end);
  // A name of bytes outside ASCII is kept as it stands, and only ASCII letters meet their
  // other case.
  dir = load(wadfile("IWAD", {"\xC9T\xE9\xFF\x01", "TROOA1\x00X", "12345678"}));
  EXPECT_EQ(dir.lumps[0].name, "\xC9T\xE9\xFF\x01");
  EXPECT_EQ(dir.lumps[1].name, "TROOA1");
  // Eight characters fill the whole name field and leave no room for a closing zero, so the reader
  // must stop at the field's width.
  EXPECT_EQ(dir.lumps[2].name, "12345678");
  EXPECT_TRUE(asciiequal("troOa1", "TROOA1"));
  EXPECT_FALSE(asciiequal("\xE9", "\xC9"));
  EXPECT_FALSE(asciiequal("TROOA", "TROOA1"));
}

// The IWADs as Debian's freedoom package installs them.
TEST_F(Wad, TheFreedoomIwads) {
  const std::string folder = "/usr/share/games/doom/";
  if (!std::filesystem::exists(folder + "freedoom2.wad"))
    GTEST_SKIP() << "Debian's freedoom package is not installed";
  auto one = loadwaddirectory(systemio(), folder + "freedoom1.wad");
  auto two = loadwaddirectory(systemio(), folder + "freedoom2.wad");
  EXPECT_TRUE(one.iwad && two.iwad);
  // The counts and indexes below are tied to the contents of the installed package; a release with
  // other lumps needs new numbers.
  EXPECT_EQ(one.lumps.size(), 3081u);
  EXPECT_EQ(two.lumps.size(), 3649u);
  EXPECT_EQ(one.lumps[990].name, "S_START");
  EXPECT_EQ(one.lumps[1839].name, "S_END");
  EXPECT_EQ(wad::spriteframes(two)->first, 945u);
  EXPECT_EQ(wad::spriteframes(two)->end, 2406u);
  EXPECT_EQ(two.lumps[1598].name, "POSSA1");
}

}  // namespace
}  // namespace torvanel
