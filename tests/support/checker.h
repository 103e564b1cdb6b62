// Runs torvanel-check in-process on the test folder's map, and the torvanel commands it prints.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "support/harness.h"
#include "support/maps.h"
#include "support/scriptedconsole.h"

namespace torvanel::testing {

struct Checked {
  int status;
  std::string out, err;
  std::vector<std::string> commands;  // the words after "torvanel MAP"
};

// A map file that a test keeps as its fixture: a fault found once, kept.
inline std::string fixture(const std::string& name) {
  return TORVANEL_SOURCE_DIR "/tests/check/fixtures/" + name;
}

// A lotag-0 room and wall on tiles other than 0, so that a test map has no tile-0 warnings.
inline sectortype tiledroom() {
  sectortype room;
  room.floorpicnum = room.ceilingpicnum = 7;
  return room;
}
inline walltype tiledwall() {
  walltype w;
  w.picnum = 9;
  return w;
}

// Two rooms sharing a wall (wall 1 of sector 0 faces wall 7 of sector 1), tiled.
inline Map tworooms() {
  MapBuilder b;
  b.sector({square(0, 0, 64)}, tiledroom(), tiledwall());
  b.sector({square(64, 0, 64)}, tiledroom(), tiledwall());
  b.header().posx = 10;
  b.header().posy = 10;
  return b.build();
}

inline std::vector<std::string> messages(const check::Group& group) {
  std::vector<std::string> t;
  for (const auto& f : group.findings) t.push_back(f.message);
  return t;
}

class CheckerTest : public ToolTest {
 protected:
  // torvanel-check with the map first, then `options`, run in the test's folder as a user
  // runs it where the tile list is.
  Checked check(std::vector<std::string> options = {}) {
    options.insert(options.begin(), mappath());
    Checked c = checkwords(options);
    std::istringstream lines(c.out);
    std::string prefix = "  by hand, instead of --fix: torvanel " + mappath() + " ";
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with(prefix)) c.commands.push_back(line.substr(prefix.size()));
    }
    return c;
  }
  // torvanel-check with exactly these words after its name, reading and writing through `io`,
  // in the test's folder.
  Checked checkwords(std::vector<std::string> words, FileIo& io = systemio()) {
    words.insert(words.begin(), "torvanel-check");
    std::vector<std::string_view> views(words.begin(), words.end());
    ScriptedConsole console("");
    auto was = std::filesystem::current_path();
    std::filesystem::current_path(path("."));
    int status = check::runcheck(views, console, io);
    std::filesystem::current_path(was);
    return {status, console.out, console.err, {}};
  }
  // The exit status of torvanel-check with these words after its name, run as the user nobody
  // (when the tests run as root), so that permissions hold.
  static int checkasnobody(std::vector<std::string> words) {
    pid_t child = ::fork();
    if (child == 0) {
      becomenobody();
      words.insert(words.begin(), "torvanel-check");
      std::vector<std::string_view> views(words.begin(), words.end());
      ScriptedConsole console("");
      ::_exit(check::runcheck(views, console));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the printed commands in order, answering y: each edits the map (status 0), but case
  // 7, which gathers the tile list, is a report (status 1).
  void runcommands(const std::vector<std::string>& commands) {
    for (const std::string& command : commands) {
      std::vector<std::string> args;
      std::istringstream words(command);
      for (std::string w; words >> w;) args.push_back(w);
      auto r = runtool(args, std::string(400, 'y'));
      ASSERT_EQ(r.status, args[0] == "7" ? 1 : 0) << command << r.out;
    }
  }
};

// CheckerTest with --fix at hand.
class FixTest : public CheckerTest {
 protected:
  // --fix, then what is left: the status, the report, and the mend lines.
  testing::Checked fix(std::vector<std::string> options = {}) {
    options.insert(options.begin(), "--fix");
    return check(options);
  }
  static std::vector<std::string> mendlines(const std::string& out) {
    std::vector<std::string> lines;
    size_t at = out.find("\nmends: ");
    if (at == std::string::npos) return lines;
    std::istringstream in(out.substr(out.find('\n', at + 1) + 1));
    for (std::string line; std::getline(in, line) && line.starts_with("  ");)
      lines.push_back(line.substr(2));
    return lines;
  }
  size_t errorsleft() {
    size_t n = 0;
    for (const auto& g : check::checkmap(readmap()))
      if (check::info(g.kind).severity == check::Severity::error) n += g.findings.size();
    return n;
  }
};

}  // namespace torvanel::testing
