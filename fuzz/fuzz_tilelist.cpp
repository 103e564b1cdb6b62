// Fuzzes the tile list reader. A list that was loaded and saved once must load and save to
// the same bytes again.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mutator.h"
#include "textures/textures.h"

namespace {

std::string listpath() {
  return torvanel::fuzz::scratchfolder() + "/TORVANEL.WFT";
}

torvanel::TileList load(const std::string& text) {
  std::ofstream(listpath(), std::ios::binary | std::ios::trunc) << text;
  torvanel::SilentConsole console;
  return torvanel::readtiles(listpath(), console, torvanel::systemio());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string saved =
      torvanel::tilelisttext(load(std::string(reinterpret_cast<const char*>(data), size)));
  torvanel::TileList again = load(saved);
  if (torvanel::tilelisttext(again) != saved) std::abort();
  return 0;
}
