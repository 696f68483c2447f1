#pragma once
// The glyph list choice shared by the viewers that step through glyphs: the
// glyph ids, the CIDs of a CID-keyed font, and each cmap subtable.
#include <QString>

class QComboBox;
class QZOVffNode;

// Clears the combo and adds "Glyph Index (GID)", "Character Identifier
// (CID)" for a CID-keyed font, then one entry per cmap subtable with its
// dictionary comment; selects the entry with the text (searched from the
// last), else the fallback. The combo's signals are not blocked. True when
// the text was found.
bool fillGlyphIdentifierCombo(QComboBox *combo, QZOVffNode *node, int fontIndex, const QString &text,
                              int fallbackIndex);
