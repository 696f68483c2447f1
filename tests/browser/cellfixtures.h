#pragma once
// A copy of a real font opened as a file node, with the node dictionary
// installed, for the tests of the node widget's cells and their mediators.
#include "appfixture.h"
#include "nodefixtures.h"
#include "qzovffnodedictionary.h"
#include "qzovffotf.h"
#include "qzovffotfnodedict.h"
#include "realfonts.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QByteArray &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

struct FontTest : WidgetTest {
    QTemporaryDir fontDir;
    std::unique_ptr<QZOVffOTFNodeDict> dict;
    std::unique_ptr<QZOVffOTF> file;

    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(fontDir.isValid());
        dict = std::make_unique<QZOVffOTFNodeDict>();
        nodeDictionary = dict.get();
        file = openCopy(kLiberationMono);
        ASSERT_NE(file->findNode("/OTF/head/Struct/unitsPerEm"), nullptr);
    }
    void TearDown() override
    {
        file.reset();
        nodeDictionary = nullptr;
        dict.reset();
        WidgetTest::TearDown();
    }

    // Edits must never reach the installed fonts.
    std::unique_ptr<QZOVffOTF> openCopy(const char *font)
    {
        const QString target = fontDir.filePath(QFileInfo(QString::fromLatin1(font)).fileName());
        if (!QFile::exists(target)) {
            QFile::copy(QString::fromLatin1(font), target);
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        StdoutCapture quiet;
        auto opened = std::make_unique<QZOVffOTF>(target);
        // The table notes of the first walk are not what the tests look at.
        opened->findNode("/OTF/head/Struct");
        quiet.take();
        return opened;
    }

    QZOVffNode *node(const char *path) { return file->findNode(path); }
};

inline QColor textColor(const QWidget &w, QPalette::ColorGroup group = QPalette::Active)
{
    return w.palette().color(group, QPalette::Text);
}
