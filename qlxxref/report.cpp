/*
 * Walks both stores from bucket to description to entry and logs the entries whose resolved field
 * is still 0, finding each one's drawing through its fileinfo record. Inputs are judged one by
 * one, while an output's wording depends on the whole chain of its description, which chain_status
 * sums up first. The chains are linked by file offsets and end at NO_RECORD.
 */
#include "qlxxref/report.h"

#include <string>

#include "qlxxref/log.h"

namespace qlx {
namespace {

// Gives printf-style calls a NUL-terminated copy; the temporary lives until the call that uses it
// has finished.
std::string text(std::string_view v) { return std::string(v); }

// Word index in the drawing image: a block at word 540 with its slot at offset 12 gives 552.
int slot_word(const EntryRecord& e) { return e.block_index + e.slot_offset; }

void mark_store(Store& store, std::string_view desc) {
    DescriptionRecord r;
    int32_t d;
    // Only a result of 2 is taken as found, so a description that one store lacks is passed over
    // there without a message.
    if (find_description(store, desc, r, d) != 2) return;
    for (int32_t at = r.first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(store.data, at);
        FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
        mark_reference(f_name_text(info), slot_word(e));
        at = e.next_in_desc;
    }
}

}  // namespace

// The resolved field holds the number of the pass that paired the entry, so any nonzero value
// counts: 1, 0, 2 is mixed, and 2, 1 is all resolved.
int chain_status(const Store& store, int32_t first_entry) {
    bool resolved = false, unresolved = false;
    for (int32_t at = first_entry; at != NO_RECORD;) {
        EntryRecord e = read_entry_at(store.data, at);
        (e.resolved ? resolved : unresolved) = true;
        at = e.next_in_desc;
    }
    // Must be tested first, or a mixed chain would pass for a fully resolved one.
    if (resolved && unresolved) return CHAIN_MIXED;
    if (resolved) return CHAIN_ALL_RESOLVED;
    return unresolved ? CHAIN_NONE_RESOLVED : CHAIN_EMPTY;
}

void mark_reference(std::string_view, int) {}

void mark_duplicates(std::string_view desc) {
    WorkDb& db = work_db();
    mark_store(db.input, desc);
    mark_store(db.output, desc);
}

void report_unresolved(bool loop_scope) {
    WorkDb& db = work_db();
    for (int b = 0; b < NUM_BUCKETS; ++b) {
        for (int32_t d = read_bucket(db.input, b); d != NO_RECORD;) {
            DescriptionRecord r = read_description_at(db.input, d);
            for (int32_t at = r.first_entry; at != NO_RECORD;) {
                EntryRecord e = read_entry_at(db.input.data, at);
                if (e.resolved == 0) {
                    FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
                    log_message("Unresolved Input %30.30s %s In File %s\n", text(desc_text(r)).c_str(),
                                text(ref_text(e)).c_str(), text(f_name_text(info)).c_str());
                    if (loop_scope) mark_reference(f_name_text(info), slot_word(e));
                }
                at = e.next_in_desc;
            }
            d = r.next_desc;
        }
    }
    for (int b = 0; b < NUM_BUCKETS; ++b) {
        for (int32_t d = read_bucket(db.output, b); d != NO_RECORD;) {
            DescriptionRecord r = read_description_at(db.output, d);
            int status = chain_status(db.output, r.first_entry);
            // An empty chain gets through here as well, but the loop below then has nothing to
            // report.
            if (status != CHAIN_ALL_RESOLVED) {
                for (int32_t at = r.first_entry; at != NO_RECORD;) {
                    EntryRecord e = read_entry_at(db.output.data, at);
                    if (e.resolved == 0) {
                        FileinfoRecord info = read_fileinfo_at(e.fileinfo_offset);
                        // In a mixed chain another output of the same description did find a
                        // partner, so the one left over counts as a duplicate. Resolved values of
                        // 1, 0, 0 give two "Duplicate" lines.
                        const char* kind = status == CHAIN_MIXED ? "Duplicate" : "Unresolved";
                        log_message("%s Output %30.30s %s In File %s\n", kind, text(desc_text(r)).c_str(),
                                    text(ref_text(e)).c_str(), text(f_name_text(info)).c_str());
                        // Runs for every leftover output of a mixed chain, whatever loop_scope
                        // says, and covers the description's resolved entries too; loop_scope
                        // matters only for entries reported as unresolved.
                        if (status == CHAIN_MIXED)
                            mark_duplicates(desc_text(r));
                        else if (loop_scope)
                            mark_reference(f_name_text(info), slot_word(e));
                    }
                    at = e.next_in_desc;
                }
            }
            d = r.next_desc;
        }
    }
}

}  // namespace qlx
