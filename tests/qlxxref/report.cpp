/*
 * Files inputs and outputs into the work files, runs the unresolved report over them and compares
 * its lines on screen and in the log. Inputs come before outputs, buckets in rising order, and
 * entries within a bucket newest first. Resolved entries give no line, while the wording for an
 * unresolved output depends on its whole description chain, whose classification by chain_status
 * is also checked directly.
 */
#include "qlxxref/report.h"

#include <gtest/gtest.h>

#include "qlxxref/log.h"
#include "tests/qlxxref/fixture_tree.h"

namespace {

using namespace qlx;
using testutil::read_file;

// Takes at most 30 characters, since the unsigned subtraction would wrap beyond that; the longest
// input below just fits, unpadded.
std::string right30(const std::string& s) { return std::string(30 - s.size(), ' ') + s; }

std::string line(const char* kind, const std::string& desc, const char* ref, const char* path) {
    return std::string(kind) + " " + right30(desc) + " " + ref + " In File " + path + "\n";
}

// The log ends each line with LF then CR, where the screen has LF alone.
std::string log_form(const std::string& screen) {
    std::string out;
    for (char c : screen) {
        out += c;
        if (c == '\n') out += '\r';
    }
    return out;
}

class Report : public fixture::QlxTest {};

TEST_F(Report, LinesOrderAndKinds) {
    open_db();
    ASSERT_TRUE(open_log("10501xrf.log"));
    // Inputs: buckets 3 ("AB", "BA"), 36 (FIC101) and 37 (30 characters).
    file_ref('I', "FIC101", "10501A1A.DBF", 8, "K401-01.01");
    file_ref('I', "AB", "10501A3A.DBF", 8, "K401-03.01");
    file_ref('I', "BA", "10501A3A.DBF", 8, "K401-03.02");
    file_ref('I', "FIC101", "P05\\10502B1A.DBF", 8, "K502-02.02");
    // The last argument files the entry as already resolved, so TIC202 must be missing from the
    // report.
    file_ref('I', "TIC202", "10501A2A.DBF", 8, "K401-04.04", 1);
    file_ref('I', "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "10501A1A.DBF", 7, "K401-05.05");
    // Outputs: buckets 2 (all resolved), 24 (one paired, one not), 42 (none
    // paired, two modules), 55 (class 7, alone).
    file_ref('O', "ALL GOOD", "10501A1A.DBF", 8, "K401-06.06", 2);
    file_ref('O', "LEVEL HIGH", "10501A1A.DBF", 8, "K401-07.07", 2);
    // Its partner is resolved, so this one is reported as a Duplicate Output; FLOW LOW has no
    // resolved entry and gives two Unresolved Output lines.
    file_ref('O', "LEVEL HIGH", "10502A1A.DBF", 8, "K502-07.07");
    file_ref('O', "FLOW LOW", "10501A1A.DBF", 8, "K401-08.08");
    file_ref('O', "FLOW LOW", "10503A1A.DBF", 8, "K603-08.08");
    file_ref('O', "PUMP RUN", "10501A1A.DBF", 7, "K401-09.09");

    // Flushed so that the snapshot holds the entries just filed; otherwise a late write could pass
    // for a change made by the report.
    flush_work_files();
    std::string before =
        read_file(tmp / "OUPTFILE.DAT") + read_file(tmp / "INPTFILE.DAT") + read_file(tmp / "FILEINFO.DAT");
    std::string screen = screen_of([] { report_unresolved(true); });
    std::string expect = line("Unresolved Input", "BA", "K401-03.02", "10501A3A.DBF") +
                         line("Unresolved Input", "AB", "K401-03.01", "10501A3A.DBF") +
                         line("Unresolved Input", "FIC101", "K502-02.02", "P05\\10502B1A.DBF") +
                         line("Unresolved Input", "FIC101", "K401-01.01", "10501A1A.DBF") +
                         line("Unresolved Input", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "K401-05.05", "10501A1A.DBF") +
                         line("Duplicate Output", "LEVEL HIGH", "K502-07.07", "10502A1A.DBF") +
                         line("Unresolved Output", "FLOW LOW", "K603-08.08", "10503A1A.DBF") +
                         line("Unresolved Output", "FLOW LOW", "K401-08.08", "10501A1A.DBF") +
                         line("Unresolved Output", "PUMP RUN", "K401-09.09", "10501A1A.DBF");
    EXPECT_EQ(screen, expect);
    close_log();
    EXPECT_EQ(read_file(tmp / "10501XRF.LOG"), log_form(expect));
    // The report only reads.
    flush_work_files();
    EXPECT_EQ(read_file(tmp / "OUPTFILE.DAT") + read_file(tmp / "INPTFILE.DAT") + read_file(tmp / "FILEINFO.DAT"),
              before);
}

TEST_F(Report, ChainStatus) {
    open_db();
    WorkDb& db = work_db();
    int32_t none = file_ref('O', "N", "10501A1A.DBF", 8, "R");
    file_ref('O', "M", "10501A1A.DBF", 8, "R", 1);
    // The later M's offset is the one to pass: its chain holds both this unresolved entry and the
    // older one filed with 1.
    int32_t mixed = file_ref('O', "M", "10502A1A.DBF", 8, "R");
    int32_t all = file_ref('O', "A", "10501A1A.DBF", 8, "R", 2);
    EXPECT_EQ(chain_status(db.output, none), CHAIN_NONE_RESOLVED);
    EXPECT_EQ(chain_status(db.output, mixed), CHAIN_MIXED);
    EXPECT_EQ(chain_status(db.output, all), CHAIN_ALL_RESOLVED);
    // An empty chain is a state of its own and does not count as all resolved.
    EXPECT_EQ(chain_status(db.output, NO_RECORD), CHAIN_EMPTY);
}

TEST_F(Report, EmptyStoresReportNothing) {
    open_db();
    EXPECT_EQ(screen_of([] { report_unresolved(false); }), "");
}

}  // namespace
