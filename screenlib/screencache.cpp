/*
 * Keeps loaded screens in a list ordered by last use and carries their field values to and from a
 * store file when they leave and return. Entries move between a free list and the cache list,
 * while the field records of each screen form one unbroken run in the shared slots. Taking an
 * entry, a slot or memory may evict the screen at the tail, so counts and positions read before
 * such a call can be out of date after it. The head is never evicted, which protects the screen
 * being loaded. Without a successful create_field_store, evicted values are simply lost.
 */
#include "screenlib/screencache.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/little_endian.h"
#include "dos/binfile.h"
#include "dos/nofollow.h"
#include "screenlib/libsettings.h"
#include "screenlib/messages.h"

namespace scr {

// Frees the chain in a loop: each node has given up its successor before it is destroyed, so a
// long chain does not nest one destructor call per node.
field_label::~field_label() {
    while (next) next = std::move(next->next);
}

data_value::~data_value() {
    while (next) next = std::move(next->next);
}

const char* choice_text(const choice_window& cw, int i) {
    if (i < 0 || i >= static_cast<int>(cw.texts.size()) || !cw.texts[i]) return nullptr;
    return cw.texts[i]->c_str();
}

const char* first_data_value(const choice_window& cw, int i) {
    if (i < 0 || i >= static_cast<int>(cw.data.size()) || !cw.data[i]) return nullptr;
    return cw.data[i]->text.c_str();
}

ScreenCacheState& screen_cache_state() {
    static ScreenCacheState state;
    return state;
}

void reset_screen_cache() {
    ScreenCacheState& s = screen_cache_state();
    s.entries = {};
    for (auto& slot : s.slots) slot.reset();
    s.free_list = nullptr;
    s.cache_list = nullptr;
    s.slots_in_use = 0;
    s.failing_allocations = 0;
    // Makes the next ensure_cache_ready rebuild the free list, which is empty until then.
    s.ready = false;
}

void screen_test_fail_allocations(int n) { screen_cache_state().failing_allocations = n; }

void count_reader_allocation() {
    // Counts down per attempt: with 2 set, reader_alloc fails twice, evicting a screen after each
    // failure, and succeeds on the third try if two could be evicted.
    int& n = screen_cache_state().failing_allocations;
    if (n > 0) {
        --n;
        throw std::bad_alloc();
    }
}

// ---------------------------------------------------------------- the cache

void ensure_cache_ready() {
    ScreenCacheState& s = screen_cache_state();
    if (s.ready) return;
    s.free_list = nullptr;
    // Runs backwards so that the free list begins with entries[0].
    for (int i = SCREEN_CACHE_SIZE - 1; i >= 0; --i) {
        s.entries[i].next = s.free_list;
        s.free_list = &s.entries[i];
    }
    s.cache_list = nullptr;
    s.slots_in_use = 0;
    s.ready = true;
}

namespace {

// Walks the links themselves, so the head needs no special case. An entry of the free list must
// not be passed: clearing its next would cut that list short.
void unlink_entry(screen_cache_entry* e) {
    screen_cache_entry** p = &screen_cache_state().cache_list;
    while (*p && *p != e) p = &(*p)->next;
    if (*p) *p = e->next;
    e->next = nullptr;
}

screen_cache_entry* cache_tail() {
    screen_cache_entry* e = screen_cache_state().cache_list;
    while (e && e->next) e = e->next;
    return e;
}

// Empties a record for reuse by another screen; the record itself stays allocated in its slot. The
// window of the choices has to be released before the choices that hold it are destroyed.
void give_back_field(screen_field& f) {
    f.text_block.reset();
    f.value = f.edit = f.default_text = f.original = f.spare = f.help_name = nullptr;
    f.labels.reset();
    if (f.choices) kit::kit_window_release(f.choices->window);
    f.choices.reset();
    f.message = nullptr;
    f.check = nullptr;
    kit::kit_window_release(f.window);
}

}  // namespace

screen_cache_entry* find_cached_screen(int file, int screen) {
    for (screen_cache_entry* e = screen_cache_state().cache_list; e; e = e->next)
        if (e->file == file && e->screen == screen) return e;
    return nullptr;
}

screen_cache_entry* cache_head() { return screen_cache_state().cache_list; }

screen_cache_entry* find_screen_of_table(screen_field* const* table) {
    if (!table) return nullptr;
    for (screen_cache_entry* e = screen_cache_state().cache_list; e; e = e->next) {
        screen_field* const* first = e->fields.data();
        // A pointer into the middle of the table is accepted too, such as the start of a later
        // page. Counting at least one field lets a screen without fields be found by its table's
        // first address.
        if (table >= first && table < first + std::max<int>(e->total_fields, 1)) return e;
    }
    return nullptr;
}

screen_cache_entry* cache_lookup_to_head(int file, int screen) {
    screen_cache_entry* e = find_cached_screen(file, screen);
    if (!e) return nullptr;
    unlink_entry(e);
    e->next = screen_cache_state().cache_list;
    screen_cache_state().cache_list = e;
    return e;
}

screen_cache_entry* cache_take_entry(int file, int screen) {
    ScreenCacheState& s = screen_cache_state();
    if (!s.free_list) evict_screen();
    screen_cache_entry* e = s.free_list;
    if (!e) return nullptr;
    s.free_list = e->next;
    e->file = static_cast<std::int16_t>(file);
    e->screen = static_cast<std::int16_t>(screen);
    e->first_slot.fill(-1);
    e->field_count.fill(0);
    for (auto& t : e->title) t.reset();
    e->geometry = {};
    e->fields.fill(nullptr);
    e->total_fields = 0;
    // Read after the possible eviction, which lowers slots_in_use. The slots taken next must all
    // be for this screen, or its fields would not be the run that remove_entry expects from here.
    e->pool_base = static_cast<std::int16_t>(s.slots_in_use);
    e->next = s.cache_list;
    s.cache_list = e;
    return e;
}

screen_field* cache_take_slot() {
    ScreenCacheState& s = screen_cache_state();
    if (s.slots_in_use >= MAX_SCREEN_FIELDS) evict_screen();
    // Checked again because the eviction may have been refused, or the evicted screen may have had
    // no fields.
    if (s.slots_in_use >= MAX_SCREEN_FIELDS) return nullptr;
    if (!s.slots[s.slots_in_use]) {
        auto made = reader_alloc([] { return std::make_unique<screen_field>(); });
        // An eviction on the way moves the used slots down; the slot that
        // is next then holds an evicted screen's record.
        for (int i = s.slots_in_use; i < MAX_SCREEN_FIELDS; ++i)
            if (!s.slots[i]) {
                s.slots[i] = std::move(made);
                break;
            }
    }
    // Not always the record just made: with 30 slots in use, an eviction of 10 fields during the
    // allocation leaves 20 in use, the new record goes to slot 30 and the emptied one in slot 20
    // is handed out.
    return s.slots[s.slots_in_use++].get();
}

void save_screen_values(const screen_cache_entry& e);

// Takes the entry out of the cache list and gives back what its screen
// holds; the field records stay in the shared slots, moved to the top of the
// used ones.
void remove_entry(screen_cache_entry* e, bool save) {
    ScreenCacheState& s = screen_cache_state();
    unlink_entry(e);
    e->next = s.free_list;
    s.free_list = e;

    int total = e->total_fields;
    // Saving comes before the records are given back and before file and screen are cleared, since
    // it reads all of them. The total is tested first because fields[0] is null on a screen
    // without fields.
    if (save && total > 0 && !(e->fields[0]->state & ST_NO_SAVE)) save_screen_values(*e);
    for (int i = 0; i < total; ++i) give_back_field(*e->fields[i]);
    for (auto& t : e->title) t.reset();

    int base = e->pool_base;
    int last = base + total - 1;
    if (total > 0 && last < s.slots_in_use) {
        // With base 10, 5 fields and 40 slots in use, slots 15 to 39 move to 10 to 34 and the
        // freed records to 35 to 39; runs starting above 14 then move down by 5. Field tables
        // point at the records, not at the slots, so they stay valid.
        std::rotate(s.slots.begin() + base, s.slots.begin() + last + 1, s.slots.begin() + s.slots_in_use);
        for (screen_cache_entry* o = s.cache_list; o; o = o->next)
            if (o->pool_base > last) o->pool_base = static_cast<std::int16_t>(o->pool_base - total);
        s.slots_in_use -= total;
    }
    e->fields.fill(nullptr);
    e->total_fields = 0;
    e->first_slot.fill(-1);
    e->field_count.fill(0);
    e->file = e->screen = -1;
}

// Only the fields counted in total_fields go back, so the count must cover each slot taken for the
// screen by then.
void cache_discard(screen_cache_entry* e) { remove_entry(e, false); }

int evict_screen() {
    ensure_cache_ready();
    ScreenCacheState& s = screen_cache_state();
    // The last screen stays, even when the caller still lacks room; callers have to handle the 0.
    if (!s.cache_list || !s.cache_list->next) return 0;
    remove_entry(cache_tail(), true);
    return 1;
}

int drop_screen(int file, int screen) {
    ensure_cache_ready();
    ScreenCacheState& s = screen_cache_state();
    screen_cache_entry* e = find_cached_screen(file, screen);
    if (!e) return 0;
    // Moved to the tail, where evict_screen takes its victim. With no other screen cached it
    // becomes the whole list again and the eviction is refused.
    unlink_entry(e);
    if (screen_cache_entry* tail = cache_tail())
        tail->next = e;
    else
        s.cache_list = e;
    if (e->total_fields > 0) e->fields[0]->state |= ST_NO_SAVE;
    return evict_screen();
}

int any_field_changed(screen_field* const* table, int count) {
    for (int i = 0; i < count; ++i)
        if (table[i] && (table[i]->state & ST_CHANGED)) return 1;
    return 0;
}

// A null text or a capacity of 0 only asks whether the page exists. A title too long is cut:
// capacity 10 gives 9 characters and the terminator.
int get_page_title(int file, int screen, int page, char* text, std::size_t capacity) {
    if (page < 1 || page > MAX_PAGES) return -1;
    const screen_cache_entry* e = find_cached_screen(file, screen);
    if (!e || e->first_slot[page - 1] == -1) return -1;
    if (text && capacity > 0) {
        const std::string& t = e->title[page - 1] ? *e->title[page - 1] : std::string();
        std::size_t n = std::min(t.size(), capacity - 1);
        std::memcpy(text, t.data(), n);
        text[n] = '\0';
    }
    return 0;
}

// ---------------------------------------------------------------- the store

namespace {

// An entry with just some of its numbers at -1 counts as used, so it is not overwritten.
bool is_empty(const store_entry& e) { return e.file == -1 && e.screen == -1 && e.offset == -1 && e.length == -1; }

bool read_header(const dos::BinaryFile& f, store_header& header) {
    std::uint8_t raw[STORE_HEADER_SIZE];
    if (f.read_at(0, raw, sizeof raw) != static_cast<long>(sizeof raw)) return false;
    for (int i = 0; i < STORE_ENTRIES; ++i) {
        const std::uint8_t* p = raw + i * 8;
        header[i] = {qpt::get_le16s(p), qpt::get_le16s(p + 2), qpt::get_le16s(p + 4), qpt::get_le16s(p + 6)};
    }
    return true;
}

bool write_header(dos::BinaryFile& f, const store_header& header) {
    std::uint8_t raw[STORE_HEADER_SIZE];
    for (int i = 0; i < STORE_ENTRIES; ++i) {
        std::uint8_t* p = raw + i * 8;
        qpt::put_le16(p, static_cast<std::uint16_t>(header[i].file));
        qpt::put_le16(p + 2, static_cast<std::uint16_t>(header[i].screen));
        qpt::put_le16(p + 4, static_cast<std::uint16_t>(header[i].offset));
        qpt::put_le16(p + 6, static_cast<std::uint16_t>(header[i].length));
    }
    return f.write_at(0, raw, sizeof raw);
}

long total_width(const screen_cache_entry& e) {
    long n = 0;
    for (int i = 0; i < e.total_fields; ++i) n += e.fields[i]->width;
    return n;
}

// A block the store may use for this screen: its length is the screen's
// and it lies between the header and the 16-bit offset limit.
bool block_fits(long offset, long length, long width) {
    // A block of 100 bytes may start at 32668, ending exactly at the limit, but not at 32669.
    return length == width && offset >= STORE_HEADER_SIZE && offset + length <= STORE_LIMIT;
}

const store_entry* saved_entry(int file, int screen, const store_header& header) {
    for (const store_entry& e : header)
        if (e.file == file && e.screen == screen) return &e;
    return nullptr;
}

// The store where it was made, never a name in the directory current now.
dos::BinaryFile open_store(bool writable) {
    const std::string& path = lib_settings().store_path;
    if (path.empty()) return dos::BinaryFile();
    return dos::BinaryFile::open_own(path, writable);
}

}  // namespace

int find_saved_screen(int file, int screen, const store_header& header) {
    const store_entry* e = saved_entry(file, screen, header);
    return e ? e->offset : -1;
}

void save_screen_values(const screen_cache_entry& e) {
    dos::BinaryFile f = open_store(true);
    if (!f) return;
    store_header header;
    if (!read_header(f, header)) return;

    long width = total_width(e);
    long offset;
    store_entry* fresh = nullptr;
    if (const store_entry* old = saved_entry(e.file, e.screen, header)) {
        // A block recorded with another width is left as it is, and the new values are not saved.
        if (!block_fits(old->offset, old->length, width)) return;
        offset = old->offset;
    } else {
        // New blocks go behind every block recorded, so none is overwritten
        // whatever the header holds.
        offset = STORE_HEADER_SIZE;
        for (store_entry& h : header) {
            if (is_empty(h)) {
                if (!fresh) fresh = &h;
            } else if (h.offset >= STORE_HEADER_SIZE && h.length > 0) {
                // With blocks at 640 (100 bytes) and 740 (60 bytes), the new one starts at 800.
                offset = std::max(offset, static_cast<long>(h.offset) + h.length);
            }
        }
        if (!fresh) {
            // Closed first, because the fatal message does not come back.
            f.close();
            msg_continue("Too many screens", MSG_FATAL);
            return;
        }
        if (!block_fits(offset, width, width)) return;
    }

    long at = offset;
    for (int i = 0; i < e.total_fields; ++i) {
        const screen_field& field = *e.fields[i];
        if (!f.write_at(at, field.value, static_cast<std::size_t>(field.width))) return;
        at += field.width;
    }
    // The entry is written after its data, so a failed write leaves no entry pointing at an
    // incomplete block. A rewritten block keeps its offset and length and needs no header change.
    if (fresh) {
        *fresh = {e.file, e.screen, static_cast<std::int16_t>(offset), static_cast<std::int16_t>(at - offset)};
        write_header(f, header);
    }
}

// The fields must already be built with their value buffers, since the bytes are copied into them.
// With no usable block they keep what they hold.
void read_back_values(const screen_cache_entry& e) {
    dos::BinaryFile f = open_store(false);
    if (!f) return;
    store_header header;
    if (!read_header(f, header)) return;
    const store_entry* old = saved_entry(e.file, e.screen, header);
    if (!old || !block_fits(old->offset, old->length, total_width(e))) return;
    // A field read short keeps its default, as do the fields after it.
    char bytes[kit::KIT_SCREEN_COLS];
    long at = old->offset;
    for (int i = 0; i < e.total_fields; ++i) {
        screen_field& field = *e.fields[i];
        std::size_t n = static_cast<std::size_t>(field.width);
        // Read into a buffer of its own, so a short read cannot leave a field half replaced. A
        // field wider than that buffer ends the reading as well.
        if (n > sizeof bytes || f.read_at(at, bytes, n) != static_cast<long>(n)) return;
        std::memcpy(field.value, bytes, n);
        at += field.width;
    }
}

int create_field_store() {
    LibSettings& settings = lib_settings();
    // Cleared first and set only once the header is written and the file closed, so after a
    // failure open_store finds no path and saving and reading back do nothing.
    settings.store_path.clear();
    std::string host;
    dos::BinaryFile f = dos::create_no_follow(FIELD_STORE_NAME, host);
    if (!f) return -1;
    std::uint8_t header[STORE_HEADER_SIZE];
    // Two FFh bytes read back as -1, so all 80 entries pass is_empty.
    std::memset(header, 0xFF, sizeof header);
    if (!f.write_at(0, header, sizeof header) || !f.close()) return -1;
    settings.store_path = host;
    return 0;
}

}  // namespace scr
