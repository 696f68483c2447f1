#pragma once
// One opened font file per real font and test program. The checks that only
// read a real font share it, so a program decodes each font once instead of
// once for every test that looks at it. Writing tests open their own copies.
#include "qzovffotf.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

inline QZOVffOTF &sharedFontFile(const std::string &path, int accessFlags = 1)
{
    // Destroyed at exit, before the leak check runs.
    static std::map<std::pair<std::string, int>, std::unique_ptr<QZOVffOTF>> files;
    std::unique_ptr<QZOVffOTF> &file = files[{path, accessFlags}];
    if (!file)
        file = std::make_unique<QZOVffOTF>(QString::fromStdString(path), accessFlags);
    return *file;
}
