// The cross-reference database: five work files that hold every input and
// output reference of the scope for one run.
//
// Two stores of the same shape, inputs and outputs, each a store index of 64
// buckets (inptindx.dat / ouptindx.dat) and a store data file of description
// and entry records (inptfile.dat / ouptfile.dat), and one file of fileinfo
// records (fileinfo.dat), one per drawing with a filed reference. Records are
// appended and rewritten in place, never moved; every offset is a signed
// 32-bit byte offset into its own file, -1 ends every chain. All chains run
// newest first.
//
// Every work file is mirrored in memory: the chain walks read memory, and
// the writes reach the file in pages (see WORK_PAGE_SIZE), so the file ends
// up holding exactly the bytes the record-by-record algorithms write. Descriptions and drawing paths are also indexed in
// memory; a lookup still returns what the bucket chain or the fileinfo list
// would give. Every read, write and seek is checked: a failure ends the run
// with "Error on work file %s ... Exiting" unless a routine has its own text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/binfile.h"

namespace qlx {

constexpr int NUM_BUCKETS = 64;
constexpr int32_t NO_RECORD = -1;
constexpr int DESC_LEN = 30;                 // characters of a description
constexpr int REF_TEXT_LEN = 10;             // characters of a reference text
constexpr int F_NAME_SIZE = 56;              // bytes of a fileinfo record's path field
constexpr int32_t INDEX_FILE_SIZE = 4 * NUM_BUCKETS;
constexpr int32_t DESC_RECORD_SIZE = 40;
constexpr int32_t ENTRY_RECORD_SIZE = 46;
constexpr int32_t FILEINFO_RECORD_SIZE = 68;

// Names of the work files, in the order they are opened and deleted.
inline constexpr const char* WORK_FILE_NAMES[5] = {"inptindx.dat", "inptfile.dat", "ouptindx.dat",
                                                   "ouptfile.dat", "fileinfo.dat"};

// 40 bytes in a store data file.
struct DescriptionRecord {
    std::array<char, DESC_LEN + 1> desc{};   // NUL-terminated, NUL-padded
    uint8_t spare = 0;                       // byte 31, not significant
    int32_t first_entry = NO_RECORD;         // newest entry of this description
    int32_t next_desc = NO_RECORD;           // next description of the same bucket
};

// 46 bytes in a store data file, one per reference of a block.
struct EntryRecord {
    uint8_t resolved = 0;                          // 0, or the pass that paired it
    std::array<char, REF_TEXT_LEN + 1> ref_text{}; // own location, NUL-terminated
    int16_t xref_x = 0;                            // where xref texts begin
    int16_t xref_y = 0;
    int16_t slot_offset = 0;       // word offset of the reference slot in the block
    int16_t block_index = 0;       // word index of the block record in the drawing
    int16_t block_word15 = -1;     // word 15 of a type-7 block, else -1
    int16_t shape = 0;
    int16_t ref_number = 0;        // 1 to the block's reference count
    int16_t class_ = 0;            // the block's record type, 7 or 8
    int16_t placed = 0;            // placed-destination count
    int32_t next_in_drawing = NO_RECORD;
    int32_t desc_offset = NO_RECORD;
    int32_t fileinfo_offset = NO_RECORD;
    int32_t next_in_desc = NO_RECORD;
};

// 68 bytes in fileinfo.dat, one per drawing with at least one entry.
struct FileinfoRecord {
    std::array<char, F_NAME_SIZE> f_name{};   // the drawing path, NUL-terminated
    int32_t first_output = NO_RECORD;         // in ouptfile.dat
    int32_t first_input = NO_RECORD;          // in inptfile.dat
    int32_t next = NO_RECORD;                 // the fileinfo record created before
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

// Writes reach the file in pages of this size, once enough have changed, at
// flush_work_files and close_work_files, and when the program ends.
constexpr int32_t WORK_PAGE_SIZE = 4096;
constexpr size_t MAX_DIRTY_PAGES = 256;

// One work file: the open file and a copy of its bytes.
struct WorkFile {
    std::string name;        // as opened, for messages
    std::string host;        // where it was made, for the deletion at the end
    dos::BinaryFile file;
    std::string image;       // the file's bytes
    std::vector<bool> dirty; // pages of image not yet in the file
    size_t dirty_count = 0;

    int32_t size() const { return static_cast<int32_t>(image.size()); }
    // false when the bytes are not all there.
    bool read_at(int32_t offset, void* buf, size_t n) const;
    // Writes into the copy; the file follows (see WORK_PAGE_SIZE). A write
    // that fails is fatal.
    void write_at(int32_t offset, const void* buf, size_t n);
    // Appends at the end; the offset written at.
    int32_t append(const void* buf, size_t n);
    // Brings the file up to date with the copy: true, or false (nothing
    // reported) when a write failed.
    bool flush();
};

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

// A store: its index and its data file, and the in-memory description index.
struct Store {
    WorkFile index;
    WorkFile data;
    DescIndex by_desc;
    bool by_desc_valid = true;   // false once a record's text was rewritten
};

// The whole database: the state of this module.
struct WorkDb {
    Store input;
    Store output;
    WorkFile fileinfo;
    int32_t fileinfo_head = NO_RECORD;   // newest fileinfo record
    std::unordered_map<std::string, int32_t> fileinfo_by_path;
};

WorkDb& work_db();
// Closes whatever is open and starts from an empty state (tests).
void reset_work_db();

// Opens (creating or emptying) the five work files in the current directory,
// in order; a failure prints "Unable to open %s\n" and ends the run (1).
void open_work_files();
// Fills both store indexes with 64 empty buckets, written alternately.
void init_store_indexes();
// Writes out whatever the files still lack; fatal when a write fails.
void flush_work_files();
// Flushes and closes the five files.
void close_work_files();
// Deletes the five work files where they were made, whatever the current
// directory is by then.
void delete_work_files();

// White space: blank, TAB, LF, VT, FF and CR.
inline bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A description reduced to the form under which equal ones are identical:
// leading white space dropped, each run of white space down to its last
// character.
std::string fold_description(std::string_view desc);

int hash_description(std::string_view desc);
// 0 when equal, 1 otherwise.
int same_description(std::string_view a, std::string_view b);
int is_blank_description(std::string_view desc);

// 2 and the stored record and its offset when the store holds an equal
// description; 1 (outputs untouched) when it holds none.
int find_description(Store& store, std::string_view desc, DescriptionRecord& record, int32_t& offset);

// Files one entry under record.desc (see the calling order in link_to_fileinfo).
void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store);
void write_description_at(int32_t offset, const DescriptionRecord& record, Store& store);
void write_entry_at(int32_t offset, const EntryRecord& entry, WorkFile& data);
// Links the entry add_entry has just filed into its drawing's fileinfo record;
// direction 'I' for the input store, anything else for the output store.
void link_to_fileinfo(std::string_view path, EntryRecord& entry, const DescriptionRecord& record,
                      char direction);

// Readers for the walks of the later phases; a record that is not there is
// fatal ("Error on work file").
int32_t read_bucket(Store& store, int bucket);
DescriptionRecord read_description_at(const Store& store, int32_t offset);
EntryRecord read_entry_at(const WorkFile& data, int32_t offset);
FileinfoRecord read_fileinfo_at(int32_t offset);

// Queries shared by the table build, the resolution and the listing.
// 1 when the output store holds an entry of an equal description in a drawing
// of the same module as the path (the drawing itself included).
int is_duplicate_output(std::string_view desc, std::string_view path);
// 1 when the input store holds a class-7 entry of an equal description in a
// drawing of the same module as the path.
int is_class7_in_module(std::string_view desc, std::string_view path);

}  // namespace qlx
