// Descriptions: the rule under which two are equal, their bucket hash, and
// the in-memory index of a store's description records.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qlxxref/workrecord.h"

namespace qlx {

// White space: blank, TAB, LF, VT, FF and CR.
inline bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A description reduced to the form under which equal ones are identical:
// leading white space dropped, each run of white space down to its last
// character.
std::string fold_description(std::string_view desc);
// fold_description into a caller's buffer of DESC_LEN characters: the folded
// length, or DESC_LEN + 1 when the folded text does not fit.
size_t fold_description_into(std::string_view desc, char* out);

int hash_description(std::string_view desc);
// 0 when equal, 1 otherwise.
int same_description(std::string_view a, std::string_view b);
int is_blank_description(std::string_view desc);

// Folded description (see fold_description) -> offset of its record, in one
// open-addressed array with the keys held in place, so a lookup touches one
// slot in the common case and allocates nothing.
class DescIndex {
public:
    // The offset filed under the folded text, or NO_RECORD.
    int32_t find(std::string_view folded) const;
    // Files the offset unless the text is filed already. A text longer than
    // a description is never filed (no record can hold it).
    void insert(std::string_view folded, int32_t offset);

private:
    struct Slot {
        uint64_t hash = 0;
        int32_t offset = NO_RECORD;   // NO_RECORD: the slot is free
        uint8_t len = 0;
        std::array<char, DESC_LEN> key{};
    };
    size_t slot_of(uint64_t hash, std::string_view folded) const;
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace qlx
