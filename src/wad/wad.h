// Doom's WAD files: the header, the directory of lumps and the sprite frames between the
// S_START and S_END markers, read from bytes that may come from a truncated or hostile file:
// every count and offset is checked against the file's size before it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvanel::wad {

inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kEntrySize = 16;
inline constexpr size_t kNameSize = 8;

// The header: an IWAD (the game's own data) or a PWAD (a patch), the number of lumps and
// where their directory starts.
struct Header {
  bool iwad = false;
  uint32_t lumps = 0;
  uint64_t directory = 0;
};

// The header of a file of `filesize` bytes, from its first kHeaderSize bytes. Stop, naming
// `path`, when it is no WAD or its directory does not lie whole inside the file.
Header readheader(std::span<const uint8_t> bytes, uint64_t filesize, const std::string& path);

// A lump's name is the bytes of its 8 before the first NUL, kept as they are (a hostile file
// may put any byte there); names are compared with asciiequal.
struct Lump {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

struct Directory {
  bool iwad = false;
  std::vector<Lump> lumps;
};

// The directory, from its header.lumps * kEntrySize bytes. Stop, naming `path` and the lump,
// when a lump runs past the end of the file.
Directory readdirectory(const Header& header, std::span<const uint8_t> entries, uint64_t filesize,
                        const std::string& path);

// The lumps strictly between the first S_START and the S_END after it, by number: first to
// end - 1. None when either marker is missing.
struct Range {
  uint32_t first = 0;
  uint32_t end = 0;
  bool contains(int64_t lump) const { return lump >= first && lump < end; }
};
std::optional<Range> spriteframes(const Directory& directory);

}  // namespace torvanel::wad
