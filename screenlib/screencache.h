// The screen cache and the field-value store.
//
// At most 20 screens stay loaded; they share 192 field records, made once
// with their windows and reused. When either runs out, the least recently
// used screen is evicted: unless it was dropped, its values go to the store
// STRINGS.KVT first, and come back when the screen is loaded again.
//
// Each cached screen has a field table of its own (page 1 first), which
// setup_screen hands out: it stays valid, whatever other screens come and go,
// until that screen is evicted or dropped. Page first slots index it.
//
// The store (binary, numbers 16-bit little-endian signed): a header of 80
// entries (file, screen, data offset, data length; FFFFh each when empty),
// then one block a saved screen, the first width bytes of each field's value
// buffer in field order. A block is only ever rewritten or read back when its
// recorded length is the screen's total width and it lies within offsets 640
// to 32767, so no screen gets another's values or overwrites them.
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "screenlib/fields.h"

namespace scr {

constexpr int SCREEN_CACHE_SIZE = 20;
constexpr int STORE_ENTRIES = 80;
constexpr int STORE_HEADER_SIZE = STORE_ENTRIES * 8;  // 640
constexpr long STORE_LIMIT = 32768;                   // blocks end below it

struct screen_cache_entry {
    std::int16_t file = -1;
    std::int16_t screen = -1;
    std::array<std::int16_t, MAX_PAGES> first_slot{};  // into fields; -1: no such page
    std::array<std::int16_t, MAX_PAGES> field_count{};
    std::array<std::optional<std::string>, MAX_PAGES> title;
    std::array<page_geometry, MAX_PAGES> geometry{};
    screen_cache_entry* next = nullptr;
    // The screen's own field table and its field count over all pages.
    std::array<screen_field*, MAX_SCREEN_FIELDS> fields{};
    std::int16_t total_fields = 0;
    // Where its run starts in the shared slots.
    std::int16_t pool_base = 0;
};

// The cached screen whose field table this is (as setup_screen handed it
// out), or nullptr: for the screen runner, which works on the screen that
// owns the table it is given.
screen_cache_entry* find_screen_of_table(screen_field* const* table);
// The cached screen (file, screen), or nullptr; the order is not changed.
screen_cache_entry* find_cached_screen(int file, int screen);
// The most recently used screen, or nullptr.
screen_cache_entry* cache_head();

// Evicts the least recently used screen, saving its values unless its first
// field has ST_NO_SAVE: 1, or 0 when fewer than two screens are cached.
// The fatal "Too many screens" when the store has no entry left.
int evict_screen();

// Takes the screen out of the cache without saving its values: the result
// of evict_screen, or 0 when it is not cached. A screen that is the only one
// cached stays, marked ST_NO_SAVE.
int drop_screen(int file, int screen);

// The data offset of the header entry (file, screen), or -1. header holds the
// store's 80 entries as read.
struct store_entry {
    std::int16_t file = -1, screen = -1, offset = -1, length = -1;
};
using store_header = std::array<store_entry, STORE_ENTRIES>;
int find_saved_screen(int file, int screen, const store_header& header);

// 1 when any of the fields has ST_CHANGED.
int any_field_changed(screen_field* const* table, int count);

// Copies the title of page 1..8 of the cached screen into text (capacity
// bytes, at least 79 for a whole title): 0, with the empty text for an
// untitled page; -1 when the screen is not cached, the page is not defined
// or lies outside 1 to 8.
int get_page_title(int file, int screen, int page, char* text, std::size_t capacity);

// Creates STRINGS.KVT in the current directory: 640 bytes of FFh, made
// without following a link (a link, FIFO or directory in its place: no
// store). Records its host path in the library settings, where eviction and
// read-back find it. 0, or -1 with no store.
int create_field_store();

// For tests: the next n allocations of the screen reader fail as if memory
// ran out.
void screen_test_fail_allocations(int n);

// The module's state (cache entries, lists, shared slots).
struct ScreenCacheState {
    bool ready = false;
    std::array<screen_cache_entry, SCREEN_CACHE_SIZE> entries;
    screen_cache_entry* free_list = nullptr;
    screen_cache_entry* cache_list = nullptr;  // most recently used first
    std::array<std::unique_ptr<screen_field>, MAX_SCREEN_FIELDS> slots;
    int slots_in_use = 0;
    int failing_allocations = 0;
};
ScreenCacheState& screen_cache_state();
// Fresh cache: every screen forgotten, field records given back.
void reset_screen_cache();

// ---------------------------------------------------------------- the reader's road
// The cache operations the screen reader (screenfile.cpp) uses, in the order
// it uses them, and its allocation road. Not for programs.

// Memory ran out and no screen could be evicted.
struct ReaderOutOfMemory {};

// Counts an allocation of the reader against screen_test_fail_allocations.
void count_reader_allocation();

// Makes something on the heap: when memory runs out, the least recently
// used screen is evicted and it is tried again; ReaderOutOfMemory when
// nothing can be evicted. make must change nothing before it returns.
template <class Make>
auto reader_alloc(Make make) -> decltype(make()) {
    for (;;) {
        try {
            count_reader_allocation();
            return make();
        } catch (const std::bad_alloc&) {
            if (!evict_screen()) throw ReaderOutOfMemory{};
        }
    }
}

// First use: every entry free, no slot in use.
void ensure_cache_ready();
// The cached screen moved to the head, or nullptr.
screen_cache_entry* cache_lookup_to_head(int file, int screen);
// A fresh entry at the head (evicting first when none is free): its pages
// absent, no fields; nullptr when none can be had.
screen_cache_entry* cache_take_entry(int file, int screen);
// The next shared field record (evicting first when all are in use; made on
// first use); nullptr when none can be had.
screen_field* cache_take_slot();
// Takes a half-loaded screen out at once: records back, nothing saved.
void cache_discard(screen_cache_entry* e);
// Fills the screen's values from its block in the store, when it has one.
void read_back_values(const screen_cache_entry& e);

}  // namespace scr
