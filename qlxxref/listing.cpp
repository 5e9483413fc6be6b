/*
 * Walks the fileinfo chain and prints an outputs table and an inputs table for each drawing. A
 * table takes the drawing's own entries from one store, sorts them by description, and follows the
 * partner description's chain in the other store. The two shown tests then pick the partners by
 * class and module. Their class 7 answers are remembered between rows, so they are cleared before
 * the first table.
 */
#include "qlxxref/listing.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dos/files.h"
#include "qlxxref/log.h"
#include "qlxxref/queries.h"
#include "qlxxref/resolve.h"
#include "qlxxref/scan.h"

namespace qlx {
namespace {

constexpr int PARTNERS_PER_LINE = 4;
// As wide as the columns before the first partner: 30 for the description, 2 blanks, 10 for the
// reference text and 6 blanks. A changed width in print_table must be carried over here.
constexpr const char* CONTINUATION = "\n\r                                                ";  // 48 blanks

std::string without_white(std::string_view s) {
    std::string out;
    for (char c : s)
        if (!is_white(c)) out += c;
    return out;
}

std::string text(std::string_view v) { return std::string(v); }

// printf's "%-W.Ws" of a text without NULs: cut to W characters, then
// filled with blanks to W.
void append_field(std::string& out, std::string_view v, size_t width) {
    // Cutting first keeps width - v.size() from wrapping below zero.
    v = v.substr(0, width);
    out.append(v);
    out.append(width - v.size(), ' ');
}

// Outputs table: may input i (in drawing at `path_i`) be shown as a
// destination of an output row of `listed`?
bool destination_shown(const ListingRow& row, std::string_view listed, const EntryRecord& i, std::string_view path_i,
                       std::string_view desc) {
    if (row.class_ != 8) return false;
    if (i.class_ == 8) return same_module(path_i, listed);
    // A class 7 input of another module is a destination only while the listed drawing's own
    // module has no class 7 input of this description.
    if (i.class_ == 7) return !same_module(path_i, listed) && class7_in_module_cached(desc, listed) == 0;
    return false;
}

// Inputs table: may output o (in drawing at `path_o`) be shown as a source?
bool source_shown(const ListingRow& row, std::string_view listed, const EntryRecord& o, std::string_view path_o,
                  std::string_view desc) {
    if (o.class_ != 8) return false;
    if (row.class_ == 8) return same_module(path_o, listed);
    // Mirrors destination_shown with the roles swapped: the module asked about is again the
    // output's, which here is that of path_o and not of listed.
    if (row.class_ == 7) return !same_module(path_o, listed) && class7_in_module_cached(desc, path_o) == 0;
    return false;
}

// One table: rows of the listed drawing's chain, partners from the other store.
// The rows are formatted into one buffer, written once a table.
void print_table(std::FILE* out, std::string_view listed, Store& own, int32_t first_entry, Store& other, bool outputs) {
    std::string lines;
    for (const ListingRow& row : listing_rows(own, first_entry)) {
        std::string_view desc = field_text(row.desc.data(), row.desc.size());
        int32_t first;
        // A row without a partner description is left out of the table, while one whose partners
        // are all refused below still prints its first two columns.
        if (!find_partner_description(own, row.desc_offset, desc, other, first)) continue;
        append_field(lines, skip_blanks(desc), 30);
        lines += "  ";
        append_field(lines, field_text(row.ref_text.data(), row.ref_text.size()), 10);
        lines += "      ";
        int shown = 0;
        for (int32_t at = first; at != NO_RECORD;) {
            EntryRecord e = read_entry_at(other.data, at);
            FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
            std::string_view path = f_name_text(info);
            bool ok =
                outputs ? destination_shown(row, listed, e, path, desc) : source_shown(row, listed, e, path, desc);
            if (ok) {
                append_field(lines, ref_text(e), 10);
                lines += ' ';
                append_field(lines, file_name_part(path), 8);
                lines += "  ";
                if (++shown % PARTNERS_PER_LINE == 0) lines += CONTINUATION;
            }
            at = e.next_in_desc;
        }
        // A fourth partner has already opened a continuation line, so 4 or 8 partners need only
        // the one line end below, while 3 or 5 get two. A row with no partner also gets one, which
        // just closes its line.
        if (shown % PARTNERS_PER_LINE != 0) lines += "\n\r";
        lines += "\n\r";
    }
    std::fwrite(lines.data(), 1, lines.size(), out);
}

}  // namespace

int compare_rows(const ListingRow& a, const ListingRow& b) {
    std::string x = without_white(field_text(a.desc.data(), a.desc.size()));
    std::string y = without_white(field_text(b.desc.data(), b.desc.size()));
    return x.compare(y);  // char_traits<char> compares as unsigned char
}

std::string_view skip_blanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && is_white(text[i])) ++i;
    return text.substr(i);
}

std::vector<ListingRow> listing_rows(const Store& store, int32_t first_entry) {
    std::vector<ListingRow> rows;
    for (int32_t at = first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(store.data, at);
        DescriptionRecord r = read_description_at(store, e.desc_offset);
        ListingRow row;
        set_field(row.desc.data(), row.desc.size(), desc_text(r));
        set_field(row.ref_text.data(), row.ref_text.size(), ref_text(e));
        row.class_ = e.class_;
        row.desc_offset = e.desc_offset;
        rows.push_back(row);
        at = e.next_in_drawing;
    }
    // Sorting by key precomputed once keeps large drawings cheap.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys.emplace_back(without_white(field_text(rows[i].desc.data(), rows[i].desc.size())), i);
    // Only the key is compared, not the index, so "PUMP 1" and "PUMP1" are equal and the stable
    // sort leaves them in chain order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ListingRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys) sorted.push_back(rows[k.second]);
    return sorted;
}

bool print_cross_reference(const std::string& listing_name) {
    std::FILE* out = dos::fcreate_no_follow(listing_name, "w");
    if (!out) {
        screen_message("Unable to open %s\n", listing_name.c_str());
        // True although nothing was written: the caller turns false into exit code 1, and a
        // skipped listing is not counted as that.
        return true;
    }
    // Megabytes of listing leave in large writes.
    std::vector<char> buffer(64 * 1024);
    // Must come before the first output to the stream, and the buffer must outlive it, so the file
    // is closed before this function returns.
    std::setvbuf(out, buffer.data(), _IOFBF, buffer.size());
    WorkDb& db = work_db();
    forget_class7_answers();  // asked anew of the stores as they are now
    for (int32_t at = db.fileinfo_head; at != NO_RECORD;) {
        FileinfoRecord info = read_fileinfo_at(at);
        std::string path = text(f_name_text(info));
        log_message("Printing Cross-reference for file %s\n", path.c_str());
        std::fprintf(out, "\n\r%s Outputs\n\r------------------------------\n\r", path.c_str());
        std::fputs("     Description                Source          ", out);
        std::fputs("     Destination(s)\n\r", out);
        print_table(out, path, db.output, info.first_output, db.input, true);
        std::fprintf(out, "\n\r%s Inputs\n\r------------------------------\n\r", path.c_str());
        print_table(out, path, db.input, info.first_input, db.output, false);
        at = info.next;
    }
    // Read before fclose, since the stream is gone afterwards. The test below calls fclose first
    // so that the file is closed even when a write has failed.
    bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        log_message("Error writing %s\n", listing_name.c_str());
        return false;
    }
    return true;
}

}  // namespace qlx
