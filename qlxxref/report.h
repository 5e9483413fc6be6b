// The report of unresolved and duplicate references, after the resolution:
// one line per unpaired reference, into the log and on the screen. It only
// reads the database.
#pragma once

#include <cstdint>
#include <string_view>

#include "qlxxref/workdb.h"

namespace qlx {

constexpr int CHAIN_EMPTY = 0;
constexpr int CHAIN_NONE_RESOLVED = 1;
constexpr int CHAIN_ALL_RESOLVED = 2;
constexpr int CHAIN_MIXED = 3;

// The resolution status of an entry chain of the store.
int chain_status(const Store& store, int32_t first_entry);
// A reference the report names, by its drawing and the word index of its
// slot; it marks nothing in the drawings.
void mark_reference(std::string_view path, int word_index);
// mark_reference for every entry of the description, inputs then outputs.
void mark_duplicates(std::string_view desc);
// Inputs first, then outputs, by bucket, bucket chain and entry chain.
void report_unresolved(bool loop_scope);

}  // namespace qlx
