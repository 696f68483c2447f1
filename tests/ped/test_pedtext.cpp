#include <gtest/gtest.h>
TEST(PedText, Placeholder) {}
