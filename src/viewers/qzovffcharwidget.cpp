/*
 * Paints one glyph of a font in a framed widget and keeps it current as the font file changes. The
 * inherited glyph holder loads the data; the widget overrides its font, glyph and outline setters
 * to add refitting, repainting and signals. Signals of m_fontReference lead to updateDisplay,
 * watchFormat or forgetFileNode. Their reloads end in reloadGlyph, which runs metricsChanged, fit
 * and update in that order, so the inset is settled before paintEvent draws.
 */
#include "qzovffcharwidget.h"

#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovoutline.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// Both ends are anchored, so a path matches when it names a whole font or collection: /TTC/OTF2
// does, /OTF/head does not.
const QRegularExpression &fontPattern()
{
    static const QRegularExpression re(QStringLiteral("^/TTC$|^/TTC/OTF([0-9]+)$|^/OTF$"));
    return re;
}

const QRegularExpression &metricsPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "head/Struct/unitsPerEm|head/Struct/xMin|head/Struct/yMin|head/Struct/xMax|head/Struct/yMax|"
        "hhea/Struct/ascender|hhea/Struct/descender|OS2/Struct/sTypoAscender|OS2/Struct/sTypoDescender|"
        "OS2/Struct/usWinAscent|OS2/Struct/usWinDescent"));
    return re;
}

const QRegularExpression &metricsListPattern()
{
    static const QRegularExpression re(QStringLiteral("hmtx/List#([0-9]+)|vmtx/List#([0-9]+)"));
    return re;
}

} // namespace

QZOVffCharWidget::QZOVffCharWidget(QWidget *parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    setPaletteBackground(this);
    // A cell is always opaque: its paint event fills the background itself,
    // so the toolkit need not open a painter of its own to fill it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_fontReference, &QZOVffXNode::droppedOwner, this, &QZOVffCharWidget::forgetFileNode);
    connect(&m_fontReference, &QZOVffXNode::changedFlagChanged, this, &QZOVffCharWidget::updateDisplay);
    connect(&m_fontReference, qOverload<const char *>(&QZOVffXNode::formatChanged), this,
            &QZOVffCharWidget::watchFormat);
    updateDisplay();
}

QByteArray QZOVffCharWidget::glyphNodePath() const
{
    QZOVffFont *f = QZOVffCharacter::font();
    if (!f || gid() == NoGlyph)
        return QByteArray();
    return f->glyphPath(fontIndex(), f->charIndexOfGid(gid(), fontIndex()));
}

void QZOVffCharWidget::setFontInfo(QZOVffNode *fileNode, int index)
{
    // The holder may call the virtual setCharInfo while it changes fonts; the flag sends that call
    // straight to the base version, without gidChanged.
    m_inFontChange = true;
    QZOVffCharacter::setFontInfo(fileNode, index);
    m_inFontChange = false;
    updateDisplay();
}

void QZOVffCharWidget::setFontInfo(QZOVffFile *file, uint index)
{
    // The cast selects the override that takes a QZOVffNode. A QZOVffFile pointer with an int
    // would fit neither overload better and leave the call ambiguous.
    setFontInfo(static_cast<QZOVffNode *>(file), int(index));
}

void QZOVffCharWidget::setFontInfo(QZOVffFile *file)
{
    setFontInfo(static_cast<QZOVffNode *>(file), 0);
}

void QZOVffCharWidget::forgetFileNode()
{
    setFontInfo(static_cast<QZOVffNode *>(nullptr), 0);
}

void QZOVffCharWidget::setFontIndex(uint index)
{
    setFontInfo(fontNode(), int(index));
}

// A new id is stored before reloadGlyph, which loads whatever gid() returns. Setting the id
// already shown reloads nothing and just clears the glyph name. Listeners get glyphId(), so
// NoGlyph reaches them as -1.
void QZOVffCharWidget::setCharInfo(uint id)
{
    if (m_inFontChange) {
        QZOVffCharacter::setCharInfo(id);
        return;
    }
    if (id == gid()) {
        if (QZOVffCharacter::setGlyphName(QString()))
            update();
        return;
    }
    m_gid = id;
    reloadGlyph();
    emit gidChanged(glyphId());
}

void QZOVffCharWidget::setOutline(QZOVOutline *outline)
{
    QZOVffCharacter::setOutline(outline);
    QZOVffFont *f = QZOVffCharacter::font();
    if (outline) {
        if (!f)
            m_fontMetrics.unitsPerEm = outline->unitSize();
        m_state = Loaded;
    } else if (f) {
        // With a font but no outline the glyph id decides: a glyph the font has still counts as
        // Loaded, while an unknown id becomes NotInFont.
        if (gid() == NoGlyph)
            m_state = NoGlyphSelected;
        else
            m_state = f->hasGid(gid(), fontIndex()) ? Loaded : NotInFont;
    } else {
        m_state = NoFont;
        m_fontMetrics.unitsPerEm = 0;
    }
    if (!f) {
        FontMetrics &m = m_fontMetrics;
        QZOVffFont::defaultFontMetrics(&m.unitsPerEm, &m.xMin, &m.yMin, &m.xMax, &m.yMax, &m.ascender,
                                       &m.descender, &m.typoAscender, &m.typoDescender, &m.winAscent,
                                       &m.winDescent, nullptr);
        if (!outline)
            setPlaceholderOutline();
    }
    metricsChanged();
    fit();
    update();
}

void QZOVffCharWidget::setPixelSize(int width, int height)
{
    QZOVffCharacter::setPixelSize(width, height);
    update();
}

void QZOVffCharWidget::setGlyphName(const QString &name)
{
    if (QZOVffCharacter::setGlyphName(name))
        update();
}

void QZOVffCharWidget::setGlyphName()
{
    setGlyphName(QString());
}

void QZOVffCharWidget::setGlyphCode(uint code, uint varsel, int codeBytes, int varselBytes, bool hex)
{
    if (QZOVffCharacter::setGlyphCode(code, varsel, codeBytes, varselBytes, hex))
        update();
}

void QZOVffCharWidget::setZoomIndex(int index)
{
    if (index == m_zoomIndex)
        return;
    m_zoomIndex = index;
    fit();
    update();
}

void QZOVffCharWidget::setShowOutline(bool on)
{
    if (setShowFlag(on, 0x2))
        update();
}

void QZOVffCharWidget::selectCharWidget()
{
    QZOVffFile *file = qobject_cast<QZOVffFile *>(fontNode());
    if (!QZOVffCharacter::font() || !file)
        return;
    // The local array keeps the path alive while the signal is delivered; with no glyph selected
    // an empty path is sent.
    const QByteArray path = glyphNodePath();
    emit selectNode(file, path.constData());
}

void QZOVffCharWidget::takeCharWidget()
{
    QZOVffFile *file = qobject_cast<QZOVffFile *>(fontNode());
    if (!QZOVffCharacter::font() || !file)
        return;
    const QByteArray path = glyphNodePath();
    emit takeNode(file, path.constData());
}

void QZOVffCharWidget::setSelected(bool on)
{
    if (!QZOVffCharacter::setSelected(on))
        return;
    setBackgroundRole(on ? QPalette::Highlight : QPalette::Window);
    update();
}

void QZOVffCharWidget::updateDisplay()
{
    QString title;
    if (m_fontReference.owner() == nullptr)
        title = QCoreApplication::translate("QZOVffCharWidget", "no file");
    else
        title = m_fontReference.fileDisplayPath();
    if (m_fontReference.owner() && m_fontReference.isReadOnly())
        title += QCoreApplication::translate("QZOVffCharWidget", " (read only)");
    setWindowTitle(title);
    reloadGlyph();
}

// The wider change is tested first: a whole font or a global metric reloads the font, the shown
// glyph's own path just the glyph. With gid 12 shown, hmtx/List#12 reloads the glyph and
// hmtx/List#13 is ignored.
void QZOVffCharWidget::watchFormat(const char *path)
{
    const QString p = QString::fromLatin1(path ? path : "");
    if (fontPattern().match(p).hasMatch() || metricsPattern().match(p).hasMatch()) {
        reloadFont();
        return;
    }
    const QByteArray own = glyphNodePath();
    if (!own.isEmpty() && own == p.toLatin1()) {
        reloadGlyph();
        return;
    }
    const QRegularExpressionMatch m = metricsListPattern().match(p);
    if (m.hasMatch()) {
        bool ok = false;
        // For vmtx/List#7 the first group is empty, toUInt fails and the second group yields 7.
        uint n = m.captured(1).toUInt(&ok, 10);
        if (!ok)
            n = m.captured(2).toUInt(&ok, 10);
        if (ok && n == gid())
            reloadGlyph();
    }
}

void QZOVffCharWidget::setContoursEnabled(bool on)
{
    if (on == m_contoursEnabled)
        return;
    // Clear the selection while the flag is still on, as selectContours returns early once it is
    // off.
    if (!on)
        selectContours(QZOVOutlineSelection(QZOVOutlineSelection::Points));
    m_contoursEnabled = on;
}

void QZOVffCharWidget::selectContours(const QZOVOutlineSelection &selection)
{
    QZOVOutline *o = m_contoursEnabled ? outline() : nullptr;
    if (!o)
        return;
    // A copy, since sel below refers to the live selection and is rewritten in place. An unchanged
    // selection then causes neither repaint nor signal.
    const QZOVOutlineSelection before = o->selection();
    QZOVOutlineSelection &sel = o->selection();
    sel.reset();
    sel.add(selection);
    sel.setMode(QZOVOutlineSelection::Contours);
    if (sel != before) {
        update();
        emit contoursChanged(sel);
    }
}

void QZOVffCharWidget::reloadGlyph()
{
    // The qualified call skips this class's setCharInfo, which would see the same id and return
    // without loading.
    QZOVffCharacter::setCharInfo(gid());
    metricsChanged();
    fit();
    update();
}

void QZOVffCharWidget::reloadFont()
{
    // The font change resets the glyph, so the id is put back by hand. No gidChanged is sent, as
    // the id ends up the same.
    const uint32_t kept = gid();
    m_inFontChange = true;
    QZOVffCharacter::setFontInfo(fontNode(), fontIndex());
    m_inFontChange = false;
    m_gid = kept;
    reloadGlyph();
}

void QZOVffCharWidget::fit()
{
    int p = m_zoomIndex;
    const QRectF r = QRectF(rect());
    if (m_autozoom) {
        // Measure the advance box with no inset first. An overhanging side gives the ratio of cell
        // to box as seen from the centre, and the smallest ratio wins. In a cell 200 wide, a box
        // reaching to 225 gives 100 / 125 = 0.8.
        insetRect(r, 0);
        const QRectF a = advanceRect();
        const QPointF c = r.center();
        double s = 1.0;
        if (a.left() < r.left() && c.x() - a.left() > 0)
            s = std::min(s, (c.x() - r.left()) / (c.x() - a.left()));
        if (a.right() > r.right() && a.right() - c.x() > 0)
            s = std::min(s, (r.right() - c.x()) / (a.right() - c.x()));
        if (a.top() < r.top() && c.y() - a.top() > 0)
            s = std::min(s, (c.y() - r.top()) / (c.y() - a.top()));
        if (a.bottom() > r.bottom() && a.bottom() - c.y() > 0)
            s = std::min(s, (r.bottom() - c.y()) / (a.bottom() - c.y()));
        // A scale of 0.8 needs an inset of 20, and 5 more make 25. A box that already fits still
        // gets 5; a larger zoom index prevails.
        p = std::max(int(std::ceil((1 - s) * 100)) + 5, m_zoomIndex);
    }
    m_inset = p;
    insetRect(r, p);
}

void QZOVffCharWidget::paintEvent(QPaintEvent *event)
{
    {
        // The braces end this painter before QFrame::paintEvent may open another; a widget takes
        // one active painter at a time.
        QPainter painter(this);
        // The background is filled here, with the painter the glyph takes,
        // not by the toolkit with a painter of its own first; an opaque
        // colour there is what the glyph image lands on.
        const QBrush &background = palette().brush(backgroundRole());
        painter.fillRect(rect(), background);
        const bool filled = background.style() == Qt::SolidPattern && background.color().alpha() == 255
            && !testAttribute(Qt::WA_StyledBackground);
        const QColor paper = background.color();
        setPaperUnderImage(filled ? &paper : nullptr);
        draw(&painter, palette());
        // paper is a local variable, so its address must be withdrawn before the block ends.
        setPaperUnderImage(nullptr);
    }
    // Without a shape the frame paints nothing but would open a painter of
    // its own and ask the style.
    if (frameShape() != QFrame::NoFrame)
        QFrame::paintEvent(event);
}

void QZOVffCharWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    fit();
}

void QZOVffCharWidget::mousePressEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_contoursEnabled && event->button() == Qt::LeftButton) {
        if (QZOVOutline *o = outline()) {
            QZOVOutlineSelection hit(QZOVOutlineSelection::Points);
            int flags = 0x51;
            // flags goes in and may come back changed. A miss clears the selection unless 0x100 is
            // set afterwards, in which case the old selection stays.
            o->selectAt(&hit, &flags, &pos, nullptr, 20, &paintMapping());
            if (hit.rangeCount() > 0)
                selectContours(hit);
            else if (!(flags & 0x100))
                selectContours(QZOVOutlineSelection(QZOVOutlineSelection::Points));
        }
    }
    emit mousePressed(pos.x(), pos.y());
    // Ignoring the event lets the press travel on to the parent widget.
    event->ignore();
}

void QZOVffCharWidget::mouseReleaseEvent(QMouseEvent *event)
{
    emit mouseReleased(event->position().x(), event->position().y());
    QFrame::mouseReleaseEvent(event);
}

void QZOVffCharWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit mouseDoubleClicked(event->position().x(), event->position().y());
    QFrame::mouseDoubleClickEvent(event);
}

void QZOVffCharWidget::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().x(), event->position().y());
    QFrame::mouseMoveEvent(event);
}
