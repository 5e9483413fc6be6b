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
// Every work file is mirrored in memory (workfile.h): the chain walks read
// memory, and the writes reach the file in pages, so the file ends up
// holding exactly the bytes the record-by-record algorithms write.
// Descriptions and drawing paths are also indexed in memory (descindex.h); a
// lookup still returns what the bucket chain or the fileinfo list would give.
// The records themselves are in workrecord.h, the queries of the later
// phases in queries.h. Every read, write and seek is checked: a failure ends
// the run with "Error on work file %s ... Exiting" unless a routine has its
// own text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qlxxref/descindex.h"
#include "qlxxref/workfile.h"
#include "qlxxref/workrecord.h"

namespace qlx {

// A store: its index and its data file, and the in-memory description index.
struct Store {
    WorkFile index;
    WorkFile data;
    DescIndex by_desc;
    bool by_desc_valid = true;  // false once a record's text was rewritten
    // find_partner_description's answers, by own description offset / 40
    // (no two records start closer): the partner's first entry, or one of
    // the two marks below. Emptied whenever a description is filed.
    std::vector<int32_t> partner_first;
};

// The whole database: the state of this module.
struct WorkDb {
    Store input;
    Store output;
    WorkFile fileinfo;
    int32_t fileinfo_head = NO_RECORD;  // newest fileinfo record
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

// 2 and the stored record and its offset when the store holds an equal
// description; 1 (outputs untouched) when it holds none.
int find_description(Store& store, std::string_view desc, DescriptionRecord& record, int32_t& offset);

// For the description at own_offset in own (its text desc): true and the
// first entry of the equal description in other, or false when other holds
// none. The answer is kept until a description is next filed, so the later
// phases ask each one's store index once.
bool find_partner_description(Store& own, int32_t own_offset, std::string_view desc, Store& other,
                              int32_t& first_entry);

// find_description's answer: result 2 with the record and its offset, or 1.
struct DescLookup {
    int result = 1;
    DescriptionRecord record;
    int32_t offset = NO_RECORD;
};

// Files one entry under record.desc (see the calling order in link_to_fileinfo).
void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store);
// The same, given find_description's answer for record.desc in the store as
// it stands.
void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store, const DescLookup& lookup);
void write_description_at(int32_t offset, const DescriptionRecord& record, Store& store);
void write_entry_at(int32_t offset, const EntryRecord& entry, WorkFile& data);
// Links the entry add_entry has just filed into its drawing's fileinfo record;
// direction 'I' for the input store, anything else for the output store.
void link_to_fileinfo(std::string_view path, EntryRecord& entry, const DescriptionRecord& record, char direction);

// Readers for the walks of the later phases; a record that is not there is
// fatal ("Error on work file").
int32_t read_bucket(Store& store, int bucket);
DescriptionRecord read_description_at(const Store& store, int32_t offset);
EntryRecord read_entry_at(const WorkFile& data, int32_t offset);
FileinfoRecord read_fileinfo_at(int32_t offset);

}  // namespace qlx
