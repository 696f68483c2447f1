#pragma once
// The panel of the SMF tool: the stroke model of the edited glyph drawn in
// a small view, the current stroke with its element number and name, the
// neighbouring glyphs that use the same element, and the glyph's Unihan
// data. The stroke files and the Unihan database belong to the application,
// which registers them through QZOVSmfServices at start-up; without them
// the panel shows empty fields.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovsmfparametersetup.h"

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPointer>

class QZOVGraphicsEditorScene;
class QZOVValidator;

struct QZOVSmfStroke {
    int element = -1;
    QString name;
    QPainterPath path; // glyph units, y up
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

    static QZOVSmfServices *instance();
    static void setInstance(QZOVSmfServices *services);
};

// The six Unihan texts of the panel.
struct QZOVSmfUnihanTexts {
    QString meaning, usedIn, radicalStrokes, frequency, totalStrokes, zVariant;
};
QZOVSmfUnihanTexts smfUnihanTexts(const QList<QPair<QString, QString>> &entries);

// The strokes of one glyph, the current one drawn in its own colour.
class QZOVSmfItem : public QGraphicsItem
{
public:
    QZOVSmfItem() = default;

    void setStrokes(const QList<QZOVSmfStroke> &strokes);
    int count() const { return int(m_strokes.size()); }
    int current() const { return m_current; }
    int currentElement() const;
    QString currentName() const;
    bool canStepBack() const { return m_current > 0; }
    bool canStepForward() const { return m_current >= 0 && m_current + 1 < count(); }
    void stepBack();
    void stepForward();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QList<QZOVSmfStroke> m_strokes;
    int m_current = -1;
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
