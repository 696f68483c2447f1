/*
 * Separates the contents and geometry of a glyph line from the widget that displays it. QZOVffText
 * keeps a list of cell specs beside a map of glyph holders and draws through paint(), knowing no
 * widget; its virtual methods are where QZOVffTextWidget steps in for background, bounds and
 * repaint. QZOVffTextScrollArea passes content calls on to its text widget and declares the same
 * mouse signals, so its users need not reach inside. QZOVffCharScrollArea adds slots for the
 * index, size, name, code and show flags of a glyph.
 */
#pragma once
// A line of glyph cells of one font, each cell a glyph holder placed at a
// pixel rectangle with its own colour, opacity, show flags and label; the
// widget and scroll area that show it; and the glyph viewer's glyph area,
// a scroll area that shows exactly one glyph.
#include "qzovcharsettings.h"
#include "qzovffxnode.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QScrollArea>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;
class QPalette;
class QZOVffCharacter;
class QZOVffFile;
class QZOVffNode;

// A fresh spec differs from the starting values of QZOVffText: opacity 0 against 192, hex false
// against true, and an invalid colour against black. Code that fills one by hand has to set these
// itself where they matter.
struct QZOVffTextCharSpec {
    int glyphIndex = 0;
    double cellWidth = 0, cellHeight = 0;
    double x = 0, y = 0;
    double adjust1 = 0, adjust2 = 0, adjust3 = 0, adjust4 = 0;
    int opacity = 0;
    int showFlags = 0;
    int code = 0, varsel = 0, digits = 0, base = 0;
    bool hex = false;
    QString label;
    QColor color;
};

class QZOVffText
{
public:
    QZOVffText();
    virtual ~QZOVffText();
    // Not copyable, because m_glyphs holds raw pointers that two copies would share.
    QZOVffText(const QZOVffText &) = delete;
    QZOVffText &operator=(const QZOVffText &) = delete;

    virtual void setFontInfo(QZOVffNode *fileNode, uint fontIndex);
    virtual void setBackgroundColor(const QColor &color);
    virtual void storeOutline(int position);
    virtual void updateBoundingRect();
    // Does nothing here, since a line without a widget has nothing to repaint; the widget
    // overrides it with update().
    virtual void requestRepaint() {}

    // Takes only the glyph, its position and the four adjustments. Colour, opacity, flags and
    // label have no parameter here; appendCharacter() takes a spec that carries them.
    void addCharacter(int glyphIndex, double x, double y, double a1 = 0, double a2 = 0, double a3 = 0,
                      double a4 = 0);
    void appendCharacter(const QZOVffTextCharSpec &spec);
    bool setCharacter(int position, const QZOVffTextCharSpec &spec);
    // Returns a copy, so changing the result leaves the line as it was; hand the changed spec to
    // setCharacter().
    QZOVffTextCharSpec character(int position) const;
    int count() const { return int(m_characters.size()); }
    void clear();
    QZOVffCharacter *glyph(int glyphIndex, bool create);
    void setZoomFactor(int percent);
    int zoomFactor() const { return m_zoom; }
    int toPixels(double value) const;

    // The inline setters from here to setAlignment() only store their value: they start neither a
    // new layout nor a repaint.
    void setPixelSize(int size) { m_pixelSize = size; }
    int pixelSize() const { return m_pixelSize; }
    void setGlyphOpacity(int opacity) { m_opacity = opacity; }
    void setShowFlags(int flags) { m_showFlags = flags; }
    int showFlags() const { return m_showFlags; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    // No separate file pointer is kept. The node comes from the font reference, so the two cannot
    // disagree.
    QZOVffNode *fileNode() const { return m_fontReference.owner(); }
    const QZOVffXNode &fontReference() const { return m_fontReference; }
    uint fontIndex() const { return m_fontIndex; }
    QSizeF minimumSize() const { return m_minimumSize; }
    void setMinimumSize(const QSizeF &size);
    void setViewCentre(double x, double y);
    // Whole pixels, while the stored centre has fractions: passing the result back to
    // setViewCentre() can lose them.
    QPoint viewCentre() const;
    void scaleViewCentre(int newPixelSize);
    // This and the next two return references to members, which show later changes too; copy the
    // value to compare before and after.
    const QRectF &contentRect() const { return m_contentRect; }
    const QRectF &boundingRect() const { return m_boundingRect; }
    const QColor &backgroundColor() const { return m_background; }

    void paint(QPainter *painter, const QPalette &palette, const QRectF &exposed);

protected:
    void relayout();
    // The scaled copy of a character and its holder placed for it.
    QZOVffCharacter *placeCharacter(const QZOVffTextCharSpec &spec, QZOVffTextCharSpec *scaled, double dx,
                                    double dy);

    QZOVffXNode m_fontReference;
    uint m_fontIndex = 0;
    int m_pixelSize = 64;
    int m_opacity = 192;
    // A bit mask that setShowFlags() replaces as a whole; to change one bit, start from
    // showFlags().
    int m_showFlags = 0x200001 | QZOVCharSettings::ShowWindingFill;
    int m_code = 0, m_varsel = 0, m_digits = 0, m_base = 0;
    bool m_hex = true;
    QString m_label;
    QColor m_color = Qt::black;
    int m_zoom = 100;
    QColor m_background = Qt::white;
    int m_alignment = 0;
    QRectF m_contentRect;
    QRectF m_boundingRect;
    QSizeF m_minimumSize;
    QPointF m_viewCentre;
    QZOVffTextCharSpec m_lastCharacter;
    // One holder for a key, while m_characters may list the same glyph several times.
    QMap<int, QZOVffCharacter *> m_glyphs;
    QList<QZOVffTextCharSpec> m_characters;
};

// QWidget must stay the first base, as moc requires of a QObject class with several bases. Both
// bases have minimumSize() and setMinimumSize(), so a call through this class must name the base
// it means.
class QZOVffTextWidget : public QWidget, public QZOVffText
{
    Q_OBJECT
public:
    explicit QZOVffTextWidget(QWidget *parent = nullptr);

    void setBackgroundColor(const QColor &color) override;
    void updateBoundingRect() override;
    void requestRepaint() override { update(); }
    QSize sizeHint() const override;

signals:
    void mousePressed(double x, double y);
    void mouseReleased(double x, double y);
    void mouseDoubleClicked(double x, double y);
    void mouseMoved(double x, double y);

public slots:
    void setFontIndex(uint fontIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

class QZOVffTextScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit QZOVffTextScrollArea(QWidget *parent = nullptr);

    QZOVffTextWidget *textWidget() const { return m_text; }
    void addCharacter(int glyphIndex, double x, double y, double a1 = 0, double a2 = 0, double a3 = 0,
                      double a4 = 0)
    {
        m_text->addCharacter(glyphIndex, x, y, a1, a2, a3, a4);
    }
    bool setCharacter(int position, const QZOVffTextCharSpec &spec) { return m_text->setCharacter(position, spec); }
    QZOVffTextCharSpec character(int position) const { return m_text->character(position); }
    int count() const { return m_text->count(); }
    void clear() { m_text->clear(); }
    void setAlignment(int alignment) { m_text->setAlignment(alignment); }
    void setGlyphOpacity(int opacity) { m_text->setGlyphOpacity(opacity); }
    void setPixelSize(int size) { m_text->setPixelSize(size); }
    void setShowFlags(int flags) { m_text->setShowFlags(flags); }
    int showFlags() const { return m_text->showFlags(); }
    QZOVffNode *fileNode() const { return m_text->fileNode(); }
    uint fontIndex() const { return m_text->fontIndex(); }

signals:
    void mousePressed(double x, double y);
    void mouseReleased(double x, double y);
    void mouseDoubleClicked(double x, double y);
    void mouseMoved(double x, double y);

public slots:
    // Overloaded, so a connect by member pointer must choose one, for example with
    // qOverload<QZOVffFile *>.
    void setFontInfo(QZOVffFile *file, uint fontIndex);
    void setFontInfo(QZOVffFile *file);
    void setFontIndex(uint fontIndex);
    void setZoomFactor(int percent);

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Qt calls this whenever a scroll bar moves, by hand or by code. The QScrollArea version must
    // still run, as it moves the widget.
    void scrollContentsBy(int dx, int dy) override;

private:
    QSizeF maximumViewportArea() const;
    // The inline forwards above use this pointer unchecked, so it must be set before any of them
    // is called.
    QZOVffTextWidget *m_text = nullptr;
};

// The setPixelSize() and setShowFlags() declared here hide the inherited ones, which are not
// virtual. A call through a QZOVffTextScrollArea pointer reaches the inherited version and only
// stores the value in the text widget.
class QZOVffCharScrollArea : public QZOVffTextScrollArea
{
    Q_OBJECT
public:
    explicit QZOVffCharScrollArea(QWidget *parent = nullptr);

    int charIndex() const;
    void setShowFlags(int flags);

signals:
    void gidChanged(int gid);

public slots:
    void setCharInfo(uint index);
    void setPixelSize(int size);
    void setGlyphName(const QString &name);
    void setGlyphName();
    void setGlyphCode(uint code, uint varsel, int digits, int base, bool hex);
    void setShowFlags(const QZOVCharSettings &settings);
    void watchFormat(const char *path);
    // Each sets (on) or clears its mask of the show flags and shows the
    // glyph with the new flags.
    void setShowImage(bool on);
    void setShowOutline(bool on);
    void setShowPoints(bool on);
    void setShowNumbers(bool on);
    void setShowFontBox(bool on);
    void setShowAscender(bool on);
    void setShowDescender(bool on);
    void setShowTypoAscender(bool on);
    void setShowTypoDescender(bool on);
    void setShowWinAscender(bool on);
    void setShowWinDescender(bool on);
    void setShowGridFit(bool on);
    void setShowGrayScale(bool on);
    void setShowHinting(bool on);

private:
    void reloadFont();
    // A switch may cover several bits, hence a mask. With flags 0x200001, clearing mask 0x1 leaves
    // 0x200000, and setting it again restores the first value.
    void setShowMask(bool on, int mask);
};
