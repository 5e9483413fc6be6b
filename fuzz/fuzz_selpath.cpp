// The file selector's path and pattern checks, and get_pf_lst on a fuzzed
// path and pattern in a small fixed tree: a normalised path is a full
// upper-case path that normalises to itself and a refused one is left alone;
// nothing outside a drive's root is listed; the caller's texts are never
// written into; every returned list holds together and frees cleanly.
//
// Input: one byte of allocation budget (255: no limit), then the path, a
// newline, the pattern.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "dos/drives.h"
#include "fuzz/filelist_check.h"
#include "fuzz/support.h"
#include "kit/testing.h"
#include "screenlib/filelist.h"
#include "screenlib/paths.h"
#include "screenlib/selector.h"
#include "screenlib/state.h"

namespace {

void make_tree(const std::string& ws) {
    static bool made = false;
    if (made) return;
    const std::string d = ws + "/d";
    for (const char* dir : {"/d", "/d/P", "/d/P/L1", "/d/P/L2", "/d/P/low", "/SECRET"}) mkdir((ws + dir).c_str(), 0755);
    for (const char* file : {"/d/ROOT.DBF", "/d/P/A.DBF", "/d/P/B.SLV", "/d/P/L1/C.DBF", "/d/P/L2/D.DBF",
                             "/d/P/low/e.dbf", "/OUTSIDE.DBF", "/SECRET/S.DBF"})
        qfuzz::write_file(ws + file, "x");
    made = true;
}

// A heap copy of exactly the text's size, so a write past it is caught too.
std::unique_ptr<char[]> exact_copy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// "D:\P\X", or a root as "D:" or "D:\".
bool upper_full_path(const std::string& p) {
    if (p.size() < 2 || p[0] < 'A' || p[0] > 'Z' || p[1] != ':' || (p.size() > 2 && p[2] != '\\')) return false;
    for (size_t k = 0; k < p.size(); ++k) {
        if (p[k] >= 'a' && p[k] <= 'z') return false;
        if (k > 2 && p[k] == '\\' && p[k - 1] == '\\') return false;
    }
    return true;
}

void check_normalize(const std::string& typed) {
    char buffer[scr::PATH_BUFFER] = {};
    std::strncpy(buffer, typed.c_str(), scr::PATH_BUFFER - 1);
    char before[scr::PATH_BUFFER];
    std::memcpy(before, buffer, sizeof buffer);
    bool wild = false;
    if (scr::normalize_path(buffer, wild) != scr::PATH_OK) {
        if (std::memcmp(before, buffer, sizeof buffer) != 0) qfuzz::property_failed("a refused path was changed");
        return;
    }
    std::string normal = buffer;
    if (normal.size() > scr::MAX_DOS_PATH) qfuzz::property_failed("a normalised path is too long");
    if (!upper_full_path(normal)) qfuzz::property_failed("a normalised path is not a full upper-case path");
    char again[scr::PATH_BUFFER] = {};
    std::strncpy(again, normal.c_str(), scr::PATH_BUFFER - 1);
    bool wild_again = false;
    // Alike but for the root's trailing backslash ("D:" gives "D:\").
    auto cut = [](std::string p) {
        if (!p.empty() && p.back() == '\\') p.pop_back();
        return p;
    };
    if (scr::normalize_path(again, wild_again) != scr::PATH_OK || cut(normal) != cut(again) || wild != wild_again)
        qfuzz::property_failed("a normalised path does not normalise to itself");
    std::string host;
    if (!wild && dos::resolve(normal, host) && !qfuzz::host_under(host, dos::drive_root(normal[0] - 'A')))
        qfuzz::property_failed("a normalised path resolves outside its drive");
}

void check_pattern(const std::string& pattern) {
    auto copy = exact_copy(pattern);
    bool wild = false;
    int r = scr::check_file_pattern(copy.get(), wild);
    if (pattern != copy.get()) qfuzz::property_failed("check_file_pattern changed its text");
    // The check reads the text without its leading blanks and trailing
    // blanks, tabs and line ends.
    size_t from = pattern.find_first_not_of(' ');
    size_t to = pattern.find_last_not_of(" \t\r\n");
    size_t length = from == std::string::npos || to == std::string::npos || to < from ? 0 : to - from + 1;
    if (r == scr::PATH_OK && (length == 0 || length > 12))
        qfuzz::property_failed("a pattern of more than 12 characters passed");
    scr::extension_matches(copy.get(), "*.DBF");
    scr::extension_matches(copy.get(), "");
}

// The result list keeps the shape of every list handed back; then freed.
void check_list(scr::file_node*& list) {
    qfuzz::check_file_list(list, [](const std::string&, const scr::file_node&, bool) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qfuzz::init_workspace();
    const std::string& ws = qfuzz::workspace();
    make_tree(ws);
    if (size < 1) return 0;
    std::string text(qfuzz::as_text(data + 1, size - 1));
    size_t cut = text.find('\n');
    std::string path = text.substr(0, cut);
    std::string pattern = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    if (path.find('\0') != std::string::npos || pattern.find('\0') != std::string::npos) return 0;
    const long budget = data[0] == 255 ? -1 : data[0];

    static const std::string keys = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "Esc ";
        return s;
    }();
    dos::init_drives("D=" + ws + "/d", ws + "/d/P");
    scr::reset_library();
    kit::kit_test_start(keys);

    check_normalize(path);
    check_pattern(pattern);

    auto path_copy = exact_copy(path);
    auto pattern_copy = exact_copy(pattern);
    scr::file_node* list = nullptr;
    int result = 0;
    int code = qfuzz::run_guarded([&] {
        scr::test_fail_allocations_after(budget);
        result = scr::get_pf_lst(&list, path_copy.get(), pattern_copy.get());
    });
    scr::test_fail_allocations_after(-1);
    if (path != path_copy.get() || pattern != pattern_copy.get())
        qfuzz::property_failed("get_pf_lst wrote into its texts");
    if (code != -1000) {
        // Only the fatal messages of bad arguments end it.
        if (code != 1) qfuzz::property_failed("get_pf_lst ended with an unexpected code");
        if (list) qfuzz::property_failed("a list after a fatal end");
    } else {
        if (result != 0 && result != -1 && result != scr::RESULT_NO_MEMORY) qfuzz::property_failed("unexpected result");
        if (result == scr::RESULT_NO_MEMORY && list) qfuzz::property_failed("a list with -2");
        check_list(list);
    }
    scr::reset_library();
    return 0;
}
