// Runs the whole tool in-process on files in a temporary folder, with the keys scripted and
// every byte of output captured.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "io/fileio.h"
#include "map/map.h"
#include "support/scriptedconsole.h"

namespace torvanel::testing {

// Lets the first `budget` bytes through, then fails one write with ENOSPC, as a full disk
// would; later writes go through, so that the old contents can be put back. Optionally makes
// every close report a failure (after closing).
class FailingIo : public FileIo {
 public:
  explicit FailingIo(size_t budget, bool closefails = false)
      : budget_(budget), closefails_(closefails) {}
  ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset) override;
  int close(int fd) override;
  bool failed() const { return failed_; }

 private:
  size_t budget_;
  bool closefails_;
  bool failed_ = false;
};

// Dies by SIGKILL once `budget` bytes are written, after writing what fits, at the fsync
// numbered `atfsync` or at the close numbered `atclose` (each from 1; 0 for none): a run
// killed where no handler can run.
class KillingIo : public FileIo {
 public:
  KillingIo(size_t budget, int atfsync, int atclose = 0)
      : budget_(budget), atfsync_(atfsync), atclose_(atclose) {}
  ssize_t pwritev(int fd, const iovec* pieces, int count, off_t offset) override;
  int fsync(int fd) override;
  int close(int fd) override;

 private:
  size_t budget_;
  int atfsync_, atclose_;
  int fsyncs_ = 0, closes_ = 0;
};

// The first `budget` bytes of `pieces`, as pieces.
std::vector<iovec> firstbytes(const iovec* pieces, int count, size_t budget);

struct Result {
  int status = 0;
  int signal = 0;  // the signal that ended a child process, 0 when it exited
  std::string out;
  std::string err;
  std::vector<size_t> waits;
  size_t keysleft = 0;
};

inline constexpr const char* kBanner =
    "\n\nTORVANEL - Pelmora's fix the bad things wad2map does, vers 1.04\n";

std::vector<uint8_t> readbytes(const std::string& path);
void writebytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string readtext(const std::string& path);
void writetext(const std::string& path, const std::string& text);

// Everything that can still be read from `fd`, until its writers have closed it.
std::string readtoend(int fd);

// Runs the built program `binary` with these words after its name and `keys` on its standard
// input, which then ends, in a child that first calls `setup`; returns its status or signal,
// its standard output and its error stream.
Result runprogram(const char* binary, std::vector<std::string> words, const std::string& keys,
                  const std::function<void()>& setup = {});
// The same for the built torvanel.
Result runbinary(std::vector<std::string> words, const std::string& keys = "",
                 const std::function<void()>& setup = {});

// The system's file io, but a run that waits for another run's lock says so after 20 ms, not
// a second: a test then holds a lock for a fraction of a second, with room to spare.
class QuickLockIo final : public FileIo {
 public:
  std::chrono::milliseconds lockpatience() const override { return std::chrono::milliseconds(20); }
};
inline constexpr std::chrono::milliseconds kLockHeld{300};  // well past QuickLockIo's patience

// An exclusive lock on a file, held as a run that edits the file holds it, and let go by
// another thread after `delay`, once `before` has run (to rename a new file over it, say).
class HeldLock {
 public:
  HeldLock(const std::string& path, std::chrono::milliseconds delay,
           std::function<void()> before = {});
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
  std::thread releaser_;
};

// The maps of the real-world corpus, sorted, and after them the levels added to it later (its
// folder added/), sorted; empty when the corpus is not there.
std::vector<std::string> corpusmaps();

// Drops root for a test that needs permissions to hold: the user nobody (or `uid`, with the
// group nogroup), or no change when the tests do not run as root.
void becomenobody();
void becomeuser(uid_t uid);

// A fresh folder per test, removed afterwards, holding the map "level.map" and the tile list.
class ToolTest : public ::testing::Test {
 protected:
  ToolTest();
  ~ToolTest() override;

  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string mappath() const { return path("level.map"); }
  std::string tilelistpath() const { return path("TORVANEL.WFT"); }

  void writemap(const Map& map) { writebytes(mappath(), encodemap(map)); }
  Map readmap() const { return decodemap(readbytes(mappath()), mappath()); }

  // Runs `torvanel level.map <args...>` with `keys` as the key presses.
  Result runtool(std::vector<std::string> args, const std::string& keys = "", FileIo* io = nullptr);
  // Runs with exactly these words after the program name.
  Result runwords(std::vector<std::string> words, const std::string& keys = "",
                  FileIo* io = nullptr);

  // Runs `torvanel level.map <args...>` in a child process that first calls `setup` (to drop
  // root, or to set a resource limit), and returns its status or signal and its output.
  Result runinchild(const std::function<void()>& setup, std::vector<std::string> args,
                    const std::string& keys = "", FileIo* io = nullptr);

  // Files in the test folder other than those named, such as a stray temporary file.
  std::vector<std::string> strayfiles(std::initializer_list<std::string> expected) const;

  int64_t clock = 1000;         // what the clock reads in these runs
  bool piped = false;           // keys from a pipe: page pauses do not wait
  std::function<void()> atkey;  // called whenever the run waits for a key

 private:
  std::string dir_;
};

}  // namespace torvanel::testing
