/*
 * Builds fixed-size queue records, derives output names from their text, and keeps the records in
 * a file. QueueFile holds its own read position, so records are appended and then read back in
 * order from the start. Its host name is set only while there is a file of its own to delete.
 */
#include "plotq/queue.h"

#include <cstdio>

#include "dos/files.h"
#include "dos/nofollow.h"

namespace plotq {

bool format_queue_record(std::string_view dir, std::string_view name, int print_option, std::string& record) {
    if (dir.size() + name.size() > QUEUE_NAME_LIMIT) return false;
    std::string text(dir);
    text += '\\';
    text += name;
    if (print_option == PRINT_S) text += "/S";
    if (print_option == PRINT_SD) text += "/SD";
    text.resize(QUEUE_TEXT_SIZE, ' ');
    record = text + "\r\n";
    return true;
}

// "C:\A\PART.DWG/SD" gives name "PART.DWG/SD", stem "PART" and rest ".DWG/SD", so "PART.PLD".
// Without a point the stem ends at the option or the first blank.
std::string output_file_name(std::string_view text) {
    size_t slash = text.rfind('\\');
    std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
    size_t point = name.find('.');
    size_t end = name.find_first_of("/ ");
    // A name without an extension gets one; PAGEOUT is told the same name.
    std::string out(name.substr(0, point != std::string_view::npos ? point : end));
    std::string_view after = point != std::string_view::npos ? name.substr(point) : name.substr(out.size());
    char kind = 'T';
    // "/SD" is tested first because "/S" is found inside it too.
    if (after.find("/SD") != std::string_view::npos)
        kind = 'D';
    else if (after.find("/S") != std::string_view::npos)
        kind = 'S';
    return out + ".PL" + kind;
}

bool QueueFile::create(const char* name) {
    read_pos_ = 0;
    file_ = dos::create_no_follow(name, host_);
    if (!file_) host_.clear();
    return file_.is_open();
}

bool QueueFile::write(std::string_view record) {
    return file_.is_open() && file_.append(record.data(), record.size()) >= 0;
}

bool QueueFile::read_next(std::string& record) {
    char buf[QUEUE_RECORD_SIZE];
    long n = file_.is_open() ? file_.read_at(read_pos_, buf, sizeof buf) : -1;
    // The position moves on only after a whole record.
    if (n != QUEUE_RECORD_SIZE) return false;
    read_pos_ += n;
    record.assign(buf, sizeof buf);
    return true;
}

bool QueueFile::close_and_remove() {
    if (host_.empty()) return false;
    file_.close();
    bool removed = dos::remove_host(host_) == 0;
    // Forgotten even when the deletion failed, so a second call returns false.
    host_.clear();
    return removed;
}

}  // namespace plotq
