// Replacing a file's content safely: the new bytes go to a temporary file in
// the file's own directory, which is renamed over the file once it is whole.
// A failure on the way leaves the old file untouched.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace dos {

// Writes the new content of the file at a host path through fill(out), which
// returns false when it could not produce it. The temporary file carries the
// old file's permission bits (and owner, where allowed) and a name that is no
// valid 8.3 name, so a leftover one never shows in a directory search. A
// symbolic link is followed: its target is the file rewritten. No fsync.
// Returns 0, or -1 with errno set (the old file is then as it was).
int rewrite_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill);

// The same with the new content given whole: one write, no stream.
int rewrite_host_bytes(const std::string& host_path, std::string_view bytes);

// The same for a DOS path of an existing file.
int rewrite_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill);

// Where replace_file failed: the place or the temporary file could not be
// had (open), or the bytes could not be written or put in place (write).
enum class ReplaceStep { none, open, write };

// Makes a file anew under its name the same way, for an output a program
// writes whole (a list), so an end in the middle leaves the old file or the
// new one, never a torn one. Nothing, a regular file (its permission bits
// and owner kept) or a symbolic link may stand in the place; the link itself
// is replaced, its target never touched. Anything else (a FIFO, a directory,
// a device) is refused before anything is written. A new file gets 0666 less
// the umask. Returns 0, or -1 with errno set and *step (when given) saying
// where it failed.
int replace_host_file(const std::string& host_path, const std::function<bool(std::FILE* out)>& fill,
                      ReplaceStep* step = nullptr);
int replace_file(std::string_view dos_path, const std::function<bool(std::FILE* out)>& fill,
                 ReplaceStep* step = nullptr);

}  // namespace dos
