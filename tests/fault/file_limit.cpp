// Runs a command with a limit on the size of the files it writes, as a full
// disk would stop it part-way through a write.
//
//   fault_file_limit BYTES COMMAND [ARGUMENTS...]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fault_file_limit BYTES COMMAND [ARGUMENTS...]\n");
    return 2;
  }
  const rlim_t bytes = std::strtoull(argv[1], nullptr, 10);
  const rlimit limit{bytes, bytes};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::perror("setrlimit");
    return 2;
  }
  ::execv(argv[2], argv + 2);
  std::perror(argv[2]);
  return 127;
}
