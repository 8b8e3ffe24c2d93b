#pragma once
// The first fault found in a file being read, with its line.

#include <string>

struct FormatError {
  int line = 0;
  std::string message;
};

// The plural ending of a count's noun in the messages about files read.
inline const char* plural(long long count) {
  return count == 1 ? "" : "s";
}
