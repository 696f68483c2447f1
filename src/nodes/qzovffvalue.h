/*
 * Holds a field's value behind two sets of calls: the set methods and parseText() store without a
 * report, which suits filling a tree, while the change methods also report an edit. The validator
 * decides how the forms convert, so type, length and hex mode live there and not in this class.
 */
#pragma once
// Leaf node: one field value, kept as display text, raw bytes, integer and double.
#include "qzovffnode.h"

class QZOVValidator;

class QZOVffValue : public QZOVffNode
{
    Q_OBJECT
public:
    // Free text.
    QZOVffValue(QZOVffNode *parent, const QString &text, const char *name, int accessFlags = 0);
    // Fixed-length byte string.
    QZOVffValue(QZOVffNode *parent, unsigned length, const char *bytes, const char *name, int accessFlags = 0);
    // Integer of the given value type.
    QZOVffValue(QZOVffNode *parent, int type, int value, bool hex, const char *name, int accessFlags = 0);
    // Floating value of type 18 or 19.
    QZOVffValue(QZOVffNode *parent, int type, double value, const char *name, int accessFlags = 0);
    ~QZOVffValue() override;

    void dumpXml(QTextStream &out, int itemLimit, const char *attrName = nullptr,
                 const char *attrValue = nullptr) override;

    virtual QString text();
    virtual const QByteArray &rawData() const;
    virtual int intValue() const;
    virtual double floatValue() const;
    virtual void changeText(const QString &text);
    virtual void changeInt(int value);
    virtual void changeFloat(double value);
    virtual void parseText(const QString &text);
    virtual void setRaw(const char *bytes, unsigned length);
    virtual void setInt(int value);
    virtual void setFloat(double value);
    virtual void setValueLength(unsigned length);
    virtual void setValueType(int type);
    virtual void setHexMode(bool hex);

    int valueType() const;
    bool isHexMode() const;
    unsigned valueLength() const;
    // The node keeps ownership. A change made through this pointer does not touch the stored
    // forms.
    QZOVValidator *validator() const { return m_validator; }

    using QZOVffNode::intValue;
    using QZOVffNode::floatValue;

private:
    void storeConverted(const QString &text, const QByteArray &raw, int i, double d);
    // A true fallback lets a refused value be replaced by a valid one in a node that holds none.
    void setIntChecked(int value, bool fallback);
    void setFloatChecked(double value, bool fallback);
    void afterChange(const QString &before);

    QZOVValidator *m_validator;
    // Null until the first store, which marks a node that has no complete value yet.
    QString m_text;
    QByteArray m_raw;
    int32_t m_int = 0;
    double m_double = 0.0;
};
