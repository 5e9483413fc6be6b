// Start-up and keys as a program sees them (the kit's demo program run as a
// user runs it is in tests/demo).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/settings.h"
#include "kit/backend.h"
#include "kit/kit.h"

using namespace kit;

TEST(Kit, CtrlCInTheScriptRaisesTheBreak) {
    static int breaks = 0;
    auto old = std::signal(SIGINT, [](int) { ++breaks; });
    kit_test_start("CtrlC Enter");
    EXPECT_EQ(kit_read_key(), KEY_ENTER);
    EXPECT_EQ(breaks, 1);
    std::signal(SIGINT, old);
}

TEST(Kit, KeyWaitingAndTakingDoNotLogAScreen) {
    kit_test_start("F10 Esc");
    EXPECT_TRUE(kit_key_waiting());
    EXPECT_EQ(kit_take_key(), KEY_F10);
    EXPECT_EQ(kit_read_key(), KEY_ESC);
    EXPECT_FALSE(kit_key_waiting());
    EXPECT_EQ(kit_take_key(), 0);
    EXPECT_EQ(kit_test_log().find("== screen 2"), std::string::npos);
    EXPECT_NE(kit_test_log().find("== screen 1"), std::string::npos);
}

namespace {

// A backend that hands out its keys and notes what the kit asked of it.
class NotingBackend final : public Backend {
public:
    NotingBackend(std::vector<int> keys, std::string& notes) : keys_(std::move(keys)), notes_(notes) {}
    void present(const Screen&) override { notes_ += "present "; }
    int read_key(const Screen& s) override {
        notes_ += "read:" + std::string(1, static_cast<char>(cell_char(s.at(0, 0)))) + " ";
        int key = keys_.empty() ? KEY_ESC : keys_.front();
        if (!keys_.empty()) keys_.erase(keys_.begin());
        return key;
    }
    bool key_waiting() override { return !keys_.empty(); }
    int take_key() override { return 0; }
    void tone(int, int) override { notes_ += "tone "; }
    int video_mode() override { return 7; }
    void set_code_page(int) override {}
    void suspend() override {}
    void resume(const Screen&) override {}
    void flush() override {}
    void end() override { notes_ += "end "; }

private:
    std::vector<int> keys_;
    std::string& notes_;
};

}  // namespace

// A program brings a backend of its own: the kit reads keys from it, shows
// the screen on it, and ends the one it replaces.
TEST(Kit, InstalledBackendTakesOverAndEndsTheOneBefore) {
    kit_test_start("Esc");
    std::string first, second;
    install_backend(std::make_unique<NotingBackend>(std::vector<int>{'x'}, first));
    kit_window_write_at(kit_whole_screen(), 0, 0, "Q");
    EXPECT_EQ(kit_read_key(), 'x');
    EXPECT_EQ(kit_get_video_mode(), 7);
    install_backend(std::make_unique<NotingBackend>(std::vector<int>{'y'}, second));
    EXPECT_EQ(first, "read:Q end ");
    kit_tone(440, 1);
    EXPECT_EQ(kit_read_key(), 'y');
    EXPECT_EQ(second, "tone read:Q ");
    EXPECT_EQ(kit_test_log(), "") << "the script's backend was never used";
    kit_test_start();
    EXPECT_EQ(second, "tone read:Q end ");
}

// The code page follows the language setting: 865 for "no" in any case.
TEST(Kit, StartTakesTheNordicCodePageForNo) {
    const std::pair<const char*, int> cases[] = {{"NO", 865}, {"no", 865}, {"sv", 437}, {"nob", 437}};
    for (const auto& [lang, code_page] : cases) {
        ::setenv("QPT_LANG", lang, 1);
        qpt::reload_settings();
        kit_start();
        EXPECT_EQ(kit_code_page(), code_page) << lang;
    }
    ::unsetenv("QPT_LANG");
    qpt::reload_settings();
    kit_test_start();
}
