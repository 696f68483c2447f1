#pragma once
// The font interface through which glyph data of an open font is read and
// written. Its operations come with the glyph model; file nodes of font kinds
// implement it.
class QZOVffFont
{
public:
    virtual ~QZOVffFont() = default;
};
