#pragma once
// Whole-font checks run on a fixed sample in the test run, so that the
// suite stays within its time on a small machine; KYV_WHOLE_FONTS=1 runs
// them on everything they cover.
#include <cstdlib>

inline bool kyvWholeFonts()
{
    const char *all = std::getenv("KYV_WHOLE_FONTS");
    return all && *all == '1';
}

// Every glyph when whole fonts are asked for, every `sampled`-th otherwise.
inline int kyvSampleStep(int whole, int sampled)
{
    return kyvWholeFonts() ? whole : sampled;
}
