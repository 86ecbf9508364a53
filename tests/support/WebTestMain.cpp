// The main of the web test programs.
//
// The web engine tears its renderer and helper processes down from static
// destructors at exit; on a busy machine that teardown has hung (a helper that
// could not fork) or crashed in the allocator after every test had passed, and
// the run counted a green program as failed. Nothing of the tests' own is left
// to do once the results are written, so the program leaves at once with them,
// and takes its helper processes with it: one left behind keeps the test's
// output open, and the runner waits for it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The parent of a process, from the fourth field of its stat line; 0 when it cannot be read.
pid_t parentOf(const std::filesystem::path& procEntry)
{
    std::ifstream stat(procEntry / "stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) != 2)
        return 0;
    return parent;
}

// Every process below this one: the engine's zygote, its renderers and helpers.
std::vector<pid_t> descendants()
{
    std::set<pid_t> family{getpid()};
    std::vector<pid_t> found;
    for (bool grew = true; grew;) {
        grew = false;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const pid_t pid = std::stoi(name);
            if (!family.contains(pid) && family.contains(parentOf(entry.path()))) {
                family.insert(pid);
                found.push_back(pid);
                grew = true;
            }
        }
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Leaving at once skips the leak check the sanitizer runs at exit: run it here.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    for (const pid_t pid : descendants())
        kill(pid, SIGKILL);
    std::_Exit(result);
}
