// The checker's command line: the options, the words read into them, the usage and the help.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/decimal.h"
#include "check/check.h"
#include "io/console.h"

namespace torvanel::check {

// The options that the report's mend lines name too.
inline constexpr std::string_view kFix = "--fix";
inline constexpr std::string_view kSeed = "--seed";
inline constexpr std::string_view kTiles = "--tiles";

struct Options {
  std::vector<std::string> maps;
  bool fix = false;
  bool backup = true;
  bool json = false;
  bool verbose = false;
  FixOptions fixing;
  std::optional<std::string> svg;
  std::optional<std::string> sector;
  std::optional<std::string> iwad;    // the IWAD given, else they are sought
  std::optional<std::string> things;  // the things table given, else the one built in
};

// The words after the program's name as options; std::nullopt, with what is wrong and the
// usage told on the error stream, when they are not.
std::optional<Options> parse(std::span<const std::string_view> words, Console& console);

// What the words ask for first: --version, --help or --print-things before any "--", else a
// run.
enum class Asked { run, version, help, things };
Asked asked(std::span<const std::string_view> words);

// The text of --help.
std::string helptext();

// The man page's list of the options, in roff: what follows its ".SH OPTIONS" line.
std::string manoptions();

}  // namespace torvanel::check
