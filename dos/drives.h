// Drive letters mapped to host directories, the current drive and the
// current directory of each drive, and DOS paths resolved to host paths.
//
// QPT_DRIVES maps letters to host directories ("C=/srv/qpt/c;D=/mnt/proj").
// Drive C defaults to the shipped data tree. A start directory that lies under
// no mapped drive (or below one only through names that are not 8.3 names)
// becomes the root of drive Z: for the run. The process's host working
// directory always follows the current directory of the current drive.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A normalised absolute DOS path: drive number (0 = A) and its components.
struct DosPath {
    int drive = 0;
    std::vector<std::string> parts;
};

struct DriveState {
    std::array<std::string, 26> root;              // host directory; empty: not mapped
    std::array<std::vector<std::string>, 26> cwd;  // current directory below the root
    int current = 2;
    bool ready = false;
};

// Reads a QPT_DRIVES value into the roots by drive number. Entries are
// separated by ';' (empty ones are skipped); each is a letter A to Z (any
// case), '=' and the absolute path of an existing directory (of a directory
// that may not exist yet when must_exist is false). A wrong entry maps
// nothing; false and a message naming the first wrong entry when there is
// one. The one reader of the value: the layer maps what it returns.
bool parse_drive_spec(std::string_view spec, std::array<std::string, 26>& roots, std::string& error,
                      bool must_exist = true);

// Sets the layer up from the roots by drive number (empty: not mapped) and
// the host working directory. Runs on first use by itself; tests call it to
// start from a fresh state. The form with a QPT_DRIVES value maps what
// parse_drive_spec returns, its wrong entries skipped, and lets a test name
// directories it makes afterwards; init_drives_from_environment refuses
// every wrong entry, a missing directory too.
void init_drives(const std::array<std::string, 26>& roots, const std::string& host_cwd);
void init_drives(const std::string& drive_spec, const std::string& host_cwd);
// From QPT_DRIVES and the working directory. A wrong QPT_DRIVES is written
// to standard error ("QPT_DRIVES: ...") and ends the program with 1: every
// program calls it at its start, before anything else is done.
void init_drives_from_environment();

// The shipped tree of drive C (installed copy first, then the source tree).
std::string shipped_data_dir();

// Current drive (0 = A) and changing it; -1 when the drive is not mapped.
int get_drive();
int set_drive(int drive);
bool drive_mapped(int drive);
std::string drive_root(int drive);

// The current directory as DOS reports it: "C:\WORK", "Z:\" at a root.
std::string get_cwd();
std::string get_cwd(int drive);

// Changes the current directory of the drive the path names (not the current
// drive, as DOS does). 0, or -1 when the directory does not exist.
int change_dir(std::string_view dos_path);

// Parses and normalises a DOS path: '\' and '/' separate, runs collapse,
// "." and ".." resolve, a drive letter selects its drive. false: bad drive.
bool parse_path(std::string_view dos_path, DosPath& out);
std::string format_path(const DosPath& path);  // "C:\A\B"

// Finds the host path of a DOS path. Every component must exist, found
// case-insensitively among valid 8.3 names (an exact match wins). With
// for_create the last component may be missing; it then gets its upper-case
// name, and must be a valid 8.3 name. Returns false with errno set.
bool resolve(std::string_view dos_path, std::string& host, bool for_create = false);
bool resolve(const DosPath& path, std::string& host, bool for_create = false);

// The host entry in a directory matching an 8.3 name, "" when there is none.
std::string find_host_entry(const std::string& host_dir, std::string_view name);

}  // namespace dos
