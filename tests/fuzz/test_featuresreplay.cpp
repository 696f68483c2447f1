// Every input the feature compile fuzzer was seeded with or crashed on runs
// through its fuzz entry again, under the sanitizers of the test build.
#include "featuresfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

TEST(FeaturesReplay, KeptInputsCompileOrFailWithErrors)
{
    const std::string names = KYV_FUZZ_INPUTS "/features/name2gid.txt";
    int seeds = 0;
    for (const char *sub : {"seeds", "regressions"}) {
        const std::filesystem::path dir = std::filesystem::path(KYV_FUZZ_INPUTS "/features") / sub;
        if (!std::filesystem::exists(dir))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const int tables = fuzzFeatures(names.c_str(), reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
            EXPECT_GE(tables, 0) << entry.path().filename().string();
            seeds += std::string(sub) == "seeds";
            // The head of DejaVu Sans's file compiles into both tables.
            if (entry.path().filename() == "dejavu_head.fea")
                EXPECT_EQ(tables, 2);
        }
    }
    EXPECT_GE(seeds, 8);
}
