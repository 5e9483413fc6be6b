// A fresh headless kit, a drive C in a temporary folder holding the help
// directory C:\HLP, and the screen log read back as snapshots.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/settings.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/help.h"
#include "screenlib/keyroutines.h"
#include "screenlib/messages.h"
#include "screenlib/state.h"
#include "tests/support/screenlog.h"
#include "tests/support/testutil.h"

namespace helptest {

// One entry of the screen log: a screen, or another line ("== tone ==").
struct LogEntry {
    std::string line;  // the "== ... ==" line
    int cursor_row = -1, cursor_col = -1;
    std::vector<std::string> rows;             // 25 rows, UTF-8, trailing blanks cut
    std::vector<std::vector<int>> attr_bytes;  // 25 rows of attribute bytes
    bool is_screen() const { return !rows.empty(); }
};

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The entries of the one log reader (tests/support/screenlog.h) in this
// fixture's shape.
inline std::vector<LogEntry> parse_log(const std::string& log) {
    std::vector<LogEntry> out;
    for (const screenlog::Entry& e : screenlog::parse(log).entries) {
        LogEntry entry;
        entry.line = e.line;
        if (e.kind == screenlog::Entry::screen) {
            entry.cursor_row = e.shot.cursor_row;
            entry.cursor_col = e.shot.cursor_col;
            for (int r = 0; r < static_cast<int>(e.shot.rows.size()); ++r) entry.rows.push_back(e.shot.trimmed(r));
            entry.attr_bytes = e.shot.attrs;
        }
        out.push_back(entry);
    }
    return out;
}

inline std::vector<LogEntry> screens(const std::vector<LogEntry>& log) {
    std::vector<LogEntry> out;
    for (const LogEntry& e : log)
        if (e.is_screen()) out.push_back(e);
    return out;
}

// The attribute byte of a cell of a snapshot.
inline int attr_at(const LogEntry& s, int row, int col) { return s.attr_bytes.at(row).at(col); }

inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A help window's rows as the snapshot shows them: double-line box over the
// 80 columns with the given text lines inside.
inline std::string box_top() { return "\u2554" + repeat("\u2550", 78) + "\u2557"; }
inline std::string box_bottom() { return "\u255a" + repeat("\u2550", 78) + "\u255d"; }
inline std::string box_line(const std::string& text) {
    return "\u2551" + text + std::string(78 - text.size(), ' ') + "\u2551";
}

// Lines "line 01" .. "line NN" with CR LF ends.
inline std::string numbered_lines(int n) {
    std::string out;
    char buf[32];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(buf, sizeof buf, "line %02d\r\n", i);
        out += buf;
    }
    return out;
}

class HelpTest : public ::testing::Test {
protected:
    testutil::TempDir tmp;

    void SetUp() override {
        scr::reset_library();
        dos::init_drives("C=" + tmp.path(), tmp.path());
        testutil::make_dirs(tmp / "HLP");
        scr::set_help_dir("C:\\HLP");
    }
    void TearDown() override {
        scr::reset_library();
        if (logged_) {
            kit::kit_end();
            for (const char* v : {"QPT_BACKEND", "QPT_KEYS", "QPT_SCREEN_LOG", "QPT_SHELL"}) ::unsetenv(v);
            qpt::reload_settings();
        }
    }

    void help_file(const std::string& name, const std::string& bytes) {
        testutil::write_file(tmp / "HLP/" + name, bytes);
    }
    void start(const std::string& keys) { kit::kit_test_start(keys); }
    std::vector<LogEntry> log() {
        return parse_log(logged_ ? testutil::read_file(tmp / "screen.log") : kit::kit_test_log());
    }
    // The headless backend as a program gets it: the key script and the
    // screen log as files named by the settings.
    void start_logged(const std::string& keys) {
        testutil::write_file(tmp / "keys", keys);
        testutil::write_file(tmp / "screen.log", "");
        ::setenv("QPT_BACKEND", "headless", 1);
        ::setenv("QPT_KEYS", (tmp / "keys").c_str(), 1);
        ::setenv("QPT_SCREEN_LOG", (tmp / "screen.log").c_str(), 1);
        qpt::reload_settings();
        kit::kit_start();
        logged_ = true;
    }
    void use_shell(const std::string& program) {
        ::setenv("QPT_SHELL", program.c_str(), 1);
        qpt::reload_settings();
    }

private:
    bool logged_ = false;
};

}  // namespace helptest
