/*
 * Keeps the run's references in five mirrored files: two stores, in which a bucket index heads
 * chains of descriptions and each description heads a chain of entries, and a list of drawings.
 * open_work_files and init_store_indexes come first, because a lookup in an index without bucket
 * heads is fatal. A reference is then filed by add_entry, which leaves the entry's offset in
 * record.first_entry, and by link_to_fileinfo, which uses that offset to rewrite the same entry
 * with its drawing links. The functions share the one WorkDb of work_db(), including the lookup
 * answers remembered there until something is filed.
 */
#include "qlxxref/workdb.h"

#include <algorithm>
#include <cstdio>

#include "common/little_endian.h"
#include "dos/files.h"
#include "dos/nofollow.h"
#include "qlxxref/log.h"

namespace qlx {
namespace {

void close_file(WorkFile& f) {
    if (f.file.is_open()) {
        // The flush must precede the close: on a closed file flush writes nothing and still
        // returns true.
        if (!f.flush()) work_file_error(f);
        f.file.close();
    }
}

WorkFile* all_files(WorkDb& db, int i) {
    WorkFile* files[5] = {&db.input.index, &db.input.data, &db.output.index, &db.output.data, &db.fileinfo};
    return files[i];
}

// Whatever is still held back reaches the files when the program ends, also
// after a fatal end; a failure then can only be noted.
struct FlushAtExit {
    WorkDb* db;
    ~FlushAtExit() {
        for (int i = 0; i < 5; ++i) {
            WorkFile* f = all_files(*db, i);
            if (f->file.is_open() && !f->flush()) std::fprintf(stderr, "Error on work file %s\n", f->name.c_str());
        }
    }
};

void open_file(WorkFile& f, const char* name) {
    // The old image and its dirty pages must go, or they would pass for the content of the new,
    // empty file.
    f = WorkFile{};
    f.name = name;
    // Made anew in the start directory, never through a planted link.
    f.file = dos::create_no_follow(name, f.host);
    if (!f.file.is_open()) {
        screen_message("Unable to open %s\n", name);
        fatal_exit(1);
    }
}

DescriptionRecord read_desc_checked(const Store& store, int32_t offset, bool& ok) {
    uint8_t buf[DESC_RECORD_SIZE];
    ok = store.data.read_at(offset, buf, sizeof buf);
    return ok ? decode_description(buf) : DescriptionRecord{};
}

// The walk of one bucket chain, newest description first.
int32_t walk_bucket_chain(const Store& store, int32_t head, std::string_view desc, DescriptionRecord& found) {
    for (int32_t at = head; at != NO_RECORD;) {
        DescriptionRecord r = read_description_at(store, at);
        // A result of 0 means equal.
        if (same_description(desc, desc_text(r)) == 0) {
            found = r;
            return at;
        }
        at = r.next_desc;
    }
    return NO_RECORD;
}

}  // namespace

WorkDb& work_db() {
    static WorkDb db;
    // Constructed after db and therefore destroyed before it, so the destructor still finds the
    // files alive.
    static FlushAtExit at_exit{&db};
    return db;
}

void reset_work_db() {
    close_work_files();
    work_db() = WorkDb{};
}

void open_work_files() {
    WorkDb& db = work_db();
    // Closing first writes out the held-back pages; the assignment below would drop them.
    close_work_files();
    db = WorkDb{};
    WorkFile* files[5] = {&db.input.index, &db.input.data, &db.output.index, &db.output.data, &db.fileinfo};
    for (int i = 0; i < 5; ++i) open_file(*files[i], WORK_FILE_NAMES[i]);
}

void init_store_indexes() {
    WorkDb& db = work_db();
    uint8_t empty[4];
    qpt::put_le32(empty, static_cast<uint32_t>(NO_RECORD));
    for (int b = 0; b < NUM_BUCKETS; ++b) {
        // Bucket 63 lands at bytes 252 to 255, which brings the index to the 256 bytes
        // find_description requires before it uses the in-memory index.
        db.input.index.write_at(4 * b, empty, 4);
        db.output.index.write_at(4 * b, empty, 4);
    }
    db.fileinfo_head = NO_RECORD;
}

void flush_work_files() {
    WorkDb& db = work_db();
    for (int i = 0; i < 5; ++i)
        if (!all_files(db, i)->flush()) work_file_error(*all_files(db, i));
}

void close_work_files() {
    WorkDb& db = work_db();
    close_file(db.input.index);
    close_file(db.input.data);
    close_file(db.output.index);
    close_file(db.output.data);
    close_file(db.fileinfo);
}

void delete_work_files() {
    WorkDb& db = work_db();
    // The host names survive close_work_files but not reset_work_db, so the deletion has to come
    // before a reset. An empty name marks a file that was not made.
    const WorkFile* files[5] = {&db.input.index, &db.input.data, &db.output.index, &db.output.data, &db.fileinfo};
    for (const WorkFile* f : files)
        if (!f->host.empty()) dos::remove_host(f->host);
}

int32_t read_bucket(Store& store, int bucket) {
    uint8_t buf[4];
    // The range is tested before the offset is computed; a bucket outside 0 to 63 ends the run
    // just as a failed read does.
    if (bucket < 0 || bucket >= NUM_BUCKETS || !store.index.read_at(4 * bucket, buf, 4)) work_file_error(store.index);
    return qpt::get_le32s(buf);
}

namespace {

// Both marks lie below NO_RECORD (-1), so neither can be mistaken for an offset or a chain end.
constexpr int32_t PARTNER_UNKNOWN = INT32_MIN;
constexpr int32_t PARTNER_NONE = INT32_MIN + 1;

// A filed description changes what the other store's answers would be.
void forget_partners() {
    // Each store's memo holds first entries of the other store, so filing in one makes the other's
    // memo stale. Clearing both spares the callers from telling which.
    WorkDb& db = work_db();
    db.input.partner_first.clear();
    db.output.partner_first.clear();
}

}  // namespace

bool find_partner_description(Store& own, int32_t own_offset, std::string_view desc, Store& other,
                              int32_t& first_entry) {
    DescriptionRecord found;
    int32_t at;
    // Without an offset of its own the description has no memo slot, so the other store is asked
    // every time.
    if (own_offset < 0) {
        if (find_description(other, desc, found, at) != 2) return false;
        first_entry = found.first_entry;
        return true;
    }
    // Descriptions at 46 and 132 get slots 1 and 3; the entries between them merely leave slots
    // unused.
    auto slot = static_cast<size_t>(own_offset / DESC_RECORD_SIZE);
    std::vector<int32_t>& memo = own.partner_first;
    if (memo.size() <= slot)
        memo.resize(std::max(slot, static_cast<size_t>(own.data.size() / DESC_RECORD_SIZE)) + 1, PARTNER_UNKNOWN);
    // A miss is remembered too, as PARTNER_NONE, so it also costs only one lookup.
    if (memo[slot] == PARTNER_UNKNOWN)
        memo[slot] = find_description(other, desc, found, at) == 2 ? found.first_entry : PARTNER_NONE;
    if (memo[slot] == PARTNER_NONE) return false;
    first_entry = memo[slot];
    return true;
}

int find_description(Store& store, std::string_view desc, DescriptionRecord& record, int32_t& offset) {
    desc = field_text(desc.data(), desc.size());
    DescriptionRecord found;
    int32_t at = NO_RECORD;
    // A whole index has every bucket; the in-memory index then needs none.
    if (store.by_desc_valid && store.index.size() >= INDEX_FILE_SIZE) {
        // Within a store no two records are equal, so the index gives what
        // the chain walk would.
        char folded[DESC_LEN];
        size_t n = fold_description_into(desc, folded);
        std::string_view want(folded, n);
        // A text whose folded form exceeds the 30-character buffer is not searched for and counts
        // as not found.
        if (n <= DESC_LEN)
            at = store.by_desc.find(want, [&](int32_t filed) {
                bool ok;
                // found keeps the last record read, so when the search stops at a match it already
                // holds the record to return.
                found = read_desc_checked(store, filed, ok);
                if (!ok) work_file_error(store.data);
                char text[DESC_LEN];
                size_t m = fold_description_into(desc_text(found), text);
                return std::string_view(text, std::min<size_t>(m, DESC_LEN)) == want;
            });
    } else {
        // Taken when a rewritten text has made the in-memory index stale, or when the index file
        // is short.
        int bucket = hash_description(desc);
        uint8_t buf[4];
        if (!store.index.read_at(4 * bucket, buf, 4)) {
            screen_message("PROB: %.*s %d\n", static_cast<int>(desc.size()), desc.data(), 4 * bucket);
            log_message("Error on index read ... Exiting\n");
            fatal_exit(1);
        }
        at = walk_bucket_chain(store, qpt::get_le32s(buf), desc, found);
    }
    if (at == NO_RECORD) return 1;
    record = found;
    offset = at;
    return 2;
}

void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store) {
    DescLookup lookup;
    lookup.result = find_description(store, desc_text(record), lookup.record, lookup.offset);
    add_entry(record, entry, store, lookup);
}

// The lookup must be fresh: after another filing, a stale miss could file a description twice, and
// a stale hit could put back an old first_entry and lose entries from the chain.
void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store, const DescLookup& lookup) {
    forget_partners();
    DescriptionRecord stored = lookup.record;
    int32_t d = lookup.offset;
    uint8_t ebuf[ENTRY_RECORD_SIZE];
    if (lookup.result == 1) {
        int32_t e = store.data.size();
        // The description goes directly behind its first entry, so its offset is known in advance:
        // with 86 bytes in the file, the entry goes to 86 and the description to 132.
        // entry.next_in_desc is written as passed in, so it must be NO_RECORD for the chain to end
        // here.
        entry.desc_offset = e + ENTRY_RECORD_SIZE;
        encode(entry, ebuf);
        store.data.append(ebuf, sizeof ebuf);
        record.first_entry = e;
        int bucket = hash_description(desc_text(record));
        uint8_t bbuf[4];
        if (!store.index.read_at(4 * bucket, bbuf, 4)) {
            log_message("Error in index file ... Exiting\n");
            fatal_exit(1);
        }
        // The old bucket head becomes the successor before the index is pointed at the new record;
        // otherwise the rest of the chain would be lost.
        record.next_desc = qpt::get_le32s(bbuf);
        uint8_t dbuf[DESC_RECORD_SIZE];
        encode(record, dbuf);
        int32_t at = store.data.append(dbuf, sizeof dbuf);
        qpt::put_le32(bbuf, static_cast<uint32_t>(at));
        store.index.write_at(4 * bucket, bbuf, 4);
        store.by_desc.insert(fold_description(desc_text(record)), at);
    } else {
        int32_t e = store.data.size();
        // The new entry goes to the front: if the description's first entry is 0 and the file
        // holds 86 bytes, the entry at 86 points on to 0 and first_entry becomes 86. Only the
        // stored description is rewritten; the caller's record just receives the offset.
        entry.next_in_desc = stored.first_entry;
        stored.first_entry = e;
        record.first_entry = e;
        entry.desc_offset = d;
        encode(entry, ebuf);
        store.data.append(ebuf, sizeof ebuf);
        write_description_at(d, stored, store);
    }
}

void write_description_at(int32_t offset, const DescriptionRecord& record, Store& store) {
    forget_partners();
    if (store.by_desc_valid) {
        bool ok;
        DescriptionRecord old = read_desc_checked(store, offset, ok);
        // The in-memory index is keyed by folded text, so a change to the links alone leaves it
        // valid. Once false, the flag stays so until the database is started anew.
        if (!ok || fold_description(desc_text(old)) != fold_description(desc_text(record))) store.by_desc_valid = false;
    }
    uint8_t buf[DESC_RECORD_SIZE];
    encode(record, buf);
    store.data.write_at(offset, buf, sizeof buf);
}

void write_entry_at(int32_t offset, const EntryRecord& entry, WorkFile& data) {
    uint8_t buf[ENTRY_RECORD_SIZE];
    encode(entry, buf);
    data.write_at(offset, buf, sizeof buf);
}

void link_to_fileinfo(std::string_view path, EntryRecord& entry, const DescriptionRecord& record, char direction) {
    WorkDb& db = work_db();
    FileinfoRecord info;
    int32_t at;
    // Exact, whole-path equality, as the walk of the fileinfo list compares;
    // a path longer than the field compares by what the field keeps.
    std::string key(path.substr(0, F_NAME_SIZE - 1));
    auto it = db.fileinfo_by_path.find(key);
    if (it != db.fileinfo_by_path.end()) {
        at = it->second;
        info = read_fileinfo_at(at);
    } else {
        set_field(info.f_name.data(), info.f_name.size(), key);
        // A new drawing goes to the front of the list; its record reaches the file only at the end
        // of this function, with its first entry already linked.
        info.next = db.fileinfo_head;
        at = db.fileinfo.size();
        db.fileinfo_head = at;
        db.fileinfo_by_path.emplace(key, at);
    }
    entry.fileinfo_offset = at;
    if (direction == 'I') {
        // The entry was filed without its drawing links, so it is written again in place. If
        // first_input was 0 and the entry lies at 86, the entry points on to 0 and first_input
        // becomes 86.
        entry.next_in_drawing = info.first_input;
        info.first_input = record.first_entry;
        write_entry_at(record.first_entry, entry, db.input.data);
    } else {
        entry.next_in_drawing = info.first_output;
        info.first_output = record.first_entry;
        write_entry_at(record.first_entry, entry, db.output.data);
    }
    uint8_t buf[FILEINFO_RECORD_SIZE];
    encode(info, buf);
    // Needed for a known drawing as well, because the head of one of its two chains has moved.
    db.fileinfo.write_at(at, buf, sizeof buf);
}

DescriptionRecord read_description_at(const Store& store, int32_t offset) {
    bool ok;
    DescriptionRecord r = read_desc_checked(store, offset, ok);
    if (!ok) work_file_error(store.data);
    return r;
}

EntryRecord read_entry_at(const WorkFile& data, int32_t offset) {
    uint8_t buf[ENTRY_RECORD_SIZE];
    if (!data.read_at(offset, buf, sizeof buf)) work_file_error(data);
    return decode_entry(buf);
}

FileinfoRecord read_fileinfo_at(int32_t offset) {
    const WorkFile& f = work_db().fileinfo;
    uint8_t buf[FILEINFO_RECORD_SIZE];
    if (!f.read_at(offset, buf, sizeof buf)) work_file_error(f);
    return decode_fileinfo(buf);
}

}  // namespace qlx
