// Drives show_text_file on the headless backend for the viewer benchmark:
// viewerdrive <file> [keys]. The backend is wrapped so that the moment of
// every key read is stamped: the open is the time from the call to the first
// key read, a key's time the time from one read to the next. Prints the
// result, the times in milliseconds and the peak resident memory in KB.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "kit/backend.h"
#include "kit/headless.h"
#include "kit/kit.h"
#include "screenlib/viewer.h"

namespace {

using Clock = std::chrono::steady_clock;

class StampingBackend final : public kit::Backend {
public:
    StampingBackend(std::unique_ptr<kit::Backend> inner, std::vector<Clock::time_point>& stamps)
        : inner_(std::move(inner)), stamps_(stamps) {}
    void present(const kit::Screen& s) override { inner_->present(s); }
    int read_key(const kit::Screen& s) override {
        stamps_.push_back(Clock::now());
        return inner_->read_key(s);
    }
    bool key_waiting() override { return inner_->key_waiting(); }
    int take_key() override { return inner_->take_key(); }
    void tone(int f, int h) override { inner_->tone(f, h); }
    int video_mode() override { return inner_->video_mode(); }
    void set_code_page(int cp) override { inner_->set_code_page(cp); }
    void suspend() override { inner_->suspend(); }
    void resume(const kit::Screen& s) override { inner_->resume(s); }
    void flush() override { inner_->flush(); }
    void end() override { inner_->end(); }

private:
    std::unique_ptr<kit::Backend> inner_;
    std::vector<Clock::time_point>& stamps_;
};

double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: viewerdrive <file> [keys]\n");
        return 1;
    }
    std::vector<int> keys;
    std::string error;
    if (!kit::parse_key_script(argc > 2 ? argv[2] : "End Esc", 437, keys, error)) {
        std::fprintf(stderr, "viewerdrive: %s\n", error.c_str());
        return 1;
    }
    std::vector<Clock::time_point> stamps;
    kit::kit_start();
    kit::install_backend(
        std::make_unique<StampingBackend>(kit::make_headless_backend(keys, "", nullptr, 3, 437), stamps));

    const auto start = Clock::now();
    const int result = scr::show_text_file(argv[1], "Benchmark", scr::VIEWER_VERTICAL_BAR);
    const auto done = Clock::now();
    kit::kit_end();

    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    std::printf("result %d\n", result);
    if (!stamps.empty()) std::printf("open %.3f ms\n", ms(start, stamps[0]));
    for (size_t i = 1; i < stamps.size(); ++i) std::printf("key%zu %.3f ms\n", i, ms(stamps[i - 1], stamps[i]));
    std::printf("call %.3f ms\n", ms(start, done));
    std::printf("peak %ld KB\n", ru.ru_maxrss);
    return 0;
}
