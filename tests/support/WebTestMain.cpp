// The main of the web test programs.
//
// The web engine tears its renderer and helper processes down from static
// destructors at exit; on a busy machine that teardown has hung (a helper that
// could not fork) or crashed in the allocator after every test had passed, and
// the run counted a green program as failed. Nothing of the tests' own is left
// to do once the results are written, so the program leaves at once with them.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // Leaving at once skips the leak check the sanitizer runs at exit: run it here.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(result);
}
