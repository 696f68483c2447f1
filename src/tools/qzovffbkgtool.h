#pragma once
// The background glyph tool: any glyph of any open font drawn behind the
// edited one, aligned to it by a reference (bearings, box edges or the box
// centre) plus an offset per reference, dragged with the right button,
// following the edited glyph by its Unicode value, or swapped with it. The
// tool never changes an outline.
#include "qzovffcharbkgparamwidget.h"
#include "qzovffchartooltemplates.h"
#include "qzovtoolparameters.h"
#include "uclist.h"

#include <QGraphicsScene>
#include <QPointF>
#include <QPointer>

class QAction;
class QZOVffCharacterItem;

class QZOVffFuncCharBkg : public QZOVffFuncCharParDockTool<QZOVffFuncCharBkgParam, QZOVffCharBkgParamWidget>
{
    Q_OBJECT
public:
    enum SwapState { SwapIdle = 0, SwapStarting = 1, SwapFinished = 2 };
    // The guide flag of the edited glyph's settings that says a background
    // glyph is shown.
    static constexpr int32_t ShowGuideFlag = 0x1000;

    QZOVffFuncCharBkg(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);
    ~QZOVffFuncCharBkg() override;

    QAction *swapAction() const { return m_swap; }
    QZOVffCharacterItem *backgroundItem() const { return m_background; }
    int swapState() const { return m_swapState; }
    bool isDragging() const { return m_dragging; }
    double offsetsEm() const { return m_offsetsEm; }
    const ZOVCodeGidList &foregroundCodes() const { return m_foregroundCodes; }
    const ZOVCodeGidList &backgroundCodes() const { return m_backgroundCodes; }

    // Where the background glyph's reference lies for a position (0 LSB,
    // 1 RSB, 2 xmin, 3 xmax, 4 box centre): on the foreground glyph's.
    QPointF referencePoint(int position) const;
    // Between background font units and scene vectors, through the
    // background glyph's mapping; units are rounded to whole ones.
    QPointF offsetToScene(double dx, double dy) const;
    QPoint sceneToOffset(const QPointF &v) const;
    // A scene position moved to the nearest one a whole-unit offset gives.
    QPointF snapped(const QPointF &position) const;

    void registerShortcuts() override;
    void installActions(QWidget *window, bool remove) override;
    void exchangeSettings(bool write) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void characterUpdated() override;
    void emSizeChanged(double oldEm, double newEm) override;
    int parameterState() override;
    void parameterUpdated() override;

public slots:
    void execute() override;
    void updateActivities() override;
    void setParameter(const QZOVffFuncCharBkgParam &p);
    void swap();
    void updateShowflags();

signals:
    void parameterChanged(const QZOVffFuncCharBkgParam &p);

protected:
    void emitParameterChanged(const QZOVffFuncCharBkgParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVffCharBkgParamWidget *panel) override;

private:
    void updateBackgroundItem();
    void positionBackground();
    void buildCodeLists();
    void chooseBackgroundGlyph();
    void markSameGlyph();
    void applyBackgroundSettings();
    void syncShowFlag(bool withUpdate);
    void updateSwapAction();
    // The offsets re-expressed for the background and foreground roles
    // exchanged, in units of the foreground font.
    void swapOffsets(QZOVffFuncCharBkgParam &p) const;
    // A position the parameter may hold outside 0 to 4 counts as 0.
    int currentPosition() const;

    ZOVCodeGidList m_foregroundCodes;
    ZOVCodeGidList m_backgroundCodes;
    QZOVffCharacterItem *m_background = nullptr;
    QAction *m_swap = nullptr;
    int m_swapState = SwapIdle;
    QPointF m_pressPosition;
    QPointF m_pressScene;
    bool m_dragging = false;
    double m_offsetsEm = 0;
    // Watched: the scene deletes its items when it goes.
    QPointer<QGraphicsScene> m_itemScene;
    bool m_addedToScene = false;
};
