/*
 * Builds the texts of a name record from the list's item values: nameRecordLabel() puts the record
 * number before the key from nameRecordKey() and adds the node's comment, empty when listItem()
 * gives no item.
 */
#include "qzovlayoutviewservices.h"

#include "qzovfflist.h"
#include "qzovffxnode.h"
#include "qzovnodetypes.h"

QString nameRecordKey(const QZOVffXNode &nameList, int n)
{
    return QStringLiteral("[%1;%2;%3;%4]")
        .arg(nameList.itemValueText(n, "platformID"), nameList.itemValueText(n, "encodingID"),
             nameList.itemValueText(n, "languageID"), nameList.itemValueText(n, "nameID"));
}

QString nameRecordLabel(const QZOVffXNode &nameList, int n)
{
    const QString key = nameRecordKey(nameList, n);
    QZOVffList *item = nameList.listItem(n);
    const QString comment = item ? dictNodeComment(item) : QString();
    return QStringLiteral("#%1 %2 %3").arg(n).arg(key, comment);
}
