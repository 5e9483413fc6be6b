// DOS directory search (find first, find next).
//
// A search reads its directory once into its own snapshot, so searches can
// interleave and nest. Order: "." and ".." first (not at a root), then by the
// upper-case name. Only valid 8.3 host names are visible, in upper case; host
// names that fold to the same name show once (the upper-case one, else the
// first in byte order). Directories, hidden and system entries are returned
// only when their bit is in the search's attribute mask; read-only and
// archive never filter. A file without owner write permission is read-only;
// sockets, FIFOs and devices are system entries. A search takes each entry's
// kind from the directory read where the host says it, and stats only the
// entries that can pass its pattern and mask.
//
// A search that finds nothing says why: nothing matches (error 0), or the
// directory cannot be read (the host's errno: ENOENT when the path names no
// directory, EACCES, EIO...), since disk-error handling and directory lists
// answer the two differently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

enum : uint8_t {
    ATTR_READONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
};

struct FindEntry {
    std::string name;  // upper case, as DOS reports it
    uint8_t attr = 0;
    uint32_t size = 0;
    uint16_t time = 0;  // DOS packed time and date of the last change
    uint16_t date = 0;
};

struct FindSearch {
    std::vector<FindEntry> entries;  // the matching entries, in order
    size_t next = 0;
    int error = 0;   // after a find_first that failed: 0 nothing matches, else errno
    int drive = -1;  // the drive searched (after a find_first that read it)
};

// Starts a search for a DOS pattern ("C:\QPT\*.LBR", "*.DBF"): 0 and the
// first entry, or -1 when nothing matches or the directory cannot be read
// (search.error tells which).
int find_first(std::string_view pattern, uint8_t attr, FindSearch& search, FindEntry& found);

// One read of the pattern's directory for two searches, as a walk down a
// tree makes them: the files matching the pattern with the attribute mask
// (as find_first), and the sub-directories (a "*.*" search for directories,
// without "." and ".."; the files such a search also finds are not even
// looked at). Each is then taken with find_next from its first entry. 0 when
// either holds an entry, else -1 (the searches' error fields say why).
int find_files_and_subdirectories(std::string_view pattern, uint8_t attr, FindSearch& files, FindSearch& subdirs);

// All of them run their directory read under the critical-error handler installed
// at that moment (dos/critical.h), which may retry it, ignore its failure or
// fail it; with none installed a failure is a plain -1.
//
// The next entry of the search: 0, or -1 when there is none left, or when
// its call failed under the handler (search.error then holds the errno and
// the search stays where it was).
int find_next(FindSearch& search, FindEntry& found);

// The visible entries of a host directory, in search order (no filtering).
// When the directory cannot be opened or read, no entries and *error (when
// given) set to the errno; else *error is 0.
std::vector<FindEntry> read_directory(const std::string& host_dir, bool at_root, int* error = nullptr);

}  // namespace dos
