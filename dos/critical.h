// Disk errors during directory reads, as DOS raised its critical error.
//
// There is no interrupt: while a program has a critical-error handler
// installed (the int 24h vector), a directory read that fails with a
// disk-level condition calls it with the device error word and the error
// code, after storing the extended-error record of the failing call (what
// DOS function 59h reports). The handler's answer decides: retry reads the
// directory again, ignore goes on with what was read, fail ends the search.
// The answer is honoured whatever the flags allow; the flags only tell the
// handler what DOS would have allowed. With no handler installed such a
// failure is a plain "cannot read".
//
// Which host conditions are disk errors (others, and every refusal below a
// present drive root, mean nothing found, as DOS raised no critical error
// for a missing path or denied access):
//   EIO                                        11 read fault       action 1
//   drive root gone (ENOENT, ENOTDIR), ENOMEDIUM 2 drive not ready  action 7
//   ENXIO, ENODEV                               1 unknown unit     action 7
//   EMEDIUMTYPE                                 7 unknown media    action 7
//   ESTALE, ETIMEDOUT, ENOTCONN, EHOSTDOWN     12 general failure  action 2
//
// QPT_INJECT_DISK_ERROR=DRIVE,CODE,ACTION,COUNT[,ANSWERS[,SKIP]] makes the
// directory-read calls on a drive fail for tests (see inject_disk_errors).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dos/diskerrorsetting.h"

namespace dos {

// Flags of the device error word's high byte.
constexpr uint16_t CE_WRITE = 0x0100;    // the failing operation was a write
constexpr uint16_t CE_FAIL_OK = 0x0800;  // fail (abort) allowed
constexpr uint16_t CE_RETRY_OK = 0x1000;
constexpr uint16_t CE_IGNORE_OK = 0x2000;
constexpr uint16_t CE_NOT_DISK = 0x8000;                                     // a character device
constexpr uint16_t CE_READ_FLAGS = CE_FAIL_OK | CE_RETRY_OK | CE_IGNORE_OK;  // 0x38 of a read

// Answers of a critical-error handler.
constexpr int CE_ANSWER_IGNORE = 0;
constexpr int CE_ANSWER_RETRY = 1;
constexpr int CE_ANSWER_FAIL = 3;

// Critical-error codes (the low byte of DI) the layer raises.
constexpr int CE_UNKNOWN_UNIT = 1;
constexpr int CE_DRIVE_NOT_READY = 2;
constexpr int CE_UNKNOWN_MEDIA = 7;
constexpr int CE_READ_FAULT = 11;
constexpr int CE_GENERAL_FAILURE = 12;

// Suggested actions of the extended-error record.
constexpr int EA_RETRY = 1;
constexpr int EA_DELAYED_RETRY = 2;
constexpr int EA_REENTER = 3;
constexpr int EA_ABORT = 4;
constexpr int EA_ABORT_AT_ONCE = 5;
constexpr int EA_IGNORE = 6;
constexpr int EA_USER_RETRY = 7;

// What DOS function 59h reports of the last failing call.
struct ExtendedError {
    uint16_t error = 0;  // extended error code (19 + the critical-error code)
    uint8_t error_class = 0;
    uint8_t action = 0;  // suggested action
    uint8_t locus = 0;
};

// The handler: device error word (low byte the drive, 0 = A; high byte the
// flags), critical-error code, device header (unused here); one of the
// answers. It may end the program (qpt::ProgramExit): the layer holds
// nothing that such an end could leak.
using CritErrHandler = int (*)(uint16_t device_word, uint16_t error_code, const void* device_header);

// The int 24h vector (null: none installed), as DOS functions 35h and 25h.
CritErrHandler get_crit_vector();
void set_crit_vector(CritErrHandler handler);

// The extended-error record of the last failing directory read.
ExtendedError get_extended_error();

// The disk-error reading of a host errno for a path on a drive: true with
// the critical-error code and suggested action, false when it is no disk
// error (nothing found).
bool disk_error_of(int error, int drive, int& code, int& action);

// One directory-read call (a find first's read, or a find next's step) on a
// drive, run under the installed handler. read does the host work and
// returns 0 or an errno; it is not run when an injected failure takes the
// call's place. Result: 0 the read succeeded; 1 it failed and the handler
// said ignore (go on with what was read); -1 it failed (the handler said
// fail, or no disk error, or no handler); *error then holds the errno (EIO
// for an injected failure).
int directory_call(int drive, const std::function<int()>& read, int* error);

// Injected failures. The setting's form: DRIVE (a letter), CODE (0..255),
// ACTION (0..255), COUNT (1..65535 or '*' for always), ANSWERS (letters of
// I A R W D, or '-' for none; default IAR), SKIP (good calls first; default
// 0). Returns false with a message for a malformed value.
struct DiskErrorInjection {
    bool active = false;
    int drive = 0;
    int code = 0;
    int action = 0;
    long count = 0;  // calls still to fail; -1 always
    long skip = 0;   // good calls still to let through
    uint16_t flags = CE_READ_FLAGS;
};
bool parse_disk_error_injection(const std::string& text, DiskErrorInjection& out, std::string& message);
void inject_disk_errors(const DiskErrorInjection& injection);

// init_disk_errors_from_environment (diskerrorsetting.h) reads the setting
// into the injection when the layer starts.

// Test seam: called before each host call of a directory read ("opendir",
// "readdir", "stat") with its host path; a non-zero result makes that call
// fail with it as errno. Null: the host calls run as they are.
using HostFault = int (*)(const char* call, const std::string& host_path);
void set_host_fault(HostFault fault);
HostFault host_fault();

// The module's state, so a test can start from a fresh one.
struct CriticalState {
    CritErrHandler vector = nullptr;
    ExtendedError extended;
    DiskErrorInjection injection;
    HostFault fault = nullptr;
};
CriticalState& critical_state();
void reset_critical_state();

}  // namespace dos
