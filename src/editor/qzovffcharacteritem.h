#pragma once
// One glyph placed on a graphics scene: the editor item that brackets its
// changes joined with the glyph holder that loads, keeps and paints it. The
// glyph sits at one scene unit per em with its y axis pointing up.
#include "qzovffcharacter.h"
#include "qzovgraphicseditorscene.h"

class QZOVffCharacterItem : public QZOVGraphicsEditorItem, public QZOVffCharacter
{
public:
    static constexpr int DefaultShowFlags = 0xA6439F | QZOVCharSettings::ShowWindingFill;

    explicit QZOVffCharacterItem(QGraphicsItem *parent = nullptr, QGraphicsScene *scene = nullptr);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Each reload keeps the item mapping current, also when called through
    // the glyph holder.
    void setFontInfo(QZOVffNode *fileNode, int fontIndex) override;
    void setCharInfo(unsigned gid) override;
    void setOutline(QZOVOutline *outline) override;

    void updateItemMapping();
    void applyCharSettings(const QString &key, bool write, const QZOVCharSettings *defaults = nullptr);
};
