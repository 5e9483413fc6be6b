/*
 * Copies a text stream to the printer character by character, breaking it into numbered pages on
 * the way. The print_text functions fix the date text and pass an opener to print_with_date, which
 * waits for the printer, opens input and printer and feeds PageWriter. PageWriter keeps its column
 * and line count between buffers, so a line may straddle two of them.
 */
#include "screenlib/print.h"

#include <cstdio>
#include <cstring>

#include "common/settings.h"
#include "dos/files.h"
#include "dos/printer.h"
#include "screenlib/datetime.h"
#include "screenlib/messages.h"

namespace scr {
namespace {

constexpr char FORM_FEED = '\f';

// Closes the file to print at every end.
struct InputFile {
    std::FILE* f;
    ~InputFile() {
        if (f) std::fclose(f);
    }
};

class PageWriter {
public:
    PageWriter(dos::Printer& out, const std::string* header, int lines_per_page)
        : out_(out), header_(header), n_(lines_per_page) {}

    void text(const char* p, std::size_t len) {
        for (std::size_t i = 0; i < len; ++i) put(p[i]);
    }

private:
    void put(char c) {
        // Every character at column 0 uses a line of the page: a form feed
        // there ends the page, is not printed, and leaves the next character
        // at the start of the line again.
        if (column_ == 0 && n_ > 0) {
            if (c == FORM_FEED) lines_left_ = 0;
            if (lines_left_ == 0) new_page();
            // With 60 lines a page, a form feed at column 0 takes one itself, leaving 59 for the
            // text after it.
            --lines_left_;
            if (c == FORM_FEED) return;
        }
        switch (c) {
        case '\t': {
            int blanks = 9 - column_ % 8;
            for (int i = 0; i < blanks; ++i) out_.put(' ');
            column_ += blanks;
            break;
        }
        case '\n':
            out_.put('\r');
            out_.put('\n');
            column_ = 0;
            break;
        default: out_.put(c); ++column_;
        }
    }

    void new_page() {
        lines_left_ = n_;
        // No form feed goes before the first page. page_ could not tell which that is, as it comes
        // back to 0 after 999.
        if (pages_written_ > 0) out_.write("\f\r", 2);
        ++pages_written_;
        page_ = (page_ + 1) % PAGE_NUMBER_WRAP;
        if (!header_) return;
        std::string line = *header_;
        char number[8];
        std::snprintf(number, sizeof number, "%3d", page_);
        justify_text(line.data(), static_cast<int>(line.size()) - 3, 3, number);
        out_.write("\n\n", 2);
        out_.write(line.data(), line.size());
        out_.write("\r\n\n\n", 4);
    }

    dos::Printer& out_;
    const std::string* header_;
    int n_;
    int column_ = 0;
    int lines_left_ = 0;
    int page_ = 0;
    long pages_written_ = 0;
};

int print_with_date(const std::function<std::FILE*()>& open, const char* title, int lines_per_page,
                    const char* date_time) {
    const dos::PrinterTarget target = dos::parse_printer_setting(qpt::settings().printer);
    while (dos::printer_status(target) & PRINTER_NOT_READY) {
        if (!ask_yes_no(MSG_CHECK_PRINTER)) return RESULT_PRINTER_DECLINED;
    }
    // Opened before the printer, so an input that cannot be opened sends nothing to it.
    InputFile in{open()};
    if (!in.f) return -1;

    const std::string header = title ? page_header(title, date_time) : std::string();
    dos::Printer out;
    if (!out.open(target)) return -1;
    PageWriter pages(out, title ? &header : nullptr, lines_per_page < 0 ? 0 : lines_per_page);
    char buf[16 * 1024];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in.f)) > 0) pages.text(buf, n);
    const bool read_ok = !std::ferror(in.f);
    out.write("\f\r", 2);
    // Only close's result decides about the output. It is called after a read error too, so the
    // text read so far still goes out.
    const bool printed = out.close();
    return read_ok && printed ? 0 : -1;
}

std::function<std::FILE*()> by_name(const char* file_name) {
    return [file_name] { return dos::fopen(file_name ? file_name : "", "r"); };
}

}  // namespace

int printer_status() { return dos::printer_status(); }

std::string page_header(const char* title, const char* date_time) {
    const std::size_t title_len = title ? std::strlen(title) : 0;
    // Trailing blanks count here: 45 letters and 5 blanks give the wide header.
    const int width = title_len >= PAGE_HEADER_WIDE_TITLE ? PAGE_HEADER_WIDE : PAGE_HEADER_NARROW;
    std::string line(static_cast<std::size_t>(width), ' ');
    std::size_t len = title_len;
    while (len > 0 && title[len - 1] == ' ') --len;
    if (len > line.size()) len = line.size();
    for (std::size_t i = 0; i < len; ++i) {
        char c = title[i];
        line[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // Counted from 0, the narrow header has the date in columns 54 to 69 and PAGE in 72 to 75, and
    // leaves 77 to 79 for the number new_page puts in.
    justify_text(line.data(), width - 26, 16, date_time);
    justify_text(line.data(), width - 8, 4, "PAGE");
    return line;
}

int print_text_file(const char* file_name, const char* title, int lines_per_page, const std::tm& when) {
    char date_time[DATE_TIME_BUFFER];
    date_time_text(date_time, when);
    return print_with_date(by_name(file_name), title, lines_per_page, date_time);
}

int print_text_file(const char* file_name, const char* title, int lines_per_page) {
    char date_time[DATE_TIME_BUFFER];
    // Taken before the wait for the printer, so the header shows the time of the call.
    date_time_text(date_time);
    return print_with_date(by_name(file_name), title, lines_per_page, date_time);
}

int print_text_stream(const std::function<std::FILE*()>& open, const char* title, int lines_per_page) {
    char date_time[DATE_TIME_BUFFER];
    date_time_text(date_time);
    return print_with_date(open, title, lines_per_page, date_time);
}

}  // namespace scr
