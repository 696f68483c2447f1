#include "qzovffcharacteritem.h"

#include <QPainter>
#include <QPalette>

QZOVffCharacterItem::QZOVffCharacterItem(QGraphicsItem *parent, QGraphicsScene *scene)
    : QZOVGraphicsEditorItem(parent)
{
    setShowFlags(DefaultShowFlags);
    updateItemMapping();
    if (scene && !parent)
        scene->addItem(this);
}

QRectF QZOVffCharacterItem::boundingRect() const
{
    return QZOVffCharacter::boundingRect();
}

void QZOVffCharacterItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPalette palette;
    if (QZOVffCharacter::isSelected()) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.brush(QPalette::Highlight));
        painter->drawRect(displayRect());
        painter->restore();
    }
    draw(painter, palette);
}

void QZOVffCharacterItem::setFontInfo(QZOVffNode *fileNode, int fontIndex)
{
    // Its last step, the glyph's reset through setCharInfo, maps the item.
    QZOVffCharacter::setFontInfo(fileNode, fontIndex);
}

void QZOVffCharacterItem::setCharInfo(unsigned gid)
{
    QZOVffCharacter::setCharInfo(gid);
    updateItemMapping();
}

void QZOVffCharacterItem::setOutline(QZOVOutline *outline)
{
    QZOVffCharacter::setOutline(outline);
    const bool pending = m_flags & FlagOutlinePending;
    updateItemMapping();
    // The mapping follows the outline's box; the outline just set is the
    // glyph, not one to read from the font again (a drag's shape that the
    // font has not seen yet would go).
    if (!pending)
        m_flags &= ~FlagOutlinePending;
}

void QZOVffCharacterItem::updateItemMapping()
{
    updateMapping(0, 0, 1.0, -1.0, (showFlags() & 0x40) ? 3 : 1);
}

void QZOVffCharacterItem::applyCharSettings(const QString &key, bool write, const QZOVCharSettings *defaults)
{
    if (write) {
        exchangeCharSettings(key, true);
        return;
    }
    beginUpdate();
    exchangeCharSettings(key, false, defaults);
    finishUpdate();
}
