// torvanel: repairs BUILD maps made by WAD2MAP. Everything but the entry lives in the library.
#include <ctime>
#include <string_view>
#include <vector>

#include "driver/run.h"
#include "io/terminal.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> words(argv, argv + argc);
  int status;
  {
    torvanel::TerminalConsole console;
    torvanel::Environment env{console, torvanel::systemio(), "TORVANEL.WFT",
                              [] { return static_cast<int64_t>(std::time(nullptr)); }};
    status = torvanel::run(words, env);
  }
  return status;
}
