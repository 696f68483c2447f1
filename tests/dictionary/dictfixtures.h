#pragma once
// Hand-built node trees named like the real font trees, an installed
// catalogue per test, and a recorder of the warning output.
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffotftabnode.h"
#include "qzovffstruct.h"
#include "qzovffvalue.h"
#include "sfntnum.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Translators need an application object; a plain one keeps postMessage on stdout.
inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "test_dictionary";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A file root whose children the test adds by hand.
class FixtureFile : public QZOVffFile
{
public:
    FixtureFile() : QZOVffFile(QString()) { setLoaded(true); }
};

// A branch with fixed children, built before anything asks to load it.
class FixtureNode : public QZOVffNode
{
public:
    FixtureNode(QZOVffNode *parent, const char *name) : QZOVffNode(parent, name) { setLoaded(true); }
};

class FixtureStruct : public QZOVffStruct
{
public:
    FixtureStruct(QZOVffNode *parent, const char *name) : QZOVffStruct(parent, name) { setLoaded(true); }
};

// A table node of a given tag under any node name ("OS2" holds 'OS/2').
class FixtureTable : public QZOVffOTFExtTable
{
public:
    FixtureTable(QZOVffNode *parent, const char *name, const char *tag) : QZOVffOTFExtTable(parent, name)
    {
        setTag(SfntStringToTag(tag));
        setLoaded(true);
    }
};

// A list whose items are built by a function of the item index.
class FixtureList : public QZOVffList
{
public:
    using Item = std::function<void(FixtureList *, uint32_t)>;
    FixtureList(QZOVffNode *parent, const char *name, uint32_t count, Item item = {})
        : QZOVffList(parent, name), m_item(std::move(item))
    {
        setCount(count);
    }
    bool loadItem(uint32_t n) override
    {
        beginChildUpdate();
        if (m_item)
            m_item(this, n);
        endChildUpdate();
        return true;
    }

private:
    Item m_item;
};

inline QZOVffValue *intValue(QZOVffNode *parent, const char *name, int type, int v)
{
    return new QZOVffValue(parent, type, v, false, name);
}

// Items that each hold one integer field (USHORT unless told) with the values given.
inline FixtureList *valueList(QZOVffNode *parent, const char *name, const char *field, std::vector<int> values,
                              int type = 10)
{
    const uint32_t count = uint32_t(values.size());
    return new FixtureList(parent, name, count, [field, type, values = std::move(values)](FixtureList *l, uint32_t n) {
        intValue(l, field, type, values[n]);
    });
}

// Items that each hold one four-character tag.
inline FixtureList *tagList(QZOVffNode *parent, const char *name, const char *field, std::vector<int> tags)
{
    return valueList(parent, name, field, std::move(tags), 14);
}

// Collects the toolkit's warning lines while it lives.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&WarningRecorder::handle);
    }
    ~WarningRecorder()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current && type == QtWarningMsg)
            s_current->lines.append(text);
    }
    static inline WarningRecorder *s_current = nullptr;
    QtMessageHandler m_previous;
};

// Installs one embedded catalogue, then builds the dictionary under it.
class CatalogueFixture
{
public:
    explicit CatalogueFixture(const QString &suffix)
    {
        ensureApplication();
        loaded = translator.load(QStringLiteral(":/pivra_%1.qm").arg(suffix));
        if (loaded)
            QCoreApplication::installTranslator(&translator);
        dict = std::make_unique<QZOVffOTFNodeDict>();
    }
    ~CatalogueFixture()
    {
        dict.reset();
        QCoreApplication::removeTranslator(&translator);
    }
    QTranslator translator;
    bool loaded = false;
    std::unique_ptr<QZOVffOTFNodeDict> dict;
};
