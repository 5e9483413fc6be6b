/*
 * Writes the chosen files to the queue as records, then reads them back and runs two programs in
 * turn for each. The calls go write_queue, run_queue when that returned true, then end_queue, all
 * sharing one QueueRun. A record that is not carried through goes to the skip file, and the run
 * either moves on to the next record or stops. The programs, the free space, the wait and the key
 * come in through RunWorld, while messages and file deletions are done directly.
 */
#include "plotq/run.h"

#include <cerrno>
#include <cstdarg>

#include "common/wait_seconds.h"
#include "dos/diskfree.h"
#include "dos/drives.h"
#include "dos/exec.h"
#include "dos/files.h"
#include "kit/kit.h"
#include "screenlib/messages.h"

namespace plotq {
namespace {

// Texts go out at once: the children write to the same terminal, and a
// signal end must lose nothing.
__attribute__((format(printf, 2, 3))) void say(std::FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fflush(out);
}

// A message on the bottom row, with a line of its own at row 23 first when
// one is given. During the run the screen comes back only for it.
void show_message(const char* row23, const char* message, int kind, bool suspended) {
    // Pass suspended as true only between run_queue's suspend and resume, so that each resume here
    // is paired with a new suspend.
    if (suspended) kit::kit_resume();
    if (row23) kit::kit_window_write_at(kit::kit_whole_screen(), 23, 1, row23);
    scr::msg_continue(message, kind);
    if (suspended) kit::kit_suspend();
}

// The skip file is made for its first record; a fault in it is told once and
// the run goes on.
void skip_record(QueueRun& run, const std::string& record, bool& tried) {
    // The caller's tried flag allows one attempt at creation. After a failed one the file stays
    // closed, the write below returns false, and skip_failed keeps later records from showing the
    // message again.
    if (!run.skip.is_open() && !tried) {
        tried = true;
        run.skip.create(SKIP_FILE);
    }
    if (run.skip.write(record) || run.skip_failed) return;
    run.skip_failed = true;
    show_message(nullptr, "Cannot write skiplist.dat", scr::MSG_WAIT, true);
}

}  // namespace

ProgramEnd run_dos_program(const char* dos_path, const std::vector<std::string>& argv) {
    ProgramEnd end;
    std::string host;
    if (!dos::resolve(dos_path, host)) {
        end.code = -1;
        end.error = ENOENT;
        return end;
    }
    dos::ExecOptions options;
    options.only_standard_streams = true;
    end.code = dos::run_program_file(host, argv, options, &end.signal);
    // errno is read straight after the call, before anything else can change it. In an end that
    // did start, error stays 0.
    if (end.code == -1) end.error = errno;
    return end;
}

RunWorld real_world() {
    RunWorld w;
    w.run_program = run_dos_program;
    w.free_space = dos::free_space_current_dir;
    w.wait = [](int seconds) { qpt::wait_seconds(static_cast<std::int16_t>(seconds)); };
    w.read_key = [] { return kit::kit_console_read_key(); };
    w.out = stdout;
    return w;
}

bool write_queue(QueueRun& run, const std::vector<QueuedFile>& files, int print_option) {
    run.written = 0;
    run.queue_failed = false;
    if (!run.queue.create(QUEUE_FILE)) {
        run.queue_failed = true;
        show_message(nullptr, "Cannot write prnlist.dat", scr::MSG_WAIT, false);
        return false;
    }
    // A skip list left by an earlier run would otherwise be taken for this run's, since the new
    // one is made only when a record is set aside.
    dos::remove(SKIP_FILE);
    std::string record;
    for (const QueuedFile& f : files) {
        if (!format_queue_record(f.dir, f.name, print_option, record)) {
            std::string full = f.dir + "\\" + f.name;
            show_message(full.c_str(), "File name too long - 27 character limit", 0, false);
            // Only this file is left out; the others are still queued.
            continue;
        }
        if (!run.queue.write(record)) {
            // One failed write gives up the whole queue, records already written included, so a
            // partial queue is never run.
            run.queue.close_and_remove();
            run.queue_failed = true;
            show_message(nullptr, "Cannot write prnlist.dat", scr::MSG_WAIT, false);
            run.written = 0;
            return false;
        }
        ++run.written;
    }
    kit::kit_window_clear(kit::kit_whole_screen());
    // No file fitted or none was chosen. queue_failed stays false, so this is not an error end.
    if (run.written == 0) {
        run.queue.close_and_remove();
        return false;
    }
    return true;
}

void run_queue(QueueRun& run, const std::string& setup_file, RunWorld& world) {
    std::FILE* out = world.out;
    // A skip file that is already open counts as tried.
    bool skip_tried = run.skip.is_open();
    kit::kit_suspend();
    run.queue.rewind();
    std::string record;
    // Stopping sets this record and every one not yet read aside.
    auto stop_run = [&] {
        skip_record(run, record, skip_tried);
        // Uses the queue's own read position, so nothing is left to read afterwards. With five
        // records and a stop at the third, records 3, 4 and 5 are set aside.
        std::string rest;
        while (run.queue.read_next(rest)) skip_record(run, rest, skip_tried);
    };
    for (int number = 1; run.queue.read_next(record); ++number) {
        const std::string text = record.substr(0, QUEUE_TEXT_SIZE);
        say(out, "\nProcessing file %d of %d\n\n", number, run.written);

        ProgramEnd page = world.run_program(PAGEOUT_PATH, {"PAGEOUT", text, setup_file});
        // PAGEOUT_STOP ends the run like a failed start, but without a message from here.
        if (page.code == -1 || page.code == PAGEOUT_STOP) {
            if (page.code == -1 && page.error == ENOENT)
                show_message("Cannot execute PAGEOUT program", "Program is missing", scr::MSG_WAIT, true);
            else if (page.code == -1 && (page.error == ENOMEM || page.error == E2BIG))
                show_message("Cannot execute PAGEOUT program", "Not enough memory", scr::MSG_WAIT, true);
            stop_run();
            break;
        }
        // A PAGEOUT ended by a signal lands here too: signal 9 gives code 137 and is told as
        // "PAGEOUT error 137".
        if (page.code != PAGEOUT_OK) {
            if (page.code == PAGEOUT_WRITE_ERROR)
                say(out, "\nWrite error - Skipping to next file");
            else
                say(out, "\nPAGEOUT error %d - Skipping to next file", page.code);
            say(out, "\n\nPress <esc> to continue ..");
            world.read_key();
            skip_record(run, record, skip_tried);
            continue;
        }

        const std::string output = output_file_name(text);
        std::uint64_t free_bytes = 0;
        // Unknown free space counts as none, so the drawing is skipped and PX is not started.
        if (!world.free_space(free_bytes)) free_bytes = 0;
        if (free_bytes < PX_MIN_FREE) {
            say(out, "\nNot enough disk space to run PX program");
            say(out, "\nSkipping to next file");
            world.wait(2);
            skip_record(run, record, skip_tried);
            // PX will not run for this drawing, so the file meant as its input is deleted, which
            // also gives its space back.
            dos::remove(output);
            continue;
        }
        ProgramEnd px = world.run_program(PX_PATH, {"PX", output, setup_file});
        // This must come before the signal test, as a failed start has no signal and would
        // otherwise pass for a finished drawing.
        if (px.code == -1 || px.code == PX_STOP) {
            show_message("Cannot execute PX program", "Not enough memory/missing program", scr::MSG_WAIT, true);
            stop_run();
            break;
        }
        if (px.signal != 0) {
            // Ended before its work was done: set aside, its input kept.
            say(out, "\nPX ended by signal %d - Skipping to next file", px.signal);
            skip_record(run, record, skip_tried);
            continue;
        }
        dos::remove(output);
    }
    // Both ways out of the loop, the last record and a stop, come through here, so the queue file
    // goes and the screen is resumed in either case.
    run.queue.close_and_remove();
    dos::remove(PLTQ_FILE);
    kit::kit_resume();
}

void end_queue(QueueRun& run) {
    if (run.skip.is_open()) run.skip.close_and_remove();
}

}  // namespace plotq
