/*
 * Answers type questions about nodes and forwards display texts to the global nodeDictionary,
 * testing that pointer on each call. Without a dictionary the label falls back to the node's path,
 * the type name to its Qt class name, and the other texts to one fixed notice.
 */
#include "qzovnodetypes.h"

#include "qzovffnodedictionary.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

QString emptyDictionaryText()
{
    return QCoreApplication::translate("QObject", "node dictionary is empty");
}

} // namespace

bool isValueNode(const QObject *object)
{
    // qobject_cast gives null for a null object, so a null argument answers false, while an
    // instance of a derived class answers true.
    return qobject_cast<const QZOVffValue *>(object) != nullptr;
}

bool isListNode(const QObject *object)
{
    return qobject_cast<const QZOVffList *>(object) != nullptr;
}

bool isFileNode(const QObject *object)
{
    return qobject_cast<const QZOVffFile *>(object) != nullptr;
}

QString dictNodeLabel(QZOVffNode *node)
{
    if (nodeDictionary)
        return nodeDictionary->nodeLabel(node);
    return node ? QString::fromLatin1(node->nodePath()) : QStringLiteral("void");
}

QString dictNodeDescription(QZOVffNode *node)
{
    return nodeDictionary ? nodeDictionary->nodeDescription(node) : emptyDictionaryText();
}

QString dictValueText(QZOVffNode *node)
{
    return nodeDictionary ? nodeDictionary->valueText(node) : emptyDictionaryText();
}

QString dictNodeComment(QZOVffNode *node)
{
    return nodeDictionary ? nodeDictionary->nodeComment(node) : emptyDictionaryText();
}

QString dictTypeName(QZOVffNode *node)
{
    if (nodeDictionary)
        return nodeDictionary->typeName(node);
    // A null node has no class to name; same word as the label of a null node.
    return node ? QString::fromLatin1(node->metaObject()->className()) : QStringLiteral("void");
}
