/*
 * Runs each operator message through capture, once with a temporary log stream and once with none,
 * and compares what reached standard output and the log. The abort is run the same way for its
 * exit code. The expected texts are spelled out in full, so a change in wording must be made here
 * too.
 */
#include "mpick/messages.h"

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

#include "common/terminal_restore.h"
#include "tests/mpick/harness.h"

namespace {

using mpick_test::capture;

// Reads back what a message wrote to the log: the flush and rewind are needed between writing and
// reading the same stream.
std::string log_text(std::FILE* log) {
    std::fflush(log);
    std::rewind(log);
    std::string out;
    // An int keeps EOF apart from a byte of value 0xFF.
    int c;
    while ((c = std::fgetc(log)) != EOF) out += static_cast<char>(c);
    return out;
}

TEST(Messages, StandardOutputAndLogForms) {
    struct Case {
        std::function<void(std::FILE*)> say;
        const char* log_form;  // standard output gets a line feed before it
    } cases[] = {
        {[](std::FILE* l) { mpick::msg_no_modules(l); }, "No modules found\n"},
        {[](std::FILE* l) { mpick::msg_aborted(l, "MPICK"); }, "MPICK aborted by operator\n"},
        {[](std::FILE* l) { mpick::msg_none_selected(l); }, "No modules selected\n"},
        {[](std::FILE* l) { mpick::msg_cant_open(l, "MSTR.LST"); }, "Can't open file MSTR.LST\n"},
        {[](std::FILE* l) { mpick::msg_alloc_error(l, "MAKE_LIST_FILE"); },
         "Internal Error - Memory Allocation Problem in the \"MAKE_LIST_FILE\" routine.\n"
         "Please report this problem\n"},
        {[](std::FILE* l) { mpick::msg_cant_change_dir(l, "D:\\PROJ\\A"); },
         "Cannot change to directory D:\\PROJ\\A\n"},
    };
    for (const auto& c : cases) {
        std::FILE* log = std::tmpfile();
        // The line feed belongs to the screen form only; the log starts directly with the text.
        EXPECT_EQ(capture([&] { c.say(log); }).out, std::string("\n") + c.log_form);
        EXPECT_EQ(log_text(log), c.log_form);
        std::fclose(log);
        // Without a log stream only standard output is written.
        EXPECT_EQ(capture([&] { c.say(nullptr); }).out, std::string("\n") + c.log_form);
    }
}

TEST(Messages, AbortEndsWith255) {
    auto r = capture([] { mpick::abort_program(); });
    EXPECT_EQ(r.code, 255);
}

}  // namespace
