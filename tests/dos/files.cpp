#include "dos/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "dos/drives.h"
#include "tests/support/testutil.h"

namespace {

using testutil::TempDir;

class Files : public ::testing::Test {
protected:
    void SetUp() override {
        char buf[4096];
        saved_ = ::getcwd(buf, sizeof buf);
        // The start directory is the temporary directory itself, not the one mapped to C.
        dos::init_drives("C=" + tmp / "c", tmp.path());
    }
    void TearDown() override { (void)::chdir(saved_.c_str()); }
    // Reads from the current position to the end of the stream, so it can also follow a seek.
    std::string read_all(std::FILE* f) {
        std::string s;
        // An int, since a char could not tell the byte 0xFF from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF) s += static_cast<char>(c);
        return s;
    }
    TempDir tmp;
    std::string saved_;
};

TEST_F(Files, TextModeReadsCrLfAsLfAndStopsAtCtrlZ) {
    struct Case {
        std::string raw, text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},          {"a\rb\r\r\n", "a\rb\r\n"}, {"end\r", "end\r"},
        {"x\r\ny\x1aignored\r\n", "x\ny"}, {"\n\n", "\n\n"},
    };
    for (const auto& c : cases) {
        testutil::write_file(tmp / "IN.TXT", c.raw);
        std::FILE* f = dos::fopen("in.txt", "rt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_all(f), c.text);
        std::fclose(f);
        f = dos::fopen("in.txt", "rb");
        EXPECT_EQ(read_all(f), c.raw.substr(0, c.raw.size()));
        std::fclose(f);
    }
}

TEST_F(Files, CrLfSplitAcrossReadChunks) {
    // 65535 letters put the CR in the last byte of the first 64 KiB and the LF in the first byte
    // of the next, so the CR cannot be judged until more is read.
    std::string raw(64 * 1024 - 1, 'x');
    raw += "\r\nz";
    testutil::write_file(tmp / "BIG.TXT", raw);
    std::FILE* f = dos::fopen("BIG.TXT", "r");
    std::string text = read_all(f);
    std::fclose(f);
    EXPECT_EQ(text, std::string(64 * 1024 - 1, 'x') + "\nz");
}

// The text-mode rule a byte at a time: a CR before an LF dropped, the text
// ended at a Ctrl-Z.
std::string translate(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size() && raw[i] != '\x1a'; ++i)
        if (raw[i] != '\r' || i + 1 == raw.size() || raw[i + 1] != '\n') text += raw[i];
    return text;
}

// Long texts of CR, LF, Ctrl-Z and letters, so that every pairing falls on a
// read-chunk boundary somewhere, against a byte-at-a-time reading of the rule.
TEST_F(Files, TextModeAgreesWithTheRuleAcrossChunkBoundaries) {
    const char alphabet[] = {'a', '\r', '\n', 'b', '\r'};
    uint32_t seed = 7;
    for (int round = 0; round < 6; ++round) {
        std::string raw;
        for (int i = 0; i < 3 * 64 * 1024 + 17 * round; ++i) {
            seed = seed * 1103515245u + 12345u;
            raw += alphabet[(seed >> 16) % sizeof alphabet];
        }
        if (round == 1) raw[64 * 1024 - 1] = '\r', raw[64 * 1024] = '\n';
        if (round == 2) raw[64 * 1024 - 1] = '\r', raw.resize(64 * 1024);  // a CR ends the file
        if (round == 3) raw[2 * 64 * 1024 - 1] = '\r', raw[2 * 64 * 1024] = '\x1a';
        if (round == 4) raw[64 * 1024 + 5] = '\x1a';
        testutil::write_file(tmp / "RND.TXT", raw);
        std::FILE* f = dos::fopen("rnd.txt", "rt");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_all(f), translate(raw)) << "round " << round;
        std::fclose(f);
    }
}

// CR LF lines of every length up to 80, so that a CR falls at every place of
// the stretches the reader copies at once, with now and then a lone CR or a
// CR CR LF; read through stream buffers of sizes that end a stretch short.
TEST_F(Files, TextModeAgreesWithTheRuleOnCrLfLines) {
    std::string raw;
    for (int i = 0; raw.size() < 3 * 64 * 1024; ++i) {
        raw.append(static_cast<size_t>(i % 81), static_cast<char>('a' + i % 26));
        raw += i % 37 == 5 ? "\r\r\n" : i % 53 == 7 ? "\rx\r\n" : "\r\n";
    }
    testutil::write_file(tmp / "LINES.TXT", raw);
    for (const size_t buffer : {size_t{1}, size_t{31}, size_t{33}, size_t{100}, size_t{8192}, size_t{0}}) {
        std::FILE* f = dos::fopen("lines.txt", "rt");
        ASSERT_NE(f, nullptr);
        if (buffer > 0) std::setvbuf(f, nullptr, _IOFBF, buffer);
        EXPECT_EQ(read_all(f), translate(raw)) << "buffer " << buffer;
        std::fclose(f);
    }
}

// A text stream's positions are places in the text: asking one drops none
// of the raw bytes read ahead, and going back to it (or moving from the
// current place) reads on from there, whatever CR LF pairs lie before it.
TEST_F(Files, TextModeTellAndSeekKeepTheText) {
    std::string raw, text;
    for (int i = 0; i < 20000; ++i) {
        // Each line loses one CR in translation, so text positions fall one further behind the raw
        // offsets with each line. Every seventh line has a second CR, which stays.
        raw += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\r\r\n");
        text += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
    }
    testutil::write_file(tmp / "LONG.TXT", raw);
    std::FILE* f = dos::fopen("long.txt", "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    std::vector<long> marks;
    char line[64];
    for (int n = 0; std::fgets(line, sizeof line, f); ++n) {
        got += line;
        if (n % 3000 == 10) {
            marks.push_back(std::ftell(f));
            EXPECT_EQ(marks.back(), static_cast<long>(got.size()));
            // A move of zero from the current place must not lose what was read ahead; the loop
            // reads on, and the whole text is compared below.
            ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
        }
    }
    EXPECT_EQ(got.size(), text.size());
    EXPECT_TRUE(got == text);
    for (long mark : marks) {
        ASSERT_EQ(std::fseek(f, mark, SEEK_SET), 0);
        ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
        EXPECT_EQ(std::string(line), text.substr(mark, std::string(line).size())) << mark;
        ASSERT_EQ(std::fseek(f, -5, SEEK_CUR), 0);
        EXPECT_EQ(std::ftell(f), mark + static_cast<long>(std::string(line).size()) - 5);
    }
    ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), static_cast<long>(text.size()));
    std::fclose(f);

    // Reading, then writing at the place reached, in one stream.
    testutil::write_file(tmp / "RW.TXT", "one\r\ntwo\r\n");
    f = dos::fopen("rw.txt", "r+");
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    // C requires a positioning call between reading and writing on an update stream. The place is
    // text position 4 but raw offset 5, and "TWO\n" grows to five bytes that cover "two\r\n"
    // exactly.
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
    std::fputs("TWO\n", f);
    std::fclose(f);
    EXPECT_EQ(testutil::read_file(tmp / "RW.TXT"), "one\r\nTWO\r\n");

    // The same where the stream's buffer ends right at the place reached.
    testutil::write_file(tmp / "RW.TXT", "aaaaaaa\r\nbbbbbbb\r\nccccccc\r\nd\r\n");
    f = dos::fopen("rw.txt", "r+");
    char small[16];
    // Two lines of 8 translated characters fill the 16 bytes exactly. setvbuf has to come before
    // the first read, and small has to outlive the stream, which is closed below.
    std::setvbuf(f, small, _IOFBF, sizeof small);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    ASSERT_EQ(std::fseek(f, 0, SEEK_CUR), 0);
    std::fputs("CCCCCCC\n", f);
    std::fclose(f);
    EXPECT_EQ(testutil::read_file(tmp / "RW.TXT"), "aaaaaaa\r\nbbbbbbb\r\nCCCCCCC\r\nd\r\n");
}

// Nothing lies past a Ctrl-Z: a seek beyond the text lands at its end,
// never in the bytes behind the Ctrl-Z; past the end of a text without one
// the place is kept.
TEST_F(Files, TextModeSeekPastACtrlZLandsAtTheEnd) {
    testutil::write_file(tmp / "Z.TXT", "ab\r\ncd\x1ahidden\r\nbytes");
    std::FILE* f = dos::fopen("z.txt", "r");
    ASSERT_NE(f, nullptr);
    // The text is "ab\ncd", 5 characters long, so 5 is its end and both 6 and 40 are brought back
    // to it.
    for (long to : {5L, 6L, 40L}) {
        ASSERT_EQ(std::fseek(f, to, SEEK_SET), 0) << to;
        EXPECT_EQ(std::ftell(f), 5) << to;
        EXPECT_EQ(read_all(f), "") << to;
    }
    // Position 3 is the 'c', just after the translated line end; seeking also clears the
    // end-of-file state left by the reads above.
    ASSERT_EQ(std::fseek(f, 3, SEEK_SET), 0);
    EXPECT_EQ(read_all(f), "cd");
    ASSERT_EQ(std::fseek(f, 2, SEEK_END), 0);
    EXPECT_EQ(std::ftell(f), 5);
    std::fclose(f);

    testutil::write_file(tmp / "N.TXT", "ab\r\n");
    f = dos::fopen("n.txt", "r");
    // The text has 3 characters and no Ctrl-Z, so position 10 is kept and simply yields nothing to
    // read.
    ASSERT_EQ(std::fseek(f, 10, SEEK_SET), 0);
    EXPECT_EQ(std::ftell(f), 10);
    EXPECT_EQ(read_all(f), "");
    std::fclose(f);
}

TEST_F(Files, TextModeWritesLfAsCrLf) {
    std::FILE* f = dos::fopen("out.lst", "wt");
    ASSERT_NE(f, nullptr);
    std::fputs("one\ntwo\n\r", f);
    std::fclose(f);
    EXPECT_EQ(testutil::read_file(tmp / "OUT.LST"), "one\r\ntwo\r\n\r");
    f = dos::fopen("OUT.LST", "wb");
    std::fputs("bin\n", f);
    std::fclose(f);
    EXPECT_EQ(testutil::read_file(tmp / "OUT.LST"), "bin\n");  // the existing file is reused
    EXPECT_FALSE(testutil::file_exists(tmp / "out.lst"));
}

TEST_F(Files, WriteThenReadBackInOneStream) {
    std::FILE* f = dos::fopen("SLV_ERRS", "w+t");
    ASSERT_NE(f, nullptr);
    std::fputs("Line 3 contains errors\n", f);
    // Does the repositioning that C asks for between writing and reading, and starts over at the
    // first character.
    std::rewind(f);
    EXPECT_EQ(read_all(f), "Line 3 contains errors\n");
    std::fclose(f);
    f = dos::fopen("slv_errs", "at");
    std::fputs("more\n", f);
    std::fclose(f);
    EXPECT_EQ(testutil::read_file(tmp / "SLV_ERRS"), "Line 3 contains errors\r\nmore\r\n");
}

TEST_F(Files, DeleteRenameExists) {
    testutil::write_file(tmp / "old.dat", "x");
    EXPECT_TRUE(dos::exists("OLD.DAT"));
    // The old name is found whatever its case, while the new one is created in upper case.
    EXPECT_EQ(dos::rename("OLD.DAT", "new.dat"), 0);
    EXPECT_TRUE(testutil::file_exists(tmp / "NEW.DAT"));
    EXPECT_EQ(dos::remove("New.Dat"), 0);
    EXPECT_FALSE(dos::exists("new.dat"));
    EXPECT_EQ(dos::remove("new.dat"), -1);
    EXPECT_EQ(dos::fopen("nosuch.txt", "r"), nullptr);
    testutil::make_dirs(tmp / "ADIR");
    // A host open for reading succeeds on a directory, so this refusal has to come from
    // dos::fopen.
    EXPECT_EQ(dos::fopen("adir", "r"), nullptr);
}

}  // namespace

namespace {

// A directory is known by where it lies, so a link to it is the same one.
TEST(ReadHostPrefix, CountsAndTheEndAsAStreamReadWould) {
    TempDir tmp;
    testutil::write_file(tmp / "SHORT", "abc");
    testutil::write_file(tmp / "EXACT", "abcdefgh");
    testutil::write_file(tmp / "LONG", "abcdefghij");
    testutil::make_dirs(tmp / "DIR");
    struct Case {
        const char* name;
        long count;
        bool whole;
        std::string bytes;
    } cases[] = {
        {"SHORT", 3, true, "abc"},      {"EXACT", 8, false, "abcdefgh"},  // all of max: the end is not met yet
        {"LONG", 8, false, "abcdefgh"}, {"MISSING", -1, false, ""},      {"DIR", -1, false, ""},
    };
    for (bool update : {false, true}) {
        for (const Case& c : cases) {
            char buf[8] = {};
            bool whole = true;
            long n = dos::read_host_prefix(tmp / c.name, buf, sizeof buf, whole, update);
            EXPECT_EQ(n, c.count) << c.name << " " << update;
            EXPECT_EQ(whole, c.whole) << c.name << " " << update;
            EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), c.bytes) << c.name;
        }
    }
    // Opened for update, a file without write permission is refused.
    if (::geteuid() != 0) {
        ::chmod((tmp / "SHORT").c_str(), 0444);
        char buf[8];
        bool whole = false;
        EXPECT_EQ(dos::read_host_prefix(tmp / "SHORT", buf, sizeof buf, whole, true), -1);
        EXPECT_EQ(dos::read_host_prefix(tmp / "SHORT", buf, sizeof buf, whole, false), 3);
    }
}

// A directory is known by where it lies, so a link to it is the same one.
TEST(IsDirectory, FilesLinksAndMissingNames) {
    testutil::TempDir tmp;
    testutil::make_dirs(tmp / "c/SUB");
    testutil::write_file(tmp / "c/A.TXT", "a");
    ASSERT_EQ(::symlink((tmp / "c/SUB").c_str(), (tmp / "c/LINK").c_str()), 0);
    dos::init_drives("C=" + tmp / "c", tmp / "c");
    dos::DirIdentity sub, link;
    EXPECT_TRUE(dos::is_directory("C:\\SUB", &sub));
    EXPECT_TRUE(dos::is_directory("c:\\link", &link));
    // Two different names with equal identities: the link is followed to the directory it points
    // to.
    EXPECT_EQ(sub, link);
    EXPECT_TRUE(dos::is_directory("C:\\"));
    EXPECT_FALSE(dos::is_directory("C:\\A.TXT"));
    EXPECT_FALSE(dos::is_directory("C:\\NONE"));
}

}  // namespace
