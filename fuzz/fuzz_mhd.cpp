// Module header files: the module id is two characters or "??", a reference
// text is always 10 characters, and following the directory hint never
// leaves the drives.
#include <unistd.h>

#include <string>

#include "dos/drives.h"
#include "fuzz/support.h"
#include "qlxxref/reftext.h"
#include "qlxxref/scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    dos::init_drives("", qfuzz::workspace());
    std::string_view bytes = qfuzz::as_text(data, size);
    qfuzz::write_file("12345.MHD", bytes);
    qlx::reset_reftext_state();
    std::string id = qlx::module_id("12345.MHD");
    if (id.size() != 2) qfuzz::property_failed("module id is not two characters");
    for (int row : {0, 9, 99}) {
        if (qlx::format_reference_text(id, "L1\\P23\\12345AB1.DBF", row, row).size() != 10)
            qfuzz::property_failed("reference text is not 10 characters");
    }

    // The hint as the scan reads it: the bytes at its place, as a path.
    std::string hint;
    if (bytes.size() > qlx::HINT_OFFSET) hint = std::string(bytes.substr(qlx::HINT_OFFSET, qlx::HINT_LEN));
    qlx::reset_scan_state();
    qfuzz::run_guarded([&] { qlx::change_to_dir(hint); });
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) qfuzz::property_failed("no working directory");
    std::string here = cwd;
    bool inside = false;
    for (int drive = 0; drive < 26; ++drive) {
        std::string root = dos::drive_root(drive);
        if (!root.empty() && here.compare(0, root.size(), root) == 0) inside = true;
    }
    if (!inside) qfuzz::property_failed("the hint led outside every drive");
    if (chdir(qfuzz::workspace().c_str()) != 0) qfuzz::property_failed("cannot return");
    return 0;
}
