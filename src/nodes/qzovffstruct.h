#pragma once
// Node of one record: its children are named value nodes, one per field.
#include "qzovffnode.h"

class QZOVffStruct : public QZOVffNode
{
    Q_OBJECT
public:
    QZOVffStruct(QZOVffNode *parent, const char *name, int accessFlags = 0);

    // Each factory refreshes the existing value child of the name, or builds one;
    // a rebuild thus keeps the nodes that editors and paths hold.
    QZOVffValue *addTextValue(const char *name, const QString &text, int accessFlags = 0);
    QZOVffValue *addRawValue(const char *name, unsigned length, const char *bytes, int accessFlags = 0);
    QZOVffValue *addIntValue(const char *name, int type, int value, bool hex = false, int accessFlags = 0);
    QZOVffValue *addFloatValue(const char *name, int type, double value, int accessFlags = 0);
};
