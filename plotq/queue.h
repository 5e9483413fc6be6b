// The print queue's files: prnlist.dat, the drawings to process, and
// skiplist.dat, those set aside. Both hold 32-byte records: a text of 30
// characters (directory, backslash, 8.3 name, and "/S" or "/SD" for the
// print options 2 and 3, filled with blanks) and CR LF.
//
// Both are made anew in the current directory, never through a link planted
// there, and each record goes out in one write, so PAGEOUT, PX and a signal
// end see every record written so far.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/binfile.h"

namespace plotq {

constexpr int QUEUE_RECORD_SIZE = 32;
constexpr int QUEUE_TEXT_SIZE = 30;
// Directory and name together: 26 characters, so that with the backslash and
// "/SD" the text still fits in 30.
constexpr std::size_t QUEUE_NAME_LIMIT = 26;

inline constexpr const char* QUEUE_FILE = "prnlist.dat";
inline constexpr const char* SKIP_FILE = "skiplist.dat";
inline constexpr const char* PLTQ_FILE = "pltq.dat";  // only ever deleted here

// Print options: 1 plain, 2 "/S", 3 "/SD".
constexpr int PRINT_PLAIN = 1;
constexpr int PRINT_S = 2;
constexpr int PRINT_SD = 3;

// The record of a file: false when the directory and the name together are
// longer than QUEUE_NAME_LIMIT.
bool format_queue_record(std::string_view dir, std::string_view name, int print_option, std::string& record);

// The output file PAGEOUT makes for a record text: the name after the last
// backslash up to its point, then "PL" and D ("/SD"), S ("/S") or T.
std::string output_file_name(std::string_view text);

// One of the queue's files, open for the run.
class QueueFile {
public:
    // Creates (or empties) the file of the current directory: false with
    // errno set when it cannot be.
    bool create(const char* name);
    bool is_open() const { return file_.is_open(); }
    // Appends one record in one write: false with errno set.
    bool write(std::string_view record);
    // The next record from the read position: false at the end, which a
    // short read counts as too.
    bool read_next(std::string& record);
    void rewind() { read_pos_ = 0; }
    // Closes the file (if open) and deletes it: false when it was never made
    // or could not be deleted.
    bool close_and_remove();

private:
    dos::BinaryFile file_;
    std::string host_;
    std::int64_t read_pos_ = 0;
};

}  // namespace plotq
