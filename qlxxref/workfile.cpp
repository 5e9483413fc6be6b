#include "qlxxref/workfile.h"

#include <climits>
#include <cstring>

#include "qlxxref/log.h"

namespace qlx {

void work_file_error(const WorkFile& f) {
    log_message("Error on work file %s ... Exiting\n", f.name.c_str());
    fatal_exit(1);
}

void WorkFile::write_at(int32_t offset, const void* buf, size_t n) {
    if (offset < 0 || !file.is_open() || static_cast<int64_t>(offset) + static_cast<int64_t>(n) > INT32_MAX)
        work_file_error(*this);
    if (n == 0) return;
    // A write past the end leaves a hole of zero bytes, as the file does.
    if (image.size() < offset + n) image.resize(offset + n, '\0');
    std::memcpy(image.data() + offset, buf, n);
    size_t last = (offset + n - 1) / WORK_PAGE_SIZE;
    if (dirty.size() <= last) dirty.resize(last + 1, false);
    for (size_t page = offset / WORK_PAGE_SIZE; page <= last; ++page) {
        if (!dirty[page]) ++dirty_count;
        dirty[page] = true;
    }
    // Held back past the limit, the file follows, once it has doubled since
    // it last did: records rewritten in place all over it would otherwise
    // have it written whole again and again.
    if (dirty_count > MAX_DIRTY_PAGES && dirty.size() >= 2 * followed_pages) {
        followed_pages = dirty.size();
        if (!flush()) work_file_error(*this);
    }
}

bool WorkFile::flush() {
    if (!file.is_open()) return true;
    bool ok = true;
    for (size_t page = 0; page < dirty.size() && dirty_count > 0;) {
        if (!dirty[page]) {
            ++page;
            continue;
        }
        // One write covers a run of dirty pages and the short clean gaps
        // inside it (their bytes are the file's already).
        size_t end = page, last = page;
        while (end < dirty.size() && end <= last + WORK_WRITE_GAP_PAGES) {
            if (dirty[end]) {
                dirty[end] = false;
                --dirty_count;
                last = end;
            }
            ++end;
        }
        end = last + 1;
        size_t from = page * WORK_PAGE_SIZE;
        size_t to = std::min(end * WORK_PAGE_SIZE, image.size());
        if (from < to && !file.write_at(static_cast<int64_t>(from), image.data() + from, to - from)) ok = false;
        page = end;
    }
    return ok;
}

int32_t WorkFile::append(const void* buf, size_t n) {
    int32_t at = size();
    write_at(at, buf, n);
    return at;
}

}  // namespace qlx
