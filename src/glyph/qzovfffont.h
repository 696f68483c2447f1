#pragma once
// The font interface through which glyph data of an open font is read and
// written. Its operations come with the glyph model; file nodes of font kinds
// implement it.
#include <QString>

class QZOVffFont
{
public:
    virtual ~QZOVffFont() = default;

    // Text of a 'name' record; the interface knows none.
    virtual QString nameString(int fontIndex, int nameId, const QString *fallback)
    {
        if (fallback)
            return *fallback;
        return QStringLiteral("font-index%1-name-string-id%2-not-available").arg(fontIndex).arg(nameId);
    }
};
