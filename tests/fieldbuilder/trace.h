// A printed account of reading a whole file with get_input_rec: the
// builder's own reports (when printing is on), then one line per call with
// its result, counters, last error and the buffer, then the fields of each
// record read. Two builds that read alike print alike.
#pragma once

#include <cstdio>
#include <vector>

#include "savlint/fieldbuilder/internal.h"

namespace fbtrace {

inline void trace_file(std::FILE* f, const fb::fb_record_def& def, int maxlen, const fb::fb_record_def* fields) {
    fb::FbState& st = fb::fb_state();
    st.fb_line_no = 0;
    st.fb_record_no = 0;
    std::vector<char> buf(static_cast<size_t>(maxlen) + 1, '\0');
    for (int guard = 0; guard < 100000; ++guard) {
        int r = fb::get_input_rec(buf.data(), maxlen, def, f, 1);
        std::printf("= %d %d %d %d|%s|\n", r, int(st.fb_line_no), int(st.fb_record_no), int(st.fb_last_error),
                    buf.data());
        if (r == -1) break;
        if (r != 1 || !fields) continue;
        int ok = fb::get_fields(buf.data(), *fields, static_cast<int>(fields->size()), 1);
        std::printf("  %d", ok);
        for (const fb::fb_field* fl : *fields) {
            if (!(fl->flags & fb::FB_VALID)) break;
            if (fl->type == fb::FB_ASCII)
                std::printf("|%s", fl->text.c_str());
            else
                std::printf("|%d", int(fl->value.l + fl->value.s));
        }
        std::printf("\n");
    }
}

// The definitions the account reads with.
struct TraceDefs {
    fb::fb_record_def variable, fixed, fields;
    bool build() {
        const char* var[] = {"v,ascii,no,,80, ", nullptr};
        const char* fix[] = {"f,ascii,no,,10, ,1,1", nullptr};
        const char* seven[] = {"v,ascii,yes,,2, ", "v,short,no,0,250, ", "v,short,no,0,250, ", "v,long,no,-1,31, ",
                               "v,ascii,no,,20, ", "v,ascii,no,,20, ",   "v,ascii,no,,20, ",   nullptr};
        int n;
        return fb::init_field_structs(var, variable, n, 1) && fb::init_field_structs(fix, fixed, n, 1) &&
               fb::init_field_structs(seven, fields, n, 1);
    }
};

}  // namespace fbtrace
