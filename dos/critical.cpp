/*
 * Runs directory reads under the installed critical-error handler and repeats them for as long as
 * it answers retry. In directory_call an injected failure may take the place of the read;
 * otherwise the read runs and disk_error_of sorts its errno. Both ways store the extended-error
 * record before the handler is called, so the handler can look it up. Handler, record, injection
 * and host-fault hook share one CriticalState, and the parser at the end turns the setting's text
 * into the injection kept there.
 */
#include "dos/critical.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "common/program_exit.h"
#include "common/settings.h"
#include "dos/drives.h"

namespace dos {
namespace {

// DOS error classes and loci of the records the layer makes.
constexpr uint8_t CLASS_HARDWARE = 5;
constexpr uint8_t CLASS_MEDIA = 11;
constexpr uint8_t CLASS_UNKNOWN = 13;
constexpr uint8_t LOCUS_UNKNOWN = 1;
constexpr uint8_t LOCUS_BLOCK = 2;
constexpr uint8_t LOCUS_NETWORK = 3;

// Separates a path missing on a present drive, which is no disk error, from a drive whose root
// directory is itself gone or no longer a directory.
bool root_gone(int drive) {
    if (!drive_mapped(drive)) return false;  // an unknown drive is no disk error
    struct stat st;
    return ::stat(drive_root(drive).c_str(), &st) != 0 || !S_ISDIR(st.st_mode);
}

ExtendedError record_of(int code, int action, uint8_t error_class, uint8_t locus) {
    ExtendedError e;
    // A read fault, code 11, becomes extended error 30.
    e.error = static_cast<uint16_t>(19 + code);
    e.error_class = error_class;
    e.action = static_cast<uint8_t>(action);
    e.locus = locus;
    return e;
}

bool parse_number(const std::string& text, long low, long high, long& out) {
    // Six digits at most keep strtol from overflowing, and the digit test below refuses signs and
    // blanks. A number out of range is still stored in out, so out counts only when the result is
    // true.
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

// True when the injection takes this call's place (and counts it).
bool injected_failure(int drive) {
    DiskErrorInjection& in = critical_state().injection;
    if (!in.active || in.drive != drive) return false;
    // Skips are used up before failures: with skip 2 and count 1, two calls pass, the third fails
    // and later ones pass again. A count of -1 is never lowered, so it fails without end.
    if (in.skip > 0) {
        --in.skip;
        return false;
    }
    if (in.count == 0) return false;
    if (in.count > 0) --in.count;
    return true;
}

}  // namespace

CriticalState& critical_state() {
    static CriticalState state;
    return state;
}

// Drops the installed handler and the fault hook as well as the record and the injection.
void reset_critical_state() { critical_state() = CriticalState{}; }

CritErrHandler get_crit_vector() { return critical_state().vector; }
void set_crit_vector(CritErrHandler handler) { critical_state().vector = handler; }
ExtendedError get_extended_error() { return critical_state().extended; }

void set_host_fault(HostFault fault) { critical_state().fault = fault; }
HostFault host_fault() { return critical_state().fault; }

bool disk_error_of(int error, int drive, int& code, int& action) {
    switch (error) {
    case EIO:
        code = CE_READ_FAULT;
        action = EA_RETRY;
        return true;
    case ENOENT:
    case ENOTDIR:
        // With the root still there this is an ordinary missing path; with it gone the case joins
        // the drive-not-ready one below.
        if (!root_gone(drive)) return false;
        [[fallthrough]];
    case ENOMEDIUM:
        code = CE_DRIVE_NOT_READY;
        action = EA_USER_RETRY;
        return true;
    case ENXIO:
    case ENODEV:
        code = CE_UNKNOWN_UNIT;
        action = EA_USER_RETRY;
        return true;
    case EMEDIUMTYPE:
        code = CE_UNKNOWN_MEDIA;
        action = EA_USER_RETRY;
        return true;
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
        code = CE_GENERAL_FAILURE;
        action = EA_DELAYED_RETRY;
        return true;
    default: return false;
    }
}

int directory_call(int drive, const std::function<int()>& read, int* error) {
    for (;;) {
        CriticalState& s = critical_state();
        // Fetched anew in each round, so a handler that installs another one and answers retry
        // hands the next failure to that one.
        CritErrHandler handler = s.vector;
        int code = 0;
        uint16_t flags = CE_READ_FLAGS;
        // The handler is tested first, so calls made without one use up neither skips nor
        // failures. A retry comes through here again and counts as another call: with count 2 and
        // a handler that retries, the third round does the real read.
        if (handler && injected_failure(drive)) {
            const DiskErrorInjection& in = s.injection;
            code = in.code;
            flags = in.flags;
            s.extended = record_of(in.code, in.action, CLASS_UNKNOWN, LOCUS_UNKNOWN);
            if (error) *error = EIO;
        } else {
            int err = read();
            if (error) *error = err;
            if (err == 0) return 0;
            int action = 0;
            // Leaves before the record is stored, so get_extended_error still reports the earlier
            // failure.
            if (!handler || !disk_error_of(err, drive, code, action)) return -1;
            uint8_t error_class = code == CE_READ_FAULT || code == CE_UNKNOWN_MEDIA ? CLASS_MEDIA : CLASS_HARDWARE;
            uint8_t locus = code == CE_GENERAL_FAILURE ? LOCUS_NETWORK : LOCUS_BLOCK;
            s.extended = record_of(code, action, error_class, locus);
        }
        // A plain read on drive C, number 2, gives 0x3802.
        uint16_t word = static_cast<uint16_t>(flags | (drive & 0xFF));
        int answer = handler(word, static_cast<uint16_t>(code), nullptr);
        // Retries have no limit here; the handler alone ends them. An answer that is neither retry
        // nor ignore counts as fail.
        if (answer == CE_ANSWER_RETRY) continue;
        return answer == CE_ANSWER_IGNORE ? 1 : -1;
    }
}

bool parse_disk_error_injection(const std::string& text, DiskErrorInjection& out, std::string& message) {
    out = DiskErrorInjection{};
    message.clear();
    // An empty setting is valid and leaves the injection inactive.
    if (text.empty()) return true;
    std::vector<std::string> fields;
    size_t i = 0;
    for (;;) {
        size_t j = text.find(',', i);
        // Empty fields are kept, so a trailing comma adds one that the checks below see.
        fields.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    auto refuse = [&](const std::string& why) {
        // Clears what earlier fields have stored, so a refused text leaves no half-filled
        // injection behind.
        message = "QPT_INJECT_DISK_ERROR=" + text + ": " + why + " (DRIVE,CODE,ACTION,COUNT[,ANSWERS[,SKIP]])";
        out = DiskErrorInjection{};
        return false;
    };
    if (fields.size() < 4 || fields.size() > 6) return refuse("four to six fields expected");
    const std::string& drive = fields[0];
    if (drive.size() != 1 || !((drive[0] >= 'A' && drive[0] <= 'Z') || (drive[0] >= 'a' && drive[0] <= 'z')))
        return refuse("the drive is not a letter");
    // Clearing bit 0x20 folds lower case to upper: both c and C give drive 2.
    out.drive = (drive[0] & ~0x20) - 'A';
    long n = 0;
    if (!parse_number(fields[1], 0, 255, n)) return refuse("the code is not a number from 0 to 255");
    out.code = static_cast<int>(n);
    if (!parse_number(fields[2], 0, 255, n)) return refuse("the action is not a number from 0 to 255");
    out.action = static_cast<int>(n);
    if (fields[3] == "*") {
        out.count = -1;
    } else if (parse_number(fields[3], 1, 65535, n)) {
        out.count = n;
    } else {
        return refuse("the count is neither * nor a number from 1 to 65535");
    }
    if (fields.size() > 4) {
        const std::string& answers = fields[4];
        // Given letters replace the default flags instead of adding to them: IR gives 0x3000, and
        // - leaves 0.
        out.flags = 0;
        if (answers != "-") {
            if (answers.empty()) return refuse("no answers given (- for none)");
            for (char c : answers) {
                uint16_t bit = 0;
                switch (c & ~0x20) {
                case 'I': bit = CE_IGNORE_OK; break;
                case 'A': bit = CE_FAIL_OK; break;
                case 'R': bit = CE_RETRY_OK; break;
                case 'W': bit = CE_WRITE; break;
                case 'D': bit = CE_NOT_DISK; break;
                default: return refuse(std::string("unknown answer letter ") + c);
                }
                if (out.flags & bit) return refuse(std::string("answer letter ") + c + " twice");
                out.flags |= bit;
            }
        }
    }
    if (fields.size() > 5 && !parse_number(fields[5], 0, 999999, out.skip))
        return refuse("the skip count is not a number");
    // Set only once every field has passed; injected_failure ignores an injection without it.
    out.active = true;
    return true;
}

void inject_disk_errors(const DiskErrorInjection& injection) { critical_state().injection = injection; }

void init_disk_errors_from_environment() {
    DiskErrorInjection in;
    std::string message;
    // A malformed setting ends the program with code 1 after its message, before any injection is
    // installed.
    if (!parse_disk_error_injection(qpt::settings().inject_disk_error, in, message)) {
        std::fprintf(stderr, "%s\n", message.c_str());
        qpt::end_program(1);
    }
    inject_disk_errors(in);
}

}  // namespace dos
