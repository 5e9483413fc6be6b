/*
 * Scans a small project tree for module files, then feeds hand-made lists to the name, tree and
 * directory functions that use such a list. The scan tests go through the emulated D: drive and
 * compare the found entries as text in their order. The tree tests need no files: they build a
 * binary tree from a list, walk it in preorder and collect directories from it. Scans that cannot
 * store a directory are run under capture, since they end the run instead of returning.
 */
#include "mpick/modules.h"

#include "dos/drives.h"
#include "tests/mpick/harness.h"

namespace {

using mpick_test::capture;

// One line for each entry in list order, so a comparison checks the scan's order as well as its
// contents.
std::string entries_of(const mpick::AllmodList& list) {
    std::string out;
    for (const auto& e : list) out += e.directory + " " + e.file_name + "\n";
    return out;
}

class Scan : public mpick_test::ProjectTest {};

TEST_F(Scan, FindsModuleFilesDepthFirstAndEndsWhereItStarted) {
    build_project();
    start();
    struct Case {
        int scan_cfg;
        const char* entries;
    } cases[] = {
        {0,
         "D:\\PROJ 11201.MHD\n"
         "D:\\PROJ\\A 21401.MHD\n"
         "D:\\PROJ\\A 21402.MHD\n"
         "D:\\PROJ\\A\\SUB 31101.MHD\n"
         "D:\\PROJ\\B 123.MHD\n"
         "D:\\PROJ\\B 21401.MHD\n"
         "D:\\PROJ\\B 41101.MHD\n"
         "D:\\PROJ\\B ABCDEFGH.MHD\n"},
        {1,
         "D:\\PROJ\\B 41101.CFG\n"
         "D:\\PROJ\\B\\C 51101.CFG\n"},
    };
    // A fresh list for each pass keeps the .MHD entries of the first scan out of the .CFG result.
    for (const auto& c : cases) {
        mpick::AllmodList list;
        auto r = capture([&] { mpick::MAKE_ALLMOD_LIST(nullptr, list, c.scan_cfg); });
        // capture gives -1 when the call came back by itself; a call that ended the run gives its
        // exit code, such as 255.
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(entries_of(list), c.entries);
        EXPECT_EQ(mpick::count_allmod_entries(list), static_cast<int>(list.size()));
        // Both the emulated drive's directory and the process's real one must be back at the
        // start. proj("") ends in a separator, which substr drops because getcwd gives none.
        EXPECT_EQ(dos::get_cwd(), kStart);
        char buf[4096];
        EXPECT_EQ(std::string(::getcwd(buf, sizeof buf)), proj("").substr(0, proj("").size() - 1));
    }
}

TEST_F(Scan, NothingFoundLeavesTheListEmpty) {
    file("A/NOTES.TXT");
    start();
    mpick::AllmodList list;
    mpick::MAKE_ALLMOD_LIST(nullptr, list, 0);
    EXPECT_EQ(mpick::count_allmod_entries(list), 0);
}

TEST_F(Scan, ModuleInADirectoryTooLongForItsFieldEndsTheRun) {
    // "D:\PROJ" is 7 characters and each of the eight levels adds 9 with its backslash: 79, well
    // past the 64 of the field.
    file("LEVEL001/LEVEL002/LEVEL003/LEVEL004/LEVEL005/LEVEL006/LEVEL007/LEVEL008/77701.MHD");
    start();
    mpick::AllmodList list;
    auto r = capture([&] { mpick::MAKE_ALLMOD_LIST(nullptr, list, 0); });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out,
              "\nInternal Error - Memory Allocation Problem in the \"MAKE_ALLMOD_LIST\" routine.\n"
              "Please report this problem\n");
}

// The directory field holds 64 characters: a module at exactly 64 is kept,
// one character more ends the run.
TEST_F(Scan, DirectoryFieldBoundary) {
    // "D:\PROJ" with these six levels is 7 + 6 * 9 = 61 characters, so "\AB" makes exactly 64 and
    // "\ABC" makes 65.
    const std::string levels = "LEVEL001/LEVEL002/LEVEL003/LEVEL004/LEVEL005/LEVEL006/";
    file(levels + "AB/77701.MHD");
    start();
    mpick::AllmodList list;
    auto r = capture([&] { mpick::MAKE_ALLMOD_LIST(nullptr, list, 0); });
    EXPECT_EQ(r.code, -1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].directory.size(), 64u);
    EXPECT_EQ(list[0].directory, "D:\\PROJ\\LEVEL001\\LEVEL002\\LEVEL003\\LEVEL004\\LEVEL005\\LEVEL006\\AB");

    // The 64-character directory still stands in the tree, so the second scan fails only because
    // of the new one.
    file(levels + "ABC/77702.MHD");
    list.clear();
    r = capture([&] { mpick::MAKE_ALLMOD_LIST(nullptr, list, 0); });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.out,
              "\nInternal Error - Memory Allocation Problem in the \"MAKE_ALLMOD_LIST\" routine.\n"
              "Please report this problem\n");
}

// The name ends at the fifth character or at the point, whichever comes first: "ABCDEFGH.CFG"
// gives "ABCDE", "2140.CFG" gives "2140".
TEST(ModuleName, FiveCharactersNeverPastThePoint) {
    struct Case {
        const char* file;
        const char* module;
    } cases[] = {
        {"21401.MHD", "21401"}, {"123.MHD", "123"}, {"ABCDEFGH.CFG", "ABCDE"}, {"2140.CFG", "2140"}, {"X", "X"},
    };
    for (const auto& c : cases) EXPECT_EQ(mpick::module_name_of(c.file), c.module) << c.file;
}

// Lists the filled nodes as name@directory, a node before its left and right subtrees. Empty
// leaves are passed over, and returning true keeps the walk going.
std::string preorder(const mpick::ModuleNode& root) {
    std::string out;
    mpick::walk_preorder(&root, [&](const mpick::ModuleNode& n) {
        if (!n.empty()) out += n.module_name + "@" + n.directory + " ";
        return true;
    });
    return out;
}

TEST(ModuleTree, SortedCaseInsensitivelyFirstOfANameWins) {
    // The last field is the selected flag; only 00001 is not selected.
    mpick::AllmodList list = {
        {"D:\\X", "30001.MHD", 1}, {"D:\\Y", "10001.MHD", 1}, {"D:\\Q", "00001.MHD", 0}, {"D:\\X", "50001.MHD", 1},
        {"D:\\Z", "abcde.MHD", 1}, {"D:\\W", "ABCDE.MHD", 1}, {"D:\\Y", "20001.MHD", 1}, {"D:\\V", "30001.MHD", 1},
    };
    mpick::ModuleNode root;
    mpick::build_module_tree(nullptr, list, root, 1);
    // 30001 becomes the root, 10001 goes left with 20001 to its right, 50001 goes right with abcde
    // below it. ABCDE equals abcde and the second 30001 equals the root, so both are dropped with
    // their directories W and V.
    EXPECT_EQ(preorder(root), "30001@D:\\X 10001@D:\\Y 20001@D:\\Y 50001@D:\\X abcde@D:\\Z ");
    // Every filled node has two children, the leaves empty ones.
    mpick::walk_preorder(&root, [](const mpick::ModuleNode& n) {
        // Holds both ways: a filled node must have both children, an empty one must not.
        EXPECT_EQ(!n.empty(), n.left && n.right);
        return true;
    });
    std::vector<std::string> dirs;
    mpick::collect_module_dirs(nullptr, &root, dirs, 1);
    // D:\X and D:\Y each hold two nodes but are collected once, in the order the walk first meets
    // them.
    EXPECT_EQ(dirs, (std::vector<std::string>{"D:\\X", "D:\\Y", "D:\\Z"}));

    mpick::ModuleNode all;
    mpick::build_module_tree(nullptr, list, all, 0);
    // With 0 as last argument the selected flag is ignored, so 00001 now appears, left of 10001.
    EXPECT_EQ(preorder(all), "30001@D:\\X 10001@D:\\Y 00001@D:\\Q 20001@D:\\Y 50001@D:\\X abcde@D:\\Z ");
}

TEST(ModuleTree, DirectoryWalkStopsAtANameNotBeginningPrintable) {
    // "\x80..." goes right of 30001, 40001 left of it: 40001 is below the
    // unprintable node, so its directory is not collected.
    mpick::AllmodList list = {
        {"D:\\X", "30001.MHD", 1},
        {"D:\\N",
         "\x80"
         "1234.MHD",
         1},
        {"D:\\M", "40001.MHD", 1},
    };
    mpick::ModuleNode root;
    mpick::build_module_tree(nullptr, list, root, 1);
    std::vector<std::string> dirs;
    mpick::collect_module_dirs(nullptr, &root, dirs, 1);
    EXPECT_EQ(dirs, std::vector<std::string>{"D:\\X"});
    // With 1 the node counts as processed if its name begins printably; with 0 its mark decides,
    // here only after 'T' is set.
    EXPECT_FALSE(mpick::is_processed(*root.right, 1));
    EXPECT_TRUE(mpick::is_processed(*root.right->left, 1));
    EXPECT_FALSE(mpick::is_processed(root, 0));
    root.mark = 'T';
    EXPECT_TRUE(mpick::is_processed(root, 0));
}

}  // namespace
