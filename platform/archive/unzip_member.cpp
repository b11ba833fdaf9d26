#include "platform/archive/unzip_member.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/archive/zip_directory.h"

namespace festra {

const char* const UnzipProgramName = "unzip";
const char* const UnzipPackage = "unzip";

namespace {

std::string programOverride;

// How long unzip may take over one member: the archives are a few hundred
// kilobytes at most, and a hung child must not freeze the screen.
constexpr int UnzipTimeoutMs = 30000;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The first line unzip wrote to its error output, for a message: without
// its "error:" and with its blanks run together.
std::string FirstLine(const std::string& text) {
  std::string line;
  for (const char c : text.substr(0, text.find('\n', text.find_first_not_of(" \n\r\t")))) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  for (const char* prefix : {"error: ", "caution: "}) {
    if (line.starts_with(prefix)) line.erase(0, std::string_view(prefix).size());
  }
  return line;
}

}  // namespace

std::string UnzipLiteralName(std::string_view name) {
  std::string pattern;
  for (const char c : name) {
    // Every character escaped: the wildcards, and a leading '-' that would
    // otherwise read as an option (-x, -d).
    pattern += '\\';
    pattern += c;
  }
  return pattern;
}

void UseUnzipForTests(const std::string& program) {
  programOverride = program;
}

UnzippedMember UnzipMember(std::span<const std::uint8_t> archive, std::string_view name,
                           std::size_t keep) {
  UnzippedMember result;
  const std::string program = programOverride.empty() ? UnzipProgramName : programOverride;
  // The archive as it was read and checked, as an open file: unzip needs to
  // seek in it, and no other file is made or read again.
  Fd memory(::memfd_create("festra-archive", MFD_CLOEXEC));
  int out[2], err[2];
  if (memory.Get() < 0 || !WriteAll(memory.Get(), archive) || ::pipe2(out, O_CLOEXEC) != 0) {
    result.Problem = std::string("cannot hand the archive to unzip: ") + std::strerror(errno);
    return result;
  }
  Fd outRead(out[0]), outWrite(out[1]);
  if (::pipe2(err, O_CLOEXEC) != 0) {
    result.Problem = std::string("cannot start unzip: ") + std::strerror(errno);
    return result;
  }
  Fd errRead(err[0]), errWrite(err[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
  posix_spawn_file_actions_adddup2(&actions, memory.Get(), 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

  const std::string pattern = UnzipLiteralName(name);
  std::string archivePath = "/dev/fd/3";
  // -p: the member's data to standard output; -qq: no other words there.
  std::array<char*, 6> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("-p"),
                               const_cast<char*>("-qq"),           archivePath.data(),
                               const_cast<char*>(pattern.c_str()), nullptr};
  // The C locale: unzip then converts no names, so the pattern meets the
  // name's bytes as stored.
  const char* path = std::getenv("PATH");
  std::string pathVariable = std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin");
  std::string locale = "LC_ALL=C";
  std::array<char*, 3> envp = {pathVariable.data(), locale.data(), nullptr};
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  outWrite.Close();
  errWrite.Close();
  if (spawned != 0) {
    result.NoProgram = true;
    result.Problem =
        "needs " + program + " (Debian package " + UnzipPackage + ")" +
        (spawned == ENOENT ? std::string() : std::string(": ") + std::strerror(spawned));
    return result;
  }

  std::string errors;
  std::array<std::uint8_t, 16384> chunk;
  std::array<pollfd, 2> fds = {pollfd{outRead.Get(), POLLIN, 0}, pollfd{errRead.Get(), POLLIN, 0}};
  bool timedOut = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const int ready = ::poll(fds.data(), fds.size(), UnzipTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    for (std::size_t k = 0; k < fds.size(); ++k) {
      if (fds[k].fd < 0 || fds[k].revents == 0) continue;
      const ssize_t n = ::read(fds[k].fd, chunk.data(), chunk.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[k].fd = -1;
        continue;
      }
      const auto got = std::span(chunk.data(), static_cast<std::size_t>(n));
      if (k == 0) {
        result.Crc = ZipCrc32(got, result.Crc);
        result.Size += got.size();
        const std::size_t room = keep > result.Data.size() ? keep - result.Data.size() : 0;
        result.Data.insert(result.Data.end(), got.begin(),
                           got.begin() + static_cast<std::ptrdiff_t>(std::min(got.size(), room)));
      } else if (errors.size() < 4096) {
        errors.append(got.begin(), got.end());
      }
    }
  }
  if (timedOut) ::kill(-pid, SIGKILL);  // its own session: its whole group
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (timedOut) {
    result.Problem = program + " took too long over it";
  } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    const std::string why = FirstLine(errors);
    result.Problem = program + " cannot unpack it" + (why.empty() ? std::string() : ": " + why);
  }
  if (!result.Problem.empty()) result.Data.clear();
  return result;
}

}  // namespace festra
