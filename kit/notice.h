// The notice the terminal backend shows instead of the screen while the
// terminal is smaller than the kit's screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// The text broken into lines of at most `width` columns at blanks; a word
// longer than a line is cut. Each paragraph (ended by '\n') starts a line.
std::vector<std::string> wrap_text(std::string_view text, int width);

// The notice for a terminal of cols x rows, wrapped to its width and cut to
// its rows.
std::vector<std::string> too_small_notice(int cols, int rows);

}  // namespace kit
