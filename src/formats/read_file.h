#pragma once
// Reading the files that others wrote, with a bound: only a regular file is
// read, and only as far as it reached when opened, so that a device, a pipe or
// a file that keeps growing cannot keep a reader going; an interrupt stops
// every reading loop.

#include <istream>
#include <memory>
#include <streambuf>
#include <string>

// A regular file opened for reading as a stream, a chunk at a time. Opening
// never waits for a writer, as a FIFO's would.
class RegularFile {
public:
  RegularFile();
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens the file path names: false with why in reason (the system's words,
  // or "not a regular file").
  bool open(const char* path, std::string& reason);
  // The file's bytes up to the size it had when opened; it can go back to the
  // start, and nowhere else. Each chunk read first stops with gbdd::GBddAbort
  // (INTERRUPT) once an interrupt was requested.
  std::istream& stream() { return text; }
  // Its size when opened, in bytes.
  std::size_t size() const;
  // Why a read failed, in the system's words: the stream then ended there.
  // Empty while none has.
  const std::string& read_error() const;

private:
  class Buffer;
  std::unique_ptr<Buffer> buffer;
  std::istream text;
};

// Reads the regular file path names whole into text: true on success;
// otherwise false with why in reason. A file larger than the memory limit
// leaves room for ends the command (stop_unless_it_fits) before any of it is
// read; an interrupt too.
bool read_regular_file(const char* path, std::string& text, std::string& reason);

// Throws gbdd::GBddAbort (MEMORY_LIMIT) when bytes more than the memory limit
// leaves room for: a reader asks before it reads a file it will hold as much
// of as the file's size, so that a file larger than the limit ends the command
// at once.
void stop_unless_it_fits(std::size_t bytes);

// Throws gbdd::GBddAbort when an interrupt was requested (INTERRUPT) or the
// program's memory passed the limit (MEMORY_LIMIT, gbdd::check_outside_memory):
// reading loops, which make no node, call it where the package would have
// stopped them.
void stop_if_interrupted();
