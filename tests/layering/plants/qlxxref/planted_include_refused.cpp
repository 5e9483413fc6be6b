// A planted breach the compiler refuses: the cross-reference program's
// include roots hold no window kit.
#include <kit/kit.h>

int planted_include_refused() { return 0; }
