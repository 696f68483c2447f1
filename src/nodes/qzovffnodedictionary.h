#pragma once
// Turns nodes into labels, descriptions, value texts, comments and type names.
// The defaults here know nothing of fonts: they work on any node tree from
// node names, paths and class names alone.
#include "qzovff.h"

#include <QObject>
#include <QString>

class QZOVffList;
class QZOVffNode;

class QZOVffNodeDictionary : public QObject, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffNodeDictionary(QObject *parent = nullptr) : QObject(parent) {}
    ~QZOVffNodeDictionary() override = default;

    virtual QString nodeLabel(QZOVffNode *node);
    virtual QString nodeDescription(const QString &path);
    virtual QString valueText(QZOVffNode *node);
    virtual QString nodeComment(QZOVffNode *node);
    virtual QString typeName(QZOVffNode *node);

    // The description of a node's full path, for callers that hold the node.
    virtual QString nodeDescription(QZOVffNode *node);

    // Appends the value of the named child of each item, joined by ", ", while
    // the text stays below the limit less the continuation text; then how many
    // items were left out. Leaves the list's current item where it stopped.
    static void appendValueTextList(QString &text, QZOVffList *list, const char *childName, int limit);

protected:
    // The comment of a node that has none of its own.
    static QString noCommentText();
};

// The program's one dictionary; null until the application creates it.
extern QZOVffNodeDictionary *nodeDictionary;
