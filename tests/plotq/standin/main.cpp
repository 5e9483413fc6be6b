// Stand-in for PAGEOUT, PX and HUB in the print queue's tests. It appends a
// line to $STANDIN_DIR/log: its argv (each argument in brackets, so trailing
// blanks show), the host directory it runs in, the names in it, the bytes
// of prnlist.dat there and its open descriptors; prints "<argv[0]> ran" on standard output;
// and exits with the code scripted for this call: the n-th word of
// $STANDIN_DIR/codes.<argv[0]> for its n-th call (0 when there is none; "kN"
// ends it by signal N; "sN" sleeps N seconds, then exits with 0).
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string escaped(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string directory_names() {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(".")) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

std::string open_descriptors() {
    std::string out;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return "?";
    std::vector<int> fds;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != ::dirfd(d)) fds.push_back(std::atoi(e->d_name));
    ::closedir(d);
    std::sort(fds.begin(), fds.end());
    for (int fd : fds) out += (out.empty() ? "" : ",") + std::to_string(fd);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dir_env = std::getenv("STANDIN_DIR");
    if (!dir_env) return 97;
    const std::string dir = dir_env;
    const std::string name = argv[0];

    const std::string count_path = dir + "/count." + name;
    int call = std::atoi(read_all(count_path).c_str());
    std::ofstream(count_path) << call + 1;
    std::istringstream codes(read_all(dir + "/codes." + name));
    std::string code = "0";
    for (int i = 0; i <= call; ++i)
        if (!(codes >> code)) code = "0";

    char cwd[4096];
    std::string line = name;
    for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
    line += std::string(" cwd=") + (::getcwd(cwd, sizeof cwd) ? cwd : "?");
    line += " files=" + directory_names();
    line += " prnlist=" + escaped(read_all("PRNLIST.DAT"));
    line += " fds=" + open_descriptors();
    std::ofstream(dir + "/log", std::ios::app) << line << "\n";

    std::printf("%s ran\n", name.c_str());
    std::fflush(stdout);
    if (code[0] == 's') {
        ::sleep(static_cast<unsigned>(std::atoi(code.c_str() + 1)));
        return 0;
    }
    if (code[0] == 'k') {
        std::signal(std::atoi(code.c_str() + 1), SIG_DFL);
        std::raise(std::atoi(code.c_str() + 1));
    }
    return std::atoi(code.c_str());
}
