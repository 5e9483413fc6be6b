#include "qlxxref/reftext.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/qlxxref/fixture_drawing.h"

namespace {

TEST(RefText, PathsAndFormat) {
    EXPECT_EQ(qlx::module_header_path("L1\\P05\\10501A1B.DBF"), "L1\\P05\\10501.MHD");
    EXPECT_EQ(qlx::module_header_path("C:10203X1A.DBF"), "C:10203.MHD");
    EXPECT_EQ(qlx::module_header_path("1020301A.DBF"), "10203.MHD");
    struct Case {
        // The explicit length keeps the NUL, at which a view made from the bare literal would
        // stop; the formatter shows it as a blank.
        std::string_view id;
        const char* path;
        int row, col;
        const char* text;
    } cases[] = {
        {"K4", "1020301A.DBF", 5, 12, "K401-05.12"},
        {"??", "P05\\1020301A.DBF", 0, 0, "??01-00.00"},
        {std::string_view("K\0", 2), "1020301A.DBF", 99, 99, " K01-99.99"},
        {"K4", "102.DBF", 1, 2, "K4BF-01.02"},  // the name from its character 5 on
        {"K4", "P05\\1020", 1, 2, "K4  -01.02"},
    };
    for (const auto& c : cases) EXPECT_EQ(qlx::format_reference_text(c.id, c.path, c.row, c.col), c.text) << c.text;
}

TEST(RefText, ModuleIdFromTheModuleHeaderFile) {
    fixture::Workspace ws;
    qlx::reset_reftext_state();
    auto mhd = [](size_t size, int flag, const std::string& id) {
        // Filled at full size and cut afterwards, so a short case loses only its end: the id takes
        // bytes 152 and 153, hence 154 bytes suffice.
        std::string b(512, '\0');
        b[142] = static_cast<char>(flag);
        b.replace(152, 2, id);
        b.resize(size);
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* id;
    } cases[] = {
        {"10501.MHD", mhd(512, 1, "K4"), "K4"},
        {"10502.MHD", mhd(256, 1, "B7"), "B7"},
        {"10503.MHD", mhd(154, 1, "C1"), "C1"},
        {"10504.MHD", mhd(153, 1, "C1"), "??"},  // the id's second byte is missing
        {"10505.MHD", mhd(512, 0, "K4"), "??"},  // no id carried
        {"10506.MHD", "", "??"},
    };
    for (const auto& c : cases) {
        ws.write(c.name, c.bytes);
        EXPECT_EQ(qlx::module_id(c.name), c.id) << c.name;
    }
    ws.start_screen();
    EXPECT_EQ(qlx::module_id("10509.MHD"), "??");
    // The message comes again, so a failed open is not remembered.
    EXPECT_EQ(qlx::module_id("10509.MHD"), "??");
    EXPECT_EQ(ws.screen(), "Can't open file 10509.MHD for module id\nCan't open file 10509.MHD for module id\n");
    EXPECT_EQ(ws.log(), "");
}

}  // namespace
