#pragma once
// Replacing a file whole: the new contents go to a fresh temporary file in the
// target's directory, reach the disk, and only then take the target's name,
// and the directory reaches the disk too; so a failed write, a full disk, a
// crash or a power loss leaves either the old file or the new one, never a
// part of either.
//
// The temporary file is named "NAME.boolcalc-PID.XXXXXX" beside the target
// NAME (".boolcalc-PID.XXXXXX" when that name would be too long), PID being
// the writer's process. One that a crashed writer left is removed by the next
// write to the same target, once no process of that number runs.

#include <string>
#include <string_view>

// Writes bytes to the file path names, replacing it atomically: true on
// success; otherwise false with why in reason (the system's words, or "not a
// regular file"), the file and its directory being as they were.
//
// A symbolic link is followed to the file it names, which is the one replaced,
// or created when the link dangles; the link stays. The write is refused when
// the process could not write the target in place (its permissions, a
// read-only file system), as the system would judge an in-place write. A
// replaced file keeps its mode and, where the process may give them, its owner
// and group; a new file gets the permissions the umask leaves. Other hard
// links to the old file keep the old contents.
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& reason);
