// Stand-ins until the cache lands.
#include "screenlib/checks.h"
#include "screenlib/choices.h"
#include "screenlib/screencache.h"
#include "screenlib/screenfile.h"

namespace scr {

field_label::~field_label() {}
data_value::~data_value() {}
const char* choice_text(const choice_window&, int) { return nullptr; }
const char* first_data_value(const choice_window&, int) { return nullptr; }
screen_cache_entry* find_screen_of_table(screen_field* const*) { return nullptr; }
screen_cache_entry* find_cached_screen(int, int) { return nullptr; }
screen_cache_entry* cache_head() { return nullptr; }
int evict_screen() { return 0; }
int drop_screen(int, int) { return 0; }
int find_saved_screen(int, int, const store_header&) { return -1; }
int any_field_changed(screen_field* const*, int) { return 0; }
int get_page_title(int, int, int, char*, std::size_t) { return -1; }
int create_field_store() { return -1; }
void screen_test_fail_allocations(int) {}
ScreenCacheState& screen_cache_state() { static ScreenCacheState s; return s; }
void reset_screen_cache() {}
int setup_screen(int, int, screen_field**& table, int& count) { table = nullptr; count = 0; return -1; }
int read_dsc_line(char*, std::FILE*, int, int&, int&) { return -1; }
int read_dsc_long(const char*&, std::int32_t&, std::int32_t, std::int32_t, int, int, int&, int) { return -1; }
int read_dsc_short(const char*&, std::int16_t&, std::int16_t, std::int16_t, int, int, int&, int) { return -1; }
int read_dsc_double(const char*&, double&, double, double, int, int, int&, int) { return -1; }
void dsc_value_error(int, int, int) {}
void open_choice_list(choice_window&, choice_list_state&) {}
void draw_choice_list(int, int, choice_window&) {}
void show_choice_selected(int, int, choice_window&) {}
void show_choice_normal(int, int, choice_window&) {}
int close_choice_list(std::int16_t&, choice_window&) { return 0; }
int match_choice(screen_field&, choice_window*, choice_list_state&) { return 1; }
int match_choice_text(screen_field&, char*, choice_window*, choice_list_state&) { return 1; }
int check_field(screen_field&, char*, int) { return 1; }
void limit_text(char* b, std::size_t, int, int, int, const screen_field&) { b[0] = 0; }

}  // namespace scr
