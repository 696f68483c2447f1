#pragma once
// The compile itself: a feature file parsed into statements, the statements
// turned into the layout model (scripts, features, lookups) and the model
// encoded into GSUB and GPOS bytes. Glyph names resolve through the
// name-to-GID table; problems go out as messages (featureMessage), and an
// ERROR leaves the result unusable (the caller ends with a FATAL).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FeatureTableBytes {
    uint32_t tag;
    std::vector<uint8_t> bytes;
};

struct FeatureBuildResult {
    bool errors = false;
    std::vector<FeatureTableBytes> tables; // sorted by tag, only tables with content
};

// firstInclude and searchInclude are the folders an include is looked for in
// before it is taken as written.
FeatureBuildResult featureBuild(const char *featureFile, const std::string &firstInclude,
                                const std::string &searchInclude);

// The same for a text in memory, named name in messages.
FeatureBuildResult featureBuildText(const char *name, const void *data, uint32_t size,
                                    const std::string &firstInclude, const std::string &searchInclude);

// Makes the compile's memory run out (std::bad_alloc) once its classes and
// rules have expanded to more than glyphs; 0 stops it. For tests.
void featureSetFailAfter(uint64_t glyphs);

// A font file of the tables alone ('OTTO', no head) into an open file; 0, or
// 1 when it cannot be written.
int featureWriteStub(FILE *file, const std::vector<FeatureTableBytes> &tables);
