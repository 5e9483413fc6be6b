#include "qlxxref/listing.h"

#include <gtest/gtest.h>

#include "qlxxref/log.h"
#include "tests/qlxxref/fixture_tree.h"

namespace {

using namespace qlx;
using testutil::read_file;

const std::string BLANKS48(48, ' ');
const std::string COLUMNS = "     Description                Source               Destination(s)\n\r";

std::string head(const std::string& desc, const std::string& ref) {
    std::string d = desc;
    d.resize(30, ' ');
    std::string r = ref;
    r.resize(10, ' ');
    return d + "  " + r + "      ";
}

std::string partner(const std::string& ref, const std::string& name) {
    std::string r = ref;
    r.resize(10, ' ');
    return r + " " + name + "  ";
}

std::string outputs_heading(const std::string& path) {
    return "\n\r" + path + " Outputs\n\r------------------------------\n\r" + COLUMNS;
}

std::string inputs_heading(const std::string& path) {
    return "\n\r" + path + " Inputs\n\r------------------------------\n\r";
}

class Listing : public fixture::QlxTest {
protected:
    // The listing as written by the program, with each CR LF CR of the file
    // turned back into the "\n\r" of its texts; the file must hold no other
    // line break.
    std::string listing() {
        std::string bytes = read_file(tmp / "10501XRF.OUT");
        std::string text;
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\r') << i;
                text.back() = '\n';
                continue;
            }
            text += bytes[i];
        }
        return text;
    }
    // The text of one drawing's table, from its heading to the next one.
    std::string table(const std::string& text, const std::string& path, const char* which) {
        std::string start = "\n\r" + path + " " + which + "\n\r";
        size_t a = text.find(start);
        EXPECT_NE(a, std::string::npos) << start;
        if (a == std::string::npos) return {};
        size_t b = text.find("\n\r------------------------------\n\r", a + start.size() + 40);
        // Back up to the heading line that starts the next table.
        if (b != std::string::npos) b = text.rfind("\n\r", b - 1);
        return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
    }
};

TEST_F(Listing, WholeFileLayout) {
    open_db();
    ASSERT_TRUE(open_log("10501xrf.log"));
    const std::string a = "10501A1A.DBF";
    file_ref('O', "FLOW", a, 8, "K401-01.01");
    file_ref('O', "  PRESS", a, 8, "K401-02.02");
    file_ref('O', "NO INPUT", a, 8, "K401-03.03");
    for (int k = 1; k <= 5; ++k)
        file_ref('I', "FLOW", "P05\\10501B" + std::to_string(k) + "A.DBF", 8, "K4B" + std::to_string(k));
    for (int k = 1; k <= 4; ++k)
        file_ref('I', "PRESS", "P05\\10501B" + std::to_string(k) + "A.DBF", 8, "K4P" + std::to_string(k));

    std::string screen = screen_of([] { print_cross_reference("10501xrf.out"); });
    std::string expect = outputs_heading(a) +
                         // five partners: four, a continuation, the fifth, two breaks
                         head("FLOW", "K401-01.01") + partner("K4B5", "10501B5A") + partner("K4B4", "10501B4A") +
                         partner("K4B3", "10501B3A") + partner("K4B2", "10501B2A") + "\n\r" + BLANKS48 +
                         partner("K4B1", "10501B1A") + "\n\r\n\r" +
                         // exactly four: the continuation and one break; leading blanks dropped
                         head("PRESS", "K401-02.02") + partner("K4P4", "10501B4A") + partner("K4P3", "10501B3A") +
                         partner("K4P2", "10501B2A") + partner("K4P1", "10501B1A") + "\n\r" + BLANKS48 + "\n\r" +
                         inputs_heading(a);
    for (int k = 5; k >= 1; --k) {
        std::string b = "P05\\10501B" + std::to_string(k) + "A.DBF";
        expect += outputs_heading(b) + inputs_heading(b);
        expect += head("FLOW", "K4B" + std::to_string(k)) + partner("K401-01.01", "10501A1A") + "\n\r\n\r";
        if (k <= 4) expect += head("PRESS", "K4P" + std::to_string(k)) + partner("K401-02.02", "10501A1A") + "\n\r\n\r";
    }
    // Fileinfo list order: the newest drawing first, the first filed last.
    std::string text = listing();
    std::string first = text.substr(text.find(outputs_heading(a)));
    std::string rest = text.substr(0, text.find(outputs_heading(a)));
    EXPECT_EQ(first + rest, expect);

    std::string printed;
    for (int k = 5; k >= 1; --k)
        printed += "Printing Cross-reference for file P05\\10501B" + std::to_string(k) + "A.DBF\n";
    printed += "Printing Cross-reference for file " + a + "\n";
    EXPECT_EQ(screen, printed);
    close_log();
    std::string log;
    for (char c : printed) log += c == '\n' ? std::string("\n\r") : std::string(1, c);
    EXPECT_EQ(read_file(tmp / "10501XRF.LOG"), log);
}

TEST_F(Listing, RowOrderIsStable) {
    open_db();
    const std::string a = "10501A1A.DBF";
    for (const char* d : {"AB C", "XY", "\xE9T", "ABD", "X Y", "AB B"}) {
        file_ref('O', d, a, 8, d);
        file_ref('I', d, "10501B1A.DBF", 8, "IN");
    }
    screen_of([] { print_cross_reference("10501xrf.out"); });
    // Chain order is newest first: "X Y" before "XY", which compare equal.
    // Bytes compare unsigned: 0xE9 after every ASCII letter.
    std::string expect = outputs_heading(a);
    for (const char* d : {"AB B", "AB C", "ABD", "X Y", "XY", "\xE9T"})
        expect += head(d, d) + partner("IN", "10501B1A") + "\n\r\n\r";
    EXPECT_EQ(table(listing(), a, "Outputs"), expect);
}

TEST_F(Listing, PartnersFollowThePairingRules) {
    open_db();
    const std::string a = "10501A1A.DBF";
    file_ref('O', "OUT8", a, 8, "A-OUT8");
    file_ref('O', "OUT8B", a, 8, "A-OUT8B");
    file_ref('O', "OUT7", a, 7, "A-OUT7");
    // OUT8: a class-8 input in the module and a class-7 one outside it are
    // shown; a class-8 input of another module is not.
    file_ref('I', "OUT8", "10501B1A.DBF", 8, "B-8");
    file_ref('I', "OUT8", "10502A1A.DBF", 8, "C-8");
    file_ref('I', "OUT8", "10503A1A.DBF", 7, "D-7");
    // OUT8B: a class-7 input in the output's module hides the outside one.
    file_ref('I', "OUT8B", "10501C1A.DBF", 7, "E-7");
    file_ref('I', "OUT8B", "10503A1A.DBF", 7, "D-7B");
    file_ref('I', "OUT7", "10501B1A.DBF", 8, "B-7");
    screen_of([] { print_cross_reference("10501xrf.out"); });
    std::string text = listing();

    EXPECT_EQ(table(text, a, "Outputs"), outputs_heading(a) + head("OUT7", "A-OUT7") + "\n\r" + head("OUT8", "A-OUT8") +
                                             partner("D-7", "10503A1A") + partner("B-8", "10501B1A") + "\n\r\n\r" +
                                             head("OUT8B", "A-OUT8B") + "\n\r");
    // Sources: class 8 outputs only; a class-7 input takes one of another
    // module unless that module has a class-7 input of the description.
    EXPECT_EQ(table(text, "10503A1A.DBF", "Inputs"), inputs_heading("10503A1A.DBF") + head("OUT8", "D-7") +
                                                         partner("A-OUT8", "10501A1A") + "\n\r\n\r" +
                                                         head("OUT8B", "D-7B") + "\n\r");
    EXPECT_EQ(table(text, "10501B1A.DBF", "Inputs"), inputs_heading("10501B1A.DBF") + head("OUT7", "B-7") + "\n\r" +
                                                         head("OUT8", "B-8") + partner("A-OUT8", "10501A1A") +
                                                         "\n\r\n\r");
    EXPECT_EQ(table(text, "10502A1A.DBF", "Inputs"), inputs_heading("10502A1A.DBF") + head("OUT8", "C-8") + "\n\r");
    EXPECT_EQ(table(text, "10501C1A.DBF", "Inputs"), inputs_heading("10501C1A.DBF") + head("OUT8B", "E-7") + "\n\r");
}

TEST_F(Listing, ManyRowsAndUnopenableFile) {
    open_db();
    for (int k = 0; k < 150; ++k) {
        char d[16];
        std::snprintf(d, sizeof d, "SIG%03d", 149 - k);
        file_ref('O', d, "10501A1A.DBF", 8, "R");
        file_ref('I', d, "10501B1A.DBF", 8, "S");
    }
    screen_of([] { print_cross_reference("10501xrf.out"); });
    std::string text = table(listing(), "10501A1A.DBF", "Outputs");
    EXPECT_NE(text.find(head("SIG000", "R")), std::string::npos);
    EXPECT_LT(text.find(head("SIG098", "R")), text.find(head("SIG149", "R")));

    EXPECT_EQ(screen_of([] { print_cross_reference("NODIR\\10501xrf.out"); }), "Unable to open NODIR\\10501xrf.out\n");
}

}  // namespace

namespace {

// A listing or a log that cannot be written whole is said so (the listing's
// failure on the screen and in the log) and reported to the caller, so the
// run ends with exit code 1 instead of passing for a result.
TEST_F(Listing, WriteFailuresAreReported) {
    open_db();
    for (int k = 0; k < 150; ++k) {
        file_ref('O', "SIG" + std::to_string(k), "10501A1A.DBF", 8, "R");
        file_ref('I', "SIG" + std::to_string(k), "10501B1A.DBF", 8, "S");
    }
    ASSERT_TRUE(open_log("10501xrf.log"));
    bool listed = true;
    std::string screen;
    {
        fixture::FileSizeLimit limit(1000);
        screen = screen_of([&] { listed = print_cross_reference("10501xrf.out"); });
    }
    EXPECT_FALSE(listed);
    EXPECT_NE(screen.find("Error writing 10501xrf.out\n"), std::string::npos) << screen;
    EXPECT_TRUE(close_log());
    EXPECT_NE(read_file(tmp / "10501XRF.LOG").find("Error writing 10501xrf.out\n\r"), std::string::npos);

    // A log on a full device: the first failed write is said once, the
    // close reports it.
    ASSERT_TRUE(open_log("10501xrf.log"));
    std::fclose(log_state().log);
    log_state().log = std::fopen("/dev/full", "wb");
    screen = screen_of([] {
        for (int k = 0; k < 200; ++k) log_message("a line of the log that fills its buffer %d\n", k);
    });
    EXPECT_EQ(screen.find("Error writing 10501xrf.log\n"), screen.rfind("Error writing 10501xrf.log\n")) << screen;
    EXPECT_NE(screen.find("Error writing 10501xrf.log\n"), std::string::npos);
    EXPECT_FALSE(close_log());
}

}  // namespace
