// Checks and mends one growth shape of bench/ at one size, once, for a count of the work
// done: `mendgrowth --list` names the shapes and their largest sizes, `mendgrowth K SIZE`
// builds shape K at SIZE and runs the check, --fix's mends and the check after inside
// torvanel_measured_fix, the one function whose instructions mendgrowth_test.sh counts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchmap.h"
#include "check/check.h"
#include "check/facts.h"

// Kept out of line and unmangled, so that the instruction counter can be told its name.
extern "C" __attribute__((noinline)) bool torvanel_measured_fix(torvanel::Map* map) {
  torvanel::check::MapFacts facts(*map);
  auto before = torvanel::check::checkmap(facts);
  return torvanel::check::fixmap(*map, {}, before, &facts).has_value();
}

int main(int argc, char** argv) {
  auto shapes = torvanel::growthshapes();
  if (argc == 2 && std::string(argv[1]) == "--list") {
    for (size_t k = 0; k < shapes.size(); ++k)
      std::printf("%zu\t%d\t%s\n", k, shapes[k].size, shapes[k].name);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: mendgrowth --list | mendgrowth SHAPE SIZE\n");
    return 2;
  }
  size_t k = std::strtoul(argv[1], nullptr, 10);
  if (k >= shapes.size()) return 2;
  torvanel::Map map = shapes[k].build(static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)));
  if (!torvanel_measured_fix(&map)) {
    std::fprintf(stderr, "mendgrowth: the mends refused %s\n", shapes[k].name);
    return 1;
  }
  return 0;
}
