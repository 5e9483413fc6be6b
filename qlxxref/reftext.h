// The reference text: the 10-character location of one reference, "MMSS-RR.CC"
// (module id, sheet, zone row, zone column), and the place where further xref
// texts for the reference are drawn.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "qlxxref/drawing.h"
#include "qlxxref/workdb.h"

namespace qlx {

// What is read of a module header file for its module id.
constexpr int MODULE_HEADER_READ = 256;
constexpr int MODULE_ID_FLAG = 142;  // 16-bit word, nonzero: the file carries an id
constexpr int MODULE_ID_AT = 152;    // 2 characters
constexpr int MODULE_ID_MIN_BYTES = MODULE_ID_AT + 2;
constexpr const char* UNKNOWN_MODULE_ID = "??";

struct ModuleId {
    bool opened = false;  // the module header file could be opened
    std::string id;       // "??" when it carries none
};

struct RefTextState {
    // Module header path -> what it gave. The files do not change during a
    // run, so each is read once; a missing one is still reported every time.
    std::unordered_map<std::string, ModuleId> module_ids;
    // The drawing asked for last and its module header file's entry: a
    // drawing's references ask in a row.
    std::string last_drawing;
    std::string last_mhd;
    const ModuleId* last_module = nullptr;
};

RefTextState& reftext_state();
void reset_reftext_state();

// The module header file of a drawing: the drawing's directory part and the
// first five characters of its file name, with ".MHD".
std::string module_header_path(std::string_view drawing_path);

// The module id of a module header file (read into a zero-filled buffer; a
// file of under 154 bytes or with a zero flag word gives "??"). A file that
// cannot be opened: "Can't open file %s for module id\n" on the screen, "??".
std::string module_id(const std::string& mhd_path);

// "%2.2s%2.2s-%02d.%02d" of the module id, the drawing's file name from its
// character 5, and the zones (already held to 0..99).
std::string format_reference_text(std::string_view id, std::string_view drawing_path, int zone_row, int zone_column);

// Fills the entry's reference text and xref place for reference r of the
// block at block_index in the drawing image; get_fnct_cde must have accepted
// this block, so the body words the reference uses are there.
void make_reference_text(EntryRecord& entry, int block_index, std::string_view drawing_path, int r);
// The same with the drawing's sheet frame found once by the caller: the
// image does not change while a drawing's references are filed.
void make_reference_text(EntryRecord& entry, int block_index, std::string_view drawing_path, int r,
                         const SheetFrame& frame);

}  // namespace qlx
