/*
 * Exercises the drawing code on files built record by record: a drawing is read into one shared
 * image of 16-bit words, its records are walked, stripped or extended there, and the image goes
 * back over the file. Expected bytes come from the same builders, so one comparison covers header,
 * records and old tail. Each test makes a Workspace before it touches the image, because that
 * resets the shared state and sets up the drives open_dbf goes through. The last tests put chosen
 * records into the image with load and check the sheet frame and the zones measured from it.
 */
#include "qlxxref/drawing.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/program_exit.h"
#include "dos/files.h"
#include "tests/qlxxref/fixture_drawing.h"

namespace {

using fixture::Drawing;
using fixture::Words;

// Opens a drawing of the workspace the way the phases do.
std::FILE* open_dbf(const char* name, const char* mode = "rb") { return dos::fopen(name, mode); }

// Collects the word index at which each record starts. A walk that reports failure fails the test
// here, but the starts found so far are still returned.
std::vector<int> walked() {
    std::vector<int> starts;
    EXPECT_TRUE(qlx::walk_records([&](int i) { starts.push_back(i); }));
    return starts;
}

// Returns a copy, so a snapshot taken before a change can be compared with the image after it.
Words image_words(int n) { return Words(qlx::drawing_image(), qlx::drawing_image() + n); }

// A drawing with a sheet frame, blocks and texts, three of them old xref texts.
Drawing mixed_drawing() {
    // The records take 7, 35, 14, 14, 14, 56, 3 and 14 words and start at 128, 135, 170, 184, 198,
    // 212, 268 and 271. That is 157 words, so word 5 becomes 158 and the record end 128 + 158 =
    // 286, one past the first free word 285.
    Drawing d;
    d.header[0] = 0x1234;
    d.header[127] = -2;
    d.add(fixture::frame_record(3, 0, 2300, 3500, 0))
        .add(fixture::class8_block("OUTBLK", 1000, 1200, "PUMP START", 77))
        .add(fixture::xref_text_record(1000, 1165, 120, 77, "K401-05.12"))
        .add(fixture::text_record(0x0014))
        .add(fixture::xref_text_record(1130, 1165, 120, 77, "K402-06.13"))
        .add(fixture::class7_block("C7OUT", 2000, 800, {"FLOW A", "FLOW B"}))
        .add(fixture::raw_record(42, 3, {-1}))
        .add(fixture::xref_text_record(1260, 1165, 120, 77, "K403-07.14"));
    return d;
}

TEST(Drawing, ReadWalksTheRecordsInOrder) {
    fixture::Workspace ws;
    Drawing d = mixed_drawing();
    ws.write("10501A1A.DBF", d.bytes());
    std::FILE* f = open_dbf("10501A1A.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "10501A1A.DBF"));
    std::fclose(f);
    EXPECT_EQ(qlx::record_end(), 128 + d.record_area());
    std::vector<int> expect;
    int at = 128;
    for (const Words& r : d.records) {
        expect.push_back(at);
        at += static_cast<int>(r.size());
    }
    EXPECT_EQ(walked(), expect);
    EXPECT_TRUE(qlx::is_record_start(expect[5]));
    EXPECT_FALSE(qlx::is_record_start(expect[5] + 1));
    // The class-7 block of two references is 56 words long.
    EXPECT_TRUE(qlx::record_has_room(expect[5], 36, 20));
    EXPECT_FALSE(qlx::record_has_room(expect[5], 36, 21));
    // Offset 1 is the record's own length word. Five words from there would fit in the 56, yet the
    // request must be refused.
    EXPECT_FALSE(qlx::record_has_room(expect[5], 1, 5));
    EXPECT_EQ(ws.log(), "");
}

// Read, strip and write back: the written blocks are the stripped records
// over what the image held, followed by the old file's bytes behind them.
TEST(Drawing, StripAndWriteBackByteForByte) {
    fixture::Workspace ws;
    Drawing d = mixed_drawing();
    Words old_words = d.words();
    old_words.resize(800, 0x5a5a);  // the old file runs on past the records and past the first block
    std::string old_bytes = fixture::to_bytes(old_words);
    ws.write("10501A1A.DBF", old_bytes);
    ::chmod(ws.path("10501A1A.DBF").c_str(), 0640);

    Drawing stripped = d;
    // Records 2, 4 and 7 are the xref texts. The five kept ones hold 7 + 35 + 14 + 56 + 3 = 115
    // words, so the new word 5 is 116 and the new record end 244.
    stripped.records = {d.records[0], d.records[1], d.records[3], d.records[5], d.records[6]};
    Words new_words = stripped.words();
    // Starting from the old words matters for words 243 to 255: they lie behind the stripped
    // records but inside the written block, and keep what the read put there.
    Words image = old_words;
    for (size_t k = 0; k < new_words.size(); ++k) image[k] = new_words[k];  // words 0 to record end - 2
    image.resize(256);  // one block: the new record end lies below word 256
    std::string expected = fixture::to_bytes(image) + old_bytes.substr(512);

    std::FILE* f = open_dbf("10501A1A.DBF", "r+b");
    ASSERT_TRUE(qlx::read_drawing(f, "10501A1A.DBF"));
    EXPECT_EQ(qlx::strip_xref_texts(), d.record_area() - 42);
    EXPECT_EQ(qlx::record_end(), 128 + stripped.record_area());
    EXPECT_EQ(qlx::write_back_bytes(), 512);
    qlx::write_drawing_back(f, "10501A1A.DBF");
    std::fclose(f);

    EXPECT_EQ(ws.read("10501A1A.DBF"), expected);
    struct stat st;
    ASSERT_EQ(::stat(ws.path("10501A1A.DBF").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(Drawing, StripKeepsPlainTextsAndLeavesAnImageWithoutXrefTextsAlone) {
    fixture::Workspace ws;
    Drawing d;
    d.add(fixture::text_record(0x0014)).add(fixture::class8_block("INBLK", 5, 5, "X"));
    d.tail = {111, 222};
    ws.write("NOXREF.DBF", d.bytes());
    std::FILE* f = open_dbf("NOXREF.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "NOXREF.DBF"));
    std::fclose(f);
    Words before = image_words(qlx::DRAWING_BUFFER_WORDS);
    // 0 means that nothing was stripped; otherwise the result is the new record area, which is at
    // least 1.
    EXPECT_EQ(qlx::strip_xref_texts(), 0);
    EXPECT_EQ(image_words(qlx::DRAWING_BUFFER_WORDS), before);

    // Only bit 15 of word 7 marks an xref text: 0x8014 goes, 0x0014 stays.
    Drawing x;
    x.add(fixture::text_record(static_cast<int16_t>(0x8014))).add(fixture::text_record(0x0014, 9));
    ws.write("ONEXREF.DBF", x.bytes());
    f = open_dbf("ONEXREF.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "ONEXREF.DBF"));
    std::fclose(f);
    EXPECT_EQ(qlx::strip_xref_texts(), 1 + 9);
    EXPECT_EQ(walked(), std::vector<int>{128});
    // The survivor has moved down to word 128, and its length of 9 tells it from the 14-word
    // record that stood there before.
    EXPECT_EQ(qlx::drawing_image()[128 + 1], 9);
}

// Each damaged input must end the same way: a false result, one message on the screen and in the
// log, an unchanged file and an image of zeros.
TEST(Drawing, DamagedDrawingsAreReportedAndNeverShowAnEarlierImage) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    auto with = [](Drawing d, size_t pad_words = 0) {
        Words w = d.words();
        w.resize(w.size() + pad_words, 0);
        return fixture::to_bytes(w);
    };
    Drawing one_block;
    one_block.add(fixture::class8_block("OUTBLK", 1, 1, "A"));
    Drawing short_len = one_block;
    // raw_record does not fill up lengths below 2, so this is just the words 9 and 1: a length too
    // short to cover the type and length words themselves.
    short_len.add(fixture::raw_record(9, 1));
    Drawing zero_len = one_block;
    zero_len.add(Words{9, 0, 0, 0});
    Drawing past_end = one_block;
    past_end.add(fixture::raw_record(9, 4));
    // The true area is 1 + 35 + 4 = 40. With 39 stored the record end is 167, and the last record,
    // words 163 to 166, reaches the word that has to stay free.
    past_end.word5 = past_end.record_area() - 1;  // the last record takes the first free word
    Drawing huge = one_block;
    // One over the limit. The 10200 padding words added below make the file long enough for 128 +
    // 10001 words, so a short file is not the reason to reject it.
    huge.word5 = 10001;
    Drawing empty_area = one_block;
    // A drawing without records still has word 5 = 1, so 0 is out of range.
    empty_area.word5 = 0;
    Drawing truncated = one_block;
    std::string truncated_bytes = truncated.bytes();
    truncated_bytes.pop_back();
    const Case cases[] = {
        {"under 256 bytes", std::string(255, '\0')},
        {"fewer bytes than the records", truncated_bytes},
        {"length 1", with(short_len)},
        {"length 0", with(zero_len)},
        {"record past the record end", with(past_end)},
        {"word 5 over 10000", with(huge, 10200)},
        {"word 5 zero", with(empty_area)},
    };
    fixture::Workspace ws;
    Drawing good = mixed_drawing();
    ws.write("GOOD.DBF", good.bytes());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A good image is loaded before each bad one, so the zero check below would catch words
        // left over from it.
        std::FILE* f = open_dbf("GOOD.DBF");
        ASSERT_TRUE(qlx::read_drawing(f, "GOOD.DBF"));
        std::fclose(f);
        ws.write("BAD.DBF", c.bytes);
        f = open_dbf("BAD.DBF");
        size_t log_before = ws.log().size();
        ws.start_screen();
        EXPECT_FALSE(qlx::read_drawing(f, "BAD.DBF"));
        EXPECT_EQ(ws.screen(), "Damaged drawing BAD.DBF ... skipping\n");
        std::fclose(f);
        EXPECT_EQ(ws.log().substr(log_before), "Damaged drawing BAD.DBF ... skipping\n\r");
        EXPECT_EQ(image_words(qlx::DRAWING_BUFFER_WORDS), Words(qlx::DRAWING_BUFFER_WORDS, 0));
        EXPECT_EQ(ws.read("BAD.DBF"), c.bytes);
        int visits = 0;
        // Walking the zeroed image succeeds without visiting a record, so code that runs after a
        // failed read finds no records to work on.
        EXPECT_TRUE(qlx::walk_records([&](int) { ++visits; }));
        EXPECT_EQ(visits, 0);
    }
}

TEST(Drawing, EveryReadStartsFromAZeroImage) {
    fixture::Workspace ws;
    Drawing big = mixed_drawing();
    Words w = big.words();
    // 2000 filled words reach well past the 256 that the small file supplies, so a read that did
    // not clear the image would leave 0x4444 behind them.
    w.resize(2000, 0x4444);
    ws.write("BIG.DBF", fixture::to_bytes(w));
    Drawing small;
    small.add(fixture::class8_block("INBLK", 1, 1, "B"));
    std::string small_bytes = small.bytes();
    small_bytes.resize(512, '\0');  // a whole block, as a write-back leaves it
    ws.write("SMALL.DBF", small_bytes);

    std::FILE* f = open_dbf("BIG.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "BIG.DBF"));
    std::fclose(f);
    f = open_dbf("SMALL.DBF", "r+b");
    ASSERT_TRUE(qlx::read_drawing(f, "SMALL.DBF"));
    Words expect = fixture::from_bytes(small_bytes);
    expect.resize(qlx::DRAWING_BUFFER_WORDS, 0);
    EXPECT_EQ(image_words(qlx::DRAWING_BUFFER_WORDS), expect);
    qlx::write_drawing_back(f, "SMALL.DBF");
    std::fclose(f);
    EXPECT_EQ(ws.read("SMALL.DBF"), small_bytes);
}

TEST(Drawing, WriteBackCoversWholeBlocksUpToTheRecordEnd) {
    // The expected sizes fit (record end / 256 + 1) * 512 in whole numbers: word 5 = 127 gives
    // record end 255 and one block, 128 gives 256 and already two, 10000 gives 10128 and 40
    // blocks.
    struct Case {
        int word5;
        size_t bytes;
    };
    // Record ends 255 and 256 sit on either side of the first block boundary.
    for (Case c : {Case{127, 512}, Case{128, 1024}, Case{300, 1024}, Case{400, 1536}, Case{10000, 20480}}) {
        SCOPED_TRACE(c.word5);
        fixture::Workspace ws;
        Drawing d;
        d.add(fixture::raw_record(42, c.word5 - 1, {7, 7, 7}));
        ws.write("SIZE.DBF", d.bytes());
        std::FILE* f = open_dbf("SIZE.DBF", "r+b");
        ASSERT_TRUE(qlx::read_drawing(f, "SIZE.DBF"));
        qlx::write_drawing_back(f, "SIZE.DBF");
        std::fclose(f);
        std::string out = ws.read("SIZE.DBF");
        ASSERT_EQ(out.size(), c.bytes);
        std::string in = d.bytes();
        EXPECT_EQ(out.substr(0, in.size()), in);
        // Behind the file's bytes: zeros, also behind the image itself.
        EXPECT_EQ(out.substr(in.size()), std::string(c.bytes - in.size(), '\0'));
    }
}

TEST(Drawing, WriteBackKeepsTheOldTailWhereverItWasRead) {
    // Tails inside the bytes read, ending exactly at the read's size, and
    // running past it; both forms of the write-back give the same bytes.
    for (size_t size : {size_t{700}, size_t{5000}, size_t{qlx::DRAWING_IMAGE_BYTES}, size_t{30001}}) {
        for (bool resolved : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (resolved ? " resolved" : ""));
            fixture::Workspace ws;
            Drawing d;
            d.add(fixture::raw_record(42, 20, {7, 7, 7}));
            std::string old = d.bytes();
            // The filler repeats every 23 bytes and 512 is no multiple of 23, so a tail copied
            // from one block too early or too late would not match.
            for (size_t k = old.size(); k < size; ++k) old += static_cast<char>('a' + k % 23);
            ws.write("TAIL.DBF", old);
            std::FILE* f = open_dbf("TAIL.DBF", "r+b");
            ASSERT_TRUE(qlx::read_drawing(f, "TAIL.DBF"));
            // The text lands in words 2 and 3 of the record, bytes 260 to 263 of the file, inside
            // the single block written for record end 149.
            ASSERT_TRUE(qlx::set_image_text(qlx::DRAWING_HEADER_WORDS + 2, "NEW", 4));
            std::string expect = old.substr(0, 512);
            std::memcpy(expect.data() + 2 * (qlx::DRAWING_HEADER_WORDS + 2), "NEW\0", 4);
            expect += old.substr(512);
            if (resolved)
                qlx::write_drawing_back(f, "TAIL.DBF", dos::host_path("TAIL.DBF"));
            else
                qlx::write_drawing_back(f, "TAIL.DBF");
            std::fclose(f);
            EXPECT_EQ(ws.read("TAIL.DBF"), expect);
        }
    }
}

// A failed write-back ends in a ProgramExit with code 1 instead of a return value, and the file
// must still hold its old bytes.
TEST(Drawing, FailedWriteBackIsFatalAndLeavesTheDrawingWhole) {
    fixture::Workspace ws;
    Drawing d = mixed_drawing();
    Words w = d.words();
    w.resize(700, 3);  // old bytes behind the written block must be copied
    std::string bytes = fixture::to_bytes(w);
    ws.write("10501A1A.DBF", bytes);
    std::FILE* f = open_dbf("10501A1A.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "10501A1A.DBF"));
    std::fclose(f);
    qlx::strip_xref_texts();
    // The old bytes cannot be read through a write-only handle.
    f = dos::fopen("10501A1A.DBF", "ab");
    ws.start_screen();
    try {
        qlx::write_drawing_back(f, "10501A1A.DBF");
        ADD_FAILURE() << "no fatal end";
    } catch (const qpt::ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    std::fclose(f);
    EXPECT_EQ(ws.screen(), "Error writing 10501A1A.DBF ... Exiting\n");
    EXPECT_EQ(ws.log(), "Error writing 10501A1A.DBF ... Exiting\n\r");
    EXPECT_EQ(ws.read("10501A1A.DBF"), bytes);
    std::vector<std::string> left;
    // The listing shows that no work file is left beside the drawing. Digits and capitals sort
    // before the small c.
    for (const auto& e : std::filesystem::directory_iterator(ws.path(""))) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"10501A1A.DBF", "TEST.LOG", "c"}));
}

TEST(Drawing, AppendedXrefTextsWalkAndStripAgain) {
    fixture::Workspace ws;
    Drawing d;
    d.add(fixture::class8_block("OUTBLK", 1000, 1200, "PUMP START", 77));
    ws.write("APPEND.DBF", d.bytes());
    std::FILE* f = open_dbf("APPEND.DBF");
    ASSERT_TRUE(qlx::read_drawing(f, "APPEND.DBF"));
    std::fclose(f);
    auto rec = qlx::make_xref_text_record(1000, 1165, 120, 77, "K401-05.12");
    EXPECT_EQ(Words(rec.begin(), rec.end()), fixture::xref_text_record(1000, 1165, 120, 77, "K401-05.12"));
    auto shorter = qlx::make_xref_text_record(0, 0, 120, 0, "AB");
    EXPECT_EQ(fixture::get_text(Words(shorter.begin(), shorter.end()), 9, 10), std::string("AB\0\0\0\0\0\0\0\0", 10));

    // The record goes to the first free word, 128 + 35 = 163, and word 5 rises from 36 to 50; the
    // comparison with the built drawing covers both.
    ASSERT_TRUE(qlx::append_record(rec.data(), 14));
    Drawing with = d;
    with.add(fixture::xref_text_record(1000, 1165, 120, 77, "K401-05.12"));
    EXPECT_EQ(image_words(static_cast<int>(with.words().size())), with.words());
    EXPECT_EQ(walked(), (std::vector<int>{128, 128 + 35}));
    EXPECT_EQ(qlx::strip_xref_texts(), d.record_area());

    // The record area holds at most 10000 words.
    qlx::drawing_image()[5] = 9990;
    // Word 5 and record_end describe the same end, so the test sets them together. 9990 + 14 =
    // 10004 is refused and leaves word 5 alone; 9986 + 14 = 10000 just fits.
    qlx::drawing_state().record_end = 128 + 9990;
    EXPECT_FALSE(qlx::append_record(rec.data(), 14));
    EXPECT_EQ(qlx::drawing_image()[5], 9990);
    qlx::drawing_image()[5] = 9986;
    qlx::drawing_state().record_end = 128 + 9986;
    EXPECT_TRUE(qlx::append_record(rec.data(), 14));
    EXPECT_EQ(qlx::drawing_image()[5], 10000);
}

TEST(Drawing, ImageTextIsTwoCharactersAWordAndStaysInTheImage) {
    fixture::Workspace ws;
    ASSERT_TRUE(qlx::set_image_text(200, "K401-05.12", 10));
    EXPECT_EQ(qlx::drawing_image()[200], 'K' | ('4' << 8));
    EXPECT_EQ(qlx::image_text(200, 10), "K401-05.12");
    ASSERT_TRUE(qlx::set_image_text(300, "ABC", 6));
    EXPECT_EQ(qlx::image_text(300, 6), std::string("ABC\0\0\0", 6));
    // Ten characters need five words and only two are left, so the text is refused rather than
    // cut.
    EXPECT_FALSE(qlx::set_image_text(qlx::DRAWING_IMAGE_WORDS - 2, "0123456789", 10));
    EXPECT_EQ(qlx::image_text(-1, 2), "");
}

// Sheet frames and zones, on drawings made of the given records.
void load(fixture::Workspace& ws, const std::vector<Words>& records) {
    Drawing d;
    for (const Words& r : records) d.add(r);
    ws.write("FRAME.DBF", d.bytes());
    std::FILE* f = open_dbf("FRAME.DBF");
    // A failed ASSERT leaves only this function, so the calling test would carry on with whatever
    // image is there.
    ASSERT_TRUE(qlx::read_drawing(f, "FRAME.DBF"));
    std::fclose(f);
}

TEST(Drawing, SheetFrameIsTheFirstFrameLargerInBothDimensions) {
    struct Case {
        const char* what;
        std::vector<Words> records;
        qlx::SheetFrame frame;
    };
    using fixture::frame_record;
    // When no frame is found the start bounds come back as they are, left above right, with
    // no_frame set. Corners may be stored in either order: (3500, 0) and (0, 2300) become 0 to
    // 3500 by 0 to 2300 and then lose 60 a side, giving 60, 60, 3440 and 2240.
    const Case cases[] = {
        {"no records", {}, {32767, 32767, -32767, -32767, 1}},
        {"no frame record", {fixture::text_record(0)}, {32767, 32767, -32767, -32767, 1}},
        {"larger in one dimension only does not replace",
         {frame_record(9, 0, 0, 4000, 2000), frame_record(11, 0, 0, 3000, 3000)},
         {0, 0, 4000, 2000, 0}},
        {"larger in both replaces",
         {frame_record(12, 10, 10, 20, 20), frame_record(3, 4000, 2000, 0, 0)},
         {0, 0, 4000, 2000, 0}},
        {"3500 x 2300 loses 60 a side", {frame_record(3, 3500, 0, 0, 2300)}, {60, 60, 3440, 2240, 0}},
        {"2300 x 3500 too", {frame_record(3, 100, 100, 2400, 3600)}, {160, 160, 2340, 3540, 0}},
        {"3400 x 2300 is kept", {frame_record(3, 0, 0, 3400, 2300)}, {0, 0, 3400, 2300, 0}},
        {"other types are no frames",
         {fixture::raw_record(4, 7, {0, 0, 0, 3500, 2300})},
         {32767, 32767, -32767, -32767, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::Workspace ws;
        load(ws, c.records);
        qlx::SheetFrame f = qlx::find_sheet_frame();
        EXPECT_EQ(f.left, c.frame.left);
        EXPECT_EQ(f.bottom, c.frame.bottom);
        EXPECT_EQ(f.right, c.frame.right);
        EXPECT_EQ(f.top, c.frame.top);
        EXPECT_EQ(f.no_frame, c.frame.no_frame);
    }
}

// The frame found once stays right through the changes of a pass: a slot
// text or an xref text record keeps it, a change to a frame record does not.
TEST(Drawing, KeptSheetFrameFollowsEveryChange) {
    fixture::Workspace ws;
    Words block = fixture::class8_block("OUTBLK", 1000, 2000, "DESC");
    load(ws, {fixture::frame_record(3, 0, 0, 3500, 2300), block});
    const int frame_at = qlx::DRAWING_HEADER_WORDS;
    const int block_at = frame_at + qlx::drawing_image()[frame_at + 1];
    auto same_as_a_scan = [](const char* what) {
        SCOPED_TRACE(what);
        // The kept frame is asked for before the scan, so the scan cannot have put it right. Each
        // call also means that a frame has already been found when the next change is made.
        qlx::SheetFrame kept = qlx::find_sheet_frame(), scanned = qlx::scan_sheet_frame();
        EXPECT_EQ(kept.left, scanned.left);
        EXPECT_EQ(kept.right, scanned.right);
        EXPECT_EQ(kept.bottom, scanned.bottom);
        EXPECT_EQ(kept.top, scanned.top);
        EXPECT_EQ(kept.no_frame, scanned.no_frame);
    };
    same_as_a_scan("read");
    ASSERT_TRUE(qlx::set_slot_text(block_at, static_cast<int>(fixture::slot_word(8, 1)), "K401-05.12", 10));
    EXPECT_EQ(qlx::image_text(block_at + static_cast<int>(fixture::slot_word(8, 1)), 10), "K401-05.12");
    same_as_a_scan("slot text");
    auto rec = qlx::make_xref_text_record(100, 100, 120, 0, "TEXT");
    ASSERT_TRUE(qlx::append_record(rec.data(), qlx::XREF_TEXT_WORDS));
    same_as_a_scan("xref text record");
    // Words 3 to 6 of the frame record are its corners.
    ASSERT_TRUE(qlx::set_image_text(frame_at + 5, "\x10\x0e", 2));
    same_as_a_scan("frame corner");
    // The bytes 0x10 and 0x0e go low byte first into word 5, the second corner's x: 0x0e10 = 3600.
    EXPECT_EQ(qlx::find_sheet_frame().right, 0x0e10);
    // A slot text written over a frame record is a frame change too.
    ASSERT_TRUE(qlx::set_slot_text(frame_at, 3, "\x20\x03\x20\x03", 4));
    same_as_a_scan("slot text over a frame record");
    Words frame12 = fixture::frame_record(12, 0, 0, 4000, 4000);
    ASSERT_TRUE(qlx::append_record(frame12.data(), static_cast<int>(frame12.size())));
    same_as_a_scan("frame record appended");
    // 4000 x 4000 is larger both ways than the first frame, which the changes above left at 2800 x
    // 1500, so it takes over.
    EXPECT_EQ(qlx::find_sheet_frame().right, 4000);
}

TEST(Drawing, ZonesAndTheNearerEdge) {
    fixture::Workspace ws;
    load(ws, {fixture::frame_record(3, 0, 0, 3400, 2300)});
    int col, row;
    // The last argument picks the unit: 1 gives zones of 100, 0 gives plain distances. Columns
    // count from the left edge and rows down from the top, so y = 1800 under a top of 2300 is 500
    // away, row 5.
    qlx::to_zone(1200, 1800, col, row, 1);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 5);
    qlx::to_zone(1200, 1800, col, row, 0);
    EXPECT_EQ(col, 1200);
    EXPECT_EQ(row, 500);
    qlx::to_zone(99, 2201, col, row, 1);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(qlx::nearer_left_edge(1699), 1);
    EXPECT_EQ(qlx::nearer_left_edge(1700), 0);  // midway is not nearer
    EXPECT_EQ(qlx::nearer_left_edge(1701), 0);

    // Without a frame the distances come from the start bounds, without
    // 16-bit wrap, and zones are held to two digits.
    load(ws, {});
    // Distances are absolute: from -32768 to the left bound 32767 is 65535, from 32767 to the top
    // bound -32767 is 65534.
    qlx::to_zone(-32768, 32767, col, row, 0);
    EXPECT_EQ(col, 65535);
    EXPECT_EQ(row, 65534);
    // The distances 32667 and 32867 would give zones 326 and 328, so both are held at 99.
    qlx::to_zone(100, 100, col, row, 1);
    EXPECT_EQ(col, 99);
    EXPECT_EQ(row, 99);
}

}  // namespace
