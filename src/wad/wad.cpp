// The WAD header and directory, read bounded.
#include "wad/wad.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/format.h"
#include "base/outcome.h"
#include "map/bytes.h"

namespace torvanel::wad {

// Turns the first bytes of a WAD and its directory bytes into checked records. readheader proves
// that the directory fits the file, readdirectory relies on that count to cut the entries and
// proves the same of each lump, and spriteframes then searches the finished list by name. A bad
// value ends in stop, and the code after each call counts on stop not returning.
Header readheader(std::span<const uint8_t> bytes, uint64_t filesize, const std::string& path) {
  if (bytes.size() < kHeaderSize)
    stop(format("\n<%s> is no WAD file: it is %llu bytes long, shorter than a header", path.c_str(),
                static_cast<unsigned long long>(filesize)));
  std::string_view kind(reinterpret_cast<const char*>(bytes.data()), 4);
  if (kind != "IWAD" && kind != "PWAD") stop(format("\n<%s> is no WAD file", path.c_str()));
  // Both are read signed, so a value above INT32_MAX shows up negative and is refused below.
  int32_t lumps = get32(bytes, 4), directory = get32(bytes, 8);
  // In 64 bits, so that no count or offset of a hostile file can wrap the test.
  auto end = static_cast<int64_t>(directory) + int64_t{lumps} * int64_t{kEntrySize};
  // A directory may end exactly at the file's end: 2 lumps at byte 68 of a 100-byte file give 68 +
  // 32 = 100 and pass, at byte 69 they do not.
  if (lumps < 0 || directory < 0 || end > static_cast<int64_t>(filesize))
    stop(format("\n<%s>: its directory of %d lumps at byte %d does not lie inside its %llu bytes",
                path.c_str(), lumps, directory, static_cast<unsigned long long>(filesize)));
  return {kind == "IWAD", static_cast<uint32_t>(lumps), static_cast<uint64_t>(directory)};
}

Directory readdirectory(const Header& header, std::span<const uint8_t> entries, uint64_t filesize,
                        const std::string& path) {
  Directory directory{header.iwad, {}};
  directory.lumps.reserve(header.lumps);
  for (uint32_t i = 0; i < header.lumps; ++i) {
    // The caller must pass at least header.lumps * 16 bytes, as subspan does not check its range.
    auto entry = entries.subspan(size_t{i} * kEntrySize, kEntrySize);
    int32_t offset = get32(entry, 0), size = get32(entry, 4);
    auto name = reinterpret_cast<const char*>(entry.data() + 8);
    // A name of all 8 bytes has no NUL, so the search must stop at kNameSize.
    Lump lump{std::string(name, std::find(name, name + kNameSize, '\0')), 0, 0};
    if (offset < 0 || size < 0 ||
        static_cast<int64_t>(offset) + static_cast<int64_t>(size) > static_cast<int64_t>(filesize))
      stop(format("\n<%s>: lump %u runs past the end of the file", path.c_str(), i));
    lump.offset = static_cast<uint32_t>(offset);
    lump.size = static_cast<uint32_t>(size);
    directory.lumps.push_back(std::move(lump));
  }
  return directory;
}

std::optional<Range> spriteframes(const Directory& directory) {
  const auto& lumps = directory.lumps;
  auto start = std::find_if(lumps.begin(), lumps.end(),
                            [](const Lump& l) { return asciiequal(l.name, "S_START"); });
  if (start == lumps.end()) return std::nullopt;
  auto end = std::find_if(start + 1, lumps.end(),
                          [](const Lump& l) { return asciiequal(l.name, "S_END"); });
  if (end == lumps.end()) return std::nullopt;
  // S_START at 3 and S_END at 6 give 4 to 6, that is lumps 4 and 5; adjacent markers give an empty
  // range, not nullopt.
  return Range{static_cast<uint32_t>(start - lumps.begin() + 1),
               static_cast<uint32_t>(end - lumps.begin())};
}

}  // namespace torvanel::wad
