// Reading a WAD file's directory through the file seam.
#include "io/wadfile.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/outcome.h"

namespace torvanel {

wad::Directory loadwaddirectory(FileIo& io, const std::string& path) {
  ReadOnlyFile file(path);
  std::array<uint8_t, wad::kHeaderSize> head{};
  // A file shorter than a header gives a shorter view, so a 5-byte file is read as 5 bytes and
  // goes to wad::readheader with its size instead of stopping here as a read error.
  auto headbytes =
      std::span(head).first(static_cast<size_t>(std::min<uint64_t>(file.size, head.size())));
  std::string unread = format("\nerror reading <%s>", path.c_str());
  if (!readpieces(io, file.fd, std::span(&headbytes, 1))) stop(unread);
  wad::Header header = wad::readheader(headbytes, file.size, path);
  // Checked before the allocation below, whose size comes from the file's own count.
  if (header.lumps > kMaxWadLumps)
    stop(format("\n<%s> has %u lumps, more than the %u read", path.c_str(), header.lumps,
                kMaxWadLumps));
  std::vector<uint8_t> entries(size_t{header.lumps} * wad::kEntrySize);
  std::span<uint8_t> all(entries);
  // readpieces reads on from the descriptor's position, just past the header, so it must first
  // move to the directory's offset.
  if (::lseek(file.fd, static_cast<off_t>(header.directory), SEEK_SET) < 0 ||
      !readpieces(io, file.fd, std::span(&all, 1)))
    stop(unread);
  return wad::readdirectory(header, entries, file.size, path);
}

}  // namespace torvanel
