/*
 * Copies edited node values into the fields of native records, and offers small lookups on lists
 * and file nodes. For a fixed field the value's type selects a form, the form gives a size, and
 * the copy goes ahead only if that size equals the field's. Text fields held by pointer have their
 * own overload, which allocates a new string and replaces the old one. In both, a null value means
 * nothing to store and counts as success.
 */
#include "qzovff.h"

#include "qzovfffont.h"
#include "qzovfffile.h"
#include "qzovfflist.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "qzovvalidator.h"
#include "zovalloc.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

enum class Form { Raw, Int8, Int16, Int32, Float, Double, Text };

// The range tests depend on the order of the validator's type constants: a type inserted between
// two bounds takes on that form. Whatever matches no test is handled as text.
Form formOf(int type)
{
    if (type == QZOVValidator::VT_RAW)
        return Form::Raw;
    if (type >= QZOVValidator::VT_CHAR && type <= QZOVValidator::VT_BYTE)
        return Form::Int8;
    if (type >= QZOVValidator::VT_SHORT && type <= QZOVValidator::VT_UFWORD)
        return Form::Int16;
    if (type >= QZOVValidator::VT_UINT24 && type <= QZOVValidator::VT_ULONG)
        return Form::Int32;
    if (type == QZOVValidator::VT_FLOAT)
        return Form::Float;
    if (type == QZOVValidator::VT_DOUBLE)
        return Form::Double;
    return Form::Text;
}

// Qt 6 has no C-string codec to set, so the 8-bit form of a text is Latin-1.
QByteArray eightBitText(QZOVffValue *value)
{
    return value->text().toLatin1();
}

QString pathOf(QZOVffValue *value)
{
    return QString::fromLatin1(value->nodePath());
}

} // namespace

// The size must match exactly; nothing is padded or cut to fit. A 16-bit value for a 4-byte field
// is reported as source=2, target=4 and the field stays untouched.
bool QZOVff::moveValue(void *field, QZOVffValue *value, size_t length)
{
    if (!value)
        return true;
    const Form form = formOf(value->valueType());
    QByteArray text;
    size_t size = 0;
    switch (form) {
    case Form::Raw:
        // This is the length the validator declares, which can differ from the number of bytes
        // held; the copy below allows for that.
        size = value->validator()->length();
        break;
    case Form::Int8:
        size = 1;
        break;
    case Form::Int16:
        size = 2;
        break;
    case Form::Int32:
    case Form::Float:
        size = 4;
        break;
    case Form::Double:
        size = 8;
        break;
    case Form::Text:
        // Converted before measuring, because the size compared is that of the 8-bit text.
        text = eightBitText(value);
        size = size_t(text.size());
        break;
    }

    if (size != length) {
        postMessage(QCoreApplication::translate("QObject",
                                                "[ERROR] QZOVff::moveValue(%1) : size mismatch (source=%2,target=%3).")
                        .arg(pathOf(value), QString::number(qulonglong(size)), QString::number(qulonglong(length))),
                    true);
        return false;
    }
    // Tested before the field pointer, so an empty value succeeds even with a null field.
    if (length == 0)
        return true;
    if (!field)
        return false;

    auto *out = static_cast<unsigned char *>(field);
    switch (form) {
    case Form::Raw: {
        // The bytes may outgrow a length that was shrunk later; never write past the field.
        const QByteArray &raw = value->rawData();
        const size_t n = std::min(size_t(raw.size()), length);
        std::memcpy(out, raw.constData(), n);
        std::memset(out + n, 0, length - n);
        break;
    }
    case Form::Int8:
        // Only the low byte is kept, which serves signed and unsigned types alike: -1 is stored as
        // 0xFF and 300 as 44.
        out[0] = static_cast<unsigned char>(uint32_t(value->intValue()) & 0xFFu);
        break;
    case Form::Int16: {
        const uint16_t v = static_cast<uint16_t>(uint32_t(value->intValue()) & 0xFFFFu);
        // Written in host byte order; memcpy also allows a field that is not aligned.
        std::memcpy(out, &v, sizeof v);
        break;
    }
    case Form::Int32: {
        const uint32_t v = uint32_t(value->intValue());
        std::memcpy(out, &v, sizeof v);
        break;
    }
    case Form::Float: {
        const float f = float(value->floatValue());
        std::memcpy(out, &f, sizeof f);
        break;
    }
    case Form::Double: {
        const double d = value->floatValue();
        std::memcpy(out, &d, sizeof d);
        break;
    }
    case Form::Text:
        // Fills the field completely and adds no terminator, as the length equals the text size
        // here.
        std::memcpy(out, text.constData(), length);
        break;
    }
    return true;
}

// The field owns its string: it must hold null or memory that std::free accepts, since the old
// pointer is released here. That happens only once the copy is ready, so a failure keeps the old
// text.
bool QZOVff::moveValue(char **field, QZOVffValue *value)
{
    if (!value)
        return true;
    if (!field)
        return false;
    const QByteArray text = eightBitText(value);
    char *copy = nullptr;
    // The strict limit leaves room for the terminator within an int.
    if (text.size() < INT_MAX)
        copy = static_cast<char *>(zovmalloc(int(text.size()) + 1));
    if (!copy) {
        postMessage(QCoreApplication::translate("QObject", "[ERROR] QZOVff::moveValue(%1) : out of memory.")
                        .arg(pathOf(value)),
                    true);
        return false;
    }
    // zovmalloc zeroes the block, which supplies the terminator.
    std::memcpy(copy, text.constData(), size_t(text.size()));
    std::free(*field);
    *field = copy;
    return true;
}

std::vector<std::string> QZOVff::remainingColumnNames(QZOVffList *list, const std::vector<std::string> &names)
{
    if (!list)
        return {};
    std::vector<std::string> rest = list->columnNames();
    for (const std::string &name : names) {
        // Each given name removes one occurrence: columns a, b, a without a leave b, a. The order
        // is kept and unknown names are ignored.
        auto it = std::find(rest.begin(), rest.end(), name);
        if (it != rest.end())
            rest.erase(it);
    }
    return rest;
}

// A null node, a node that is not a file and a file of another kind all give null. The result is
// the same object seen through another interface, so the caller gains no ownership.
QZOVffFont *QZOVff::toFont(QZOVffNode *fileNode)
{
    const QZOVffFile *file = qobject_cast<QZOVffFile *>(fileNode);
    if (!file)
        return nullptr;
    if (!isFontKind(file->fileKind()))
        return nullptr;
    // Only the font file classes implement the interface.
    return dynamic_cast<QZOVffFont *>(fileNode);
}
