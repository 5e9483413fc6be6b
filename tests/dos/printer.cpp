/*
 * Checks the path from a printer setting string to delivered bytes. The string is parsed into a
 * target of kind none, file or program; the target can be asked for its status, or opened by a
 * Printer that takes writes and gives its verdict at close. Files live in a temporary directory,
 * and small shell scripts play the printing program. A failure during the writes is expected from
 * close, while a target that cannot be used is expected to fail at open.
 */
#include "dos/printer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testutil.h"

namespace {

using dos::PrinterTarget;
using testutil::TempDir;

// The mode is set after the write because a script needs its execute bit before it can be started
// as a program.
void write_script(const std::string& path, const std::string& body) {
    testutil::write_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
}

TEST(PrinterSetting, FileProgramOrNone) {
    struct Case {
        std::string setting;
        PrinterTarget::Kind kind;
        std::string path;
        std::vector<std::string> argv;
    } cases[] = {
        {"", PrinterTarget::Kind::none, "", {}},
        {"/tmp/out.prn", PrinterTarget::Kind::file, "/tmp/out.prn", {}},
        {"out with blank.prn", PrinterTarget::Kind::file, "out with blank.prn", {}},
        {"|lp -o raw", PrinterTarget::Kind::program, "", {"lp", "-o", "raw"}},
        {"|  lp \t -d  'x y'  ", PrinterTarget::Kind::program, "", {"lp", "-d", "'x", "y'"}},  // no quoting
        {"|", PrinterTarget::Kind::none, "", {}},
        {"|   ", PrinterTarget::Kind::none, "", {}},
    };
    for (const Case& c : cases) {
        PrinterTarget t = dos::parse_printer_setting(c.setting);
        EXPECT_EQ(t.kind, c.kind) << c.setting;
        EXPECT_EQ(t.path, c.path) << c.setting;
        EXPECT_EQ(t.argv, c.argv) << c.setting;
    }
}

TEST(PrinterStatus, ReadyOnlyWhenUsable) {
    TempDir t;
    testutil::make_dirs(t / "dir");
    testutil::make_dirs(t / "locked");
    testutil::write_file(t / "ro.prn", "");
    ::chmod((t / "ro.prn").c_str(), 0444);
    ::chmod((t / "locked").c_str(), 0555);
    write_script(t / "bin/lpr", "cat >/dev/null");
    const bool root = ::geteuid() == 0;  // root writes anywhere
    struct Case {
        std::string setting;
        int want;
    } cases[] = {
        {"", dos::PRINTER_IO_ERROR},
        {t / "new.prn", dos::PRINTER_READY},  // created when missing
        {t / "dir", dos::PRINTER_IO_ERROR},   // a directory
        {t / "nodir/new.prn", dos::PRINTER_IO_ERROR},
        {t / "ro.prn", root ? dos::PRINTER_READY : dos::PRINTER_IO_ERROR},
        {t / "locked/new.prn", root ? dos::PRINTER_READY : dos::PRINTER_IO_ERROR},
        {"|" + t / "bin/lpr -x", dos::PRINTER_READY},
        {"|" + t / "bin/missing", dos::PRINTER_IO_ERROR},
        {"|", dos::PRINTER_IO_ERROR},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos::printer_status(dos::parse_printer_setting(c.setting)), c.want) << c.setting;
    EXPECT_EQ(dos::PRINTER_READY, 0x90);
}

TEST(Printer, FileIsAppendedAndCreated) {
    TempDir t;
    PrinterTarget target = dos::parse_printer_setting(t / "out.prn");
    // The explicit length 6 keeps the bytes after the embedded NUL, where a plain literal would
    // stop at five characters or fewer.
    const std::string texts[] = {"one\r\n", std::string("two\x1a\0\xff", 6)};  // bytes as given
    // A new Printer per text means the second open meets an existing file and has to add to it,
    // not truncate it.
    for (const std::string& text : texts) {
        dos::Printer p;
        ASSERT_TRUE(p.open(target));
        p.write(text.data(), text.size());
        EXPECT_TRUE(p.close());
    }
    EXPECT_EQ(testutil::read_file(t / "out.prn"), texts[0] + texts[1]);
}

TEST(Printer, ProgramGetsArgumentsAndBytes) {
    TempDir t;
    // The script writes its arguments, each followed by a bar, into the file named by the first
    // one, then appends its input. The noise on both output streams must not reach that file.
    write_script(t / "lpr", "printf '%s|' \"$@\" > \"$1\"; cat >> \"$1\"; echo noise; echo noise >&2");
    dos::Printer p;
    ASSERT_TRUE(p.open(dos::parse_printer_setting("|" + t / "lpr " + t / "got -o raw")));
    std::string big(200000, 'x');  // more than a pipe holds
    p.write("ab\r\n", 4);
    p.write(big.data(), big.size());
    EXPECT_TRUE(p.close());
    EXPECT_EQ(testutil::read_file(t / "got"), t / "got|-o|raw|ab\r\n" + big);
}

TEST(Printer, FailuresAreReported) {
    TempDir t;
    write_script(t / "quits", "exit 0");  // reads nothing: the writes hit a closed pipe
    write_script(t / "fails", "cat >/dev/null; exit 3");
    std::string big(300000, 'x');
    for (const std::string& prog : {t / "quits", t / "fails"}) {
        dos::Printer p;
        // The pause that follows lets "quits" exit first, so the writes find no reader. "fails"
        // reads everything, so its failure shows only in exit status 3.
        ASSERT_TRUE(p.open(dos::parse_printer_setting("|" + prog)));
        ::usleep(50000);
        p.write(big.data(), big.size());
        EXPECT_FALSE(p.close()) << prog;  // and the program is still alive to say so
    }
    // sigpending lists signals that are blocked and waiting, so this catches a SIGPIPE held back
    // during the writes and left behind.
    sigset_t pending;
    ::sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));

    dos::Printer none;
    EXPECT_FALSE(none.open(dos::parse_printer_setting("|" + t / "missing")));
    EXPECT_FALSE(none.open(dos::parse_printer_setting(t / "nodir/x.prn")));
    EXPECT_FALSE(none.open(dos::parse_printer_setting("")));
}

}  // namespace
