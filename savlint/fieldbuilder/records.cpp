// Reading one record at a time from a text file: variable format (fields
// separated by ',', ended by ';', over several lines) and fixed format (one
// line per record).
#include <algorithm>
#include <array>
#include <cstring>

#include "dos/readahead.h"
#include "savlint/fieldbuilder/internal.h"

namespace fb {
namespace {

constexpr const char* kGetRec = "get_input_rec()";

inline int next_char(std::FILE* f) { return getc_unlocked(f); }

// Drops the rest of a line whose line feed was not read; it counts as a line.
void skip_counted(std::FILE* f) {
    skip_to_eol(f);
    ++fb_state().fb_line_no;
}

// The scan of a variable-format record, carried from line to line.
struct Scan {
    enum State { OUTSIDE, IN_STRING, AFTER_STRING } state = OUTSIDE;
    bool in_literal = false;
    char last_significant = '\0';
    int last_significant_pos = -1;
    int close_quote_pos = -1;
};

enum class LineEnd { ENDED, CONTINUED, OPEN, FAILED };

// Characters with no meaning of their own to the scan: outside a string and
// inside one alike they only become the last significant character.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    plain.fill(true);
    for (unsigned char c : {'\0', '\t', ' ', '\n', '"', '\'', ',', ';', '\\'}) plain[c] = false;
    return plain;
}();

inline bool is_plain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

// Scans buffer from p on. ENDED: a ';' closed the record; CONTINUED: p is
// where the next line joins; OPEN: the text ended without a line feed.
LineEnd scan_line(Scan& s, char* buf, int& p, int16_t& error) {
    int i = p;
    for (;;) {
        if (s.state != Scan::AFTER_STRING && is_plain(buf[i])) {
            while (is_plain(buf[i + 1])) ++i;
            s.last_significant = buf[i];
            s.last_significant_pos = i;
            ++i;
            continue;
        }
        char c = buf[i];
        switch (c) {
        case '\0': p = i; return LineEnd::OPEN;
        case '\t': buf[i] = ' '; break;
        case ' ': break;
        case '\n':
            if (s.state == Scan::IN_STRING || s.in_literal) {
                error = FB_NLINSTR;
                return LineEnd::FAILED;
            }
            if (s.state == Scan::AFTER_STRING) {
                buf[i] = '\0';
                p = i;
                return LineEnd::CONTINUED;
            }
            if (s.last_significant == ',') {
                p = s.last_significant_pos + 1;
                buf[p] = '\0';
                return LineEnd::CONTINUED;
            }
            error = FB_NOCOMMA;
            return LineEnd::FAILED;
        case '"':
            if (s.in_literal) break;
            if (s.state == Scan::OUTSIDE) {
                s.state = Scan::IN_STRING;
            } else if (s.state == Scan::IN_STRING) {
                s.state = Scan::AFTER_STRING;
                s.close_quote_pos = i;
            } else {
                i = join_quoted_strings(buf, s.close_quote_pos, i);
                s.state = Scan::IN_STRING;
                continue;
            }
            break;
        case '\'':
            if (s.state == Scan::AFTER_STRING) {
                error = FB_AFTERSTR;
                return LineEnd::FAILED;
            }
            if (s.state == Scan::OUTSIDE) s.in_literal = !s.in_literal;
            break;
        case ',':
            if (s.state == Scan::AFTER_STRING) s.state = Scan::OUTSIDE;
            s.last_significant = ',';
            s.last_significant_pos = i;
            break;
        case ';':
            if (s.state == Scan::AFTER_STRING) s.state = Scan::OUTSIDE;
            buf[i] = '\0';
            p = i;
            return LineEnd::ENDED;
        case '\\':
            if (s.state == Scan::AFTER_STRING) {
                error = FB_AFTERSTR;
                return LineEnd::FAILED;
            }
            if (s.state == Scan::IN_STRING || s.in_literal) {
                // An escaped line end would swallow the next line: the
                // string is open at its line's end.
                if (buf[i + 1] == '\n') {
                    error = FB_NLINSTR;
                    return LineEnd::FAILED;
                }
                if (buf[i + 1] != '\0') ++i;
            }
            break;
        default:
            if (s.state == Scan::AFTER_STRING) {
                error = FB_AFTERSTR;
                return LineEnd::FAILED;
            }
            s.last_significant = c;
            s.last_significant_pos = i;
            break;
        }
        ++i;
    }
}

}  // namespace

void skip_to_eol(std::FILE* f) {
    for (;;) {
        const std::string_view in = dos::buffered_input(f);
        if (in.empty()) return;
        if (const void* lf = std::memchr(in.data(), '\n', in.size())) {
            dos::consume_input(f, static_cast<size_t>(static_cast<const char*>(lf) - in.data()) + 1);
            return;
        }
        dos::consume_input(f, in.size());
    }
}

int has_newline(const char* text) { return std::strchr(text, '\n') != nullptr; }

int join_quoted_strings(char* buffer, int close_pos, int open_pos) {
    const char* from = buffer + open_pos + 1;
    std::memmove(buffer + close_pos, from, std::strlen(from) + 1);
    return close_pos;
}

namespace {

bool is_dropped(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 && u != '\t' && u != '\n';
}

// Copies n bytes of a line, dropping control characters other than tab and
// line feed. Returns the count copied. Lines seldom hold such characters, so
// the bytes are checked first and copied as a whole when there are none.
int copy_kept(char* dest, const char* src, size_t n) {
    size_t i = 0;
    while (i < n && !is_dropped(src[i])) ++i;
    std::memcpy(dest, src, i);
    size_t w = i;
    for (; i < n; ++i)
        if (!is_dropped(src[i])) dest[w++] = src[i];
    return static_cast<int>(w);
}

}  // namespace

// Reads stored characters into buffer until room of them are stored or a
// line feed is; control characters other than tab and line feed are dropped
// and take no room. Returns the count stored (terminated); sets eof when the
// file ended first.
//
// Each pass takes at most the room left in bytes, up to a line feed, as one
// fgets call would: a pass that meets the end of the file with nothing taken
// ends the reading, and one that meets a read error keeps nothing it took.
int fill_line(char* buffer, int room, std::FILE* f, bool& eof) {
    int n = 0;
    eof = false;
    while (n < room) {
        const int pass_start = n;
        const bool error_before = ferror_unlocked(f) != 0;
        size_t want = static_cast<size_t>(room - n);
        bool line_feed = false, took = false;
        while (want > 0 && !line_feed) {
            const std::string_view in = dos::buffered_input(f);
            if (in.empty()) break;
            size_t len = std::min(in.size(), want);
            if (const void* lf = std::memchr(in.data(), '\n', len)) {
                len = static_cast<size_t>(static_cast<const char*>(lf) - in.data()) + 1;
                line_feed = true;
            }
            n += copy_kept(buffer + n, in.data(), len);
            dos::consume_input(f, len);
            want -= len;
            took = true;
        }
        if (line_feed) break;
        if (want > 0 && !error_before && ferror_unlocked(f)) {
            n = pass_start;
            eof = true;
            break;
        }
        if (!took) {
            eof = true;
            break;
        }
    }
    buffer[n] = '\0';
    return n;
}

namespace {

// read_variable_line, also telling whether the line read ended with its line
// feed.
int read_line(char* buffer, int room, std::FILE* f, bool& line_feed) {
    FbState& st = fb_state();
    for (;;) {
        bool eof = false;
        int n = fill_line(buffer, room, f, eof);
        if (eof && ferror_unlocked(f)) {
            st.fb_last_error = FB_READERR;
            return 0;
        }
        line_feed = n > 0 && buffer[n - 1] == '\n';
        if (line_feed || (eof && n > 0)) ++st.fb_line_no;
        if (!line_feed && !eof) {
            if (n > 0 && buffer[0] == '*') {  // a comment longer than the room
                skip_counted(f);
                continue;
            }
            return 1;  // the room is used up; the rest of the line stays unread
        }
        if (n == 0) return -1;
        if (buffer[0] == '*' || fb_is_blank(buffer)) {
            buffer[0] = '\0';
            if (eof) return -1;
            continue;
        }
        return 1;
    }
}

}  // namespace

int read_variable_line(char* buffer, int room, std::FILE* f) {
    bool line_feed;
    return read_line(buffer, room, f, line_feed);
}

int read_fixed_line(char* buffer, int maxlen, std::FILE* f) {
    FbState& st = fb_state();
    for (;;) {
        int n = 0, c = 0;
        bool line_feed = false, tab = false;
        while (n < maxlen) {
            c = next_char(f);
            if (c == EOF) break;
            buffer[n++] = static_cast<char>(c);
            if (c == '\t') {
                tab = true;
                break;
            }
            if (c == '\n') {
                line_feed = true;
                break;
            }
        }
        if (c == EOF && std::ferror(f)) {
            buffer[0] = '\0';
            st.fb_last_error = FB_READERR;
            return 0;
        }
        if (c == EOF && n == 0) {
            buffer[0] = '\0';
            return -1;
        }
        ++st.fb_line_no;
        if (tab) {
            buffer[n] = '\0';
            skip_to_eol(f);
            st.fb_last_error = FB_TABFIX;
            return 0;
        }
        if (n == maxlen && !line_feed) skip_to_eol(f);
        buffer[n == maxlen ? maxlen - 1 : n] = '\0';
        unsigned char first = static_cast<unsigned char>(buffer[0]);
        if (first == '*' || first < 32) {
            if (c == EOF) return -1;
            continue;
        }
        ++st.fb_record_no;
        return 1;
    }
}

namespace {

// Bytes that stop the fast scan of a record line: control characters (the
// line feed among them: a line without ';' needs the continuation rules),
// the quote, the apostrophe and the backslash, whose rules only the general
// scan knows, and the ';' that ends the record.
constexpr std::array<bool, 256> kFastStop = [] {
    std::array<bool, 256> stop{};
    for (int c = 0; c < 32; ++c) stop[static_cast<size_t>(c)] = true;
    for (unsigned char c : {'"', '\'', '\\', ';'}) stop[c] = true;
    return stop;
}();

// Inside a string the apostrophe means nothing.
constexpr std::array<bool, 256> kFastStringStop = [] {
    std::array<bool, 256> stop = kFastStop;
    stop[static_cast<unsigned char>('\'')] = false;
    return stop;
}();

// The position of the ';' that ends a record line, found the way the
// general scan finds it, when the line before it holds only what the fast
// path knows: plain characters, blanks, commas and whole strings each
// followed straight by ',' or ';' (a ';' inside a string ends the record
// too); else -1.
long plain_record_end(const char* s, size_t limit) {
    size_t i = 0;
    for (;;) {
        while (i < limit && !kFastStop[static_cast<unsigned char>(s[i])]) ++i;
        if (i == limit) return -1;
        if (s[i] == ';') return static_cast<long>(i);
        if (s[i] != '"') return -1;
        for (++i; i < limit && !kFastStringStop[static_cast<unsigned char>(s[i])];) ++i;
        if (i == limit) return -1;
        if (s[i] == ';') return static_cast<long>(i);
        if (s[i] != '"') return -1;
        if (++i == limit) return -1;
        if (s[i] == ';') return static_cast<long>(i);
        if (s[i] != ',') return -1;  // anything else after a string: the general rules
        ++i;
    }
}

// The position of the line feed ending the line that runs on from s[from],
// when it stands before limit and no control character comes before it;
// else -1.
long clean_line_end(const char* s, size_t from, size_t limit) {
    for (size_t i = from; i < limit; ++i) {
        const auto u = static_cast<unsigned char>(s[i]);
        if (u < 32) return u == '\n' ? static_cast<long>(i) : -1;
    }
    return -1;
}

// The common case read without the general line reader and scan: at a
// record's start, comment lines and then one whole record line that the
// stream already holds, each with its line feed inside the room and no
// control character, the record line ended by a ';' that plain_record_end
// finds. The buffer, the counters and the stream end up
// exactly as the general path leaves them: the line copied with its line
// feed and terminated, its ';' (or a comment's first character) turned into
// the terminator. True when a record was read; false leaves the rest to the
// general path at a point where it would be reading a record's first line.
// It never reads from the file itself, so end-of-file and read-error
// handling stay with the general path.
bool read_plain_record(char* buffer, int maxlen, std::FILE* f) {
    FbState& st = fb_state();
    for (;;) {
        const std::string_view in = dos::held_input(f);
        const char* s = in.data();
        const size_t limit = std::min(in.size(), static_cast<size_t>(maxlen));
        if (limit == 0) return false;
        if (s[0] == '*') {
            const long lf = clean_line_end(s, 0, limit);
            if (lf < 0) return false;
            const size_t n = static_cast<size_t>(lf) + 1;
            std::memcpy(buffer, s, n);
            buffer[n] = '\0';
            buffer[0] = '\0';
            dos::consume_input(f, n);
            ++st.fb_line_no;
            continue;
        }
        const long end = plain_record_end(s, limit);
        if (end < 0) return false;
        const size_t semi = static_cast<size_t>(end);
        const long lf = clean_line_end(s, semi + 1, limit);
        if (lf < 0) return false;
        const size_t n = static_cast<size_t>(lf) + 1;
        std::memcpy(buffer, s, n);
        buffer[n] = '\0';
        buffer[semi] = '\0';
        dos::consume_input(f, n);
        ++st.fb_line_no;
        ++st.fb_record_no;
        st.fb_cur_text = buffer;
        return true;
    }
}

}  // namespace

int get_input_rec(char* buffer, int maxlen, const fb_record_def& def, std::FILE* f, int report) {
    FbState& st = fb_state();
    st.fb_field_no = 0;
    if (def.empty() || maxlen < 1 || !(def[0]->flags & (FB_FIX | FB_VAR)))
        return fb_error(FB_BADFMT, kGetRec, nullptr, report);
    if (def[0]->flags & FB_FIX) {
        int r = read_fixed_line(buffer, maxlen, f);
        st.fb_cur_text = buffer;
        return r == 0 ? fb_error(st.fb_last_error, kGetRec, nullptr, report) : r;
    }
    buffer[0] = '\0';
    if (feof_unlocked(f)) return -1;
    if (st.fast_paths && read_plain_record(buffer, maxlen, f)) return 1;
    Scan scan;
    int p = 0;
    for (;;) {
        bool line_feed_read = false;
        int r = read_line(buffer + p, maxlen - p, f, line_feed_read);
        if (r == 0) return fb_error(FB_READERR, kGetRec, nullptr, report);
        if (p == 0) {
            st.fb_cur_text = r == 1 ? buffer : nullptr;
            if (r == 1) ++st.fb_record_no;
        }
        if (r == -1) return p == 0 ? -1 : fb_error(FB_EOFREC, kGetRec, nullptr, report);
        int16_t error = FB_NOERR;
        switch (scan_line(scan, buffer, p, error)) {
        case LineEnd::ENDED:
            if (!line_feed_read && !feof_unlocked(f)) skip_counted(f);
            return 1;
        case LineEnd::CONTINUED: continue;
        case LineEnd::FAILED:
            if (!line_feed_read && !feof_unlocked(f)) skip_counted(f);
            return fb_error(error, kGetRec, nullptr, report);
        case LineEnd::OPEN:
            if (feof_unlocked(f)) return 1;
            skip_counted(f);
            return fb_error(FB_RECLONG, kGetRec, nullptr, report);
        }
    }
}

}  // namespace fb
