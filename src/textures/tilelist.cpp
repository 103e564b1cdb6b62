// The tile list file TORVANEL.WFT: three sections of tile numbers, read loosely, written
// strictly, and saved so that a failed save never costs the tiles gathered over many maps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/integers.h"
#include "base/outcome.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

constexpr size_t kLinePiece = 159;  // the reader's line buffer holds 159 characters

// The pieces of text that a line reader with a 160-character buffer returns one by one: a
// line up to and including its line feed, with longer lines cut into pieces of 159.
class LinePieces {
 public:
  explicit LinePieces(std::string_view text) : text_(text) {}
  bool next(std::string_view& piece) {
    if (text_.empty()) return false;
    size_t feed = text_.find('\n');
    size_t length = feed == std::string_view::npos ? text_.size() : feed + 1;
    length = std::min(length, kLinePiece);
    piece = text_.substr(0, length);
    text_.remove_prefix(length);
    return true;
  }

 private:
  std::string_view text_;
};

// A line's leading number as the C library's decimal-to-long conversion reads it, cut to its
// low 16 bits.
int16_t linenumber(std::string_view piece) {
  std::string line(piece);
  return low16(
      static_cast<uint32_t>(static_cast<uint64_t>(std::strtol(line.c_str(), nullptr, 10))));
}

}  // namespace

bool TileSet::has(int16_t tile) const {
  return tile >= 0 && (bits_[static_cast<size_t>(tile) / 8] >> (tile % 8) & 1) != 0;
}

void TileSet::add(int16_t tile) {
  if (tile < 0) return;
  bits_[static_cast<size_t>(tile) / 8] |= static_cast<uint8_t>(1u << (tile % 8));
}

std::vector<int16_t> TileSet::members() const {
  std::vector<int16_t> tiles;
  // Eight bytes at a time, as most of a set is empty.
  for (size_t word = 0; word < bits_.size(); word += sizeof(uint64_t)) {
    uint64_t any = 0;
    std::memcpy(&any, bits_.data() + word, sizeof any);
    if (any == 0) continue;
    for (size_t byte = word; byte < word + sizeof(uint64_t); ++byte) {
      for (int bit = 0; bit < 8; ++bit) {
        if (bits_[byte] >> bit & 1)
          tiles.push_back(static_cast<int16_t>(byte * 8 + static_cast<size_t>(bit)));
      }
    }
  }
  return tiles;
}

TileList readtiles(const std::string& path, Console& console, FileIo& io) {
  TileList tiles;
  // Without O_NONBLOCK a FIFO would hold the open until some writer came.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0 && errno == ENOENT) {
    console.print("\nno existing list of tiles found");
    return tiles;
  }
  struct stat st {};
  std::optional<std::vector<uint8_t>> bytes;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
    bytes = readall(io, fd, kMaxTileListSize + 1);
  if (fd >= 0) ::close(fd);
  if (!bytes || bytes->size() > kMaxTileListSize) stop("\nerror reading TORVANEL.WFT");
  LinePieces lines(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  std::string_view line;
  lines.next(line);  // the first line is a title of any kind, never a tile
  TileSet* target = &tiles.wtiles;
  int16_t* count = &tiles.nwtiles;
  while (lines.next(line)) {
    int16_t t = linenumber(line);
    if (t > 0) {
      target->add(t);
      *count = add16(*count, 1);
    } else if (t == 0 && line.starts_with("floors")) {
      target = &tiles.ftiles;
      count = &tiles.nftiles;
    } else if (t == 0 && line.starts_with("ceilin")) {
      target = &tiles.ctiles;
      count = &tiles.nctiles;
    }
  }
  console.printf("\nread %d walls, %d floors, %d ceilings", tiles.nwtiles, tiles.nftiles,
                 tiles.nctiles);
  return tiles;
}

std::string tilelisttext(const TileList& tiles) {
  std::string text;
  auto section = [&text](const char* keyword, const TileSet& set) {
    text += keyword;
    for (int16_t tile : set.members()) {
      if (savable(tile)) text += std::to_string(tile) + "\n";
    }
  };
  section("walls\n", tiles.wtiles);
  section("floors\n", tiles.ftiles);
  section("ceilings\n", tiles.ctiles);
  return text;
}

void writetiles(const TileList& tiles, const std::string& path, Console& console, FileIo& io) {
  std::string text = tilelisttext(tiles);
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // An existing list keeps its permissions and owner, and one the user may not write stays
  // as it is; a missing one is created.
  switch (savefile(io, path, bytes, true)) {
    case WriteResult::unopened:
      console.print("\nerror opening TORVANEL.WFT, could not save tile list");
      break;
    case WriteResult::failed:
      console.print("\nerror writing TORVANEL.WFT, could not save entire tile list");
      break;
    case WriteResult::written:
    case WriteResult::closefailed:
      break;
  }
}

int16_t pic(int16_t p, const std::vector<int16_t>& members) {
  return members[static_cast<size_t>(p) - 1];
}

}  // namespace torvanel
