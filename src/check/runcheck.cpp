// The checker's run: each map read, checked and reported, and with --fix mended and written
// with its backups, in batches.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "base/outcome.h"
#include "base/utf8.h"
#include "check/check.h"
#include "check/facts.h"
#include "check/geometry.h"
#include "check/iwads.h"
#include "check/options.h"
#include "check/report.h"
#include "game/things.h"
#include "io/backedupwrite.h"
#include "io/console.h"
#include "io/fileio.h"
#include "io/writeback.h"

namespace torvanel::check {
namespace {

constexpr const char* kVersion = TORVANEL_VERSION;

// The largest map file that --fix reads, to keep all of it in the backup: as much as an
// overwrite in place can keep in its journal.
constexpr size_t kMaxBackedUp = kMaxJournaledSize;

// The system's reason for the failure just seen, after ": "; nothing when it gave none. The
// steps of a write clear errno before they start, so that a reason told is theirs.
std::string because(int error = errno) {
  return error == 0 ? std::string() : std::string(": ") + std::strerror(error);
}

using FileId = std::pair<dev_t, ino_t>;

std::optional<FileId> fileid(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId(st.st_dev, st.st_ino);
}

// Whether a file written through `followed` (its links followed, as the picture is) would land
// on the entry `entry` (replaced where it is, as a backup is): the same name once the folders'
// links are resolved, or the same file by another link.
bool samenames(const std::string& followed, const std::string& entry) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target = fs::weakly_canonical(followed, error);
  fs::path place = fs::path(entry).parent_path();
  place = fs::weakly_canonical(place.empty() ? "." : place, error) / fs::path(entry).filename();
  struct stat linked {};
  auto written = fileid(followed);
  return target == place || (written && ::lstat(entry.c_str(), &linked) == 0 &&
                             *written == FileId(linked.st_dev, linked.st_ino));
}

// A console for the messages of the map's lock and of the tidying after killed runs: each a
// line of the error stream.
class ErrorConsole final : public Console {
 public:
  explicit ErrorConsole(Console& console) : console_(console) {}
  void print(std::string_view) override {}
  void printerror(std::string_view text) override { console_.printerror(std::string(text) + "\n"); }
  std::optional<unsigned char> readkey() override { return std::nullopt; }

 private:
  Console& console_;
};

// Errors found or left, or none.
Status statusof(const Counts& counts) {
  return counts.errors > 0 ? Status::errors : Status::clean;
}

// One map's run: its report (or JSON record) and its status.
class MapRun {
 public:
  MapRun(const std::string& path, const Options& options, FileIo& io, Console& console)
      : path_(path), word_(shellword(path)), options_(options), io_(io), console_(console) {}

  // The check, and with --fix the mends, up to the write: with a mended map to write,
  // writing() is true and finish() gives the status once the batch's files are in place.
  Status run() {
    if (options_.fix) {
      ErrorConsole told(console_);
      tidyafterkilledruns(io_, path_, told, true);
    }
    std::vector<uint8_t> rest;
    Map& map = map_;
    if (!load(map, rest)) return Status::unusable;
    json_ = {{"path", validutf8(path_)},
             {"sectors", map.numsectors()},
             {"walls", map.numwalls()},
             {"sprites", map.numsprites()}};
    // The sector to frame is known once the map is: before any picture, backup or map.
    std::optional<int16_t> framed = framedsector(map);
    if (!framed) {
      json_["status"] = Status::unusable;
      return Status::unusable;
    }
    MapFacts facts(map, options_.fixing.doom);  // kept for the mends, which start from them
    auto groups = checkmap(facts);
    found_ = count(groups);
    left_ = found_;
    header_ = format("torvanel-check: %s: %d sectors, %d walls, %d sprites\n", path_.c_str(),
                     map.numsectors(), map.numwalls(), map.numsprites());
    // Drawn from the map as read, before any mend in memory; written once the report is out.
    if (options_.svg)
      svg_ = svgpicture(map, groups, *framed, std::filesystem::path(path_).filename().string());
    Status status = Status::clean;
    if (options_.fix) {
      status = fix(map, rest, groups, facts);
    } else {
      plan(map, groups, facts);
      report(groups, true);
      status = statusof(found_);
    }
    status = worse(status, drawn_);
    json_["status"] = status;
    return status;
  }

  const nlohmann::json& json() const { return json_; }
  std::string summary() const {
    std::string line =
        format("%s: %s and %s found", path_.c_str(), plural(found_.errors, "error").c_str(),
               plural(found_.warnings, "warning").c_str());
    if (unreadable_) return path_ + ": cannot be read";
    if (!options_.fix) return line;
    return line + format(", %zu mended, %s and %s left", mends_,
                         plural(left_.errors, "error").c_str(),
                         plural(left_.warnings, "warning").c_str());
  }

 private:
  // Reads the map; false, told, when it cannot be. Only --fix reads the bytes after the
  // sprites, into `rest`, to keep the whole file in the backup.
  bool load(Map& map, std::vector<uint8_t>& rest) {
    try {
      map = loadmap(io_, path_, options_.fix ? &rest : nullptr, kMaxBackedUp + 1);
      if (imagesize(map) + rest.size() > kMaxBackedUp)
        stop(format("<%s> is larger than %zu bytes, which --fix backs up at most", path_.c_str(),
                    kMaxBackedUp));
    } catch (const Stop& refusal) {
      unreadable(refusal);
      return false;
    }
    return true;
  }

  // The report of the map as read, its findings told what --fix makes of them: with `whole`,
  // every kind, else only the header and the counts.
  void report(const std::vector<Group>& groups, bool whole) {
    MapReport read = reportof(groups, word_, options_.fixing.seed);
    if (options_.json) {
      json_["findings"] = findingsjson(read);
      json_["kinds"] = kindsjson(read);
      const auto& iwad = groups[static_cast<size_t>(Kind::things)].iwad;
      json_["iwad"] = iwad ? nlohmann::json(validutf8(*iwad)) : nlohmann::json(nullptr);
      mapmendjson(json_, read);
    } else {
      console_.print(header_);
      if (whole) {
        printreport(console_, read);
      } else {
        console_.print(counted(read.counts) + "\n");
      }
    }
    if (svg_) drawn_ = picture(*svg_);
  }

  // What --fix would make of each finding, found by running its mends on the map in memory,
  // as --fix with the printed line's options would: the report prints no mend that does not
  // work. The map is not written, and the facts are not used again.
  void plan(Map& map, std::vector<Group>& groups, MapFacts& facts) {
    if (found_.errors + found_.warnings == 0) return;
    FixOptions printed;
    printed.doom = options_.fixing.doom;
    printed.seed = 1;
    printed.tiles = groups[static_cast<size_t>(Kind::tilezero)].tiles;
    // Only a tile list can refuse the mends: the rest are then found as without a seed.
    std::optional<Map> asread;
    if (printed.tiles) asread = map;
    try {
      fixmap(map, printed, groups, &facts);
    } catch (const Stop& refusal) {
      if (!asread) throw;
      map = std::move(*asread);
      MapFacts fresh(map, printed.doom);
      FixOptions unseeded;
      unseeded.doom = printed.doom;
      fixmap(map, unseeded, groups, &fresh);
      for (Finding& f : groups[static_cast<size_t>(Kind::tilezero)].findings)
        f.left = refusal.line();
    }
  }

  void unreadable(const Stop& refusal) {
    std::string message = refusal.because();
    unreadable_ = true;
    json_ = {
        {"path", validutf8(path_)}, {"error", validutf8(message)}, {"status", Status::unusable}};
    if (!options_.json) console_.printerror("torvanel-check: " + message + "\n");
  }

  // The sector that --sector names, -1 without it; std::nullopt (told) when the map has none
  // such.
  std::optional<int16_t> framedsector(const Map& map) {
    if (!options_.sector) return int16_t{-1};
    auto n = wholenumber(*options_.sector);
    if (!n || *n < 0 || *n >= map.numsectors()) {
      console_.printerror(
          format("torvanel-check: --sector takes a sector of the map, 0 to %d, not ",
                 map.numsectors() - 1) +
          *options_.sector + "\n");
      return std::nullopt;
    }
    return static_cast<int16_t>(*n);
  }

  Status picture(const std::string& svg) {
    if (fileid(*options_.svg) && fileid(*options_.svg) == fileid(path_)) {
      console_.printerror("torvanel-check: " + *options_.svg + " is the map itself, not written\n");
      return Status::unusable;
    }
    if (options_.fix && options_.backup &&
        (samenames(*options_.svg, path_ + kLatestBackup) ||
         samenames(*options_.svg, path_ + kFirstBackup))) {
      console_.printerror("torvanel-check: " + *options_.svg +
                          " is the map's backup, not written\n");
      return Status::unusable;
    }
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(svg.data()), svg.size());
    errno = 0;
    WriteResult result = savefile(io_, *options_.svg, bytes, true);
    if (result != WriteResult::written && result != WriteResult::closefailed) {
      console_.printerror("torvanel-check: cannot write " + *options_.svg + because() + "\n");
      return Status::unusable;
    }
    console_.printerror("picture written: " + *options_.svg + "\n");
    json_["picture"] = validutf8(*options_.svg);
    return Status::clean;
  }

  // Mends `map` in place; `rest` is what the file held after the sprites. A mended map is
  // left to write with the batch. The report of the map as read is whole with --verbose, and
  // where nothing is written the kinds with findings, which are all left.
  Status fix(Map& map, std::vector<uint8_t>& rest, std::vector<Group>& before, MapFacts& facts) {
    json_["mends"] = nlohmann::json::array();  // until a mended map is written
    auto outgoing = std::make_unique<Outgoing>(map);
    std::optional<FixResult> fixed;
    try {
      fixed = fixmap(map, options_.fixing, before, &facts);
    } catch (const Stop& refusal) {
      report(before, false);
      console_.printerror("torvanel-check: " + refusal.line() + ", nothing written\n");
      return Status::unusable;
    }
    bool changed = fixed && fixed->newerrors.empty() && !(map == outgoing->asread);
    report(before, options_.verbose);
    if (!changed && !options_.verbose && !options_.json)
      printreport(console_, reportof(before, word_, options_.fixing.seed), false);
    if (!fixed) {
      say("\nnot mended: errors that no mend reaches (sector wall ranges, wall loops); nothing "
          "written\n");
      return Status::errors;
    }
    if (!fixed->newerrors.empty()) return refusenewerrors(fixed->newerrors);
    if (!changed) {
      say("\nnothing to mend; nothing written\n");
      return statusof(found_);
    }
    outgoing->fixed = std::move(*fixed);
    outgoing->rest = std::move(rest);
    outgoing_ = std::move(outgoing);
    return Status::clean;
  }

 public:
  bool writing() const { return outgoing_ != nullptr; }
  // The bytes held for the write: the mended map and the file as read.
  size_t held() const { return writing() ? 2 * imagesize(map_) + outgoing_->rest.size() : 0; }

  // The write of the mended map, its backups holding the file as read.
  BackedUpWrite& write() {
    Outgoing& out = *outgoing_;
    if (out.write) return *out.write;
    if (options_.backup) {
      out.oldimage.emplace(out.asread);
      out.backupfile.assign(out.oldimage->pieces().begin(), out.oldimage->pieces().end());
      out.backupfile.push_back(out.rest);
    }
    out.newimage.emplace(map_);
    return out.write.emplace(io_, path_, out.backupfile, out.newimage->pieces(),
                             [this](const auto& failure) { writefailed(failure); });
  }

  // The status, once the folders are synced: the mends and what is left are told now.
  Status finish(Status status) {
    Outgoing& out = *outgoing_;
    if (out.write->failed()) return worse(status, Status::unwritten);
    out.write->keep();
    return worse(status, tellwritten(out.fixed));
  }

 private:
  // The map as read and what it takes to write it back mended.
  struct Outgoing {
    explicit Outgoing(const Map& map) : asread(map) {}
    const Map asread;
    std::vector<uint8_t> rest;
    FixResult fixed;
    std::optional<MapImage> oldimage, newimage;
    std::vector<std::span<const uint8_t>> backupfile;
    std::optional<BackedUpWrite> write;
  };

  // A backup that cannot be written leaves the map unwritten; a map that cannot be, the map
  // and the older backups as they were.
  void writefailed(const BackedUpWrite::Failure& failure) {
    console_.printerror("torvanel-check: cannot write " + failure.path + because(failure.error) +
                        (failure.backup ? "; nothing written\n" : "; the map is as it was\n"));
  }

  // The mends and what is left, once the mended map is written.
  Status tellwritten(const FixResult& fixed) {
    mends_ = fixed.mends.size();
    FixReport report{&fixed.mends, path_ + (options_.backup ? backupsaid() : ""),
                     reportof(fixed.after, word_, options_.fixing.seed)};
    left_ = report.left.counts;
    if (options_.json) {
      fixjson(json_, report);
    } else {
      printfix(console_, report, options_.verbose);
    }
    return statusof(left_);
  }

  // Where the backups are, once written: the first one is named while a file is there.
  std::string backupsaid() const {
    struct stat first {};
    std::string said = ", the map as it was in " + path_ + kLatestBackup;
    if (::lstat((path_ + kFirstBackup).c_str(), &first) == 0 && S_ISREG(first.st_mode))
      said += ", as --fix first found it in " + path_ + kFirstBackup;
    return said;
  }

  // A mended map that the check finds new errors in is never written.
  Status refusenewerrors(const std::vector<Group>& errors) {
    MapReport fresh = reportof(errors, word_, 0);
    if (options_.json) {
      json_["new-errors"] = findingsjson(fresh);
    } else {
      printnewerrors(console_, fresh);
    }
    return Status::errors;
  }

  void say(const std::string& text) {
    if (!options_.json) console_.print(text);
  }

  std::string path_, word_, header_;
  std::optional<std::string> svg_;  // the picture to write
  Status drawn_ = Status::clean;    // the picture's
  Map map_;
  std::unique_ptr<Outgoing> outgoing_;
  const Options& options_;
  FileIo& io_;
  Console& console_;
  nlohmann::json json_;
  Counts found_, left_;
  size_t mends_ = 0;
  bool unreadable_ = false;
};

// The files that the options name, checked before any map is read: the tile list must be one
// that can be read, the picture must go into a folder that is there.
bool pathsusable(const Options& options, Console& console) {
  if (options.fixing.tiles) {
    try {
      usabletilelist(*options.fixing.tiles);
    } catch (const Stop& refusal) {
      console.printerror("torvanel-check: " + refusal.line() + ", nothing written\n");
      return false;
    }
  }
  if (options.svg) {
    std::filesystem::path folder = std::filesystem::path(*options.svg).parent_path();
    struct stat st {};
    errno = ::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 ? errno
            : S_ISDIR(st.st_mode) ? 0
                                  : ENOTDIR;
    if (errno != 0) {
      console.printerror("torvanel-check: cannot write " + *options.svg + because() + "\n");
      return false;
    }
  }
  return true;
}

// The largest things table read.
constexpr size_t kMaxThingsTable = size_t{1} << 20;

// The things table, the one given or the one built in, and the IWADs: none, told, when the
// table or the IWAD given cannot be read.
std::optional<DoomInputs> doominputs(const Options& options, FileIo& io, Console& console) {
  try {
    std::string text(builtinthings());
    if (options.things) {
      ReadOnlyFile file(*options.things);
      auto bytes = readall(io, file.fd, kMaxThingsTable + 1);
      if (!bytes) stop(format("\nerror reading <%s>", options.things->c_str()));
      if (bytes->size() > kMaxThingsTable)
        stop(format("\n<%s> is larger than %zu bytes, the most a things table holds",
                    options.things->c_str(), kMaxThingsTable));
      text.assign(bytes->begin(), bytes->end());
    }
    ThingTable table = readthings(text, options.things.value_or("the things table built in"));
    return std::optional<DoomInputs>(std::in_place, io, options.iwad, std::move(table));
  } catch (const Stop& refusal) {
    console.printerror("torvanel-check: " + refusal.because() + "\n");
    return std::nullopt;
  }
}

// What --fix leaves out of the maps it is given, each with the note that says why: a map named
// twice (by the same path or another) is mended once, as the second pass would take the first
// one's output for the map as it was; and a backup of another map named in the run is not
// mended, as that map's backup is written over it or was the map before. The files are told
// apart before any is written, as a write gives the map a new file.
std::vector<std::optional<std::string>> leftout(const std::vector<std::string>& maps) {
  std::vector<std::optional<FileId>> ids;
  std::vector<std::array<std::optional<FileId>, 2>> backups;
  for (const std::string& map : maps) {
    ids.push_back(fileid(map));
    backups.push_back({fileid(map + kLatestBackup), fileid(map + kFirstBackup)});
  }
  std::vector<std::optional<std::string>> notes(maps.size());
  for (size_t i = 0; i < maps.size(); ++i) {
    if (!ids[i]) continue;
    for (size_t j = 0; j < maps.size() && !notes[i]; ++j) {
      if (j < i && ids[j] == ids[i]) {
        notes[i] = "torvanel-check: " + maps[i] + " was given before; it is mended once\n";
      } else if (j != i && ids[j] &&
                 std::find(backups[j].begin(), backups[j].end(), ids[i]) != backups[j].end()) {
        notes[i] = "torvanel-check: " + maps[i] + " is the backup of " + maps[j] +
                   ", given in the same run; it is left out\n";
      }
    }
  }
  return notes;
}

// The maps' blocks, their summaries and their JSON records, in the order of the maps.
struct Reports {
  Reports(const Options& options, Console& console) : options_(options), console_(console) {}
  Status status = Status::clean;
  std::vector<std::string> summaries;
  nlohmann::json maps = nlohmann::json::array();

  // Before a map's block: the blank line after the one before.
  void begin() {
    if (!summaries.empty() && !options_.json) console_.print("\n");
  }
  void end(const MapRun& run, Status runstatus) {
    status = worse(status, runstatus);
    summaries.push_back(run.summary());
    maps.push_back(run.json());
  }

 private:
  const Options& options_;
  Console& console_;
};

// A console that keeps what is printed, until a batch's writes are done, and passes the
// errors on.
class BlockConsole final : public Console {
 public:
  explicit BlockConsole(Console& console) : console_(console) {}
  void print(std::string_view text) override { block.append(text); }
  void printerror(std::string_view text) override { console_.printerror(text); }
  std::optional<unsigned char> readkey() override { return std::nullopt; }
  std::string block;

 private:
  Console& console_;
};

// A map of a --fix batch, its block kept until its write is done.
struct BatchedMap {
  BatchedMap(const std::string& path, const Options& options, FileIo& io, Console& console)
      : told(console), run(path, options, io, told) {}
  BlockConsole told;
  MapRun run;
  Status status = Status::clean;
};

// The mended maps of a batch written together: every temporary file and backup written, then
// each flushed, then each put in place, then each folder synced once; a map is always its old
// or its new self, whatever stops the run. The blocks are told after, "written:" with them.
void writebatch(std::vector<std::unique_ptr<BatchedMap>>& batch, FileIo& io, Reports& reports,
                Console& console) {
  std::vector<BackedUpWrite*> writes;
  for (auto& map : batch) {
    if (map->run.writing()) writes.push_back(&map->run.write());
  }
  if (!writetogether(writes, io)) return;
  for (auto& map : batch) {
    if (map->run.writing()) map->status = map->run.finish(map->status);
    reports.begin();
    console.print(map->told.block);
    reports.end(map->run, map->status);
  }
  batch.clear();
}

// The locks of the files that a batch may write, the maps and their backups, each file once,
// taken in the order of the files, so that two batches that share maps do not each wait for
// the other, and no other run mends a backup while this one replaces it.
std::vector<std::unique_ptr<PathLock>> lockmaps(std::span<const std::string> paths, bool backups,
                                                Console& console, FileIo& io) {
  std::vector<std::pair<FileId, std::string>> files;
  auto add = [&files](const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.push_back({{st.st_dev, st.st_ino}, path});
  };
  for (const std::string& path : paths) {
    add(path);
    if (backups) {
      add(path + kLatestBackup);
      add(path + kFirstBackup);
    }
  }
  std::sort(files.begin(), files.end());
  // Two locks of one file would wait for each other.
  files.erase(std::unique(files.begin(), files.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              files.end());
  std::vector<std::unique_ptr<PathLock>> locks;
  for (const auto& [file, path] : files)
    locks.push_back(std::make_unique<PathLock>(path, console, io));
  return locks;
}

// A batch holds at most this many maps, and writes early once the bytes it holds pass
// kMaxBackedUp.
constexpr size_t kBatchMaps = 32;

void fixmaps(const Options& options, FileIo& io, Reports& reports, Console& console) {
  ErrorConsole waiting(console);
  auto notes = leftout(options.maps);
  for (size_t first = 0; first < options.maps.size(); first += kBatchMaps) {
    size_t end = std::min(first + kBatchMaps, options.maps.size());
    std::vector<std::string> paths;
    for (size_t i = first; i < end; ++i) {
      if (!notes[i]) paths.push_back(options.maps[i]);
    }
    auto locks = lockmaps(paths, options.backup, waiting, io);
    std::vector<std::unique_ptr<BatchedMap>> batch;
    size_t held = 0;
    for (size_t i = first; i < end; ++i) {
      if (notes[i]) {
        console.printerror(*notes[i]);
        continue;
      }
      auto& map =
          batch.emplace_back(std::make_unique<BatchedMap>(options.maps[i], options, io, console));
      map->status = map->run.run();
      held += map->run.held();
      if (held > kMaxBackedUp) {
        writebatch(batch, io, reports, console);
        held = 0;
      }
    }
    writebatch(batch, io, reports, console);
  }
}

}  // namespace

int runcheck(std::span<const std::string_view> words, Console& console, FileIo& io) {
  switch (asked(words)) {
    case Asked::version:
      console.print(std::string("torvanel-check ") + kVersion + "\n");
      return static_cast<int>(Status::clean);
    case Asked::help:
      console.print(helptext());
      return static_cast<int>(Status::clean);
    case Asked::things:
      console.print(builtinthings());
      return static_cast<int>(Status::clean);
    case Asked::run:
      break;
  }
  auto options = parse(words, console);
  if (!options || !pathsusable(*options, console)) return static_cast<int>(Status::unusable);
  std::optional<DoomInputs> doom = doominputs(*options, io, console);
  if (!doom) return static_cast<int>(Status::unusable);
  options->fixing.doom = &*doom;
  Reports reports(*options, console);
  if (options->fix) {
    fixmaps(*options, io, reports, console);
  } else {
    for (const std::string& path : options->maps) {
      reports.begin();
      MapRun run(path, *options, io, console);
      reports.end(run, run.run());
    }
  }
  if (options->json) {
    // Every text is valid UTF-8 by now; the replacing dump is a second guard, never an abort.
    console.print(nlohmann::json{{"version", kVersion}, {"maps", reports.maps}}.dump(
                      2, ' ', false, nlohmann::json::error_handler_t::replace) +
                  "\n");
  } else if (reports.summaries.size() > 1) {
    console.print("\nsummary:\n");
    for (const std::string& line : reports.summaries) console.print("  " + line + "\n");
  }
  return static_cast<int>(reports.status);
}

}  // namespace torvanel::check
