#pragma once
// Two outline tools that compute in the tool: the italic slant of the
// selected contours about the baseline, and the crop that deletes the
// contours with points inside a dragged rectangle or the em square.
#include "qzovffchartooltemplates.h"
#include "qzovffshapepanels.h"
#include "qzovtoolparameters.h"

class QZOVffCharacter;
class QZOVffNode;

class QZOVffFuncCharItalic : public QZOVffFuncCharParDockTool<double, QZOVffItalicParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharItalic(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    int parameterState() override { return m_parameter != 0 ? 1 : 0; }
    QZOVOutline *editOutline(QZOVOutline *outline) override;

public slots:
    void setParameter(const double &angle) { QZOVffFuncCharParDockTool::setParameter(angle); }

signals:
    void parameterChanged(double angle);

protected:
    void emitParameterChanged(const double &angle) override { emit parameterChanged(angle); }
    void connectWidget(QZOVffItalicParamWidget *panel) override;
};

class QZOVffFuncCharCrop : public QZOVffFuncCharParDockTool<CropParam, QZOVCropParamWidget>
{
    Q_OBJECT
public:
    QZOVffFuncCharCrop(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    void exchangeSettings(bool write) override;
    void updateActivities() override;
    void updateViewAttributes(QWidget *view, bool remove) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QZOVOutline *editOutline(QZOVOutline *outline) override;
    bool dragging() const { return m_drag; }

    // Crops a glyph of a font without an editor and stores it in the font:
    // an empty text, or why it could not.
    static QString cropGlyph(QZOVffNode *fileNode, int fontIndex, unsigned gid, const CropParam &p);

public slots:
    void setParameter(const CropParam &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const CropParam &p);

protected:
    void emitParameterChanged(const CropParam &p) override { emit parameterChanged(p); }
    void connectWidget(QZOVCropParamWidget *panel) override;

private:
    static void crop(QZOVOutline *outline, const CropParam &p, QZOVffCharacter *character);
    void runWithRect(const QRectF &rect);

    bool m_drag = false;
};
