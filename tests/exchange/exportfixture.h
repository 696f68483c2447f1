#pragma once
// A font opened as its font file node for the exports, a folder for their
// files, and the python oracles that read what they wrote.
#include "nodefixtures.h"
#include "pythonrun.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace exportfixture {

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
inline const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline const char *kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Widgets and file nodes need an application; other tests make their own.
struct Exports : ::testing::Test {
    int argc = 1;
    char arg0[8] = "pivra";
    char *argv[2] = {arg0, nullptr};
    std::unique_ptr<QApplication> app;
    QTemporaryDir dir;
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app = std::make_unique<QApplication>(argc, argv);
        ASSERT_TRUE(dir.isValid());
    }
    QString path(const char *name) const { return dir.filePath(QLatin1String(name)); }
    static std::string text(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
    }
    static void write(const QString &path, const char *bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The font file node of a path; what opening it printed is dropped.
struct Opened {
    StdoutCapture quiet;
    QZOVffOTF file;
    QZOVffXNode ref;
    explicit Opened(const QString &path) : file(path), ref(&file) { quiet.take(); }
};

} // namespace exportfixture
