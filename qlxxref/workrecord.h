// The records of the cross-reference work files and their byte images.
//
// Every offset is a signed 32-bit byte offset into its own file; -1 ends
// every chain. Records are read and written field by field in little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qlx {

constexpr int NUM_BUCKETS = 64;
constexpr int32_t NO_RECORD = -1;
constexpr int DESC_LEN = 30;      // characters of a description
constexpr int REF_TEXT_LEN = 10;  // characters of a reference text
constexpr int F_NAME_SIZE = 56;   // bytes of a fileinfo record's path field
constexpr int32_t INDEX_FILE_SIZE = 4 * NUM_BUCKETS;
constexpr int32_t DESC_RECORD_SIZE = 40;
constexpr int32_t ENTRY_RECORD_SIZE = 46;
constexpr int32_t FILEINFO_RECORD_SIZE = 68;

// Names of the work files, in the order they are opened and deleted.
inline constexpr const char* WORK_FILE_NAMES[5] = {"inptindx.dat", "inptfile.dat", "ouptindx.dat", "ouptfile.dat",
                                                   "fileinfo.dat"};

// 40 bytes in a store data file.
struct DescriptionRecord {
    std::array<char, DESC_LEN + 1> desc{};  // NUL-terminated, NUL-padded
    uint8_t spare = 0;                      // byte 31, not significant
    int32_t first_entry = NO_RECORD;        // newest entry of this description
    int32_t next_desc = NO_RECORD;          // next description of the same bucket
};

// 46 bytes in a store data file, one per reference of a block.
struct EntryRecord {
    uint8_t resolved = 0;                           // 0, or the pass that paired it
    std::array<char, REF_TEXT_LEN + 1> ref_text{};  // own location, NUL-terminated
    int16_t xref_x = 0;                             // where xref texts begin
    int16_t xref_y = 0;
    int16_t slot_offset = 0;    // word offset of the reference slot in the block
    int16_t block_index = 0;    // word index of the block record in the drawing
    int16_t block_word15 = -1;  // word 15 of a type-7 block, else -1
    int16_t shape = 0;
    int16_t ref_number = 0;  // 1 to the block's reference count
    int16_t class_ = 0;      // the block's record type, 7 or 8
    int16_t placed = 0;      // placed-destination count
    int32_t next_in_drawing = NO_RECORD;
    int32_t desc_offset = NO_RECORD;
    int32_t fileinfo_offset = NO_RECORD;
    int32_t next_in_desc = NO_RECORD;
};

// 68 bytes in fileinfo.dat, one per drawing with at least one entry.
struct FileinfoRecord {
    std::array<char, F_NAME_SIZE> f_name{};  // the drawing path, NUL-terminated
    int32_t first_output = NO_RECORD;        // in ouptfile.dat
    int32_t first_input = NO_RECORD;         // in inptfile.dat
    int32_t next = NO_RECORD;                // the fileinfo record created before
};

// The text of a fixed field up to its NUL (or the whole field).
std::string_view field_text(const char* field, size_t size);
inline std::string_view desc_text(const DescriptionRecord& r) { return field_text(r.desc.data(), r.desc.size()); }
inline std::string_view ref_text(const EntryRecord& r) { return field_text(r.ref_text.data(), r.ref_text.size()); }
inline std::string_view f_name_text(const FileinfoRecord& r) { return field_text(r.f_name.data(), r.f_name.size()); }
// Copies text into a fixed field, cut to leave the closing NUL, NUL-filled.
void set_field(char* field, size_t size, std::string_view text);

// Little-endian byte images of the records, field by field.
void encode(const DescriptionRecord& r, uint8_t out[DESC_RECORD_SIZE]);
void encode(const EntryRecord& r, uint8_t out[ENTRY_RECORD_SIZE]);
void encode(const FileinfoRecord& r, uint8_t out[FILEINFO_RECORD_SIZE]);
DescriptionRecord decode_description(const uint8_t in[DESC_RECORD_SIZE]);
EntryRecord decode_entry(const uint8_t in[ENTRY_RECORD_SIZE]);
FileinfoRecord decode_fileinfo(const uint8_t in[FILEINFO_RECORD_SIZE]);

}  // namespace qlx
