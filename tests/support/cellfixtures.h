#pragma once
// A copy of a real font opened as a file node, with the node dictionary
// installed, for the tests of the node widget's cells and their mediators.
#include "appfixture.h"
#include "nodefixtures.h"
#include "qzovffeditor.h"
#include "qzovffnodedictionary.h"
#include "qzovffotf.h"
#include "qzovffotfnodedict.h"
#include "realfonts.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QList>
#include <QPair>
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

// A copy of a font that the test may write, under the given name.
inline QString writableCopy(const QTemporaryDir &dir, const char *source, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(QString::fromLatin1(source), target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The node dictionary installed for the test, the one before it put back.
struct DictionaryTest : WidgetTest {
    std::unique_ptr<QZOVffOTFNodeDict> dict;
    QZOVffNodeDictionary *previousDictionary = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        dict = std::make_unique<QZOVffOTFNodeDict>();
        previousDictionary = nodeDictionary;
        nodeDictionary = dict.get();
    }
    void TearDown() override
    {
        nodeDictionary = previousDictionary;
        dict.reset();
        WidgetTest::TearDown();
    }
};

// What an editor reported through selectNode and takeNode.
struct NodeSignals {
    explicit NodeSignals(QZOVffEditorInterface *editor)
    {
        QObject::connect(editor, &QZOVffEditorInterface::selectNode, editor,
                         [this](QZOVffFile *f, const char *p) { selected.append({f, QByteArray(p)}); });
        QObject::connect(editor, &QZOVffEditorInterface::takeNode, editor,
                         [this](QZOVffFile *f, const char *p) { taken.append({f, QByteArray(p)}); });
    }
    QList<QPair<QZOVffFile *, QByteArray>> selected, taken;
};

struct FontTest : DictionaryTest {
    QTemporaryDir fontDir;
    std::unique_ptr<QZOVffOTF> file;

    void SetUp() override
    {
        DictionaryTest::SetUp();
        ASSERT_TRUE(fontDir.isValid());
        file = openCopy(kLiberationMono);
        ASSERT_NE(file->findNode("/OTF/head/Struct/unitsPerEm"), nullptr);
    }
    void TearDown() override
    {
        file.reset();
        DictionaryTest::TearDown();
    }

    // Edits must never reach the installed fonts.
    std::unique_ptr<QZOVffOTF> openCopy(const char *font)
    {
        const QString name = QFileInfo(QString::fromLatin1(font)).fileName();
        const QString target = QFile::exists(fontDir.filePath(name)) ? fontDir.filePath(name)
                                                                      : writableCopy(fontDir, font, name);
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
