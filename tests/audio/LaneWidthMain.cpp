// Test main for the engine suites: --lane-width=N (1, 2 or 4) caps the kernel set every engine
// picks at prepare, so one program runs the suites over each set the processor has.
#include "audio/kernels/CpuDispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    constexpr const char* flag = "--lane-width=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], flag, std::strlen (flag)) == 0)
            tessock::kernels::cpudispatch::limitLaneWidth (std::atoi (argv[i] + std::strlen (flag)));
    return RUN_ALL_TESTS();
}
