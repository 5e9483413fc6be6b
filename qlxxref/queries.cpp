/*
 * Answers whether a description already has an entry in a given module, in the output store for
 * duplicates and in the input store for class 7. Both questions share one search, which differs
 * only in the store and the entry test.
 */
#include "qlxxref/queries.h"

#include "dos/names.h"
#include "qlxxref/workdb.h"

namespace qlx {

bool same_module(std::string_view path_a, std::string_view path_b) {
    // Only the first five characters of the file name count, not the directory: ABCDE01 and
    // ABCDE02 are one module. A shorter name is compared whole.
    return dos::file_name_part(path_a).substr(0, 5) == dos::file_name_part(path_b).substr(0, 5);
}

namespace {

// 1 when the store holds an entry of an equal description that `wanted`
// admits, in a drawing of the same module as the path.
int entry_in_module(Store& store, std::string_view desc, std::string_view path, bool (*wanted)(const EntryRecord&),
                    DescLookup& lookup) {
    lookup.result = find_description(store, desc, lookup.record, lookup.offset);
    // The chain is followed only on result 2. The lookup stays filled either way, so a caller that
    // passed its own can use it after a 0.
    if (lookup.result != 2) return 0;
    for (int32_t at = lookup.record.first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(store.data, at);
        FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
        if (wanted(e) && same_module(f_name_text(info), path)) return 1;
        at = e.next_in_desc;
    }
    return 0;
}

}  // namespace

int is_duplicate_output(std::string_view desc, std::string_view path, DescLookup& lookup) {
    return entry_in_module(
        work_db().output, desc, path, [](const EntryRecord&) { return true; }, lookup);
}

int is_duplicate_output(std::string_view desc, std::string_view path) {
    DescLookup lookup;
    return is_duplicate_output(desc, path, lookup);
}

int is_class7_in_module(std::string_view desc, std::string_view path) {
    DescLookup lookup;
    return entry_in_module(
        work_db().input, desc, path, [](const EntryRecord& e) { return e.class_ == 7; }, lookup);
}

}  // namespace qlx
