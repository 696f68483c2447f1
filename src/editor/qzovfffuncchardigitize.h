#pragma once
// The Digitize tool: while it is on, every mouse press in the glyph scene
// adds points to the glyph's outline at the cursor, the kind of point by
// the button and Control (the digitizing back-end decides per format).
// Each press that changes the outline is one undo version; the tool has no
// panel and no execute step, so a right release runs nothing.
#include "qzovffsimpletool.h"

class QZOVffFuncCharDigitize : public QZOVffFuncCharSimpleTool
{
    Q_OBJECT
public:
    explicit QZOVffFuncCharDigitize(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene = nullptr,
                                    QObject *parent = nullptr);

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

public slots:
    void updateActivities() override;
};
