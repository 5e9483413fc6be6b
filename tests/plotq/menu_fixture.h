// The lettered menus' tests: a menu file in a drive of the test's own, the
// library and the kit headless, and the fatal end's message read back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "plotq/menu.h"
#include "screenlib/keyline.h"
#include "screenlib/setup.h"
#include "tests/screenlib/help_fixture.h"

namespace menutest {

using namespace helptest;

constexpr const char* DIR = "c:/D";
constexpr const char* PATH = "c:/D\\m_scr102.dsc";

// Attribute bytes of the menu codes with the kit's defaults.
constexpr int TEXT = 0x03;    // 43
constexpr int LETTER = 0x04;  // 44
constexpr int BORDER = 0x01;  // 42
constexpr int LIT = 0x1F;     // 52
constexpr int BLANK = 0x07;   // 0

class MenuTest : public HelpTest {
protected:
    void SetUp() override {
        HelpTest::SetUp();
        plotq::reset_menu_state();
        testutil::make_dirs(tmp / "D");
    }
    void TearDown() override {
        kit::kit_key_table_set(nullptr);
        plotq::reset_menu_state();
        HelpTest::TearDown();
    }
    void menu_file(const std::string& text) { testutil::write_file(tmp / "D/M_SCR102.DSC", testutil::crlf(text)); }

    // Loads (or shows) and expects the fatal end: the message on the bottom
    // row of the last screen, exit code 1.
    template <class F>
    std::string fatal_text(F&& call) {
        try {
            call();
        } catch (const qpt::ProgramExit& e) {
            EXPECT_EQ(e.code, 1);
            auto shots = screens(log());
            if (shots.empty()) return "(no screen)";
            std::string row = shots.back().rows[24];
            size_t esc = row.find("ESC to continue");
            return rtrim(row.substr(1, esc == std::string::npos ? std::string::npos : esc - 1));
        }
        return "(no fatal end)";
    }
    const plotq::menu_record* menu(int n) { return plotq::menu_state().menu_table[n].get(); }
};

}  // namespace menutest
