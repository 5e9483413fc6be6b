/*
 * Files the cross-references of every listed drawing in the work database. table_build takes the
 * paths from the drawing list, reads each drawing into the shared image and has its references
 * filed block by block. For each block, get_fnct_cde gives direction and count, and each reference
 * becomes a description and an entry in the input or output store. The image and the current shape
 * are shared state, so one drawing and one block must be finished before the next is loaded.
 */
#include "qlxxref/tablebuild.h"

#include <cstdio>
#include <vector>

#include "dos/files.h"
#include "qlxxref/classline.h"
#include "qlxxref/drawing.h"
#include "qlxxref/log.h"
#include "qlxxref/queries.h"
#include "qlxxref/reftext.h"
#include "qlxxref/resolve.h"
#include "qlxxref/scan.h"
#include "qlxxref/shape.h"
#include "qlxxref/workdb.h"

namespace qlx {
namespace {

// Drawing words are 16 bits wide and hold two characters each.
constexpr int SLOT_WORDS = REF_TEXT_LEN / 2;
constexpr int DESC_WORDS = DESC_LEN / 2;

// A block that takes part in cross-referencing, tested in this order.
bool is_taken_block(const int16_t* rec) {
    // The class test keeps unknown block types away from get_fnct_cde, which ends the run when it
    // finds no class record.
    return is_known_class(rec[0]) && rec[BLOCK_NO_XREF] != BLOCK_NO_XREF_MARK && is_excluded_block(rec) == 0;
}

void file_block(const std::string& path, int index, const SheetFrame& frame) {
    const int16_t* block = drawing_image() + index;
    int16_t shape = 0, count = 0;
    char direction = 0;
    if (get_fnct_cde(block, shape, direction, count) != SHAPE_OK) return;
    const ClassRecord& cls = *current_class_record();
    Store& store = direction == 'I' ? work_db().input : work_db().output;
    for (int r = 1; r <= count; ++r) {
        int slot = eval_slot(cls, SLOT_XREF_LOC_QB, r);
        int d = eval_slot(cls, SLOT_DESC, r);
        // Must precede the read of the description, which takes its position from d. A misfit
        // drops this reference only; the others of the block are still filed.
        if (!reference_fits_block(block[1], slot, d)) {
            log_message("Reference %d of block at %d in %s outside its block ... skipping\n", r, index, path.c_str());
            continue;
        }
        // The text begins one word after the description offset, which is why reference_fits_block
        // adds 1 as well.
        std::string desc = image_text(index + d + 1, DESC_LEN);
        if (is_blank_description(desc)) {
            log_message("Blank description in file %s \n", path.c_str());
            continue;
        }
        // The duplicate check's lookup is the one add_entry needs: nothing
        // is filed in between.
        DescLookup lookup;
        // Only outputs must be unique; several inputs may carry the same description.
        if (direction == 'O' && is_duplicate_output(desc, path, lookup)) {
            log_message("Duplicate output description %s in file %s ... skipping\n", desc.c_str(), path.c_str());
            continue;
        }
        DescriptionRecord record;
        set_field(record.desc.data(), record.desc.size(), desc);
        record.first_entry = NO_RECORD;
        EntryRecord entry;
        entry.resolved = 0;
        entry.slot_offset = static_cast<int16_t>(slot);
        entry.block_index = static_cast<int16_t>(index);
        // Only class 7 blocks hand this word on; for other classes -1 stands in its place.
        entry.block_word15 = block[0] == 7 ? block[BLOCK_NO_XREF] : int16_t{-1};
        entry.shape = shape;
        entry.ref_number = static_cast<int16_t>(r);
        entry.class_ = block[0];
        entry.placed = 0;
        entry.next_in_desc = NO_RECORD;
        make_reference_text(entry, index, path, r, frame);
        if (direction == 'O')
            add_entry(record, entry, store, lookup);
        else
            add_entry(record, entry, store);
        link_to_fileinfo(path, entry, record, direction);
    }
}

}  // namespace

bool reference_fits_block(int block_length, int slot_offset, int desc_offset) {
    // An offset below 2 would touch the block's type and length in words 0 and 1. Both texts may
    // end exactly at the block's end: with length 40, the last slot offset allowed is 40 -
    // SLOT_WORDS.
    return slot_offset >= 2 && slot_offset + SLOT_WORDS <= block_length && desc_offset + 1 + DESC_WORDS <= block_length;
}

void file_drawing_references(const std::string& path) {
    // The blocks are taken from a whole walk first, so a drawing whose walk
    // fails further on files nothing from its earlier blocks.
    std::vector<int> blocks;
    for_each_record([&](int index) {
        if (is_taken_block(drawing_image() + index)) blocks.push_back(index);
    });
    // Found once per drawing and shared by all its blocks.
    const SheetFrame frame = find_sheet_frame();
    for (int index : blocks) file_block(path, index, frame);
}

void table_build() {
    std::string path;
    // Has to run until the list is exhausted, as that last call also deletes the list file.
    while (next_list_entry(path)) {
        log_message("Working on %s\n", path.c_str());
        std::string host = drawing_host_path(path);
        // Both start as false, so a path without a host file takes the same way out as one that
        // cannot be opened.
        bool opened = false;
        bool sound = false;
        if (!host.empty()) read_drawing_at(host, path, false, opened, sound);
        if (!opened) {
            log_message("Error opening file %s\n", path.c_str());
            continue;
        }
        if (!sound) continue;
        strip_xref_texts();
        file_drawing_references(path);
        // Reached only by drawings that were opened, read soundly and filed.
        note_drawing_host(path, host);
    }
}

}  // namespace qlx
