// Descriptions: the rule under which two are equal, their bucket hash, and
// the in-memory index of a store's description records.
#pragma once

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
// open-addressed array of 8-byte slots (the text's hash and the offset), so
// a probe stays in a small array and allocates nothing. The texts are not
// kept twice: a lookup asks the caller whether the record at an offset holds
// the text, which reads the record it wants anyway.
class DescIndex {
public:
    static uint32_t hash(std::string_view folded);
    // The offset filed under the folded text, or NO_RECORD: same(offset) is
    // asked of each offset filed under the text's hash, until it says true.
    template <class Same>
    int32_t find(std::string_view folded, Same&& same) const {
        if (slots_.empty() || folded.size() > DESC_LEN) return NO_RECORD;
        uint32_t h = hash(folded);
        size_t mask = slots_.size() - 1;
        for (size_t k = h & mask;; k = (k + 1) & mask) {
            const Slot& s = slots_[k];
            if (s.offset == NO_RECORD) return NO_RECORD;
            if (s.hash == h && same(s.offset)) return s.offset;
        }
    }
    // Files the offset under a text that find has just not found. A text
    // longer than a description is never filed (no record can hold it).
    void insert(std::string_view folded, int32_t offset);

private:
    struct Slot {
        uint32_t hash = 0;
        int32_t offset = NO_RECORD;  // NO_RECORD: the slot is free
    };
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

}  // namespace qlx
