/*
 * Rebuilds the combo in a fixed order: glyph index, then CID if the font's outline flags have bit
 * 4, then the cmap subtables. Without a font only the first entry appears.
 */
#include "qzovglyphidentifiercombo.h"

#include "qzovdisplay.h"
#include "qzovffcmapnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovnodetypes.h"

#include <QComboBox>
#include <QObject>

bool fillGlyphIdentifierCombo(QComboBox *combo, QZOVffNode *node, int fontIndex, const QString &text,
                              int fallbackIndex)
{
    if (!combo)
        return false;
    combo->clear();
    combo->addItem(QObject::tr("Glyph Index (GID)"));
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, fontIndex) : nullptr;
    if (font && (font->outlineFlags() & 4))
        combo->addItem(QObject::tr("Character Identifier (CID)"));
    if (auto *list = font ? dynamic_cast<QZOVffCmapSubList *>(font->fileNode()->findNode(font->nodePath() + "/cmap/List")) : nullptr) {
        // selectItem moves the list to entry i, whose comment is then read; the first refused
        // index ends the loop.
        for (int i = 0; list->selectItem(i); ++i)
            combo->addItem(dictNodeComment(list));
    }
    return selectComboText(combo, text, fallbackIndex);
}
