#include "realfonts.h"
#include "testpaths.h"

#include <gtest/gtest.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Every program reads the same named fonts on every machine; without
    // one, the suite would pass or fail by what the machine happens to have.
    if (const std::string missing = missingRealFonts(); !missing.empty()) {
        fprintf(stderr, "%sRun ./scripts/setup.sh to install them.\n", missing.c_str());
        return 1;
    }
    // The C libraries format numbers for the C locale.
    setlocale(LC_NUMERIC, "C");
    // Default settings are the build's own, not the user's.
    std::error_code ignored;
    std::filesystem::create_directories(KYV_TEST_CONFIG, ignored);
    setenv("XDG_CONFIG_HOME", KYV_TEST_CONFIG, 1);
    return RUN_ALL_TESTS();
}
