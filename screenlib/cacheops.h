// The cache operations the screen reader uses, in the order it uses them,
// and its allocation road. Not for programs.
#pragma once

#include <new>

#include "screenlib/screencache.h"

namespace scr {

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
