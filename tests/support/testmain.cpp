#include <gtest/gtest.h>
#include <clocale>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The C libraries format numbers for the C locale.
    setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
