/*
 * Locates a reference in words: a body point of the shape is shifted to where the block stands in
 * the drawing, measured against the sheet frame and written as zones behind the module id and
 * sheet. make_reference_text reads the loaded drawing image, the current class record and the
 * shape data, so all three must belong to the block in question. Module ids go through a cache in
 * reftext_state, keyed by header path, with a shortcut for repeated questions about one drawing.
 */
#include "qlxxref/reftext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/little_endian.h"
#include "dos/files.h"
#include "qlxxref/classline.h"
#include "qlxxref/drawing.h"
#include "qlxxref/log.h"
#include "qlxxref/scan.h"
#include "qlxxref/shape.h"

namespace qlx {
namespace {

// Up to two characters, stopping at a NUL, right-justified in two columns.
std::string two_columns(std::string_view text) {
    // Both halves of the reference text stay two characters wide this way: "A" gives " A", and
    // empty text gives two blanks.
    std::string s;
    for (size_t i = 0; i < text.size() && i < 2 && text[i] != '\0'; ++i) s += text[i];
    return std::string(2 - s.size(), ' ') + s;
}

}  // namespace

RefTextState& reftext_state() {
    static RefTextState s;
    return s;
}

// The map and last_module are replaced together, since the pointer refers to an entry inside the
// map.
void reset_reftext_state() { reftext_state() = RefTextState{}; }

std::string module_header_path(std::string_view drawing_path) {
    std::string_view name = file_name_part(drawing_path);
    size_t dir_len = drawing_path.size() - name.size();
    std::string path(drawing_path.substr(0, dir_len));
    path += name.substr(0, 5);
    path += ".MHD";
    return path;
}

namespace {

const ModuleId& module_entry(const std::string& mhd_path) {
    auto& cache = reftext_state().module_ids;
    auto it = cache.find(mhd_path);
    if (it == cache.end()) {
        ModuleId m;
        m.id = UNKNOWN_MODULE_ID;
        if (std::FILE* f = dos::fopen(mhd_path, "rb")) {
            m.opened = true;
            unsigned char buf[MODULE_HEADER_READ] = {};
            size_t n = std::fread(buf, 1, sizeof buf, f);
            std::fclose(f);
            int flag = qpt::get_le16(buf + MODULE_ID_FLAG);
            if (n >= static_cast<size_t>(MODULE_ID_MIN_BYTES) && flag != 0)
                m.id.assign(reinterpret_cast<const char*>(buf + MODULE_ID_AT), 2);
        }
        // A failed open is kept too, with opened false, so that file is not tried again until the
        // state is reset.
        it = cache.emplace(mhd_path, m).first;
    }
    return it->second;  // unordered_map entries stay where they are
}

// module_id of the drawing's module header file.
const std::string& drawing_module_id(std::string_view drawing_path) {
    RefTextState& s = reftext_state();
    // The null test covers the first call: last_drawing starts out empty and would match an empty
    // path.
    if (!s.last_module || drawing_path != s.last_drawing) {
        s.last_mhd = module_header_path(drawing_path);
        s.last_module = &module_entry(s.last_mhd);
        s.last_drawing.assign(drawing_path);
    }
    if (!s.last_module->opened) screen_message("Can't open file %s for module id\n", s.last_mhd.c_str());
    return s.last_module->id;
}

}  // namespace

std::string module_id(const std::string& mhd_path) {
    const ModuleId& m = module_entry(mhd_path);
    if (!m.opened) screen_message("Can't open file %s for module id\n", mhd_path.c_str());
    return m.id;
}

std::string format_reference_text(std::string_view id, std::string_view drawing_path, int zone_row, int zone_column) {
    std::string_view name = file_name_part(drawing_path);
    // For ABCDE12.DWG the sheet is "12"; with id "07", row 3 and column 12 the text is
    // "0712-03.12". A name of five characters or fewer leaves the sheet blank.
    std::string_view sheet = name.size() > 5 ? name.substr(5) : std::string_view{};
    char zones[16];
    std::snprintf(zones, sizeof zones, "-%02d.%02d", zone_row, zone_column);
    return two_columns(id) + two_columns(sheet) + zones;
}

void make_reference_text(EntryRecord& entry, int block_index, std::string_view drawing_path, int r) {
    make_reference_text(entry, block_index, drawing_path, r, find_sheet_frame());
}

void make_reference_text(EntryRecord& entry, int block_index, std::string_view drawing_path, int r,
                         const SheetFrame& frame) {
    const int16_t* block = drawing_image() + block_index;
    const auto& header = shape_header();
    // k is the first of four body words: the x and y of the point that gives the zones, then the x
    // and y of the xref place.
    int k = eval_slot(*current_class_record(), SLOT_XREF_LOC, r);
    // With the block at x 1200 and the shape origin at 200, dx is 1000, so a body word of 50 lands
    // at 1050.
    int dx = block[BLOCK_X] - header[SHAPE_ORIGIN_X];
    int dy = block[BLOCK_Y] - header[SHAPE_ORIGIN_Y];
    // The entry's fields are 16-bit, as in the work file.
    entry.xref_x = static_cast<int16_t>(shape_body_word(k + 2) + dx);
    entry.xref_y = static_cast<int16_t>(shape_body_word(k + 3) + dy);
    // Without 16-bit wrap-around; the zones are held to 0..99.
    int px = shape_body_word(k) + dx;
    int py = shape_body_word(k + 1) + dy;
    // Zones as to_zone gives them, from the frame found once.
    int column = std::min(std::abs(px - frame.left) / 100, MAX_ZONE);
    // A zone is 100 units, counted from 0: 350 units from the top edge is row 3. The distance is
    // absolute, so points 50 units to either side of the edge both give 0.
    int row = std::min(std::abs(py - frame.top) / 100, MAX_ZONE);
    set_field(entry.ref_text.data(), entry.ref_text.size(),
              format_reference_text(drawing_module_id(drawing_path), drawing_path, row, column));
}

}  // namespace qlx
