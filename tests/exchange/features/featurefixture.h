#pragma once
// A scratch folder for one compile, the messages the compile hands back, and
// the feaLib/HarfBuzz oracle scripts.
#include "featurecompile.h"
#include "pythonrun.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline const std::string &oracleScript()
{
    static const std::string path = std::string(KYV_SOURCE_DIR) + "/tests/exchange/features/feacompare.py";
    return path;
}

inline std::string runOracle(const std::vector<std::string> &args)
{
    return runPythonFile(oracleScript(), args);
}

// The oracle that compares our build of a feature file onto its font of
// empty glyphs with feaLib's by effect (layouteffect.py).
inline std::string runEffectOracle(const std::vector<std::string> &args)
{
    return runPythonFile(std::string(KYV_SOURCE_DIR) + "/tests/exchange/features/layouteffect.py", args);
}

struct CompileMessages {
    std::vector<std::string> lines;  // kind 0
    std::string stream;              // kind 1, joined
    std::vector<std::string> pieces; // kind 1, one by one

    static CompileMessages *&active()
    {
        static CompileMessages *m = nullptr;
        return m;
    }
    static void callback(int kind, const char *text)
    {
        CompileMessages *m = active();
        if (!m)
            return;
        if (kind == 0) {
            m->lines.push_back(text);
        } else {
            m->stream += text;
            m->pieces.push_back(text);
        }
    }
    CompileMessages() { active() = this; }
    ~CompileMessages() { active() = nullptr; }
    CompileMessages(const CompileMessages &) = delete;
    CompileMessages &operator=(const CompileMessages &) = delete;

    bool has(const std::string &part) const
    {
        for (const std::string &l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string &l : lines)
            s += l + "\n";
        return s + stream;
    }
};

// A folder of its own under the build folder, removed afterwards.
struct ScratchFolder {
    std::filesystem::path path;
    explicit ScratchFolder(const std::string &name)
    {
        path = std::filesystem::path(KYV_TEST_CONFIG).parent_path() / "scratch" / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::string dir() const { return path.string() + "/"; }
    std::string file(const std::string &name) const { return (path / name).string(); }
    std::string write(const std::string &name, const std::string &text) const
    {
        std::ofstream(file(name), std::ios::binary) << text;
        return file(name);
    }
    bool exists(const std::string &name) const { return std::filesystem::exists(path / name); }
};

// Compiles fea, written as the file name in dir, against the glyph list
// glyphs, which must refuse it: result 1 and the abort as the last message
// (m holds them all). Gives the feature file's path.
inline std::string compileRefused(const ScratchFolder &dir, const std::string &name, const std::string &glyphs,
                                  const std::string &fea, const CompileMessages &m)
{
    const std::string list = dir.write("name2gid.txt", glyphs);
    const std::string path = dir.write(name, fea);
    EXPECT_EQ(compileFeatureFont(nullptr, dir.dir().c_str(), path.c_str(), nullptr, list.c_str(),
                                 CompileMessages::callback),
              1);
    EXPECT_EQ(m.lines.empty() ? std::string() : m.lines.back(), "HOT [FATAL] aborting because of errors")
        << m.all().substr(0, 2000);
    return path;
}

inline std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
