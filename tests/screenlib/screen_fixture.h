// A temporary drive C with C:\QPT2 for screen files, the current directory
// C:\WORK for the field-value store, a fresh headless kit whose key script
// dismisses each message with Esc, and the messages read back from the
// snapshots' bottom row.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "common/program_exit.h"
#include "dos/drives.h"
#include "kit/kit.h"
#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/messages.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"
#include "screenlib/setup.h"
#include "screenlib/state.h"
#include "snapshot.h"
#include "tests/support/testutil.h"

namespace screentest {

inline std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The open descriptors of the process.
inline int open_descriptors() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

struct Load {
    int result = 0;
    scr::screen_field** table = nullptr;
    int count = 0;
    std::vector<std::string> messages;
    scr::screen_field& operator[](int i) const { return *table[i]; }
};

class ScreenTest : public ::testing::Test {
protected:
    testutil::TempDir tmp;

    void SetUp() override {
        testutil::make_dirs(tmp / "c/QPT2");
        testutil::make_dirs(tmp / "c/WORK");
        dos::init_drives("C=" + (tmp / "c"), tmp / "c/WORK");
        fresh();
    }
    void TearDown() override { fresh(); }

    void fresh() {
        scr::reset_library();
        scr::lib_settings().desc_dir = "c:\\QPT2/";
        kit::kit_test_start(escapes(40));
        log_seen_ = 0;
    }
    static std::string escapes(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "Esc ";
        return s;
    }
    // Starts the kit again with this key script (the cache stays).
    void keys(const std::string& script) {
        kit::kit_test_start(script);
        scr::message_state() = {};
        log_seen_ = 0;
    }

    void dsc(int file, const std::string& bytes) {
        char name[32];
        std::snprintf(name, sizeof name, "c/QPT2/I_SCR%03d.DSC", file);
        testutil::write_file(tmp / name, bytes);
    }

    // The messages shown since the last call: one snapshot per Esc read.
    std::vector<std::string> messages() {
        snapshot::Log l = snapshot::parse(kit::kit_test_log());
        std::vector<std::string> out;
        for (std::size_t i = log_seen_; i < l.screens.size(); ++i)
            out.push_back(rtrim(l.screens[i].text[24].substr(1, 50)));
        log_seen_ = l.screens.size();
        return out;
    }
    std::string message() {
        std::vector<std::string> m = messages();
        return m.empty() ? "" : m.size() == 1 ? m[0] : "(several)";
    }

    Load load(int file, int screen) {
        Load l;
        l.result = scr::setup_screen(file, screen, l.table, l.count);
        l.messages = messages();
        return l;
    }

    std::string store_path() { return tmp / "c/WORK/STRINGS.KVT"; }
    // The set-up's step: the store, and the shutdown as a fatal message's end.
    void make_store() {
        scr::init_field_store();
        ASSERT_FALSE(scr::lib_settings().store_path.empty());
    }

private:
    std::size_t log_seen_ = 0;
};

// The value buffer's first width bytes.
inline std::string value_bytes(const scr::screen_field& f) {
    return std::string(f.value, static_cast<std::size_t>(f.width));
}
inline std::string value_text(const scr::screen_field& f) { return f.value; }

}  // namespace screentest
