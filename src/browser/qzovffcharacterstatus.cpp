// The browser and node editors name the texts a glyph shows in place of a
// glyph it cannot show.
#include "qzovffcharacter.h"

void QZOVffCharacter::setStatusTexts(const QString &noFont, const QString &noGlyph, const QString &notInFont,
                                     const QString &loadFailed)
{
    m_statusTexts[0] = noFont;
    m_statusTexts[1] = noGlyph;
    m_statusTexts[2] = notInFont;
    m_statusTexts[3] = loadFailed;
}
