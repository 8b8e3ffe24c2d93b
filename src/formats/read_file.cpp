#include "formats/read_file.h"

#include "gbdd/gbdd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Small enough that Ctrl-C ends a read of a large file within a moment.
constexpr std::size_t CHUNK_BYTES = std::size_t(1) << 20;

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

} // namespace

void stop_if_interrupted() {
  if (gbdd::interrupt_requested()) throw gbdd::GBddAbort{gbdd::GBddAbort::INTERRUPT};
}

bool read_regular_file(const char* path, std::string& text, std::string& reason) {
  text.clear();
  Descriptor file{open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(file.fd, &st) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  std::size_t size = static_cast<std::size_t>(st.st_size);
  text.resize(size);
  std::size_t done = 0;
  while (done < size) {
    stop_if_interrupted();
    ssize_t n = read(file.fd, text.data() + done, std::min(CHUNK_BYTES, size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      text.clear();
      return false;
    }
    if (n == 0) break; // cut short while it was read: what is there is the file
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  return true;
}
