// The table build: every reference of every cross-referenced block of the
// scope's drawings is filed in the input or output store with its
// description and reference text. The drawings are only read.
#pragma once

#include <string>

namespace qlx {

// Whether a reference lies inside its block record: its reference slot (5 words) must start at block word 2 or later
// and end inside the block, and its description (words DESC + 1 to DESC + 15) too.
bool reference_fits_block(int block_length, int slot_offset, int desc_offset);

// Files the references of one drawing whose image has been read (and its
// old xref texts removed).
void file_drawing_references(const std::string& path);

// The whole phase: every path of the drawing list.
void table_build();

}  // namespace qlx
