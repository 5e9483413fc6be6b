// Writing the queue of chosen drawings and running PAGEOUT and PX for each.
//
// The run takes its outside world as routines (the program runner, the free
// space reader, the seconds wait, the console key read and the output
// stream), so every result can be tried without real programs or waits.
// During the run the screen is suspended: the texts go to the output stream,
// the children write to the terminal, and only a message on row 23 takes the
// screen back for as long as it is shown.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plotq/queue.h"

namespace plotq {

constexpr std::uint64_t PX_MIN_FREE = 300000;
constexpr int PAGEOUT_OK = 0;
constexpr int PAGEOUT_WRITE_ERROR = 2;
constexpr int PAGEOUT_STOP = 10;
constexpr int PX_STOP = 255;
constexpr int EXIT_QUEUE_NOT_WRITTEN = 1;  // prnlist.dat could not be written

inline constexpr const char* PAGEOUT_PATH = "c:\\QPT\\PAGEOUT.exe";
inline constexpr const char* PX_PATH = "c:\\QPT\\PX.exe";
inline constexpr const char* HUB_PATH = "c:/QPT/HUB";

// How a program ended: its exit status, 128 plus the signal that ended it
// (signal then set), or -1 when it did not start (error: the errno).
struct ProgramEnd {
    int code = 0;
    int signal = 0;
    int error = 0;
};

struct RunWorld {
    // Runs the program file a DOS path names with the argument vector and waits.
    std::function<ProgramEnd(const char* dos_path, const std::vector<std::string>& argv)> run_program;
    // The free bytes of the current directory's file system; false: unknown.
    std::function<bool(std::uint64_t&)> free_space;
    std::function<void(int seconds)> wait;
    // The key after "Press <esc> to continue ..".
    std::function<int()> read_key;
    std::FILE* out = stdout;
};

// The real programs (through the drive map, never along PATH), statvfs,
// wait_seconds, the console key read and standard output.
RunWorld real_world();

// Finds the program file of a DOS path (any case) and runs it there with
// the argument vector; -1 with ENOENT when there is no such file.
ProgramEnd run_dos_program(const char* dos_path, const std::vector<std::string>& argv);

// A chosen file: its directory text and 8.3 name.
struct QueuedFile {
    std::string dir;
    std::string name;
};

struct QueueRun {
    QueueFile queue;            // prnlist.dat
    QueueFile skip;             // skiplist.dat, made for its first record
    bool skip_failed = false;   // its fault has been shown once
    int written = 0;            // records in the queue
    bool queue_failed = false;  // prnlist.dat could not be written: an error end
};

// Makes prnlist.dat anew, deletes skiplist.dat and writes a record for each
// file that fits (a file that does not is shown and left out). true when
// there is something to run; false after an empty queue (the file deleted)
// or a queue file that could not be written ("Cannot write prnlist.dat",
// and queue_failed set).
bool write_queue(QueueRun& run, const std::vector<QueuedFile>& files, int print_option);

// Runs PAGEOUT and then PX for each record; at the end deletes prnlist.dat
// and pltq.dat. The skip file stays open for end_queue.
void run_queue(QueueRun& run, const std::string& setup_file, RunWorld& world);

// Closes and deletes the skip file when it was made.
void end_queue(QueueRun& run);

}  // namespace plotq
