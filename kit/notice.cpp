/*
 * Breaks text into lines of a given width and builds the notice for a terminal that is too small.
 * The notice is put together from the required and the actual size, wrapped to the terminal's
 * columns and then cut to its rows. Nothing is drawn and no state is kept; callers get the lines
 * back.
 */
#include "kit/notice.h"

#include <cstdio>

#include "kit/kit.h"

namespace kit {

std::vector<std::string> wrap_text(std::string_view text, int width) {
    std::vector<std::string> lines;
    // With no width the cutting loop below would take 0 characters each time and never end.
    if (width < 1) return lines;
    const size_t w = static_cast<size_t>(width);
    size_t start = 0;
    // The test includes the end of the text, so an empty text gives one empty line and "a\n" gives
    // "a" and an empty line.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        std::string line;
        size_t i = 0;
        while (i < para.size()) {
            while (i < para.size() && para[i] == ' ') ++i;
            size_t j = para.find(' ', i);
            if (j == std::string_view::npos) j = para.size();
            std::string_view word = para.substr(i, j - i);
            i = j;
            if (word.empty()) break;
            // The 1 is the blank between words: at width 10, "hello" and "world" need 11 and are
            // split.
            if (!line.empty() && line.size() + 1 + word.size() > w) {
                lines.push_back(line);
                line.clear();
            }
            if (!line.empty()) line += ' ';
            // Runs only with an empty line. At width 3, "abcdefgh" gives "abc" and "def", and "gh"
            // starts a line the next word may join.
            while (line.size() + word.size() > w) {  // a word longer than a line
                size_t take = w - line.size();
                line += word.substr(0, take);
                word.remove_prefix(take);
                lines.push_back(line);
                line.clear();
            }
            line += word;
        }
        // An empty paragraph keeps its line, while one made only of blanks gives none.
        if (!line.empty() || para.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> too_small_notice(int cols, int rows) {
    char second[128];
    std::snprintf(second, sizeof second, "This one has %d columns and %d rows: please make it larger.", cols, rows);
    std::string text = "The screen needs a terminal of at least " + std::to_string(KIT_SCREEN_COLS) + " columns and " +
                       std::to_string(KIT_SCREEN_ROWS) + " rows.\n" + second;
    std::vector<std::string> lines = wrap_text(text, cols);
    if (rows >= 0 && lines.size() > static_cast<size_t>(rows)) lines.resize(static_cast<size_t>(rows));
    return lines;
}

}  // namespace kit
