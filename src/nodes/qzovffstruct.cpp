/*
 * Builds or refreshes the value children of a record. Each factory looks the name up first: a
 * child that is found takes the new value and goes through addChild() again, otherwise a new value
 * node is made with this node as its parent. Either way the caller gets the node that now carries
 * the name.
 */
#include "qzovffstruct.h"

#include "qzovffvalue.h"

QZOVffStruct::QZOVffStruct(QZOVffNode *parent, const char *name, int accessFlags)
    : QZOVffNode(parent, name, accessFlags)
{
}

QZOVffValue *QZOVffStruct::addTextValue(const char *name, const QString &text, int accessFlags)
{
    if (QZOVffValue *v = findValueChild(name)) {
        // The child keeps its value type and access flags, and the text is read by that type.
        v->parseText(text);
        addChild(v);
        return v;
    }
    return new QZOVffValue(this, text, name, accessFlags);
}

QZOVffValue *QZOVffStruct::addRawValue(const char *name, unsigned length, const char *bytes, int accessFlags)
{
    if (QZOVffValue *v = findValueChild(name)) {
        v->setValueType(2);
        v->setRaw(bytes, length);
        v->setHexMode(false);
        v->setAccessFlags(accessFlags);
        addChild(v);
        return v;
    }
    return new QZOVffValue(this, length, bytes, name, accessFlags);
}

QZOVffValue *QZOVffStruct::addIntValue(const char *name, int type, int value, bool hex, int accessFlags)
{
    if (QZOVffValue *v = findValueChild(name)) {
        // The type comes before the value, since setInt() checks the range and formats the text by
        // the type in force.
        v->setValueType(type);
        v->setInt(value);
        v->setHexMode(hex);
        v->setAccessFlags(accessFlags);
        addChild(v);
        return v;
    }
    return new QZOVffValue(this, type, value, hex, name, accessFlags);
}

QZOVffValue *QZOVffStruct::addFloatValue(const char *name, int type, double value, int accessFlags)
{
    if (QZOVffValue *v = findValueChild(name)) {
        v->setValueType(type);
        v->setFloat(value);
        v->setHexMode(false);
        v->setAccessFlags(accessFlags);
        addChild(v);
        return v;
    }
    return new QZOVffValue(this, type, value, name, accessFlags);
}
