// Memory files: rows of text, filled from a file or row by row, shown
// through a window's view.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "dos/files.h"
#include "kit/geometry.h"
#include "kit/state.h"

namespace kit {

// Rows and columns are kept within what a 16-bit kit could address.
constexpr int KIT_MF_MAX_ROWS = 32767;
constexpr int KIT_MF_MAX_COLS = 32767;

// Sizes above 32767 fail with error 4 just as those below 1 do. The caller owns the result and
// releases it with kit_mf_free().
KitMemFile* mf_def(int rows, int cols) {
    KitState& s = state();
    if (rows < 1 || cols < 1 || rows > KIT_MF_MAX_ROWS || cols > KIT_MF_MAX_COLS) {
        s.wn_err = 4;
        return nullptr;
    }
    auto* mf = new (std::nothrow) KitMemFile;
    if (!mf) {
        s.wn_err = 1;
        return nullptr;
    }
    try {
        // Keeps one entry for each row from the start; the other routines index `text` by any row
        // below `rows` and rely on this. The resize can throw even though the object itself came
        // from a non-throwing new.
        mf->text.resize(static_cast<size_t>(rows));
    } catch (const std::bad_alloc&) {
        delete mf;
        s.wn_err = 1;
        return nullptr;
    }
    mf->rows = rows;
    mf->cols = cols;
    return mf;
}

unsigned& kit_mf_read_mode() { return state().mf_read_mode; }

int mf_rd(const char* dos_path, KitMemFile* mf) {
    KitState& s = state();
    if (!mf || !dos_path) {
        s.wn_err = 4;
        return 0;
    }
    std::FILE* f = dos::fopen(dos_path, "r");
    if (!f) {
        s.wn_err = 2;
        return 0;
    }
    // The stream is handed over here and closed there on every return.
    return mf_rd_stream(f, mf);
}

int mf_rd_stream(std::FILE* f, KitMemFile* mf) {
    KitState& s = state();
    if (!mf || !f) {
        if (f) std::fclose(f);
        s.wn_err = mf ? 2 : 4;
        return 0;
    }
    // The old rows go before reading starts, so a failed read leaves the rows read so far and not
    // the earlier text.
    for (auto& row : mf->text) row.clear();
    mf->filled = 0;
    const bool strict = s.mf_read_mode & 1;
    const size_t width = static_cast<size_t>(mf->cols);
    // The line being read: its first `width` characters, and its length
    // with the tabs expanded (which may run past the width).
    std::string line;
    line.reserve(std::min<size_t>(width, 4096));
    size_t length = 0;
    bool too_long = false;
    // `length` goes on counting where `line` stops at the width, which is how an overlong line is
    // noticed. With width 10 and length 8, adding 5 characters keeps 2 and makes the length 13.
    auto add = [&](const char* p, size_t n) {
        if (length < width) line.append(p, std::min(n, width - length));
        length += n;
    };
    auto store = [&] {
        // In strict mode the cut line is still stored, then the loops stop and the read fails.
        if (length > width && strict) too_long = true;
        mf->text[static_cast<size_t>(mf->filled++)].assign(line);  // exact size, the buffer kept
        line.clear();
        length = 0;
    };
    // A run without line feeds or tabs: its CRs are dropped.
    auto add_run = [&](const char* p, const char* e) {
        while (p < e && length <= width) {
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(e - p)));
            const char* stop = cr ? cr : e;
            add(p, static_cast<size_t>(stop - p));
            p = stop + 1;
        }
    };
    static constexpr size_t kBlock = 64 * 1024;
    std::unique_ptr<char[]> block(new char[kBlock]);
    static const char blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    size_t n = 0;
    // The row and length tests come before fread, so nothing more is read once the rows are full
    // or a line was too long.
    while (mf->filled < mf->rows && !too_long && (n = std::fread(block.get(), 1, kBlock, f)) > 0) {
        const char* p = block.get();
        const char* const end = p + n;
        while (p < end && mf->filled < mf->rows && !too_long) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = lf ? lf : end;
            // A lone CR is rare (text mode has taken those before LFs).
            const bool has_cr = std::memchr(p, '\r', static_cast<size_t>(stop - p)) != nullptr;
            // Past the width nothing more of the line is kept.
            while (p < stop && length <= width) {
                const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(stop - p)));
                const char* run_end = tab ? tab : stop;
                if (has_cr)
                    add_run(p, run_end);
                else
                    add(p, static_cast<size_t>(run_end - p));
                if (!tab) break;
                // Fills up to the next multiple of 8: length 3 adds 5 blanks, length 8 adds 8.
                add(blanks, 8 - length % 8);
                p = tab + 1;
            }
            // The block ended inside a line; `line` and `length` carry its beginning over to the
            // next block.
            if (!lf) break;
            store();
            p = lf + 1;
        }
    }
    // Stores a last line that has no line feed. After a closing line feed the length is 0, so
    // "a\nb\n" fills two rows, not three.
    if (length > 0 && mf->filled < mf->rows && !too_long) store();
    // Must be asked before fclose, after which the stream is gone.
    bool read_error = std::ferror(f);
    std::fclose(f);
    if (read_error || too_long) {
        s.wn_err = 3;
        return 0;
    }
    return 1;
}

int mf_rowrpl(KitMemFile* mf, int row, const char* text) {
    if (!mf || row < 0 || row >= mf->rows) {
        state().wn_err = 4;
        return 0;
    }
    std::string t = text ? text : "";
    if (static_cast<int>(t.size()) > mf->cols) t.resize(static_cast<size_t>(mf->cols));
    mf->text[static_cast<size_t>(row)] = t;
    // Replacing row 7 of an empty memory file makes `filled` 8, with rows 0 to 6 counted though
    // empty.
    mf->filled = std::max(mf->filled, row + 1);
    return 1;
}

int mf_clr(KitMemFile* mf) {
    if (!mf) {
        state().wn_err = 4;
        return 0;
    }
    for (auto& row : mf->text) row.clear();
    mf->filled = 0;
    return 1;
}

void kit_mf_free(KitMemFile* mf) { delete mf; }

// The window only borrows the memory file, which must outlive its use in the view. The view's size
// is measured once, here.
void kit_window_attach_mf(KitWindow& w, KitMemFile* mf) {
    Area a = inner_area(w);
    w.view = KitView{mf, 0, 0, a.rows(), a.cols()};
}

// Negative origins become 0, but there is no upper limit: past the last row or column the view
// shows blanks.
void kit_window_mf_origin(KitWindow& w, int top, int left) {
    w.view.top = std::max(0, top);
    w.view.left = std::max(0, left);
}

int kit_mf_show(KitWindow& w, int top, int left) {
    KitMemFile* mf = w.view.mf;
    if (!mf || !w.defined) return 0;
    kit_window_mf_origin(w, top, left);
    bool outer = w.outer;
    // put_cell has to count from the inner area here, so outer coordinates are switched off while
    // drawing and put back after.
    w.outer = false;
    for (int r = 0; r < w.view.rows; ++r) {
        int row = w.view.top + r;
        // Rows past the end are painted as blanks and not skipped, so that earlier contents don't
        // remain in the window.
        const std::string* text = row < mf->rows ? &mf->text[static_cast<size_t>(row)] : nullptr;
        for (int c = 0; c < w.view.cols; ++c) {
            size_t col = static_cast<size_t>(w.view.left + c);
            uint8_t ch = text && col < text->size() ? static_cast<uint8_t>((*text)[col]) : ' ';
            put_cell(w, r, c, ch, w.attr);
        }
    }
    w.outer = outer;
    return 1;
}

}  // namespace kit
