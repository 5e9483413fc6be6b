// The library's set-up and shutdown.
//
// The set-up shows the base window, creates the field-value store in the
// current directory, stores the language index, remembers the current
// directory as the start directory and settles the description directory,
// which is the help directory too. Each step is a function of its own, so a
// program with its own variant of the set-up (other separators, no language
// setting) is made of the same steps and uses the same shutdown.
//
// The shutdown gives the terminal back, changes back to the start directory
// (on its drive) and deletes the store where it was made. Every caller ends
// the program or starts another one right after it. The steps that make
// something the shutdown undoes (the store, the start directory) register
// it as the end of a fatal message (MessageState::fatal_end).
//
// ScreenLife owns a screen program's life around them: it checks first,
// before anything is made, shown or waited for (a refusal leaves nothing
// behind), and gives everything back on every end, normal, fatal, by exit
// 255 or by ProgramExit of any kind; a signal's end goes through the kit's
// handlers, which give the terminal back. A new screen program starts from
// it and qpt::run_main.
#pragma once

#include <string>

#include "screenlib/libsettings.h"

namespace scr {

// The steps of the set-up, in the order scr_lib_init runs them.
void init_field_store();  // the store in the current directory (none made: the run goes on)
void init_start_dir();    // the current directory, whole
// dir with the separator appended unless it ends in one; none_dir for none.
void init_desc_dir(const char* dir, char separator, const char* none_dir);
void init_help_dir();  // the description directory as help directory

// The set-up: base window, store, language index (QPT_LANG, else LANG),
// start directory, description directory (dir with "/" appended, "/desc/"
// for none) and help directory. No memory for a directory ends the program
// through the fatal message "out of memory".
void scr_lib_init(const char* dir);

// Gives the terminal back, changes back to the start directory and deletes
// the store at the path recorded when it was made (else STRINGS.KVT in the
// start directory): 0, or -1 when it could not be deleted. Before any
// set-up no directory is changed and nothing is deleted (0).
int scr_lib_exit();

class ScreenLife {
public:
    // What the ends other than the normal one do with the library.
    enum class AtOtherEnds {
        give_terminal_back,  // the kit's files closed and the terminal given back
        shut_down,           // the library shut down as well (unless done)
    };

    // The checks: the drive map (a malformed QPT_DRIVES ends the program
    // with its message) and the screen (kit::kit_check_screen). The kit
    // must have been started. Then, for the program's life, SIGPIPE and
    // SIGXFSZ are ignored (where they are at their default): a write to a
    // closed pipe or past the file-size limit fails with EPIPE or EFBIG and
    // is reported by its writer, instead of ending the program with the
    // screen up.
    explicit ScreenLife(AtOtherEnds ends);
    // The reverse steps: the library shut down when asked and not done,
    // the kit's files closed, the terminal given back, the two signals at
    // their default again.
    ~ScreenLife();
    ScreenLife(const ScreenLife&) = delete;
    ScreenLife& operator=(const ScreenLife&) = delete;

private:
    AtOtherEnds ends_;
    bool ignored_[2] = {};  // SIGPIPE, SIGXFSZ
};

}  // namespace scr
