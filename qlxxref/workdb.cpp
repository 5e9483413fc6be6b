#include "qlxxref/workdb.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "dos/files.h"
#include "qlxxref/log.h"
#include "qlxxref/scan.h"

namespace qlx {
namespace {

[[noreturn]] void work_file_error(const WorkFile& f) {
    log_message("Error on work file %s ... Exiting\n", f.name.c_str());
    fatal_exit(1);
}

void put16(uint8_t* p, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}

void put32(uint8_t* p, int32_t v) {
    auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

int16_t get16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

int32_t get32(const uint8_t* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

void close_file(WorkFile& f) {
    if (f.file.is_open()) {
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
    f = WorkFile{};
    f.name = name;
    f.host = dos::host_path(name, true);
    if (!f.host.empty()) f.file = dos::BinaryFile::create(f.host);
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
        if (same_description(desc, desc_text(r)) == 0) {
            found = r;
            return at;
        }
        at = r.next_desc;
    }
    return NO_RECORD;
}

uint64_t hash_folded(std::string_view folded) {
    uint64_t h = 1469598103934665603ull;   // FNV-1a
    for (char c : folded) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// fold_description into a caller's buffer of DESC_LEN characters: the folded
// length, or DESC_LEN + 1 when the folded text does not fit.
size_t fold_into(std::string_view desc, char* out) {
    size_t n = 0, i = 0;
    while (i < desc.size() && is_white(desc[i])) ++i;
    for (; i < desc.size(); ++i) {
        if (is_white(desc[i]) && i + 1 < desc.size() && is_white(desc[i + 1])) continue;
        if (n == DESC_LEN) return DESC_LEN + 1;
        out[n++] = desc[i];
    }
    return n;
}

}  // namespace

size_t DescIndex::slot_of(uint64_t hash, std::string_view folded) const {
    size_t mask = slots_.size() - 1;
    for (size_t k = hash & mask;; k = (k + 1) & mask) {
        const Slot& s = slots_[k];
        if (s.offset == NO_RECORD ||
            (s.hash == hash && std::string_view(s.key.data(), s.len) == folded))
            return k;
    }
}

int32_t DescIndex::find(std::string_view folded) const {
    if (slots_.empty() || folded.size() > DESC_LEN) return NO_RECORD;
    return slots_[slot_of(hash_folded(folded), folded)].offset;
}

void DescIndex::insert(std::string_view folded, int32_t offset) {
    if (folded.size() > DESC_LEN || offset == NO_RECORD) return;
    // At most half full, so every probe ends at a free slot soon.
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 1024 : 2 * old.size(), Slot{});
        for (const Slot& s : old)
            if (s.offset != NO_RECORD) slots_[slot_of(s.hash, std::string_view(s.key.data(), s.len))] = s;
    }
    uint64_t hash = hash_folded(folded);
    Slot& s = slots_[slot_of(hash, folded)];
    if (s.offset != NO_RECORD) return;
    s.hash = hash;
    s.offset = offset;
    s.len = static_cast<uint8_t>(folded.size());
    std::memcpy(s.key.data(), folded.data(), folded.size());
    ++used_;
}

std::string_view field_text(const char* field, size_t size) {
    const void* nul = std::memchr(field, '\0', size);
    return std::string_view(field, nul ? static_cast<const char*>(nul) - field : size);
}

void set_field(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

void encode(const DescriptionRecord& r, uint8_t out[DESC_RECORD_SIZE]) {
    std::memcpy(out, r.desc.data(), 31);
    out[31] = r.spare;
    put32(out + 32, r.first_entry);
    put32(out + 36, r.next_desc);
}

void encode(const EntryRecord& r, uint8_t out[ENTRY_RECORD_SIZE]) {
    out[0] = r.resolved;
    std::memcpy(out + 1, r.ref_text.data(), 11);
    put16(out + 12, r.xref_x);
    put16(out + 14, r.xref_y);
    put16(out + 16, r.slot_offset);
    put16(out + 18, r.block_index);
    put16(out + 20, r.block_word15);
    put16(out + 22, r.shape);
    put16(out + 24, r.ref_number);
    put16(out + 26, r.class_);
    put16(out + 28, r.placed);
    put32(out + 30, r.next_in_drawing);
    put32(out + 34, r.desc_offset);
    put32(out + 38, r.fileinfo_offset);
    put32(out + 42, r.next_in_desc);
}

void encode(const FileinfoRecord& r, uint8_t out[FILEINFO_RECORD_SIZE]) {
    std::memcpy(out, r.f_name.data(), F_NAME_SIZE);
    put32(out + 56, r.first_output);
    put32(out + 60, r.first_input);
    put32(out + 64, r.next);
}

// Decoding closes every text field with a NUL, so a damaged record can never
// make a reader run past it.
DescriptionRecord decode_description(const uint8_t in[DESC_RECORD_SIZE]) {
    DescriptionRecord r;
    std::memcpy(r.desc.data(), in, 31);
    r.desc[DESC_LEN] = '\0';
    r.spare = in[31];
    r.first_entry = get32(in + 32);
    r.next_desc = get32(in + 36);
    return r;
}

EntryRecord decode_entry(const uint8_t in[ENTRY_RECORD_SIZE]) {
    EntryRecord r;
    r.resolved = in[0];
    std::memcpy(r.ref_text.data(), in + 1, 11);
    r.ref_text[REF_TEXT_LEN] = '\0';
    r.xref_x = get16(in + 12);
    r.xref_y = get16(in + 14);
    r.slot_offset = get16(in + 16);
    r.block_index = get16(in + 18);
    r.block_word15 = get16(in + 20);
    r.shape = get16(in + 22);
    r.ref_number = get16(in + 24);
    r.class_ = get16(in + 26);
    r.placed = get16(in + 28);
    r.next_in_drawing = get32(in + 30);
    r.desc_offset = get32(in + 34);
    r.fileinfo_offset = get32(in + 38);
    r.next_in_desc = get32(in + 42);
    return r;
}

FileinfoRecord decode_fileinfo(const uint8_t in[FILEINFO_RECORD_SIZE]) {
    FileinfoRecord r;
    std::memcpy(r.f_name.data(), in, F_NAME_SIZE);
    r.f_name[F_NAME_SIZE - 1] = '\0';
    r.first_output = get32(in + 56);
    r.first_input = get32(in + 60);
    r.next = get32(in + 64);
    return r;
}

bool WorkFile::read_at(int32_t offset, void* buf, size_t n) const {
    if (offset < 0 || static_cast<size_t>(offset) > image.size() || image.size() - offset < n) return false;
    std::memcpy(buf, image.data() + offset, n);
    return true;
}

void WorkFile::write_at(int32_t offset, const void* buf, size_t n) {
    if (offset < 0 || !file.is_open() || static_cast<int64_t>(offset) + static_cast<int64_t>(n) > INT32_MAX)
        work_file_error(*this);
    if (n == 0) return;
    // A write past the end leaves a hole of zero bytes, as the file does.
    if (image.size() < offset + n) image.resize(offset + n, '\0');
    std::memcpy(image.data() + offset, buf, n);
    size_t last = (offset + n - 1) / WORK_PAGE_SIZE;
    if (dirty.size() <= last) dirty.resize(last + 1, false);
    for (size_t page = offset / WORK_PAGE_SIZE; page <= last; ++page) {
        if (!dirty[page]) ++dirty_count;
        dirty[page] = true;
    }
    if (dirty_count > MAX_DIRTY_PAGES && !flush()) work_file_error(*this);
}

bool WorkFile::flush() {
    if (!file.is_open()) return true;
    bool ok = true;
    for (size_t page = 0; page < dirty.size() && dirty_count > 0;) {
        if (!dirty[page]) {
            ++page;
            continue;
        }
        size_t end = page;
        while (end < dirty.size() && dirty[end]) dirty[end++] = false;
        dirty_count -= end - page;
        size_t from = page * WORK_PAGE_SIZE;
        size_t to = std::min(end * WORK_PAGE_SIZE, image.size());
        if (from < to && !file.write_at(static_cast<int64_t>(from), image.data() + from, to - from)) ok = false;
        page = end;
    }
    return ok;
}

int32_t WorkFile::append(const void* buf, size_t n) {
    int32_t at = size();
    write_at(at, buf, n);
    return at;
}

WorkDb& work_db() {
    static WorkDb db;
    static FlushAtExit at_exit{&db};
    return db;
}

void reset_work_db() {
    close_work_files();
    work_db() = WorkDb{};
}

void open_work_files() {
    WorkDb& db = work_db();
    close_work_files();
    db = WorkDb{};
    WorkFile* files[5] = {&db.input.index, &db.input.data, &db.output.index, &db.output.data, &db.fileinfo};
    for (int i = 0; i < 5; ++i) open_file(*files[i], WORK_FILE_NAMES[i]);
}

void init_store_indexes() {
    WorkDb& db = work_db();
    uint8_t empty[4];
    put32(empty, NO_RECORD);
    for (int b = 0; b < NUM_BUCKETS; ++b) {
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
    const WorkFile* files[5] = {&db.input.index, &db.input.data, &db.output.index, &db.output.data, &db.fileinfo};
    for (const WorkFile* f : files)
        if (!f->host.empty()) dos::remove_host(f->host);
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

int32_t read_bucket(Store& store, int bucket) {
    uint8_t buf[4];
    if (bucket < 0 || bucket >= NUM_BUCKETS || !store.index.read_at(4 * bucket, buf, 4)) work_file_error(store.index);
    return get32(buf);
}

int find_description(Store& store, std::string_view desc, DescriptionRecord& record, int32_t& offset) {
    desc = field_text(desc.data(), desc.size());
    int bucket = hash_description(desc);
    uint8_t buf[4];
    if (!store.index.read_at(4 * bucket, buf, 4)) {
        screen_message("PROB: %.*s %d\n", static_cast<int>(desc.size()), desc.data(), 4 * bucket);
        log_message("Error on index read ... Exiting\n");
        fatal_exit(1);
    }
    int32_t head = get32(buf);
    DescriptionRecord found;
    int32_t at = NO_RECORD;
    if (store.by_desc_valid) {
        // Within a store no two records are equal, so the index gives what
        // the chain walk would.
        char folded[DESC_LEN];
        size_t n = fold_into(desc, folded);
        int32_t filed = n > DESC_LEN ? NO_RECORD : store.by_desc.find(std::string_view(folded, n));
        if (filed != NO_RECORD) {
            bool ok;
            found = read_desc_checked(store, filed, ok);
            if (!ok) work_file_error(store.data);
            at = filed;
        }
    } else {
        at = walk_bucket_chain(store, head, desc, found);
    }
    if (at == NO_RECORD) return 1;
    record = found;
    offset = at;
    return 2;
}

void add_entry(DescriptionRecord& record, EntryRecord& entry, Store& store) {
    DescriptionRecord stored;
    int32_t d = NO_RECORD;
    uint8_t ebuf[ENTRY_RECORD_SIZE];
    if (find_description(store, desc_text(record), stored, d) == 1) {
        int32_t e = store.data.size();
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
        record.next_desc = get32(bbuf);
        uint8_t dbuf[DESC_RECORD_SIZE];
        encode(record, dbuf);
        int32_t at = store.data.append(dbuf, sizeof dbuf);
        put32(bbuf, at);
        store.index.write_at(4 * bucket, bbuf, 4);
        store.by_desc.insert(fold_description(desc_text(record)), at);
    } else {
        int32_t e = store.data.size();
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
    if (store.by_desc_valid) {
        bool ok;
        DescriptionRecord old = read_desc_checked(store, offset, ok);
        if (!ok || fold_description(desc_text(old)) != fold_description(desc_text(record)))
            store.by_desc_valid = false;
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

void link_to_fileinfo(std::string_view path, EntryRecord& entry, const DescriptionRecord& record,
                      char direction) {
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
        info.next = db.fileinfo_head;
        at = db.fileinfo.size();
        db.fileinfo_head = at;
        db.fileinfo_by_path.emplace(key, at);
    }
    entry.fileinfo_offset = at;
    if (direction == 'I') {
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
