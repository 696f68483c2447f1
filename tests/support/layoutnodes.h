#pragma once
// Shared steps of the layout node tests: shaping a saved font with hb-shape,
// saving with one node marked changed, reaching a layout table node.
#include "nodefixtures.h"
#include "qzovfflayouttablenode.h"
#include "qzovffotf.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTextStream>
#include <string>

// The non-empty output lines of a python script (fontTools' readings) run
// with the given arguments.
inline std::vector<std::string> pythonLines(const char *script, const QStringList &args)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + args);
    python.waitForFinished(60000);
    std::vector<std::string> out;
    const QString text = QString::fromLatin1(python.readAllStandardOutput());
    for (const QString &l : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        out.push_back(l.toStdString());
    return out;
}

// hb-shape's glyph names and positions, without clusters.
inline std::string shaped(const QString &path, const char *textToShape, const char *features = "")
{
    QProcess hb;
    hb.start(QStringLiteral("/usr/bin/hb-shape"),
             {QStringLiteral("--no-clusters"), QStringLiteral("--features=") + QString::fromLatin1(features), path,
              QString::fromUtf8(textToShape)});
    hb.waitForFinished(30000);
    return hb.readAllStandardOutput().trimmed().toStdString();
}

// Saves file with node marked changed, giving the save's messages.
inline std::string saveChanged(QZOVffOTF &file, QZOVffNode *node)
{
    node->setChanged(node->nodePath());
    StdoutCapture save;
    file.storeChildren();
    return save.take();
}

inline QZOVffLayoutTableNode *layoutNode(QZOVffOTF &file, const QByteArray &path)
{
    auto *node = qobject_cast<QZOVffLayoutTableNode *>(file.findNode(path));
    if (node)
        node->ensureLoaded();
    return node;
}

// The node's whole subtree as its XML dump, every item of every list visited.
inline QString dumpedXml(QZOVffNode *node)
{
    QString xml;
    QTextStream stream(&xml);
    node->dumpXml(stream, -1);
    stream.flush();
    return xml;
}

// The path of item n of the list below base.
inline QByteArray itemAt(const QByteArray &base, const char *list, int n)
{
    return base + "/" + list + "#" + QByteArray::number(n);
}

inline int intAt(QZOVffNode &root, const QByteArray &path)
{
    return root.intValue(path.constData());
}
