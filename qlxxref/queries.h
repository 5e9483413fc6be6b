// Queries over the work database shared by the table build, the resolution
// and the listing.
#pragma once

#include <string_view>

#include "qlxxref/workdb.h"

namespace qlx {

// The first 5 characters of the two file-name parts agree (case-sensitive):
// the two drawings belong to the same module.
bool same_module(std::string_view path_a, std::string_view path_b);

// 1 when the output store holds an entry of an equal description in a drawing
// of the same module as the path (the drawing itself included).
int is_duplicate_output(std::string_view desc, std::string_view path);
// The same, giving find_description's answer for the description in the
// output store as well (its result, record and offset).
int is_duplicate_output(std::string_view desc, std::string_view path, DescLookup& lookup);
// 1 when the input store holds a class-7 entry of an equal description in a
// drawing of the same module as the path.
int is_class7_in_module(std::string_view desc, std::string_view path);

}  // namespace qlx
