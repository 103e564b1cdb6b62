// The in-process test harness.
#include "support/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "driver/run.h"

namespace torvanel::testing {

namespace {

// The tests send the tools the signals that a user's keys and commands send, and a tool
// leaves alone a signal that it finds ignored. The tests start with each of them as a
// terminal's foreground job has it, whatever started them: a shell ignores SIGINT and SIGQUIT
// in a job that it runs in the background, and a pause at a key in a test so started would
// wait for good.
const bool kSignalsAsAtATerminal = [] {
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM})
    std::signal(signal, SIG_DFL);
  // The signal mask outlives fork and exec, so a signal blocked by whatever started the tests
  // would stay pending here and in every child. Setting the empty set clears it along with the
  // handlers.
  sigset_t none;
  sigemptyset(&none);
  return ::sigprocmask(SIG_SETMASK, &none, nullptr) == 0;
}();

}  // namespace

// Opening at the end makes tellg the file's size. A file that cannot be opened gives an empty
// vector, the same as an empty file, so a test that cares must check existence itself.
std::vector<uint8_t> readbytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Truncates and rewrites the existing file, so a hard link to it sees the new bytes too, and a
// symbolic link stays one.
void writebytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string readtext(const std::string& path) {
  auto bytes = readbytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void writetext(const std::string& path, const std::string& text) {
  writebytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The result points into the caller's buffers and copies no bytes. With pieces of 4 and 10 bytes
// and a budget of 7, it holds 4 and 3; a budget of 0 gives no pieces.
std::vector<iovec> firstbytes(const iovec* pieces, int count, size_t budget) {
  std::vector<iovec> first;
  for (int i = 0; i < count && budget > 0; ++i) {
    first.push_back({pieces[i].iov_base, std::min(pieces[i].iov_len, budget)});
    budget -= first.back().iov_len;
  }
  return first;
}

// The write that crosses the budget comes back short, and the next one fails. With a budget of 26,
// a 100-byte write returns 26, and the call for the rest gets ENOSPC.
ssize_t FailingIo::pwritev(int fd, const iovec* pieces, int count, off_t offset) {
  if (failed_) return FileIo::pwritev(fd, pieces, count, offset);
  if (budget_ == 0) {
    failed_ = true;
    errno = ENOSPC;
    return -1;
  }
  auto allowed = firstbytes(pieces, count, budget_);
  ssize_t n = FileIo::pwritev(fd, allowed.data(), static_cast<int>(allowed.size()), offset);
  if (n > 0) budget_ -= static_cast<size_t>(n);
  return n;
}

int FailingIo::close(int fd) {
  // The descriptor is closed for real even when a failure is reported, so nothing leaks.
  int result = FileIo::close(fd);
  return closefails_ ? -1 : result;
}

ssize_t KillingIo::pwritev(int fd, const iovec* pieces, int count, off_t offset) {
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += pieces[i].iov_len;
  if (size <= budget_) {
    budget_ -= size;
    return FileIo::pwritev(fd, pieces, count, offset);
  }
  auto part = firstbytes(pieces, count, budget_);
  // The part that fits must reach the file before the signal, since SIGKILL ends the process
  // inside raise. With 10 bytes of budget left, a 30-byte write leaves its first 10 in the file.
  FileIo::pwritev(fd, part.data(), static_cast<int>(part.size()), offset);
  std::raise(SIGKILL);
  return -1;
}

int KillingIo::fsync(int fd) {
  // Counting before the comparison numbers the calls from 1, so 0 never matches. The process dies
  // before this sync takes place.
  if (++fsyncs_ == atfsync_) std::raise(SIGKILL);
  return FileIo::fsync(fd);
}

int KillingIo::close(int fd) {
  if (++closes_ == atclose_) std::raise(SIGKILL);
  return FileIo::close(fd);
}

ToolTest::ToolTest() {
  // mkdtemp writes the unique name over the six X's, so it needs a mutable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "torvanel-test-XXXXXX").string();
  dir_ = ::mkdtemp(pattern.data());
}

ToolTest::~ToolTest() {
  std::error_code ignored;
  // A test may have taken write permission from the folder, and its entries could not then be
  // deleted. Errors are dropped, because an exception leaving a destructor would end the test
  // program.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(dir_, ignored);
}

Result ToolTest::runtool(std::vector<std::string> args, const std::string& keys, FileIo* io) {
  args.insert(args.begin(), mappath());
  return runwords(std::move(args), keys, io);
}

Result ToolTest::runwords(std::vector<std::string> words, const std::string& keys, FileIo* io) {
  words.insert(words.begin(), "torvanel");
  // The views point into `words`, which must not change again until run returns.
  std::vector<std::string_view> views(words.begin(), words.end());
  ScriptedConsole console(keys, atkey, !piped);
  // The clock is read from the member at each call, so an `atkey` that changes it takes effect in
  // the middle of a run.
  Environment env{console, io != nullptr ? *io : systemio(), tilelistpath(),
                  [this] { return clock; }};
  Result result;
  result.status = run(views, env);
  result.out = console.out;
  result.err = console.err;
  result.waits = console.waits;
  result.keysleft = console.keysleft();
  return result;
}

namespace {

void setstatus(Result& r, int status) {
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace

// Only the output and the exit status or signal come back from the child; `err`, `waits` and
// `keysleft` keep their defaults. The output is sent after the run ends, so a child killed during
// the run gives none. The child leaves by _exit, which skips the destructor that would delete the
// folder the parent still needs. A status of -1 would arrive as 255.
Result ToolTest::runinchild(const std::function<void()>& setup, std::vector<std::string> args,
                            const std::string& keys, FileIo* io) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipefd[0]);
    setup();
    Result r = runtool(std::move(args), keys, io);
    std::string out = r.out;
    // A write to a pipe may take only part of the text.
    for (size_t done = 0; done < out.size();) {
      ssize_t n = ::write(pipefd[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(r.status);
  }
  ::close(pipefd[1]);
  Result r;
  // Reading comes before waiting: a child with more output than the pipe holds blocks until
  // someone reads it.
  r.out = readtoend(pipefd[0]);
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  setstatus(r, status);
  return r;
}

Result runprogram(const char* binary, std::vector<std::string> words, const std::string& keys,
                  const std::function<void()>& setup) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // Had the child kept its copy of in[1], its own standard input would never end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (setup) setup();
    std::vector<char*> argv{const_cast<char*>(binary)};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(binary, argv.data());
    ::_exit(127);
  }
  // The read loop below sees the end of a stream only when no write end is left open, the parent's
  // included.
  for (int fd : {in[0], out[1], err[1]}) ::close(fd);
  // A run whose input has ended early never reads it all: its end of the pipe closes.
  std::signal(SIGPIPE, SIG_IGN);
  [[maybe_unused]] ssize_t sent = ::write(in[1], keys.data(), keys.size());
  ::close(in[1]);
  Result r;
  // Both streams are polled together, since draining one first could leave the child blocked on
  // the other when it is full.
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      // A hang-up also sets revents, without POLLIN; the read then returns 0 and the stream is
      // closed.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[4096];
      ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n > 0) {
        texts[i]->append(chunk, static_cast<size_t>(n));
      } else {
        ::close(fds[i].fd);
        // poll skips a negative descriptor.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  setstatus(r, status);
  return r;
}

Result runbinary(std::vector<std::string> words, const std::string& keys,
                 const std::function<void()>& setup) {
  return runprogram(TORVANEL_BINARY, std::move(words), keys, setup);
}

HeldLock::HeldLock(const std::string& path, std::chrono::milliseconds delay,
                   std::function<void()> before)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
  // The lock is taken before the thread starts, so it is already held when the constructor
  // returns.
  EXPECT_EQ(::flock(fd_, LOCK_EX), 0) << path;
  releaser_ = std::thread([this, delay, before = std::move(before)] {
    std::this_thread::sleep_for(delay);
    // Runs with the lock still held, so a waiting run cannot get in before, say, a rename is done.
    // Closing the descriptor then releases the lock.
    if (before) before();
    ::close(fd_);
  });
}

HeldLock::~HeldLock() {
  // The thread uses this object, so it must finish first; leaving scope early waits out the rest
  // of the delay.
  releaser_.join();
}

// An expected name that is absent is not reported, so one list can serve a test with and without
// its hard link.
std::vector<std::string> ToolTest::strayfiles(std::initializer_list<std::string> expected) const {
  std::vector<std::string> stray;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    std::string name = entry.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) stray.push_back(name);
  }
  return stray;
}

std::string readtoend(int fd) {
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<size_t>(n));
  return text;
}

namespace {

std::vector<std::string> mapsin(const std::string& folder) {
  std::vector<std::string> maps;
  std::error_code missing;
  // With the error code, a folder that is not there yields no entries instead of an exception.
  // Subfolders are not entered, so the maps in added/ are not listed twice.
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (entry.path().extension() == ".map") maps.push_back(entry.path().string());
  }
  std::sort(maps.begin(), maps.end());
  return maps;
}

}  // namespace

std::vector<std::string> corpusmaps() {
  std::vector<std::string> maps = mapsin(TORVANEL_CORPUS_DIR);
  for (auto& added : mapsin(std::string(TORVANEL_CORPUS_DIR) + "/added"))
    maps.push_back(std::move(added));
  return maps;
}

void becomeuser(uid_t uid) {
  if (::geteuid() != 0) return;
  constexpr gid_t kNogroup = 65534;
  // The user goes last, because after setuid the process may no longer change its groups. If a
  // step fails the process exits with 99, so that no test goes on as root. The change cannot be
  // undone, which is why it belongs in a child.
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(uid) != 0) {
    ::_exit(99);
  }
}

void becomenobody() {
  constexpr uid_t kNobody = 65534;
  becomeuser(kNobody);
}

}  // namespace torvanel::testing
