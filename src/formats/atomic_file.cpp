#include "formats/atomic_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix((std::size_t)n);
  }
  return true;
}

// The rename is durable only once the directory that holds the name is.
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

} // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  std::string target = path;
  mode_t mode = new_file_mode();
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return false;
    target = real;
    free(real);
  } else if (errno != ENOENT) {
    return false;
  }
  std::string dir = directory_of(target);
  std::string temp = target + ".XXXXXX";
  std::size_t base_length = target.size() - target.rfind('/') - 1;
  if (target.find('/') == std::string::npos) base_length = target.size();
  if (base_length + 7 > NAME_MAX) temp = dir + "/.tmp.XXXXXX"; // no room for the suffix
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  // The new contents are in place whatever the directory's sync says: a
  // failure there cannot be undone, only make the rename less durable.
  sync_directory(dir);
  return true;
}
