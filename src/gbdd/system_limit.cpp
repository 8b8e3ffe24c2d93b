// The memory limit of a run whose user gave none: as much as the system will
// let the process have, so that a runaway command ends with the limit message
// instead of the kernel ending the whole run.

#include "gbdd/gbdd.h"

#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace gbdd {

namespace {

// The first number of the file, or 0 when it cannot be read or holds "max".
std::uint64_t read_number(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  unsigned long long n = 0;
  if (std::fscanf(f, "%llu", &n) != 1) n = 0;
  std::fclose(f);
  return n;
}

// The least limit of the files `name` of the group at `path` under `root` and
// of its ancestors; 0 when none is set. A version 1 group without a limit shows
// a number near 2^63 instead of "max".
std::uint64_t group_limit(const std::string& root, std::string path, const char* name) {
  std::uint64_t least = 0;
  for (;;) {
    std::uint64_t n = read_number(root + path + "/" + name);
    if (n != 0 && n < (std::uint64_t(1) << 62) && (least == 0 || n < least)) least = n;
    if (path.empty() || path == "/") return least;
    path.erase(path.rfind('/'));
  }
}

// The least memory limit of the process's control groups, version 2 ("0::PATH",
// memory.max) or the version 1 memory controller (memory.limit_in_bytes); 0: none.
std::uint64_t control_group_limit() {
  std::FILE* f = std::fopen("/proc/self/cgroup", "r");
  if (f == nullptr) return 0;
  std::uint64_t least = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::uint64_t n = 0;
    if (text.rfind("0::", 0) == 0) {
      n = group_limit("/sys/fs/cgroup", text.substr(3), "memory.max");
    } else if (std::size_t at = text.find(":memory:"); at != std::string::npos) {
      n = group_limit("/sys/fs/cgroup/memory", text.substr(at + 8), "memory.limit_in_bytes");
    }
    if (n != 0 && (least == 0 || n < least)) least = n;
  }
  std::fclose(f);
  return least;
}

// Bytes of address space the process maps now (VmSize), or 0.
std::uint64_t mapped_now() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (f == nullptr) return 0;
  unsigned long long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
  std::fclose(f);
  return std::uint64_t(kb) << 10;
}

} // namespace

std::uint64_t system_memory_limit() {
  std::uint64_t least = 0;
  auto consider = [&](std::uint64_t n) {
    if (n != 0 && (least == 0 || n < least)) least = n;
  };
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages > 0 && page_size > 0) {
    std::uint64_t physical = std::uint64_t(pages) * std::uint64_t(page_size);
    consider(physical - physical / 8); // the system and other programs keep the rest
  }
  consider(control_group_limit());
  rlimit as;
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY) {
    // The address space is taken already in part (the stacks, the libraries);
    // a limit it leaves no room under is still a limit: one byte.
    std::uint64_t used = mapped_now();
    consider(as.rlim_cur > used ? as.rlim_cur - used : 1);
  }
  return least;
}

} // namespace gbdd
