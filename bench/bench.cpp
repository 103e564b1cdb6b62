// In-process benchmarks: on the largest map the load, the write-back and every case, with the
// keys answered automatically; the checker's check and mends on the largest map and on each
// shape of the generator. Not a test: run build/torvanel_bench.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "benchmap.h"
#include "check/check.h"
#include "check/facts.h"
#include "driver/run.h"
#include "io/writeback.h"

namespace torvanel {
namespace {

// Discards the output and answers every key with y.
class AnsweringConsole : public Console {
 public:
  void print(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
  void printerror(std::string_view) override {}
  std::optional<unsigned char> readkey() override { return 'y'; }
};

// One temporary folder and one encoded map serve the whole process. The const methods touch only
// files in that folder, so the map in memory is the same for every benchmark.
class Scratch {
 public:
  Scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "torvanel-bench-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    map_ = largestmap(1);
    image_ = encodemap(map_);
  }
  ~Scratch() { std::filesystem::remove_all(dir_); }
  std::string mappath() const { return dir_ + "/level.map"; }
  std::string tilelist() const { return dir_ + "/TORVANEL.WFT"; }
  // Puts the unedited image back. The stream is a temporary, closed at the end of the statement,
  // so the bytes are out before a caller loads the file.
  void freshmap() const {
    std::ofstream(mappath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(image_.data()),
               static_cast<std::streamsize>(image_.size()));
  }
  int runcase(const std::vector<std::string>& args) const {
    std::vector<std::string> words{"torvanel", mappath()};
    words.insert(words.end(), args.begin(), args.end());
    // The views point into words, so words must be complete before this line and outlive the run.
    std::vector<std::string_view> views(words.begin(), words.end());
    AnsweringConsole console;
    Environment env{console, systemio(), tilelist(), [] { return int64_t{1}; }};
    return run(views, env);
  }
  const Map& map() const { return map_; }
  const std::vector<uint8_t>& image() const { return image_; }

 private:
  std::string dir_;
  Map map_;
  std::vector<uint8_t> image_;
};

const Scratch& scratch() {
  // Built on first use; the checker's benchmarks never call it and so never pay for it.
  static Scratch s;
  return s;
}

void BM_Load(benchmark::State& state) {
  scratch().freshmap();
  for (auto _ : state) {
    benchmark::DoNotOptimize(loadmap(systemio(), scratch().mappath()));
  }
}
BENCHMARK(BM_Load);

void BM_WriteBack(benchmark::State& state) {
  scratch().freshmap();
  for (auto _ : state) {
    writeback(systemio(), scratch().mappath(), scratch().map());
  }
}
BENCHMARK(BM_WriteBack);

void BM_Case(benchmark::State& state) {
  const auto& s = scratch();
  auto cases = benchcases(s.map());
  // The index is the case number only because this map has an inner loop. Without one, benchcases
  // leaves case 1 out, position 1 holds case 2 and position 9 does not exist.
  const auto& args = cases[static_cast<size_t>(state.range(0))];
  s.freshmap();
  s.runcase({"7"});  // a tile list for case 8
  for (auto _ : state) {
    // A case may edit the file, so it is restored for each round with the clock stopped.
    state.PauseTiming();
    s.freshmap();
    state.ResumeTiming();
    benchmark::DoNotOptimize(s.runcase(args));
  }
}
BENCHMARK(BM_Case)->DenseRange(0, 9)->ArgName("case");

// The maps the checker is timed on, by the benchmark's argument.
const Map& checkedmap(int64_t which) {
  // All five maps are built on the first call, whichever is asked for.
  static const Map maps[] = {largestmap(1), manyholesmap(), bigsectormap(), twiceclaimedmap(),
                             holedroomsmap()};
  return maps[which];
}

void BM_Check(benchmark::State& state) {
  const Map& map = checkedmap(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(check::checkmap(map));
}
BENCHMARK(BM_Check)->DenseRange(0, 4)->ArgName("map");

void BM_Fix(benchmark::State& state) {
  const Map& asread = checkedmap(state.range(0));
  for (auto _ : state) {
    // The mend changes its map, so each round works on a fresh copy, and the facts come from that
    // copy, not from asread. The copy, facts and check are timed along with the mend.
    Map map = asread;
    check::MapFacts facts(map);
    auto before = check::checkmap(facts);
    benchmark::DoNotOptimize(check::fixmap(map, {}, before, &facts));
  }
}
BENCHMARK(BM_Fix)->Arg(0)->Arg(1)->ArgName("map");

}  // namespace
}  // namespace torvanel

BENCHMARK_MAIN();
