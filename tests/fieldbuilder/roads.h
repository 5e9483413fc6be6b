// Random record texts and a full account of what the builder leaves behind,
// for comparing the builder's shortcuts for plain text with its general
// road (fb_state().fast_paths off): both must leave the same account.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "savlint/fieldbuilder/internal.h"

namespace fbroads {

// Lines that are mostly plain records, comments and continuations, each
// now and then given a character that matters to the rules: quotes,
// apostrophes, backslashes, tabs, control characters, a lone CR, a ';' or
// ',' in an odd place, a high byte.
class LineMaker {
public:
    // room: the record length read with, so that some lines end right at
    // its edge.
    explicit LineMaker(unsigned seed, int room = 80) : rng_(seed), room_(room) {}

    std::string line() {
        std::string s;
        switch (pick(12)) {
        case 0: s = "* comment " + word(); break;
        case 1: s = std::string(static_cast<size_t>(pick(4)), ' '); break;
        case 2: s = field() + "," + field() + ","; break;  // continued
        case 3: s = "\"" + word() + "\"" + std::string(static_cast<size_t>(pick(2)), ' '); break;
        case 4:  // a record whose line, line feed included, is one shorter than the room, as long or one longer
            s = "V," + std::string(static_cast<size_t>(std::max(room_ - 5 + pick(3), 0)), 'r') + ";";
            break;
        default:
            s = "LSVD"[pick(4)];
            for (int n = pick(8); n > 0; --n) s += "," + field();
            s += ";";
            if (pick(4) == 0) s += std::string(static_cast<size_t>(pick(3)), ' ') + word();
        }
        for (int n = pick(3) == 0 ? 1 + pick(2) : 0; n > 0; --n) {
            static const char odd[] = {'"', '\'', '\\', '\t', '\r', '\x01', ';', ',', ' ', '*', '\xe9', '\x1a'};
            s.insert(s.begin() + pick(static_cast<int>(s.size()) + 1), odd[pick(sizeof odd)]);
        }
        return s;
    }

    // A file of n lines with LF or CR LF ends, sometimes without the last.
    std::string file(int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += line() + (pick(2) ? "\r\n" : "\n");
        if (pick(2)) text += line();
        return text;
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
    std::string word() {
        static const char letters[] = "abcXYZ019 _-";
        std::string w;
        for (int n = 1 + pick(pick(5) == 0 ? 40 : 8); n > 0; --n) w += letters[pick(sizeof letters - 1)];
        return w;
    }
    std::string field() {
        switch (pick(6)) {
        case 0: return "\"" + word() + "\"";
        case 1: return std::to_string(pick(600) - 100);
        case 2: return " " + std::to_string(pick(300)) + " ";
        case 3: return "";
        default: return word();
        }
    }
    std::mt19937 rng_;
    int room_;
};

// The builder's state and every field of a definition, printed.
inline std::string account(const fb::fb_record_def& def) {
    const fb::FbState& st = fb::fb_state();
    char head[96];
    std::snprintf(head, sizeof head, "[%d %d %d %d]", int(st.fb_line_no), int(st.fb_record_no), int(st.fb_field_no),
                  int(st.fb_last_error));
    std::string out = head;
    for (const fb::fb_field* f : def) {
        char buf[160];
        std::snprintf(buf, sizeof buf, " {%x %d %d %u %a %a|", unsigned(f->flags), int(f->value.l), int(f->value.s),
                      unsigned(f->value.c), f->value.d, double(f->value.f));
        out += buf + f->text + "}";
    }
    return out;
}

// Definitions of every type for splitting the texts read.
struct SplitDefs {
    fb::fb_record_def all;
    bool build() {
        const char* strings[] = {"v,ascii,yes,,2, ", "v,short,no,0,250, ", "v,long,no,-5,, ",
                                 "v,char,no,,,7",    "v,ascii,no,,6,dd",   "v,float,no,,, ",
                                 "v,ascii,no,,40, ", "v,double,no,,, ",    nullptr};
        int n;
        return fb::init_field_structs(strings, all, n, 1);
    }
};

}  // namespace fbroads
