// The driver: the command line, the load, the dispatch and the write-back.
#include "driver/run.h"

#include <new>
#include <optional>
#include <vector>

#include "base/decimal.h"
#include "base/integers.h"
#include "base/outcome.h"
#include "driver/help.h"
#include "io/writeback.h"
#include "map/map.h"
#include "repair/repair.h"
#include "reports/reports.h"
#include "sprites/sprites.h"
#include "textures/textures.h"

namespace torvanel {
namespace {

constexpr const char* kBanner =
    "\n\nTORVANEL - Pelmora's fix the bad things wad2map does, vers 1.04\n";

// The command line after the load: the case number and its arguments.
class Command {
 public:
  explicit Command(std::span<const std::string_view> words) : words_(words) {}

  int16_t casenumber() const { return low16(static_cast<uint32_t>(readdecimal(words_[2]))); }
  size_t wordcount() const { return words_.size(); }
  // Argument n, counted from 1, as a 16-bit value.
  int16_t arg(size_t n) const { return low16(static_cast<uint32_t>(arg32(n))); }
  int32_t arg32(size_t n) const { return readdecimal(words_[2 + n]); }

  // Cases other than case 1 use their arguments without counting them; a missing one is
  // refused in the style of case 1's message.
  void requireargs(size_t count) const {
    if (words_.size() < 3 + count) {
      stop(format("\ncase %d needs %zu arg%s", casenumber(), count, count == 1 ? "" : "s"));
    }
  }

 private:
  std::span<const std::string_view> words_;
};

// Case 8's threshold: arg2 with all 32 bits, but only when it is the last word.
int32_t threshold(const Command& command) {
  return command.wordcount() == 5 ? command.arg32(2) : kDefaultThreshold;
}

Outcome dispatch(Map& map, const Command& command, Environment& env) {
  Console& console = env.console;
  switch (command.casenumber()) {
    case 0:
      command.requireargs(1);
      return dump(map, console, command.arg(1));
    case 1:
      if (command.wordcount() != 7) stop("\ncase 1 needs 4 args");
      return case1(map, console, command.arg(1), command.arg(2), command.arg(3), command.arg(4));
    case 2:
      command.requireargs(2);
      return case2(map, console, command.arg(1), command.arg(2));
    case 3:
      command.requireargs(1);
      return case3(map, console, command.arg(1));
    case 4:
      command.requireargs(2);
      return case4(map, console, command.arg(1), command.arg(2));
    case 5:
      command.requireargs(1);
      return case5(map, console, command.arg(1));
    case 6:
      return case6(map, console);
    case 7:
      return case7(map, console, env.tilelist, env.io);
    case 8: {
      command.requireargs(1);
      auto clockseed = static_cast<uint16_t>(env.clock ? env.clock() : 0);
      return case8(map, console, env.tilelist, env.io, command.arg(1), threshold(command),
                   clockseed);
    }
    case 9:
      return case9(map, console);
    default:
      stop(format("\nunknown case %d", command.casenumber()));
  }
}

// Loads the map and runs the case; the map when the case edited it.
std::optional<Map> loadandedit(const std::string& path, std::span<const std::string_view> words,
                               Environment& env) {
  Map map = loadmap(env.io, path);
  if (dispatch(map, Command(words), env) == Outcome::report) return std::nullopt;
  return map;
}

// The cases that write the map back.
bool edits(int16_t casenumber) {
  return casenumber == 1 || casenumber == 2 || casenumber == 4 || casenumber == 5 ||
         casenumber == 6 || casenumber == 8;
}

int loadeditsave(std::span<const std::string_view> words, Environment& env) {
  std::string path(words[1]);
  // An editing run holds the map from before the load to the end of the write-back, so that
  // two edits of one map take turns instead of one undoing the other.
  std::optional<PathLock> lock;
  if (edits(Command(words).casenumber())) {
    lock.emplace(path, env.console, env.io);
    tidyafterkilledruns(env.io, path, env.console);
  }
  auto edited = loadandedit(path, words, env);
  if (!edited) return 1;
  env.console.print("\n\nWriting new map...");
  // The exit status: 0 only after a completed write-back, 255 when only its final close failed.
  return writeback(env.io, path, *edited) == WriteResult::written ? 0 : 255;
}

}  // namespace

int run(std::span<const std::string_view> words, Environment& env) {
  env.console.print(kBanner);
  try {
    if (words.size() < 3) {
      help(env.console);
      return 1;
    }
    return loadeditsave(words, env);
  } catch (const Stop& end) {
    env.console.print(end.message);
  } catch (const std::bad_alloc&) {
    env.console.print("\ngasp, not enough core!");
  }
  return 1;
}

}  // namespace torvanel
