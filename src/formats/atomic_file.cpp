#include "formats/atomic_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up on a loop.
constexpr int MAX_LINKS = 40;

constexpr char TEMP_MARK[] = ".boolcalc-";
constexpr int TEMP_RANDOM = 6; // mkstemp's XXXXXX

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool fail(std::string& reason, int error) {
  reason = std::strerror(error);
  return false;
}

// The file path names once its symbolic links are followed, the last link
// included: the name a dangling link points at. False when the links loop or
// one cannot be read.
bool resolve_links(std::string path, std::string& target, std::string& reason) {
  for (int hops = 0; hops <= MAX_LINKS; hops++) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      target = path;
      return true;
    }
    std::string link(PATH_MAX, '\0');
    ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n < 0) return fail(reason, errno);
    link.resize(static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : directory_of(path) + "/" + link;
  }
  return fail(reason, ELOOP);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The rename is durable only once the directory that holds the name is.
void sync_directory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

mode_t new_file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Whether a process numbered pid runs; one that cannot be asked (another
// user's) runs.
bool process_runs(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes the temporary files that writers of the same target left in dir,
// "PREFIX" then a process number, "." and mkstemp's six characters, when no
// process of that number runs: they are what a crash left. Only regular files
// of this process's owner are touched.
void remove_stale_temporaries(const std::string& dir, const std::string& prefix) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    std::size_t dot = name.find('.', prefix.size());
    if (dot == std::string::npos || dot == prefix.size() || name.size() != dot + 1 + TEMP_RANDOM)
      continue;
    std::string digits = name.substr(prefix.size(), dot - prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    if (process_runs(std::atol(digits.c_str()))) continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
      unlink(path.c_str());
  }
  closedir(d);
}

} // namespace

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& reason) {
  if (path.empty()) return fail(reason, ENOENT);
  std::string target;
  if (!resolve_links(path, target, reason)) return false;
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return fail(reason, errno);
  if (exists && S_ISDIR(st.st_mode)) return fail(reason, EISDIR);
  if (exists && !S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  // The rename needs only the directory; the user's own say on the file
  // (a mode without write permission, a read-only mount) counts all the same.
  if (exists && faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
    return fail(reason, errno);

  std::string dir = directory_of(target);
  std::string base = base_of(target);
  std::string prefix = base + TEMP_MARK;
  std::string number = std::to_string(getpid());
  if (prefix.size() + number.size() + 1 + TEMP_RANDOM > NAME_MAX) prefix = TEMP_MARK;
  remove_stale_temporaries(dir, prefix);
  std::string temp = dir + "/" + prefix + number + "." + std::string(TEMP_RANDOM, 'X');
  int fd = mkstemp(temp.data());
  if (fd < 0) return fail(reason, errno);

  bool ok = write_all(fd, bytes);
  if (ok && exists) {
    // The owner first: a change of owner clears the set-user-ID bits.
    if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, (uid_t)-1, st.st_gid) != 0)
      errno = 0; // not this process's to give: the file becomes its own
    ok = fchmod(fd, st.st_mode & 07777) == 0;
  } else if (ok) {
    ok = fchmod(fd, new_file_mode()) == 0;
  }
  ok = ok && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    return fail(reason, error);
  }
  // The new contents are in place whatever the directory's sync says: a
  // failure there cannot be undone, only make the rename less durable.
  sync_directory(dir);
  return true;
}
