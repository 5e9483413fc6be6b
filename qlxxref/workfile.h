// One work file mirrored in memory: reads come from the copy, writes reach
// the file in pages.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dos/binfile.h"

namespace qlx {

// Writes reach the file in pages of this size: once more than
// MAX_DIRTY_PAGES have changed and the file has doubled since it last
// followed, at flush_work_files and close_work_files, and when the program
// ends.
constexpr int32_t WORK_PAGE_SIZE = 4096;
constexpr size_t MAX_DIRTY_PAGES = 256;
// A flush writes dirty pages apart by at most this many clean ones in one go.
constexpr size_t WORK_WRITE_GAP_PAGES = 8;

// One work file: the open file and a copy of its bytes.
struct WorkFile {
    std::string name;  // as opened, for messages
    std::string host;  // where it was made, for the deletion at the end
    dos::BinaryFile file;
    std::string image;        // the file's bytes
    std::vector<bool> dirty;  // pages of image not yet in the file
    size_t dirty_count = 0;
    size_t followed_pages = 0;  // pages of image when the file last followed

    int32_t size() const { return static_cast<int32_t>(image.size()); }
    // false when the bytes are not all there. Inline: every record lookup
    // comes through here with a constant size.
    bool read_at(int32_t offset, void* buf, size_t n) const {
        if (offset < 0 || static_cast<size_t>(offset) > image.size() || image.size() - offset < n) return false;
        std::memcpy(buf, image.data() + offset, n);
        return true;
    }
    // Writes into the copy; the file follows (see WORK_PAGE_SIZE). A write
    // that fails is fatal.
    void write_at(int32_t offset, const void* buf, size_t n);
    // Appends at the end; the offset written at.
    int32_t append(const void* buf, size_t n);
    // Brings the file up to date with the copy: true, or false (nothing
    // reported) when a write failed.
    bool flush();
};

// "Error on work file %s ... Exiting" and the end of the run (1).
[[noreturn]] void work_file_error(const WorkFile& f);

}  // namespace qlx
