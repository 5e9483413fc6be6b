/*
 * Folds white space so that equal descriptions become identical text, and files record offsets
 * under a hash of that text. A caller folds first, asks find, and calls insert just for a text not
 * found, since insert does not look for duplicates.
 */
#include "qlxxref/descindex.h"

namespace qlx {
uint32_t DescIndex::hash(std::string_view folded) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The upper half is mixed in because the slot is picked from the low bits alone.
    return static_cast<uint32_t>(h ^ (h >> 32));
}

size_t fold_description_into(std::string_view desc, char* out) {
    size_t n = 0, i = 0;
    while (i < desc.size() && is_white(desc[i])) ++i;
    for (; i < desc.size(); ++i) {
        // A blank and then a TAB between two words leaves the TAB, so the result still differs
        // from a text with a single blank.
        if (is_white(desc[i]) && i + 1 < desc.size() && is_white(desc[i + 1])) continue;
        // Tested before the store, since out has room for DESC_LEN characters.
        if (n == DESC_LEN) return DESC_LEN + 1;
        out[n++] = desc[i];
    }
    return n;
}

void DescIndex::insert(std::string_view folded, int32_t offset) {
    if (folded.size() > DESC_LEN || offset == NO_RECORD) return;
    // At most half full, so every probe ends at a free slot soon.
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        // Sizes stay powers of two so that the mask works; the 513th entry takes 1024 slots to
        // 2048.
        slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
        size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.offset == NO_RECORD) continue;
            size_t k = s.hash & mask;
            while (slots_[k].offset != NO_RECORD) k = (k + 1) & mask;
            slots_[k] = s;
        }
    }
    uint32_t h = hash(folded);
    size_t mask = slots_.size() - 1;
    size_t k = h & mask;
    while (slots_[k].offset != NO_RECORD) k = (k + 1) & mask;
    slots_[k] = Slot{h, offset};
    ++used_;
}

std::string fold_description(std::string_view desc) {
    std::string out;
    size_t i = 0;
    while (i < desc.size() && is_white(desc[i])) ++i;
    for (; i < desc.size(); ++i) {
        if (is_white(desc[i]) && i + 1 < desc.size() && is_white(desc[i + 1])) continue;
        out += desc[i];
    }
    return out;
}

int hash_description(std::string_view desc) {
    uint16_t sum = 0;
    for (char c : desc) {
        if (c == '\0') break;
        // White space adds nothing, so descriptions that fold alike share a bucket: AB gives 65 +
        // 66 = 131, and 131 & 63 = 3.
        if (!is_white(c)) sum = static_cast<uint16_t>(sum + static_cast<int8_t>(c));
    }
    return sum & 0x3F;
}

int same_description(std::string_view a, std::string_view b) {
    a = field_text(a.data(), a.size());
    b = field_text(b.data(), b.size());
    return fold_description(a) == fold_description(b) ? 0 : 1;
}

int is_blank_description(std::string_view desc) {
    for (char c : desc) {
        if (c == '\0') break;
        if (!is_white(c)) return 0;
    }
    return 1;
}

}  // namespace qlx
