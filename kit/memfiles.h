// The kit's memory files: rows of text read from files and shown through a
// window's view. Part of the kit's interface (kit/kit.h).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "kit/windows.h"

namespace kit {

// ---------------------------------------------------------------- memory files

constexpr unsigned KIT_MF_SCROLL_PAST_END = 0x0001;  // a view may scroll one row past the last row

// Rows of text, at most `cols` characters each.
struct KitMemFile {
    int rows = 0;    // rows defined
    int cols = 0;    // width of a row
    int filled = 0;  // rows read or replaced so far (highest + 1)
    unsigned options = 0;
    std::vector<std::string> text;  // one entry a row, never longer than cols
};

// A memory file of rows x cols, all rows empty; nullptr (with _wn_err 1 for
// memory, 4 for a size below 1) on failure.
KitMemFile* mf_def(int rows, int cols);
// Reads a text file (DOS path, text mode) into the rows from 0: one line a
// row, tabs to the next multiple of 8, CR and LF dropped. Stops when the
// rows are full. 1 on success; 0 with _wn_err 2 when the file cannot be
// opened, 3 on a read error or, while bit 0x0001 of kit_mf_read_mode() is
// set, a line longer than the width (else long lines are cut).
int mf_rd(const char* dos_path, KitMemFile* mf);
// The same from a text stream opened for it, which it closes (null: the
// file could not be opened, _wn_err 2).
int mf_rd_stream(std::FILE* f, KitMemFile* mf);
// Replaces row `row` by the text (cut to the width); 1, or 0 with _wn_err 4
// when the row is outside the memory file.
int mf_rowrpl(KitMemFile* mf, int row, const char* text);
// Empties every row; 1, or 0 with _wn_err 4 for a null memory file.
int mf_clr(KitMemFile* mf);
void kit_mf_free(KitMemFile* mf);
// The kit's read-mode word that mf_rd looks at (initially 1).
unsigned& kit_mf_read_mode();

// Sets the read-mode word for a scope and puts back what it was on every end
// of the scope, so nested readers each get their own mode back.
class ScopedMfReadMode {
public:
    explicit ScopedMfReadMode(unsigned mode) : kept_(kit_mf_read_mode()) { kit_mf_read_mode() = mode; }
    ~ScopedMfReadMode() { kit_mf_read_mode() = kept_; }
    ScopedMfReadMode(const ScopedMfReadMode&) = delete;
    ScopedMfReadMode& operator=(const ScopedMfReadMode&) = delete;

private:
    unsigned kept_;
};

// Attaches the memory file to the window: the view starts at 0,0 and sees
// the window's inner rows and columns.
void kit_window_attach_mf(KitWindow& w, KitMemFile* mf);
// Sets the view's first row and column.
void kit_window_mf_origin(KitWindow& w, int top, int left);
// Draws the visible part of the attached memory file from (top, left) and
// makes that the view's origin. 0 without a memory file.
int kit_mf_show(KitWindow& w, int top, int left);

}  // namespace kit
