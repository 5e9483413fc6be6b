#include "qlxxref/queries.h"

#include "dos/names.h"
#include "qlxxref/workdb.h"

namespace qlx {

bool same_module(std::string_view path_a, std::string_view path_b) {
    return dos::file_name_part(path_a).substr(0, 5) == dos::file_name_part(path_b).substr(0, 5);
}

int is_duplicate_output(std::string_view desc, std::string_view path) {
    WorkDb& db = work_db();
    DescriptionRecord r;
    int32_t d;
    if (find_description(db.output, desc, r, d) != 2) return 0;
    for (int32_t at = r.first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(db.output.data, at);
        FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
        if (same_module(f_name_text(info), path)) return 1;
        at = e.next_in_desc;
    }
    return 0;
}

int is_class7_in_module(std::string_view desc, std::string_view path) {
    WorkDb& db = work_db();
    DescriptionRecord r;
    int32_t d;
    if (find_description(db.input, desc, r, d) != 2) return 0;
    for (int32_t at = r.first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(db.input.data, at);
        FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
        if (e.class_ == 7 && same_module(f_name_text(info), path)) return 1;
        at = e.next_in_desc;
    }
    return 0;
}

}  // namespace qlx
