/*
 * Converts the three work-file records between their structs and fixed-size byte images. Each
 * encode has a decode that reads the same offsets, so a layout change must be made in both and in
 * the size constants. Going field by field keeps struct padding out of the images. Text enters a
 * field through set_field and leaves it through field_text, which agree on the closing NUL.
 */
#include "qlxxref/workrecord.h"

#include <algorithm>
#include <cstring>

#include "common/little_endian.h"

namespace qlx {

// The view points into the field itself, so it holds only while the record lives and its text is
// unchanged.
std::string_view field_text(const char* field, size_t size) {
    const void* nul = std::memchr(field, '\0', size);
    return std::string_view(field, nul ? static_cast<const char*>(nul) - field : size);
}

void set_field(char* field, size_t size, std::string_view text) {
    // Clearing the whole field first supplies the closing NUL and wipes what a longer earlier text
    // left behind. The text must therefore not lie inside the field.
    std::memset(field, 0, size);
    // The size must be at least 1, or size - 1 wraps and no longer limits the copy. A 31-byte
    // field takes at most 30 characters.
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void encode(const DescriptionRecord& r, uint8_t out[DESC_RECORD_SIZE]) {
    std::memcpy(out, r.desc.data(), 31);
    out[31] = r.spare;
    qpt::put_le32(out + 32, static_cast<uint32_t>(r.first_entry));
    qpt::put_le32(out + 36, static_cast<uint32_t>(r.next_desc));
}

void encode(const EntryRecord& r, uint8_t out[ENTRY_RECORD_SIZE]) {
    out[0] = r.resolved;
    // The text fills bytes 1 to 11, nine 16-bit fields follow from 12 to 29, and four 32-bit
    // offsets from 30 make up the 46 bytes.
    std::memcpy(out + 1, r.ref_text.data(), 11);
    qpt::put_le16(out + 12, static_cast<uint16_t>(r.xref_x));
    qpt::put_le16(out + 14, static_cast<uint16_t>(r.xref_y));
    qpt::put_le16(out + 16, static_cast<uint16_t>(r.slot_offset));
    qpt::put_le16(out + 18, static_cast<uint16_t>(r.block_index));
    // A -1 is stored as 0xFFFF, and the signed read in decode_entry turns it back into -1.
    qpt::put_le16(out + 20, static_cast<uint16_t>(r.block_word15));
    qpt::put_le16(out + 22, static_cast<uint16_t>(r.shape));
    qpt::put_le16(out + 24, static_cast<uint16_t>(r.ref_number));
    qpt::put_le16(out + 26, static_cast<uint16_t>(r.class_));
    qpt::put_le16(out + 28, static_cast<uint16_t>(r.placed));
    qpt::put_le32(out + 30, static_cast<uint32_t>(r.next_in_drawing));
    qpt::put_le32(out + 34, static_cast<uint32_t>(r.desc_offset));
    qpt::put_le32(out + 38, static_cast<uint32_t>(r.fileinfo_offset));
    qpt::put_le32(out + 42, static_cast<uint32_t>(r.next_in_desc));
}

void encode(const FileinfoRecord& r, uint8_t out[FILEINFO_RECORD_SIZE]) {
    std::memcpy(out, r.f_name.data(), F_NAME_SIZE);
    qpt::put_le32(out + 56, static_cast<uint32_t>(r.first_output));
    qpt::put_le32(out + 60, static_cast<uint32_t>(r.first_input));
    qpt::put_le32(out + 64, static_cast<uint32_t>(r.next));
}

// Decoding closes every text field with a NUL, so a damaged record can never
// make a reader run past it.
DescriptionRecord decode_description(const uint8_t in[DESC_RECORD_SIZE]) {
    DescriptionRecord r;
    std::memcpy(r.desc.data(), in, 31);
    r.desc[DESC_LEN] = '\0';
    r.spare = in[31];
    r.first_entry = qpt::get_le32s(in + 32);
    r.next_desc = qpt::get_le32s(in + 36);
    return r;
}

EntryRecord decode_entry(const uint8_t in[ENTRY_RECORD_SIZE]) {
    EntryRecord r;
    r.resolved = in[0];
    std::memcpy(r.ref_text.data(), in + 1, 11);
    r.ref_text[REF_TEXT_LEN] = '\0';
    r.xref_x = qpt::get_le16s(in + 12);
    r.xref_y = qpt::get_le16s(in + 14);
    r.slot_offset = qpt::get_le16s(in + 16);
    r.block_index = qpt::get_le16s(in + 18);
    r.block_word15 = qpt::get_le16s(in + 20);
    r.shape = qpt::get_le16s(in + 22);
    r.ref_number = qpt::get_le16s(in + 24);
    r.class_ = qpt::get_le16s(in + 26);
    r.placed = qpt::get_le16s(in + 28);
    r.next_in_drawing = qpt::get_le32s(in + 30);
    r.desc_offset = qpt::get_le32s(in + 34);
    r.fileinfo_offset = qpt::get_le32s(in + 38);
    r.next_in_desc = qpt::get_le32s(in + 42);
    return r;
}

FileinfoRecord decode_fileinfo(const uint8_t in[FILEINFO_RECORD_SIZE]) {
    FileinfoRecord r;
    std::memcpy(r.f_name.data(), in, F_NAME_SIZE);
    // The last byte is given up to the NUL, so a path keeps at most 55 characters.
    r.f_name[F_NAME_SIZE - 1] = '\0';
    r.first_output = qpt::get_le32s(in + 56);
    r.first_input = qpt::get_le32s(in + 60);
    r.next = qpt::get_le32s(in + 64);
    return r;
}

}  // namespace qlx
