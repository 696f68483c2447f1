#pragma once
// What every fuzz entry over the nodes shares: one application object, the
// FreeType library glyph images render with, and a temporary folder (with
// settings of its own), made on the first call and kept as long as the
// process, since libFuzzer never returns from its loop.
#include <QString>

// The path of a file name in the folder.
QString fuzzPath(const QString &name);

// The message level set to 0 for the life of the guard: a fuzz run posts
// thousands of lines nobody reads.
class FuzzQuiet
{
public:
    FuzzQuiet();
    ~FuzzQuiet();
    FuzzQuiet(const FuzzQuiet &) = delete;
    FuzzQuiet &operator=(const FuzzQuiet &) = delete;

private:
    int m_level = 0;
};
