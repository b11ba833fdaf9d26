// The small helpers the Linux layers share: the parts of a path, system calls
// repeated when a signal interrupts them, whole reads and writes at an offset,
// and sleeping. For the platform's own files; no other layer includes it.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace festra {

// "." for a name without a slash, "/" for a name in the root.
std::string DirectoryOf(const std::string& name);
std::string BaseOf(const std::string& name);

// Calls `call` again while it fails with EINTR; its last result.
template <class Call>
auto RetryOnInterrupt(Call call) {
  auto rc = call();
  while (rc < 0 && errno == EINTR) rc = call();
  return rc;
}

// Writes all of [data, data + size) at `at`; 0, or the errno of the failure
// (ENOSPC for a write that took nothing).
int WriteAllAt(int fd, const void* data, std::size_t size, std::int64_t at);
// Reads [at, at + size) into `out`, which ends shorter where the file does;
// 0, or the errno of the failed read.
int ReadAllAt(int fd, std::vector<std::uint8_t>& out, std::int64_t at, std::size_t size);

// True when the directory lets no entry be removed or renamed (the
// append-only or immutable attribute, chattr +a or +i): a file made there
// could never go again.
bool DirectoryKeepsEntries(const std::string& dir);

// Sleeps the whole time, whatever signals come.
void SleepMilliseconds(int ms);

}  // namespace festra
