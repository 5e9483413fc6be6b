// The printer. There is no printer port: QPT_PRINTER names what stands for
// it, either a host file that each print is appended to (created when
// missing), or "|" then a program and its arguments separated by blanks (no
// quoting, no shell), found as find_program finds programs and started with
// an argument vector; the program reads the printed bytes on its standard
// input, its output and errors go to /dev/null. Unset or empty: no printer.
//
// The bytes go out as given, without translation. A program that stops
// reading does not end this one: the write fails instead.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dos/exec.h"

namespace dos {

// Bits of the status byte, as the BIOS gives it for a parallel port.
constexpr int PRINTER_IO_ERROR = 0x08;
constexpr int PRINTER_SELECTED = 0x10;
constexpr int PRINTER_OUT_OF_PAPER = 0x20;
constexpr int PRINTER_NOT_BUSY = 0x80;
constexpr int PRINTER_READY = PRINTER_SELECTED | PRINTER_NOT_BUSY;  // 0x90

struct PrinterTarget {
    enum class Kind { none, file, program } kind = Kind::none;
    std::string path;               // the file
    std::vector<std::string> argv;  // the program and its arguments
};

// What a QPT_PRINTER text names.
PrinterTarget parse_printer_setting(const std::string& setting);

// The status byte of the configured printer: PRINTER_READY when its file can
// be written or created, or its program is found; PRINTER_IO_ERROR otherwise,
// and with no printer.
int printer_status();
int printer_status(const PrinterTarget& target);

// One print: open, write, close. Writes are buffered; every failure is
// remembered, so close tells whether all the bytes went out.
class Printer {
public:
    Printer() = default;
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // Opens the file or starts the program; false when that fails.
    bool open(const PrinterTarget& target);
    void write(const char* data, std::size_t n);
    void put(char c) {
        buffer_ += c;
        if (buffer_.size() >= kBuffer) flush();
    }
    // Sends what is buffered.
    void flush();
    // Flushes and closes; for a program, waits for it. true only when every
    // byte was written and the program ended with status 0.
    bool close();

private:
    static constexpr std::size_t kBuffer = 64 * 1024;
    int fd_ = -1;
    PipedChild child_;
    bool failed_ = false;
    std::string buffer_;
};

}  // namespace dos
