// The glyph viewers place a glyph in a cell of a line of text.
#include "qzovffcharacter.h"

void QZOVffCharacter::setCellGeometry(double xShift, double yShift, double rightExtra, double bottomExtra)
{
    m_cellXShift = xShift;
    m_cellYShift = yShift;
    m_cellRightExtra = rightExtra;
    m_cellBottomExtra = bottomExtra;
}
