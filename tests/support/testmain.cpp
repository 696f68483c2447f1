#include "testpaths.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The C libraries format numbers for the C locale.
    setlocale(LC_NUMERIC, "C");
    // Default settings are the build's own, not the user's.
    std::error_code ignored;
    std::filesystem::create_directories(KYV_TEST_CONFIG, ignored);
    setenv("XDG_CONFIG_HOME", KYV_TEST_CONFIG, 1);
    return RUN_ALL_TESTS();
}
