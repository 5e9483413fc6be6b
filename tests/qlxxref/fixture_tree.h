// Fixtures for the cross-reference tests: module header files, empty drawing
// files named by the drawing-name scheme, the three project structures, and
// a test base that starts every case from fresh module state in its own
// temporary drive.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "qlxxref/workdb.h"
#include "tests/support/testutil.h"

namespace fixture {

enum class Structure { flat, semideep, deep };

// A module header file image: `size` bytes (512 by default), zero except for
// the directory hint (flag byte 154 and 12 characters at 164) when given.
std::string mhd_bytes(const std::string& hint = "", size_t size = 512, char flag = 'Y');
void write_mhd(const std::string& host_path, const std::string& hint = "", size_t size = 512, char flag = 'Y');

// Where a drawing lies in a structure: "10501A1A.DBF", "P05/10501A1A.DBF" or
// "L1/P05/10501A1A.DBF" (host separators).
std::string place_of(Structure s, const std::string& drawing);
// Writes empty drawing files into `root` laid out in the structure.
void write_drawings(const std::string& root, Structure s, const std::vector<std::string>& drawings);

// Caps the size of files this process may write (writes past it fail with
// EFBIG instead of raising SIGXFSZ), for the failing-write paths.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    long saved_cur_ = 0;
    long saved_max_ = 0;
    void (*saved_handler_)(int) = nullptr;
};

// The test base: a temporary directory that is the start directory (an
// automatic drive Z:), the log and work files closed, the scan reset.
class QlxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Maps extra drives ("D=/host/dir"), with the start directory `start`.
    void init_drives(const std::string& drives, const std::string& start);
    // Runs `body` with the screen (standard output) captured; `exit_code`
    // gets the code the run ended with, or -1 when `body` returned.
    static std::string screen_of(const std::function<void()>& body, int* exit_code = nullptr);

    // Opens the work files in the start directory with empty indexes.
    void open_db();
    // Files one reference through add_entry and link_to_fileinfo; the
    // entry's offset.
    int32_t file_ref(char direction, const std::string& desc, const std::string& path, int class_code,
                     const std::string& ref_text, int resolved = 0);

    testutil::TempDir tmp;
    std::string saved_cwd;
};

}  // namespace fixture
