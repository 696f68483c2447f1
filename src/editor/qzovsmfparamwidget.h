#pragma once
// The panel of the SMF tool: the stroke model of the edited glyph drawn in
// a small view, the current stroke with its element number and name, the
// neighbouring glyphs that use the same element, and the glyph's Unihan
// data. The stroke files and the Unihan database belong to the application,
// which registers them through QZOVSmfServices at start-up; without them
// the panel shows empty fields.
#include "qzovfunctionwidget.h"
#include "qzovgraphicseditorscene.h"
#include "qzovpaintmapping.h"
#include "qzovtoolparameters.h"
#include "ui_qzovsmfparametersetup.h"

#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPointer>
#include <QRectF>

class QZOVValidator;

struct QZOVSmfStroke {
    int element = -1;
    QString name;
    QPainterPath path; // glyph units, y up
    QRectF box;        // the box the stroke is fitted into; may be empty
};

class QZOVSmfServices
{
public:
    virtual ~QZOVSmfServices() = default;
    // The Unihan entries (tag, value) of a glyph: of the Unicode value the
    // font maps to it, or with no font of the code point glyph; empty
    // without data.
    virtual QList<QPair<QString, QString>> unihan(QZOVffFont *font, int fontIndex, int glyph) = 0;
    // Whether the settings switch the SMF stroke data on.
    virtual bool smfEnabled() { return false; }
    // The strokes of a glyph, in drawing order.
    virtual QList<QZOVSmfStroke> strokes(QZOVffFont *font, int fontIndex, int glyph) = 0;
    // The glyphs that use an element, or with a negative element all glyphs
    // with stroke data; sorted.
    virtual QList<int> glyphsOf(QZOVffFont *font, int fontIndex, int element) = 0;
    // The element number the stroke data asks the next load to make
    // current, cleared by the asking; -1 for none.
    virtual int takeRememberedElement() { return -1; }
    // An object whose signal prefsChanged() says that the stroke data's
    // settings changed; null for none.
    virtual QObject *prefsNotifier() { return nullptr; }

    static QZOVSmfServices *instance();
    static void setInstance(QZOVSmfServices *services);
};

// The six Unihan texts of the panel.
struct QZOVSmfUnihanTexts {
    QString meaning, usedIn, radicalStrokes, frequency, totalStrokes, zVariant;
};
QZOVSmfUnihanTexts smfUnihanTexts(const QList<QPair<QString, QString>> &entries);

// The strokes of one glyph, the current one drawn in its own colour.
class QZOVSmfItem : public QZOVGraphicsEditorItem
{
public:
    QZOVSmfItem();

    // The strokes of a glyph from the registered stroke data; glyph -1 (or
    // no data) empties the item. The element that was current stays
    // current when the new glyph has it; else the one the stroke data
    // remembers for the next load; else the first.
    void loadStrokes(QZOVffFont *font, int fontIndex, int glyph);
    void setStrokes(const QList<QZOVSmfStroke> &strokes);
    // Direction 0 forward, 1 back; without apply only tests. Whether the
    // step is possible (before it, when applied).
    bool stepElement(int direction, bool apply);
    // False without strokes: number -1, empty name, no steps.
    bool currentElement(int *number, QString *name, bool *canBack, bool *canForward) const;

    int count() const { return int(m_strokes.size()); }
    int current() const { return m_current; }
    // The strokes' box in glyph units (y up).
    QRectF bounds() const;
    const QZOVPaintMapping &paintMapping() const { return m_mapping; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<QZOVSmfStroke> m_strokes;
    int m_current = -1;
    int m_currentNumber = -1;
    QZOVPaintMapping m_mapping;
};

class QZOVSmfParamWidget : public QZOVParameterWidget<Ui::QZOVSmfParameterSetup, QZOVffFuncSmfParameter>
{
    Q_OBJECT
public:
    explicit QZOVSmfParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZOVSmfParamWidget() override;

    QZOVSmfItem *strokeItem() const { return m_item; }
    QZOVValidator *validator() const { return m_validator; }

signals:
    void parameterChanged(QZOVffFuncSmfParameter p);

public slots:
    void setParameter(const QZOVffFuncSmfParameter &p) { QZOVParameterWidget::setParameter(p); }
    void nextElement();
    void previousElement();
    void activateSmf(bool on);
    void nextGlyph();
    void updateGidValidator();

protected:
    // The strokes fill the view at every size it takes, also the first one
    // it gets when its dock is shown.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void emitParameterChanged(const QZOVffFuncSmfParameter &p) override { emit parameterChanged(p); }
    void readForm(QZOVffFuncSmfParameter &p) override;
    void writeForm(const QZOVffFuncSmfParameter &p) override;
    void applyExecutableState(int) override {}

private:
    // The kept font while its file is open, else null.
    QZOVffFont *font() const;
    void loadStrokes(int glyph);
    void fitStrokes();
    void updateElementInfo();

    QZOVValidator *m_validator = nullptr;
    QZOVGraphicsEditorScene *m_scene = nullptr;
    QZOVSmfItem *m_item = nullptr;
    QZOVffFuncSmfParameter m_kept;
    // The font's file node: a closed file leaves the kept font unused.
    QPointer<QObject> m_fontGuard;
};
