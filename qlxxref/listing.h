// The text cross-reference listing: for every drawing with references, its
// outputs with their destinations and its inputs with their sources, as the
// pairing rules of the resolution accept them. Written in DOS text mode, so
// each "\n\r" of its texts is stored as CR LF CR.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "qlxxref/workdb.h"

namespace qlx {

// One reference of the drawing and direction being listed.
struct ListingRow {
    std::array<char, DESC_LEN + 1> desc{};          // first 30 characters, NUL-filled
    std::array<char, REF_TEXT_LEN + 1> ref_text{};  // the entry's own reference text
    int class_ = 0;
    int32_t desc_offset = NO_RECORD;  // of its description record
};

// Orders rows by their descriptions with all white space removed, compared
// as unsigned bytes: negative, zero or positive.
int compare_rows(const ListingRow& a, const ListingRow& b);
// The text from its first character that is not white space.
std::string_view skip_blanks(std::string_view text);

// Rows of one drawing chain (first entry in the store's data file), sorted
// stably by compare_rows, so equal rows keep their chain order.
std::vector<ListingRow> listing_rows(const Store& store, int32_t first_entry);

// Writes the listing file; one that cannot be created is reported
// ("Unable to open %s") and the listing is skipped.
// false when the listing could not be written whole: "Error writing %s"
// then stands on the screen and in the log.
bool print_cross_reference(const std::string& listing_name);

}  // namespace qlx
