// A planted breach: the cross-reference program reaching the window kit from
// the tree's root, compiled as if its library still saw the whole tree.
#include <kit/kit.h>

int planted_include_root() { return 0; }
