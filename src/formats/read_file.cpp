#include "formats/read_file.h"

#include "gbdd/gbdd.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using gbdd::GBddAbort;

namespace {

// Small enough that Ctrl-C ends a read of a large file within a moment, and
// that a reader holds little of the file at a time.
constexpr std::size_t CHUNK_BYTES = std::size_t(64) << 10;

} // namespace

class RegularFile::Buffer : public std::streambuf {
public:
  ~Buffer() override {
    if (fd >= 0) close(fd);
  }

  bool open(const char* path, std::string& reason) {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      reason = std::strerror(errno);
      return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
      reason = std::strerror(errno);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      reason = "not a regular file";
      return false;
    }
    size = static_cast<std::size_t>(st.st_size);
    left = size;
    return true;
  }

  int fd = -1;
  std::size_t size = 0;

protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    stop_if_interrupted();
    while (left > 0) {
      ssize_t n = read(fd, chunk, std::min(CHUNK_BYTES, left));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        break;
      }
      if (n == 0) break; // cut short while it is read: what is there is the file
      left -= static_cast<std::size_t>(n);
      setg(chunk, chunk, chunk + n);
      return traits_type::to_int_type(*gptr());
    }
    left = 0;
    return traits_type::eof();
  }

  // Back to the start, the one place a reader goes back to.
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override {
    if (off != 0 || dir != std::ios_base::beg || lseek(fd, 0, SEEK_SET) != 0) return pos_type(-1);
    left = size;
    setg(chunk, chunk, chunk);
    return pos_type(0);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

public:
  std::string error; // of a read that failed, in the system's words

private:
  char chunk[CHUNK_BYTES];
  std::size_t left = 0;
};

RegularFile::RegularFile() : buffer(std::make_unique<Buffer>()), text(buffer.get()) {
  // An interrupt thrown where a chunk is read reaches the reader's caller
  // instead of ending the stream as a failed read would.
  text.exceptions(std::ios::badbit);
}

RegularFile::~RegularFile() = default;

bool RegularFile::open(const char* path, std::string& reason) {
  return buffer->open(path, reason);
}

std::size_t RegularFile::size() const {
  return buffer->size;
}

const std::string& RegularFile::read_error() const {
  return buffer->error;
}

void stop_unless_it_fits(std::size_t bytes) {
  std::uint64_t limit = gbdd::memory_limit();
  std::uint64_t held = gbdd::held_memory();
  if (limit != 0 && (held >= limit || bytes > limit - held))
    throw GBddAbort{GBddAbort::MEMORY_LIMIT};
}

void stop_if_interrupted() {
  if (gbdd::interrupt_requested()) throw GBddAbort{GBddAbort::INTERRUPT};
  gbdd::check_outside_memory(); // what a reader builds grows with the file
}

bool read_regular_file(const char* path, std::string& text, std::string& reason) {
  text.clear();
  RegularFile file;
  if (!file.open(path, reason)) return false;
  stop_unless_it_fits(file.size());
  text.reserve(file.size());
  std::istream& in = file.stream();
  char block[4096];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    text.append(block, static_cast<std::size_t>(in.gcount()));
  if (file.read_error().empty()) return true;
  reason = file.read_error();
  text.clear();
  return false;
}
