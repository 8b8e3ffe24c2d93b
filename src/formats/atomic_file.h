#pragma once
// Replacing a file whole: the new contents go to a fresh temporary file in the
// same directory, reach the disk, and only then take the file's name, so that
// a failed write, a crash or a power loss leaves either the old file or the
// new one, never a part of either.

#include <string>
#include <string_view>

// Writes bytes to the file path names, replacing it atomically; false when
// anything fails, and then the file and its directory are as they were. A
// path naming something other than a regular file (a directory, a device) is
// refused; a symbolic link keeps pointing at the file it names, which is the
// one replaced. A new file gets the permissions the umask leaves, a replaced
// one keeps its own.
bool write_file_atomically(const std::string& path, std::string_view bytes);
