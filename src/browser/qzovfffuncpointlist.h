#pragma once
// The glyph editor's point list: a dock "Point List" that shows the node
// listing the points of the displayed glyph, and follows the glyph.
#include "qzovffcharacterfunction.h"
#include "qzovffnode.h"

#include <QPointer>

class QZOVffFuncPointList : public QZOVffCharacterFunction
{
    Q_OBJECT
public:
    QZOVffFuncPointList(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    // The font's node of the glyph's points; null without one (a CFF or a
    // composite glyph, no glyph).
    QZOVffNode *pointListNode() const;

    void installActions(QWidget *window, bool remove) override;
    void characterUpdated() override;

signals:
    void pointListNodeChanged(QZOVffNode *node);

private:
    // The glyph last announced, so that an edit of the same glyph does not
    // rebuild the list.
    QPointer<QZOVffNode> m_file;
    int m_fontIndex = -1;
    int m_charIndex = -1;
};
