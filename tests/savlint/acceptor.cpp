// The plain-record acceptor against the general road: on generated files and
// on many files derived from them by changed, deleted and inserted bytes,
// the checker gives the same result, line number and parsed record for every
// record with the acceptor as without it (the builder's shortcuts off).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dos/files.h"
#include "savlint/checker.h"
#include "tests/support/testutil.h"

namespace {

using namespace slv;

// Valid records of every kind and shape the acceptor knows, and some it
// leaves to the general road: limits at their edges, blanks around fields,
// strings, letters in either case, continuation lines, comment and blank
// lines, LF or CR LF line ends.
class SlvMaker {
public:
    explicit SlvMaker(unsigned seed) : rng_(seed) {}

    std::string file(int records) {
        std::string text;
        for (int i = 0; i < records; ++i) text += record();
        return text;
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

private:
    std::string record() {
        static const char* const models[] = {"ZQT01", "zrv02a", "ZHY03", "ZkW01A", "ZYK01", "ZHV04"};
        static const char* const load[] = {"cfg", "B_PROG", "c_prog", "all"};
        static const char* const save[] = {"CFG", "nbs", "both"};
        static const char* const names[] = {
            "Pump",    "a",     "\"Level control\"",       "\" spaced \"", "abcdefghijklmnopqrst",
            "Valve 2", "\"x\"", "\"abcdefghijklmnopqrst\""};
        std::string nl = pick(2) ? "\r\n" : "\n";
        std::string r;
        switch (pick(8)) {
        case 0: r = "* comment " + std::to_string(pick(99)) + nl; break;
        case 1: r = std::string(static_cast<size_t>(pick(3)), ' ') + nl; break;
        default: break;
        }
        auto number = [&](int low, int high) {
            const int edge[] = {low, high, low + 1, high - 1};
            return std::to_string(pick(3) ? low + pick(high - low + 1) : edge[pick(4)]);
        };
        auto field = [&](const std::string& f) { return pick(6) ? f : " " + f + "  "; };
        const char kind = "LSVDlsvd"[pick(8)];
        std::vector<std::string> fields = {std::string(1, kind)};
        if (kind == 'D' || kind == 'd') {
            fields.push_back(number(0, 7200));
        } else {
            fields.push_back(number(0, 250));
            fields.push_back(number(0, 250));
            fields.push_back(number(-1, 31));
            if (kind == 'V' || kind == 'v')
                fields.push_back(pick(2) ? "" : "any");
            else
                fields.push_back(kind == 'L' || kind == 'l' ? load[pick(4)] : save[pick(3)]);
            fields.push_back(models[pick(6)]);
            fields.push_back(names[pick(8)]);
        }
        const bool continued = pick(6) == 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            r += field(fields[i]);
            if (i + 1 < fields.size()) {
                r += ",";
                if (continued && i % 3 == 2) r += std::string(static_cast<size_t>(pick(2)), ' ') + nl + "    ";
            }
        }
        r += pick(8) ? ";" : ",;";
        if (pick(10) == 0) r += " trailing";
        return r + nl;
    }
    std::mt19937 rng_;
};

// One mutation: a byte changed, deleted or inserted, the new bytes drawn
// mostly from those the rules care about.
void mutate(std::string& text, SlvMaker& rng) {
    static const char bytes[] = {';', ',', '"', '\'', '\\', ' ', '\t', '\r', '\n', '*', '\0',   '\x1a',
                                 '-', '+', '0', '9',  'x',  'Z', 'L',  'D',  'V',  'S', '\x80', '.'};
    const int at = rng.pick(static_cast<int>(text.size()) + 1);
    const char b = bytes[rng.pick(sizeof bytes)];
    switch (rng.pick(3)) {
    case 0:
        if (at < static_cast<int>(text.size())) text[static_cast<size_t>(at)] = b;
        break;
    case 1:
        if (at < static_cast<int>(text.size())) text.erase(static_cast<size_t>(at), 1);
        break;
    default: text.insert(static_cast<size_t>(at), 1, b);
    }
}

struct Run {
    std::vector<std::string> calls;  // each call's code, line, result and record
    long accepted = 0;
};

// Checks a file as check_file does, the acceptor and shortcuts on or off.
Run check(const std::string& path, bool fast) {
    reset_checker_state();
    fb::fb_state().fast_paths = fast;
    Run run;
    std::FILE* f = dos::fopen_host(path, "rt");
    if (!f) return run;
    slv_record r;
    slv_check_result result;
    for (int call = 0; call < 100000; ++call) {
        const int code = check_slv_record(f, r, result);
        char line[160];
        std::snprintf(line, sizeof line, "%d line %d ok %d | %c %d %d %d %u %d %s %d", code, int(result.line_no),
                      int(result.ok), r.letter ? r.letter : '-', r.numbers[0], r.numbers[1], r.numbers[2],
                      unsigned(r.option), int(r.subset), r.model, int(r.name_first));
        run.calls.push_back(line);
        if (code == -1) break;
    }
    std::fclose(f);
    run.accepted = checker_state().accepted;
    return run;
}

void expect_same_roads(const std::string& path, const std::string& what, long* accepted = nullptr) {
    const Run general = check(path, false);
    const Run fast = check(path, true);
    EXPECT_EQ(general.accepted, 0);
    ASSERT_EQ(general.calls.size(), fast.calls.size()) << what;
    for (size_t i = 0; i < general.calls.size(); ++i)
        ASSERT_EQ(general.calls[i], fast.calls[i]) << what << ", call " << i;
    if (accepted) *accepted += fast.accepted;
}

TEST(Acceptor, TakesPlainValidRecordsAsTheGeneralRoadJudgesThem) {
    testutil::TempDir tmp;
    // Large enough that records straddle the stream's buffer.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SlvMaker maker(seed);
        const std::string text = maker.file(3000);
        testutil::write_file(tmp / "t.slv", text);
        long accepted = 0;
        expect_same_roads(tmp / "t.slv", "seed " + std::to_string(seed), &accepted);
        EXPECT_GT(accepted, 2000) << "the acceptor takes most records";
    }
}

TEST(Acceptor, DerivedFilesGiveTheGeneralRoadsJudgment) {
    testutil::TempDir tmp;
    long accepted = 0, files = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SlvMaker maker(seed * 7919);
        const std::string base = maker.file(30);
        for (int n = 0; n < 50; ++n) {
            std::string text = base;
            for (int k = 1 + maker.pick(3); k > 0; --k) mutate(text, maker);
            testutil::write_file(tmp / "m.slv", text);
            expect_same_roads(tmp / "m.slv", "seed " + std::to_string(seed) + " mutant " + std::to_string(n),
                              &accepted);
            if (HasFatalFailure()) return;
            ++files;
        }
    }
    EXPECT_EQ(files, 3000);
    EXPECT_GT(accepted, files * 10) << "the mutants still hold records the acceptor takes";
}

// Where the general road's rules are subtle, the acceptor agrees: the room
// of a continued record, a ';' ending a string, an empty field only where
// one is allowed, a trailing comma, strings next to each other.
TEST(Acceptor, EdgesOfThePlainRules) {
    testutil::TempDir tmp;
    const char* const cases[] = {
        "D,5,;\nD,5,,;\nD,5, ;\nD,5\n;\nD,5,\n;\n",
        "V,1,2,3,,ZQT01,a;\nL,1,2,3,,ZQT01,a;\nV,1,2,3,\"\",ZQT01,a;\nV,1,2,3,ZQT01,a;\n",
        "S,1,2,3,cfg,ZQT01,\"a;b\";\nS,1,2,3,cfg,ZQT01,\"a,b\";\nS,1,2,3,cfg,ZQT01,\"a\"\"b\";\n",
        "S,1,2,3,cfg,ZQT01,\"a\"b;\nS,1,2,3,cfg,ZQT01,\"a\"\n,x;\nS,1,2,3,cfg,ZQT01,a\n;\n",
        "L,1,2,\n* not a comment here\n3,cfg,ZQT01,a;\nL,1,2,\n\n3,cfg,ZQT01,a;\n",
        "S,0001,2,3,cfg,ZQT01,a;\nS,+1,-0,-1,cfg,ZQT01,a;\nS,1,2,32,cfg,ZQT01,a;\nS,1,2,3 4,cfg,ZQT01,a;\n",
        "S,1,2,3,cfg,ZQT01 ,\" a\";\nS,1,2,3,cfg,ZQT,a;\nS,1,2,3,cfgx,ZQT01,a;\nS,1,2,3,cfg,ZQT01,1a;\n",
        "S,1,2,3,cfg,ZQT01,a;\r\rS,1,2,3,cfg,ZQT01,a;\r\n\x01S,1,2,3,cfg,ZQT01,a;\n",
        // Numbers: bytes beside the digits, bytes that share a digit's
        // high bits, too many digits, the limits.
        "S,2:0,1/"
        ",3,cfg,ZQT01,a;\nS,1:,?,3,cfg,ZQT01,a;\nS,25?,9,3,cfg,ZQT01,a;\nS,1<,2>,3=,cfg,ZQT01,a;\nS,1\xb0,\xb9,3,cfg,"
        "ZQT01,a;\n",
        "S,12345,2,3,cfg,ZQT01,a;\nD,7200;\nD,7201;\nD,-;\nD,+;\nD,-7;\nS,0250,+250,0251,cfg,ZQT01,a;\n",
    };
    int i = 0;
    for (const char* text : cases) {
        testutil::write_file(tmp / "e.slv", std::string("D,1;\n") + text);
        expect_same_roads(tmp / "e.slv", "case " + std::to_string(i++));
    }
    // A continued record whose next line, line feed included, fits the room
    // left after the first line's last comma exactly, or not.
    for (int width : {61, 62, 63}) {
        const std::string next = std::string(static_cast<size_t>(width - 3), ' ') + "a";
        testutil::write_file(tmp / "e.slv",
                             "D,1;\nL,1,2,3,cfg,ZQT01,   \n" + next + ";\nL,1,2,3,cfg,ZQT01,\n" + next + ",\n;\n");
        expect_same_roads(tmp / "e.slv", "width " + std::to_string(width));
    }
}

}  // namespace
