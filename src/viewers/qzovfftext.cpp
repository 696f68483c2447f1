/*
 * Lays out glyph cells as text, paints them, and shows them in a scrollable widget. Characters are
 * stored as specs in unzoomed pixels, while the glyph objects that draw them are cached by glyph
 * index and shared by equal characters. A change to the specs, font or zoom runs a relayout, which
 * recomputes the content and bounding rectangles; the widget then takes its size from them and the
 * scroll area its range. The scroll area remembers the centre of the view independently of the
 * zoom. The glyph area on top of it shows one glyph, kept as character 0, and reloads it when a
 * format change affects it.
 */
#include "qzovfftext.h"

#include "qzovffcharacter.h"
#include "qzovfffile.h"
#include "qzovfffont.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; floor(v + 0.5) alone would give
// -2 and shift negative coordinates differently from positive ones.
double roundHalfAway(double v)
{
    return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}

// NaN is the one value unequal to itself and becomes 0. The clamp comes before the cast because
// converting a double outside the int range is undefined.
int toInt(double v)
{
    if (!(v == v))
        return 0;
    return int(std::clamp(roundHalfAway(v), double(INT_MIN), double(INT_MAX)));
}

} // namespace

// Text line.

QZOVffText::QZOVffText()
{
    // During this constructor calls resolve to this class and not to a derived one, so the
    // relayout cannot resize a widget that is not built yet.
    QZOVffText::setFontInfo(nullptr, 0);
}

QZOVffText::~QZOVffText()
{
    qDeleteAll(m_glyphs);
}

// Cached glyphs got their font when they were created, so they are dropped here and the relayout
// makes new ones. The characters stay.
void QZOVffText::setFontInfo(QZOVffNode *fileNode, uint fontIndex)
{
    m_fontReference = fileNode;
    m_fontIndex = fontIndex;
    qDeleteAll(m_glyphs);
    m_glyphs.clear();
    relayout();
}

void QZOVffText::setBackgroundColor(const QColor &color)
{
    m_background = color;
}

// The glyph object is shared, so the stored outline serves all characters with the same glyph
// index. A position out of range does nothing.
void QZOVffText::storeOutline(int position)
{
    if (position < 0 || position >= count())
        return;
    if (QZOVffCharacter *g = glyph(m_characters.at(position).glyphIndex, true))
        g->storeOutline();
}

// The position is in units of the pixel size: at 48 pixels an x of 1.5 is stored as 72. The four
// adjustments are stored as given, and the other attributes are copied from the current settings,
// so later changes to those settings do not reach this character.
void QZOVffText::addCharacter(int glyphIndex, double x, double y, double a1, double a2, double a3, double a4)
{
    QZOVffTextCharSpec c;
    c.glyphIndex = glyphIndex;
    c.cellWidth = m_pixelSize;
    c.cellHeight = m_pixelSize;
    c.x = roundHalfAway(m_pixelSize * x);
    c.y = roundHalfAway(m_pixelSize * y);
    c.adjust1 = a1;
    c.adjust2 = a2;
    c.adjust3 = a3;
    c.adjust4 = a4;
    c.opacity = m_opacity;
    c.showFlags = m_showFlags;
    c.code = m_code;
    c.varsel = m_varsel;
    c.digits = m_digits;
    c.base = m_base;
    c.hex = m_hex;
    c.label = m_label;
    c.color = m_color;
    appendCharacter(c);
}

void QZOVffText::appendCharacter(const QZOVffTextCharSpec &spec)
{
    m_characters.append(spec);
    m_lastCharacter = spec;
    relayout();
}

bool QZOVffText::setCharacter(int position, const QZOVffTextCharSpec &spec)
{
    if (position < 0 || position >= count())
        return false;
    m_characters[position] = spec;
    relayout();
    return true;
}

// Returns a copy, so an edited spec must go back through setCharacter() to take effect. A position
// out of range yields a default spec.
QZOVffTextCharSpec QZOVffText::character(int position) const
{
    return position >= 0 && position < count() ? m_characters.at(position) : QZOVffTextCharSpec();
}

void QZOVffText::clear()
{
    m_characters.clear();
    qDeleteAll(m_glyphs);
    m_glyphs.clear();
    relayout();
}

// The cache owns the returned object, which stays valid until the font changes, the text is
// cleared or this object is destroyed.
QZOVffCharacter *QZOVffText::glyph(int glyphIndex, bool create)
{
    auto it = m_glyphs.constFind(glyphIndex);
    if (it != m_glyphs.constEnd())
        return it.value();
    if (!create)
        return nullptr;
    auto *g = new QZOVffCharacter();
    m_glyphs.insert(glyphIndex, g);
    g->setFontInfo(m_fontReference.owner(), int(m_fontIndex));
    g->setCharInfo(unsigned(glyphIndex));
    return g;
}

// The specs themselves stay unzoomed, so repeated zooming does not pile up rounding errors.
void QZOVffText::setZoomFactor(int percent)
{
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    relayout();
}

// Zooms and then rounds: 33 at 150 percent is 49.5 and gives 50.
int QZOVffText::toPixels(double value) const
{
    return toInt(value * m_zoom / 100.0);
}

void QZOVffText::setMinimumSize(const QSizeF &size)
{
    m_minimumSize = size;
    updateBoundingRect();
}

// Stored without the zoom: 300 at 200 percent is kept as 150, and viewCentre() answers 150 once
// the zoom is 100. The same spot of the text thus stays in the centre. A zoom of 0 is caught
// before the division.
void QZOVffText::setViewCentre(double x, double y)
{
    if (m_zoom == 0)
        m_viewCentre = QPointF(0, 0);
    else
        m_viewCentre = QPointF(x * 100 / m_zoom, y * 100 / m_zoom);
}

QPoint QZOVffText::viewCentre() const
{
    return QPoint(toPixels(m_viewCentre.x()), toPixels(m_viewCentre.y()));
}

// Going from 48 to 96 pixels doubles the centre. The factor uses the current pixel size, so this
// must be called before the new size is stored.
void QZOVffText::scaleViewCentre(int newPixelSize)
{
    if (m_pixelSize == 0)
        return;
    const double f = double(newPixelSize) / m_pixelSize;
    m_viewCentre = QPointF(m_viewCentre.x() * f, m_viewCentre.y() * f);
}

// Zooms a copy of the spec and sets up the shared glyph with it, moved back by dx and dy. The next
// character with the same glyph index overwrites that setup, so the caller has to use the glyph
// before placing another.
QZOVffCharacter *QZOVffText::placeCharacter(const QZOVffTextCharSpec &spec, QZOVffTextCharSpec *scaled, double dx,
                                            double dy)
{
    QZOVffTextCharSpec s = spec;
    s.cellWidth = toPixels(spec.cellWidth);
    s.cellHeight = toPixels(spec.cellHeight);
    s.x = toPixels(spec.x);
    s.y = toPixels(spec.y);
    s.adjust1 = toPixels(spec.adjust1);
    s.adjust2 = toPixels(spec.adjust2);
    s.adjust3 = toPixels(spec.adjust3);
    s.adjust4 = toPixels(spec.adjust4);
    if (scaled)
        *scaled = s;
    QZOVffCharacter *g = glyph(spec.glyphIndex, true);
    if (!g)
        return nullptr;
    g->setCellGeometry(s.adjust1, s.adjust2, s.adjust3, s.adjust4);
    g->setShowFlags(spec.showFlags);
    g->updateMapping(s.x - dx, s.y - dy, s.cellWidth, s.cellHeight, (spec.showFlags & 0x40) ? 3 : 1);
    // The glyph gets the unzoomed cell size here, while the mapping above used the zoomed one: a
    // cell of 48 at 200 percent is mapped to 96 but keeps a pixel size of 48.
    g->setPixelSize(int(spec.cellWidth), int(spec.cellHeight));
    return g;
}

void QZOVffText::relayout()
{
    // The union starts with a unit square at the origin, so the content is not empty even without
    // characters and includes the origin.
    m_contentRect = QRectF(0, 0, 1, 1);
    for (const QZOVffTextCharSpec &c : std::as_const(m_characters))
        if (QZOVffCharacter *g = placeCharacter(c, nullptr, 0, 0))
            m_contentRect = m_contentRect.united(g->boundingRect());
    updateBoundingRect();
    requestRepaint();
}

void QZOVffText::updateBoundingRect()
{
    // Leaves a margin of 3 pixels on each side.
    if (m_contentRect.width() > 0 && m_contentRect.height() > 0)
        m_boundingRect = m_contentRect.adjusted(-3, -3, 3, 3);
    else
        m_boundingRect = QRectF(0, 0, 6, 6);
    // Bit 0x1 pads the width and bit 0x2 the height, half on each side, up to the minimum size: a
    // width of 106 with a minimum of 200 grows by 47 left and right. A larger rectangle is not
    // shrunk, and a negative minimum turns the padding off.
    if (m_minimumSize.width() >= 0 && m_minimumSize.height() >= 0) {
        if (m_alignment & 0x1) {
            const double d = (m_minimumSize.width() - m_boundingRect.width()) / 2;
            if (d > 0)
                m_boundingRect.adjust(-d, 0, d, 0);
        }
        if (m_alignment & 0x2) {
            const double d = (m_minimumSize.height() - m_boundingRect.height()) / 2;
            if (d > 0)
                m_boundingRect.adjust(0, -d, 0, d);
        }
    }
}

void QZOVffText::paint(QPainter *painter, const QPalette &palette, const QRectF &exposed)
{
    if (!painter)
        return;
    const int w = int(exposed.width()), h = int(exposed.height());
    if (w <= 0 || h <= 0)
        return;
    QPixmap pixmap(w, h);
    pixmap.fill(m_background);
    {
        // The inner scope ends this painter before the finished pixmap is drawn.
        QPainter p(&pixmap);
        const QRectF area(0, 0, w, h);
        for (const QZOVffTextCharSpec &c : std::as_const(m_characters)) {
            QZOVffTextCharSpec scaled;
            // Moves text coordinates into the pixmap: with a bounding left of -47 and an exposed
            // left of 10 the offset is -37, so a cell at x 0 is drawn at 37 in the pixmap and at
            // 47 in the widget.
            QZOVffCharacter *g = placeCharacter(c, &scaled, m_boundingRect.left() + exposed.left(),
                                                m_boundingRect.top() + exposed.top());
            if (!g)
                continue;
            // Set again for each character, as a shared glyph still carries the code or name of
            // the one before. A digit count above 0 chooses the code, otherwise the label is
            // shown.
            if (c.digits > 0)
                g->setGlyphCode(unsigned(c.code), unsigned(c.varsel), c.digits, c.base, c.hex);
            else
                g->setGlyphName(c.label.isEmpty() ? QString() : QString::fromLocal8Bit(c.label.toLocal8Bit()));
            if (!g->boundingRect().intersects(area))
                continue;
            g->setGlyphColor(c.color);
            g->setGlyphOpacity(c.opacity);
            g->draw(&p, palette);
        }
    }
    painter->drawPixmap(QPoint(int(exposed.left()), int(exposed.top())), pixmap);
}

// Widget.

QZOVffTextWidget::QZOVffTextWidget(QWidget *parent) : QWidget(parent)
{
    setPaletteBackground(this);
    // The qualified call sets just the fill colour of the text, since the palette already holds
    // this colour.
    QZOVffText::setBackgroundColor(palette().color(backgroundRole()));
}

// The text fills its pixmap with its own colour, so text and palette are changed together to keep
// them alike.
void QZOVffTextWidget::setBackgroundColor(const QColor &color)
{
    QZOVffText::setBackgroundColor(color);
    QPalette p;
    p.setColor(backgroundRole(), color);
    setPalette(p);
}

// Each relayout passes through here, so the widget follows its content and the scroll area sees
// the new size.
void QZOVffTextWidget::updateBoundingRect()
{
    QZOVffText::updateBoundingRect();
    resize(sizeHint());
}

QSize QZOVffTextWidget::sizeHint() const
{
    const QRectF &r = boundingRect();
    if (r.width() > 0 && r.height() > 0)
        return QSize(toInt(r.width()), toInt(r.height()));
    return QWidget::sizeHint();
}

// Goes through setFontInfo() with the same file, so glyphs cached for the old index are dropped.
void QZOVffTextWidget::setFontIndex(uint index)
{
    setFontInfo(fileNode(), index);
}

void QZOVffTextWidget::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF exposed = event->rect().isValid() ? QRectF(event->rect()) : boundingRect();
    paint(&painter, palette(), exposed);
}

// Positions are in zoomed widget pixels. The base is not called, as it would ignore the event and
// pass it on to the parent.
void QZOVffTextWidget::mousePressEvent(QMouseEvent *event)
{
    emit mousePressed(event->position().x(), event->position().y());
}

void QZOVffTextWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position().x(), event->position().y());
}

void QZOVffTextWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit mouseDoubleClicked(event->position().x(), event->position().y());
}

void QZOVffTextWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().x(), event->position().y());
}

// Scroll area.

QZOVffTextScrollArea::QZOVffTextScrollArea(QWidget *parent) : QScrollArea(parent)
{
    m_text = new QZOVffTextWidget;
    // Both bases of the text widget have a function of this name, so the call must be qualified;
    // the widget's own minimum size is not meant.
    m_text->QZOVffText::setMinimumSize(maximumViewportArea());
    connect(m_text, &QZOVffTextWidget::mousePressed, this, &QZOVffTextScrollArea::mousePressed);
    connect(m_text, &QZOVffTextWidget::mouseReleased, this, &QZOVffTextScrollArea::mouseReleased);
    connect(m_text, &QZOVffTextWidget::mouseDoubleClicked, this, &QZOVffTextScrollArea::mouseDoubleClicked);
    connect(m_text, &QZOVffTextWidget::mouseMoved, this, &QZOVffTextScrollArea::mouseMoved);
    // The scroll area takes ownership of the text widget here.
    setWidget(m_text);
}

// The viewport size as if no scroll bars were shown, so the padding does not change when a bar
// appears or goes.
QSizeF QZOVffTextScrollArea::maximumViewportArea() const
{
    return QSizeF(maximumViewportSize());
}

void QZOVffTextScrollArea::setFontInfo(QZOVffFile *file, uint index)
{
    m_text->setFontInfo(file, index);
}

void QZOVffTextScrollArea::setFontInfo(QZOVffFile *file)
{
    m_text->setFontInfo(file, 0);
}

void QZOVffTextScrollArea::setFontIndex(uint index)
{
    m_text->setFontIndex(index);
}

void QZOVffTextScrollArea::setZoomFactor(int percent)
{
    m_text->setZoomFactor(percent);
}

// Puts the remembered centre back in the middle of the resized view. A bar's value is the centre
// less half the view: 500 in a view 800 wide gives 100, while 900 would give 500 and is cut to the
// bar's maximum.
void QZOVffTextScrollArea::resizeEvent(QResizeEvent *event)
{
    // Taken first: the base's own range update may scroll and so store a
    // centre of its making.
    const QPoint c = m_text->viewCentre();
    m_text->QZOVffText::setMinimumSize(maximumViewportArea());
    QScrollArea::resizeEvent(event);
    const double mw = m_text->QZOVffText::minimumSize().width(), mh = m_text->QZOVffText::minimumSize().height();
    const int e = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    QScrollBar *hbar = horizontalScrollBar();
    QScrollBar *vbar = verticalScrollBar();
    // The range is widened by one scroll bar extent, the space the other bar can cover: text 1000
    // wide in a view of 800 with an extent of 15 gives a maximum of 215.
    if (hbar && mw < m_text->width())
        hbar->setMaximum(toInt(m_text->width() - mw + e));
    if (vbar && mh < m_text->height())
        vbar->setMaximum(toInt(m_text->height() - mh + e));
    // A centre past the end stays at the end rather than jumping back to
    // the start.
    if (hbar)
        hbar->setValue(std::clamp(c.x() - int(mw) / 2, 0, hbar->maximum()));
    if (vbar)
        vbar->setValue(std::clamp(c.y() - int(mh) / 2, 0, vbar->maximum()));
}

// The reverse of the sum in resizeEvent(): a value of 100 in a view 800 wide stores the centre
// 500. Bars moved by code arrive here as well, so a cut value replaces the centre it came from.
void QZOVffTextScrollArea::scrollContentsBy(int dx, int dy)
{
    QScrollArea::scrollContentsBy(dx, dy);
    const QSizeF m = m_text->QZOVffText::minimumSize();
    const int h = horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
    const int v = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    m_text->setViewCentre(int(m.width()) / 2 + h, int(m.height()) / 2 + v);
}

// Glyph area.

QZOVffCharScrollArea::QZOVffCharScrollArea(QWidget *parent) : QZOVffTextScrollArea(parent)
{
    // Sets both alignment bits, so a small glyph is centred in width and height.
    setAlignment(0x3);
    setGlyphOpacity(255);
    QZOVffTextScrollArea::setShowFlags(0x204091 | QZOVCharSettings::ShowWindingFill);
}

// An empty area answers -1.
int QZOVffCharScrollArea::charIndex() const
{
    return count() > 0 ? character(0).glyphIndex : -1;
}

// Asking for the glyph already shown changes nothing and emits no signal. Otherwise the existing
// spec is reused, so size, flags and also the old code or label stay until they are set again. An
// index of uint(-1) equals the -1 of an empty area and adds nothing.
void QZOVffCharScrollArea::setCharInfo(uint index)
{
    const int i = int(index);
    if (i == charIndex())
        return;
    if (count() > 0) {
        QZOVffTextCharSpec c = character(0);
        c.glyphIndex = i;
        QZOVffTextScrollArea::setCharacter(0, c);
    } else {
        addCharacter(i, 0, 0);
    }
    emit gidChanged(i);
}

void QZOVffCharScrollArea::setPixelSize(int size)
{
    if (count() > 0) {
        // Must run before the base stores the new size at the end, since the factor is taken from
        // the old one.
        textWidget()->scaleViewCentre(size);
        QZOVffTextCharSpec c = character(0);
        c.cellWidth = size;
        c.cellHeight = size;
        QZOVffTextScrollArea::setCharacter(0, c);
    }
    QZOVffTextScrollArea::setPixelSize(size);
}

void QZOVffCharScrollArea::setGlyphName(const QString &name)
{
    if (count() == 0)
        return;
    QZOVffTextCharSpec c = character(0);
    c.label = name;
    c.code = 0;
    // Zero digits make paint() show the label instead of a code.
    c.digits = 0;
    c.hex = true;
    QZOVffTextScrollArea::setCharacter(0, c);
}

void QZOVffCharScrollArea::setGlyphName()
{
    setGlyphName(QString());
}

// Has no effect while the area is empty, so the glyph must be set before its code.
void QZOVffCharScrollArea::setGlyphCode(uint code, uint varsel, int digits, int base, bool hex)
{
    if (count() == 0)
        return;
    QZOVffTextCharSpec c = character(0);
    c.code = int(code);
    c.varsel = int(varsel);
    c.digits = digits;
    c.base = base;
    c.hex = hex;
    QZOVffTextScrollArea::setCharacter(0, c);
}

// The flags are kept twice, as the setting for characters added later and in the spec of the shown
// one. Without the second step the visible glyph would keep its old flags.
void QZOVffCharScrollArea::setShowFlags(int flags)
{
    QZOVffTextScrollArea::setShowFlags(flags);
    if (count() == 0)
        return;
    QZOVffTextCharSpec c = character(0);
    c.showFlags = showFlags();
    QZOVffTextScrollArea::setCharacter(0, c);
}

void QZOVffCharScrollArea::setShowFlags(const QZOVCharSettings &settings)
{
    setShowFlags(int(settings.showFlags()));
}

// Switches all bits of the mask together and leaves the rest: 0x91 with mask 0x8 becomes 0x99, and
// 0x91 again when switched off.
void QZOVffCharScrollArea::setShowMask(bool on, int mask)
{
    setShowFlags(on ? (showFlags() | mask) : (showFlags() & ~mask));
}

void QZOVffCharScrollArea::setShowImage(bool on)
{
    setShowMask(on, 0x1);
}

void QZOVffCharScrollArea::setShowOutline(bool on)
{
    setShowMask(on, 0x2);
}

void QZOVffCharScrollArea::setShowPoints(bool on)
{
    setShowMask(on, 0x4);
}

void QZOVffCharScrollArea::setShowNumbers(bool on)
{
    setShowMask(on, 0x8);
}

// The mask has four bits. Switching it off turns 0x204091 into 0x200001, and switching it on from
// there gives 0x20C091.
void QZOVffCharScrollArea::setShowFontBox(bool on)
{
    setShowMask(on, 0xC090);
}

void QZOVffCharScrollArea::setShowAscender(bool on)
{
    setShowMask(on, 0x100);
}

void QZOVffCharScrollArea::setShowDescender(bool on)
{
    setShowMask(on, 0x200);
}

void QZOVffCharScrollArea::setShowTypoAscender(bool on)
{
    setShowMask(on, 0x400);
}

void QZOVffCharScrollArea::setShowTypoDescender(bool on)
{
    setShowMask(on, 0x800);
}

void QZOVffCharScrollArea::setShowWinAscender(bool on)
{
    setShowMask(on, 0x1000);
}

void QZOVffCharScrollArea::setShowWinDescender(bool on)
{
    setShowMask(on, 0x2000);
}

void QZOVffCharScrollArea::setShowGridFit(bool on)
{
    setShowMask(on, 0x100000);
}

void QZOVffCharScrollArea::setShowGrayScale(bool on)
{
    setShowMask(on, 0x200000);
}

void QZOVffCharScrollArea::setShowHinting(bool on)
{
    setShowMask(on, 0x400000);
}

// Setting the same file and index again looks redundant, but it drops the cached glyphs and so
// makes them load anew.
void QZOVffCharScrollArea::reloadFont()
{
    textWidget()->setFontInfo(fileNode(), fontIndex());
}

// Takes the path of a changed node and reloads the font if the change can alter the glyph shown:
// the font itself, one of the font-wide metrics, the glyph's own node, or its entry in a metrics
// list. Other paths, and a null one, are ignored.
void QZOVffCharScrollArea::watchFormat(const char *path)
{
    static const QRegularExpression fontPattern(QStringLiteral("^/TTC$|^/TTC/OTF([0-9]+)$|^/OTF$"));
    // Not anchored, unlike the pattern above, so these fields match at any depth of a path.
    static const QRegularExpression metricsPattern(QStringLiteral(
        "head/Struct/unitsPerEm|head/Struct/xMin|head/Struct/yMin|head/Struct/xMax|head/Struct/yMax|"
        "hhea/Struct/ascender|hhea/Struct/descender|OS2/Struct/sTypoAscender|OS2/Struct/sTypoDescender|"
        "OS2/Struct/usWinAscent|OS2/Struct/usWinDescent"));
    static const QRegularExpression listPattern(QStringLiteral("hmtx/List#([0-9]+)|vmtx/List#([0-9]+)"));
    const QString p = QString::fromLatin1(path ? path : "");
    if (fontPattern.match(p).hasMatch() || metricsPattern.match(p).hasMatch()) {
        reloadFont();
        return;
    }
    if (QZOVffFont *f = QZOVff::toFont(fileNode())) {
        // Without a glyph the path stays empty and is not compared.
        const QByteArray own = charIndex() >= 0 ? f->glyphPath(int(fontIndex()), charIndex()) : QByteArray();
        if (!own.isEmpty() && own == p.toLatin1()) {
            reloadFont();
            return;
        }
    }
    const QRegularExpressionMatch m = listPattern.match(p);
    if (m.hasMatch()) {
        bool ok = false;
        // Only one of the two groups is filled. For "vmtx/List#7" the first is empty, its
        // conversion fails, and the second gives 7, which is then compared with the index of the
        // shown glyph.
        int n = m.captured(1).toInt(&ok, 10);
        if (!ok)
            n = m.captured(2).toInt(&ok, 10);
        if (ok && n == charIndex())
            reloadFont();
    }
}
