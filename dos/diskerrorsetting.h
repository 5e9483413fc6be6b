// The disk-error injection setting, read when the layer starts. Its form and
// what it does are in critical.h, which owns the injected failures; this
// header lets the drive map's start read the setting without including the
// critical-error module, which itself uses the drive map.
#pragma once

namespace dos {

// Reads QPT_INJECT_DISK_ERROR when the layer starts; a malformed value is
// refused on standard error and ends the program with exit code 1.
void init_disk_errors_from_environment();

}  // namespace dos
