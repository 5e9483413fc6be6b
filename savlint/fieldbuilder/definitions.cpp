// Record definitions built from field definition strings, read with the
// builder's own eight-field definition.
#include <cstring>
#include <new>

#include "savlint/fieldbuilder/internal.h"

namespace fb {
namespace {

constexpr const char* kInit = "init_field_structs()";
// The order matters: a keyword's index plus one is its type code, so "LONG" at 0 gives FB_LONG (1)
// and "ASCII" at 5 gives FB_ASCII (6).
const char* const kTypeKeywords[] = {"LONG", "SHORT", "CHAR", "DOUBLE", "FLOAT", "ASCII"};

// In the order of the parts in a definition string; each index is one less than the part number
// given to read_part.
enum MetaIndex { M_FORMAT, M_TYPE, M_REQUIRED, M_LOW, M_HIGH, M_DEFAULT, M_START, M_LENGTH, META_COUNT };

// Strictly greater, so equal low and high limits are no conflict. The type selects the one member
// that was filled in; the others stay zero.
bool greater(const FbNumber& a, const FbNumber& b, int type) {
    switch (type) {
    case FB_LONG: return a.l > b.l;
    case FB_SHORT: return a.s > b.s;
    case FB_CHAR: return a.c > b.c;
    case FB_DOUBLE: return a.d > b.d;
    case FB_FLOAT: return a.f > b.f;
    default: return false;
    }
}

// Reads the next part of a definition string with a meta field.
int read_part(const char*& cursor, fb_field& meta, int part) {
    // Lets an error report name the part of the definition string that failed.
    fb_state().fb_field_no = static_cast<int16_t>(part);
    return collect_field(cursor, meta);
}

}  // namespace

// Runs as the format field's validate hook, after conversion. It upper-cases the stored text in
// place, so the caller need compare only with "V".
int check_format_code(fb_field& field) {
    upper_case(field.text);
    if (field.text == "V" || field.text == "F") return 1;
    fb_state().fb_last_error = FB_BADFMT;
    return 0;
}

int alloc_value_buffer(std::string& buffer, int n) {
    try {
        buffer.clear();
        buffer.reserve(static_cast<size_t>(n) + 1);
        return 1;
    } catch (const std::bad_alloc&) {
        fb_state().fb_last_error = FB_NOMEM;
        return 0;
    }
}

// Swapping with an empty string gives the memory back, which clear() need not do.
void fb_free(std::string& buffer) { std::string().swap(buffer); }

int alloc_field_structs(std::vector<std::unique_ptr<fb_field>>& pool, int n) {
    try {
        for (int i = 0; i < n; ++i) pool.push_back(std::make_unique<fb_field>());
        return 1;
    } catch (const std::bad_alloc&) {
        fb_state().fb_last_error = FB_NOMEM;
        return 0;
    }
}

int init_meta_definition() {
    FbState& st = fb_state();
    // Destroys the fields that earlier definitions point to, so this routine may run only before
    // the first definition is built; meta_built sees to that.
    st.field_pool.clear();
    st.field_pool.reserve(FB_MAXFLDS);
    st.meta_fields.clear();
    st.meta_definition.clear();
    if (!alloc_field_structs(st.meta_fields, META_COUNT)) return 0;
    for (auto& f : st.meta_fields) {
        f->flags = FB_VAR;
        st.meta_definition.push_back(f.get());
    }
    auto ascii = [&](int i, int16_t max, FbValidate check) {
        fb_field& f = *st.meta_fields[i];
        f.type = FB_ASCII;
        f.flags |= FB_REQ | FB_HILIM;
        f.max_len = max;
        f.validate = check;
        return alloc_value_buffer(f.text, max);
    };
    // The lengths do part of the checking: a format of two characters fails with FB_STRLONG before
    // check_format_code is reached, and 3 is just enough for "YES".
    if (!ascii(M_FORMAT, 1, check_format_code) || !ascii(M_TYPE, FB_MAXCOL, nullptr) || !ascii(M_REQUIRED, 3, nullptr))
        return 0;
    for (int i : {M_START, M_LENGTH}) {
        fb_field& f = *st.meta_fields[i];
        f.type = FB_SHORT;
        f.flags |= FB_REQ | FB_LOLIM;
        f.low.s = 1;
    }
    return 1;
}

// Reads each string part by part through the meta fields, whose types, limits and flags are
// adjusted on the way to suit what the earlier parts said. The new fields go to the end of the
// shared pool.
int init_field_structs(const char* const* strings, fb_record_def& def, int& count, int report) {
    FbState& st = fb_state();
    if (!st.meta_built) {
        if (!init_meta_definition()) return fb_error(st.fb_last_error, kInit, nullptr, report);
        // Set only after success, so a failed set-up is started afresh by the next call.
        st.meta_built = true;
    }
    int n = 0;
    while (strings && strings[n]) ++n;
    count = n;
    int m = static_cast<int>(st.field_pool.size());
    // The limit covers all definitions together: with 490 fields in the pool, a list of 11 is
    // refused before anything is allocated.
    if (n + m > FB_MAXFLDS) return fb_error(FB_TOOMANY, kInit, nullptr, report);
    if (!alloc_field_structs(st.field_pool, n)) return fb_error(FB_NOMEM, kInit, nullptr, report);
    // With record and line at zero, an error report gives its position as a part of the definition
    // string, not as a place in an input file.
    st.fb_record_no = 0;
    st.fb_line_no = 0;

    std::vector<std::unique_ptr<fb_field>>& meta = st.meta_fields;
    // The failing step's code, reported with F only for a limit conflict and
    // with the meta field being read for a text too long (its maximum length).
    auto fail = [&](const fb_field* field) {
        int r = fb_error(st.fb_last_error, kInit, field, report);
        st.fb_cur_text = nullptr;  // the strings are the caller's
        return r;
    };
    auto fail_part = [&](int part) { return fail(st.fb_last_error == FB_STRLONG ? meta[part].get() : nullptr); };

    for (int i = 0; i < n; ++i) {
        fb_field& F = *st.field_pool[m + i];
        const char* cursor = strings[i];
        st.fb_cur_text = strings[i];
        // These three pick up flags from each string. Without the reset, a SHORT after an ASCII
        // would still demand a high limit, and a default would be held to the limits of the field
        // before.
        for (int k : {M_LOW, M_HIGH, M_DEFAULT}) meta[k]->flags = FB_VAR;

        if (!read_part(cursor, *meta[M_FORMAT], 1)) return fail_part(M_FORMAT);
        F.flags |= meta[M_FORMAT]->text == "V" ? FB_VAR : FB_FIX;

        if (!read_part(cursor, *meta[M_TYPE], 2)) return fail_part(M_TYPE);
        upper_case(meta[M_TYPE]->text);
        F.type = 0;
        for (int t = 0; t < 6; ++t)
            if (meta[M_TYPE]->text == kTypeKeywords[t]) F.type = static_cast<int16_t>(t + 1);
        if (!F.type) {
            st.fb_last_error = FB_BADTYPE;
            return fail(nullptr);
        }

        // Parts 4 to 6 are converted by the field's own type, so the types must be set before
        // those parts are read. For ASCII the high limit is the maximum length, a required SHORT,
        // and the low limit is accepted as any text and ignored.
        meta[M_DEFAULT]->type = F.type;
        if (F.type == FB_ASCII) {
            meta[M_LOW]->type = FB_ANYTEXT;
            meta[M_HIGH]->type = FB_SHORT;
            meta[M_HIGH]->flags |= FB_REQ;
        } else {
            meta[M_LOW]->type = F.type;
            meta[M_HIGH]->type = F.type;
        }

        if (!read_part(cursor, *meta[M_REQUIRED], 3)) return fail_part(M_REQUIRED);
        upper_case(meta[M_REQUIRED]->text);
        if (meta[M_REQUIRED]->text == "YES") {
            F.flags |= FB_REQ;
        } else if (meta[M_REQUIRED]->text != "NO") {
            st.fb_last_error = FB_BADREQ;
            return fail(nullptr);
        }

        if (!read_part(cursor, *meta[M_LOW], 4)) return fail(nullptr);
        if (!read_part(cursor, *meta[M_HIGH], 5)) return fail(nullptr);
        // FB_PRESENT is set only for a part that is not blank, which keeps a limit of 0 apart from
        // no limit at all. "v, short, yes, 0, 250, " gives both limits, 0 and 250.
        bool low_given = meta[M_LOW]->flags & FB_PRESENT;
        bool high_given = meta[M_HIGH]->flags & FB_PRESENT;

        fb_field& D = *meta[M_DEFAULT];
        if (F.type != FB_ASCII) {
            if (low_given) {
                // The default's meta field takes the same limits, so a default of 300 under a high
                // limit of 250 is refused when part 6 is read.
                F.low = D.low = meta[M_LOW]->value;
                F.flags |= FB_LOLIM;
                D.flags |= FB_LOLIM;
            }
            if (high_given) {
                F.high = D.high = meta[M_HIGH]->value;
                F.flags |= FB_HILIM;
                D.flags |= FB_HILIM;
            }
            if (low_given && high_given && greater(F.low, F.high, F.type)) {
                st.fb_last_error = FB_LIMCONF;
                return fail(&F);
            }
        } else {
            F.max_len = meta[M_HIGH]->value.s;
            F.flags |= FB_HILIM;
            if (F.max_len < 1) {
                st.fb_last_error = FB_ZEROLEN;
                return fail(nullptr);
            }
            D.max_len = F.max_len;
            D.flags |= FB_HILIM;
            if (!alloc_value_buffer(D.text, D.max_len)) return fail(nullptr);
        }

        // At the very end of the string this read fails with FB_MOREFLDS, so an empty default
        // still needs a character after the comma, such as the blank that ends "v, short, yes, 0,
        // 250, ".
        if (!read_part(cursor, D, 6)) {
            int r = fail_part(M_DEFAULT);
            if (F.type == FB_ASCII) fb_free(D.text);
            return r;
        }
        if ((D.flags & FB_PRESENT) && (F.flags & FB_REQ)) {
            st.fb_last_error = FB_DFLTREQ;
            return fail(nullptr);
        }
        if (F.type == FB_ASCII) {
            // The copy must come before D.text is freed. A blank default has already been turned
            // into max_len blanks by the conversion.
            F.dflt_text = D.text;
            fb_free(D.text);
            if (!alloc_value_buffer(F.text, F.max_len)) return fail(nullptr);
        } else {
            F.dflt = D.value;
        }
        // Set even when no default was written: a blank entry then yields zero or blanks, and that
        // zero is not checked against the limits.
        F.flags |= FB_DFLT;

        if (F.flags & FB_FIX) {
            fb_field& start = *meta[M_START];
            if (i == 0) {
                start.low.s = 1;
            } else {
                const fb_field& prev = *st.field_pool[m + i - 1];
                // The first column after the previous field: start 1 and length 5 give 6, so a
                // start of 5 would fail as an overlap. The sum is made in int and capped, because
                // the limit is 16 bits wide.
                int next = prev.start_col + prev.length;
                start.low.s = static_cast<int16_t>(next > 32767 ? 32767 : next);
            }
            if (!read_part(cursor, start, 7)) return fail(nullptr);
            F.start_col = start.value.s;
            if (!read_part(cursor, *meta[M_LENGTH], 8)) return fail(nullptr);
            F.length = meta[M_LENGTH]->value.s;
        }
    }
    // Filled only once every string has passed, so a failed call leaves the caller's definition as
    // it was, though count is already set. The pointers stay owned by the pool.
    def.assign(n, nullptr);
    for (int i = 0; i < n; ++i) def[i] = st.field_pool[m + i].get();
    st.fb_cur_text = nullptr;
    return 1;
}

}  // namespace fb
