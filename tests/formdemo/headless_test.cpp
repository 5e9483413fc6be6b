// formdemo through the headless backend's settings: the key script, the
// screen log, the drive of the demo folder; its output, exit code and what
// it leaves in the current directory.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/testutil.h"

namespace {

struct DemoRun {
    testutil::RunResult result;
    std::string log;
};

class FormDemo : public ::testing::Test {
protected:
    testutil::TempDir tmp;

    // Each call rewrites the key script, but tmp belongs to the test, so a second run in the same
    // test starts with the work folder and screen log the first one left. The demo runs inside
    // tmp/work, which is where store_left looks. An empty args means no description directory on
    // the command line.
    DemoRun run(const std::string& keys, std::vector<std::string> args = {"D:\\"},
                std::map<std::string, std::string> env = {}) {
        testutil::write_file(tmp / "keys", keys);
        testutil::make_dirs(tmp / "work");
        testutil::RunOptions o;
        o.cwd = tmp / "work";
        o.env = {{"QPT_BACKEND", "headless"},
                 {"QPT_KEYS", tmp / "keys"},
                 {"QPT_SCREEN_LOG", tmp / "screen.log"},
                 {"QPT_DRIVES", std::string("D=") + FORMDEMO_DIR}};
        // Laid over the defaults last, so a test can replace one of them, as the choice test does
        // with QPT_DRIVES.
        for (auto& [k, v] : env) o.env[k] = v;
        // Keeps the language of whoever runs the tests out of the results. A test that passes
        // QPT_LANG in env needs that value to win over this list.
        o.unset = {"QPT_LANG", "LANG"};
        std::vector<std::string> argv = {std::string(QPT_BIN_DIR) + "/formdemo"};
        argv.insert(argv.end(), args.begin(), args.end());
        DemoRun r;
        r.result = testutil::run(argv, o);
        if (testutil::file_exists(tmp / "screen.log")) r.log = testutil::read_file(tmp / "screen.log");
        return r;
    }
    bool store_left() { return testutil::file_exists(tmp / "work/STRINGS.KVT"); }
};

TEST_F(FormDemo, FilledFormPrintsItsValues) {
    // AltB comes before typing into a field that already holds a value: field 5 shows 2.5 when
    // left alone, and here ends as 99.5. F8, Down, Enter takes the second choice, Green. Field 6
    // gets no keys because the demo makes it display-only.
    DemoRun r = run("\"plant 7\" Tab AltB \"42\" Tab \"n\" Tab F8 Down Enter PgDn \"T1\" Tab AltB \"99.5\" F10");
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    EXPECT_EQ(r.result.out,
              "key=-68\n"
              "field 0=PLANT 7\n"
              "field 1=42\n"
              "field 2=N\n"
              "field 3=Green\n"
              "field 4=T1\n"
              "field 5=99.5\n"
              "field 6=1.0\n");
    EXPECT_FALSE(store_left());
    EXPECT_NE(r.log.find("Form demo - page 2"), std::string::npos);
}

TEST_F(FormDemo, NationalLettersArePrintedAsUtf8) {
    // The script's text is UTF-8; the value holds code page 865 bytes, printed as UTF-8.
    DemoRun r =
        run("\"\xC3\xA6\xC3\xB8\xC3\xA5"
            "a\" PgDn \"x\" F10",
            {"D:\\"}, {{"QPT_LANG", "no"}});
    EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
    // Only the plain a is upper-cased; the three national letters come back as typed.
    EXPECT_NE(r.result.out.find("field 0=\xC3\xA6\xC3\xB8\xC3\xA5"
                                "A\n"),
              std::string::npos)
        << r.result.out;
    // Codes 145 and 155 are the ae and o slash of code page 865. With us both are dropped and only
    // the a is left. The x goes into page 2's required field.
    DemoRun us = run("#145 #155 \"a\" PgDn \"x\" F10", {"D:\\"}, {{"QPT_LANG", "us"}});
    EXPECT_NE(us.result.out.find("field 0=A\n"), std::string::npos) << "no national letters for us";
}

// A choice text longer than its field is cut to the field; the cut text is
// that choice still, each time the field is left and when the form ends (the
// demo upper-cases its first field).
TEST_F(FormDemo, ChoiceLongerThanItsFieldMatchesAgain) {
    // Both fields are 4 wide, so "Alpha long text" is held as "Alph". "Alp" is a choice of its own
    // and also the start of that cut text, so a loose match could take the wrong one.
    testutil::write_file(tmp / "desc/I_SCR100.DSC", testutil::crlf("H,1,1,\"Long choices\",0,3,5,14,70\n"
                                                                   "F,5,30,4,4,\"\",,,,0,0\n"
                                                                   "W,6,30,4,24,3,3,2,0\n"
                                                                   "C,\"Alpha long text\",\"AL\"\n"
                                                                   "C,\"Alp\",\"AP\"\n"
                                                                   "F,7,30,4,4,\"\",,,,0,0\n"));
    struct Case {
        const char* keys;
        const char* value;
    };
    // "al" and "ap" are the short codes of the choices. With two fields, two Tabs come round to
    // the first again, so the four Tabs make "alph" match on more than one leave.
    for (Case c : {Case{"\"al\" Tab Tab F10", "ALPH"}, Case{"\"alph\" Tab Tab Tab Tab F10", "ALPH"},
                   Case{"\"ap\" Tab Tab F10", "ALP"}}) {
        SCOPED_TRACE(c.keys);
        DemoRun r = run(c.keys, {"D:\\"}, {{"QPT_DRIVES", "D=" + tmp / "desc"}});
        EXPECT_EQ(r.result.exit_code, 0) << r.result.err;
        EXPECT_EQ(r.result.out, std::string("key=-68\nfield 0=") + c.value + "\nfield 1=\n");
        EXPECT_EQ(r.log.find("Entry must exist in choice help list"), std::string::npos);
    }
}

TEST_F(FormDemo, MissingScreenFileEndsWithOne) {
    // With no argument the demo looks in C:\QPT2, while only D is mapped to a folder. The Esc is
    // there for the message; a script with no key left would end with 99 instead of 1.
    DemoRun r = run("Esc", {});
    EXPECT_EQ(r.result.exit_code, 1);
    EXPECT_NE(r.log.find("cannot open file i_scr100.dsc"), std::string::npos) << r.log;
    EXPECT_EQ(r.result.out, "");
    EXPECT_FALSE(store_left());
}

TEST_F(FormDemo, ScriptThatRunsOutEndsWith99) {
    // No key ends the form, so run_screen never returns: ProgramExit carries the 99 to main, past
    // the printing of the values.
    DemoRun r = run("\"abc\"");
    EXPECT_EQ(r.result.exit_code, 99);
    EXPECT_EQ(r.result.out, "");
}

}  // namespace
