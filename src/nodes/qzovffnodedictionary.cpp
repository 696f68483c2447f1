/*
 * Supplies default texts for nodes and joins list values into one bounded line. The node form of
 * nodeDescription and valueText both end in the virtual path form, so a subclass that overrides
 * the path form changes them too. A null node is accepted by each text method.
 */
#include "qzovffnodedictionary.h"

#include "qzovfflist.h"
#include "qzovffnode.h"

#include <QMetaObject>

QZOVffNodeDictionary *nodeDictionary = nullptr;

QString QZOVffNodeDictionary::nodeLabel(QZOVffNode *node)
{
    return node ? QString::fromLatin1(node->name()) : tr("void");
}

QString QZOVffNodeDictionary::nodeDescription(const QString &path)
{
    return path;
}

QString QZOVffNodeDictionary::nodeDescription(QZOVffNode *node)
{
    return nodeDescription(node ? QString::fromLatin1(node->nodePath()) : QString());
}

QString QZOVffNodeDictionary::valueText(QZOVffNode *node)
{
    if (!node)
        return tr("node is empty");
    return nodeDescription(QString::fromLatin1(node->nodePath()));
}

QString QZOVffNodeDictionary::noCommentText()
{
    return tr("no further information");
}

QString QZOVffNodeDictionary::nodeComment(QZOVffNode *node)
{
    return node ? noCommentText() : tr("node is empty");
}

QString QZOVffNodeDictionary::typeName(QZOVffNode *node)
{
    return node ? QString::fromLatin1(node->metaObject()->className()) : QStringLiteral("void");
}

void QZOVffNodeDictionary::appendValueTextList(QString &text, QZOVffList *list, const char *childName, int limit)
{
    if (!list)
        return;
    // The pattern is measured before its number is filled in: untranslated it has 13 characters,
    // so a limit of 100 gives a budget of 87. A limit below 13 makes the budget negative, and only
    // the continuation text is added.
    const QString more = tr("... (%1 more)");
    // The length test comes before each value, so the text may pass the
    // budget by one value.
    const qsizetype budget = qsizetype(limit) - more.size();
    list->selectFirstItem();
    while (list->hasCurrentItem() && text.size() < budget) {
        text += list->valueText(childName);
        const bool last = list->currentIndex() == qsizetype(list->count()) - 1;
        if (!last)
            text += QLatin1String(", ");
        list->selectNextItem();
    }
    // The current item is the first one not written: stopping at index 4 of 10 reports 6 more.
    if (list->hasCurrentItem())
        text += more.arg(list->count() - uint32_t(list->currentIndex()));
}
