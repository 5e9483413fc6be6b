// A planted breach: the cross-reference program reaching the window kit by a
// path relative to its own folder.
#include "../kit/kit.h"

int planted_include_relative() { return 0; }
