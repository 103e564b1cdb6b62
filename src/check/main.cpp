// torvanel-check: reports what WAD2MAP left wrong in a map. Everything but the entry lives in
// the library.
#include <iostream>
#include <string_view>
#include <vector>

#include "check/check.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv, argv + argc);
  return torvanel::check::runcheck(words, std::cout, std::cerr);
}
