// How the check and the mends grow with the map: each shape of bench/ is checked and mended
// in-process at 1/8, 1/4, 1/2 and all of its size, and the time's growth is fitted as a power
// of the size. Prints one line a shape and fails when a power is above its bound: a mend that
// searches or copies the whole map for each of its records shows as 2, one that sorts as a
// little above 1. Not a test: the clock of a busy machine would fail it now and then.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "benchmap.h"
#include "check/check.h"
#include "check/facts.h"

namespace {

using torvanel::Map;

// The least time of a check and --fix's mends (with the check after) over `rounds` runs.
double fixseconds(const Map& asread, int rounds) {
  double least = INFINITY;
  for (int r = 0; r < rounds; ++r) {
    Map map = asread;
    auto start = std::chrono::steady_clock::now();
    torvanel::check::MapFacts facts(map);
    auto before = torvanel::check::checkmap(facts);
    auto result = torvanel::check::fixmap(map, {}, before, &facts);
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!result) std::fprintf(stderr, "growth: the mends refused a shape\n");
    least = std::min(least, took.count());
  }
  return least;
}

// The slope of log(seconds) over log(size), by least squares.
double power(const std::vector<double>& sizes, const std::vector<double>& seconds) {
  double n = static_cast<double>(sizes.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    double x = std::log(sizes[i]), y = std::log(seconds[i]);
    sx += x, sy += y, sxx += x * x, sxy += x * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

}  // namespace

int main() {
  constexpr double kBound = 1.25;
  constexpr int kRounds = 15;
  const auto shapes = torvanel::growthshapes();
  bool within = true;
  std::printf("%-44s %10s %10s %10s %10s  power  bound\n", "shape", "1/8 ms", "1/4 ms", "1/2 ms",
              "all ms");
  for (const auto& shape : shapes) {
    std::vector<double> sizes, seconds;
    for (int32_t part = 8; part >= 1; part /= 2) {
      int32_t size = shape.size / part;
      sizes.push_back(size);
      seconds.push_back(fixseconds(shape.build(size), kRounds));
    }
    double p = power(sizes, seconds);
    within = within && p <= kBound;
    std::printf("%-44s %10.3f %10.3f %10.3f %10.3f  %5.2f  %4.2f%s\n", shape.name, seconds[0] * 1e3,
                seconds[1] * 1e3, seconds[2] * 1e3, seconds[3] * 1e3, p, kBound,
                p <= kBound ? "" : "  OVER");
  }
  return within ? 0 : 1;
}
