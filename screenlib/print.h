// Printer output: a text file copied to the printer (dos/printer.h) with tabs
// expanded, CR LF line ends and, with a page length, a page header on every
// page and a form feed between pages.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>

namespace scr {

constexpr int RESULT_PRINTER_DECLINED = -10;  // the printer is not ready and the operator said N
constexpr int PRINTER_NOT_READY = 0x28;       // status bits: out of paper, I/O error
constexpr int PAGE_HEADER_NARROW = 80;
constexpr int PAGE_HEADER_WIDE = 132;  // for titles of 50 characters or more
constexpr int PAGE_HEADER_WIDE_TITLE = 50;
constexpr int PAGE_NUMBER_WRAP = 1000;  // page 999 is followed by page 0

inline constexpr const char* MSG_CHECK_PRINTER = "ERROR : PLEASE CHECK PRINTER ! ! !  Continue?";

// The printer's status byte (0-255).
int printer_status();

// The printed page header without its page number: the title up to its last
// non-blank character, upper-cased and cut to the header's width; the date
// and time right-justified in the 16 columns ending 10 before the end;
// "PAGE" in the 4 columns ending 4 before the end. 80 columns, or 132 when
// the title has 50 characters or more.
std::string page_header(const char* title, const char* date_time);

// Prints the file (DOS path, read in text mode). lines_per_page > 0 gives
// pages of that many text lines, each under the header (none with a null
// title); 0 or less prints the text alone. 0 printed; -1 the file cannot be
// opened or the printer failed (it cannot be opened or started, a write
// failed, its program ended with a non-zero status); RESULT_PRINTER_DECLINED
// when the printer is not ready and the operator declines to try again.
int print_text_file(const char* file_name, const char* title, int lines_per_page);
// The same with the header's date and time taken from `when`.
int print_text_file(const char* file_name, const char* title, int lines_per_page, const std::tm& when);
// The same for a file that open() gives as a text stream, opened once the
// printer is ready (null: it cannot be opened).
int print_text_stream(const std::function<std::FILE*()>& open, const char* title, int lines_per_page);

}  // namespace scr
