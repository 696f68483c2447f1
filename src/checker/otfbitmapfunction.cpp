// The bitmap editor function's state, navigation, display and events; the
// operations that build bitmaps are in otfbitmapstrikes.cpp.
#include "otfbitmapfunction.h"

#include "nodepath.h"
#include "qzovffcharacteritem.h"
#include "qzovffdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovffmediator.h"
#include "qzovffebdtnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovglyphimage.h"
#include "qzovgraphicseditorview.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QUrl>

#include <cmath>

namespace {

// In the order in which setWidgets fills m_metrics; updateMetricsEditors pairs names and fields by
// index, so both orders have to change together.
const char *const kMetricNames[8] = {"width",       "height",       "horiBearingX", "horiBearingY",
                                     "horiAdvance", "vertBearingX", "vertBearingY", "vertAdvance"};

OTFBitmapFunction::ModifierSource &modifierSource()
{
    static OTFBitmapFunction::ModifierSource source;
    return source;
}

} // namespace

// Without a replacement source this asks for the keys held right now, not for the state that came
// with the last event.
Qt::KeyboardModifiers bitmapFunctionModifiers()
{
    const OTFBitmapFunction::ModifierSource &source = modifierSource();
    return source ? source() : QGuiApplication::queryKeyboardModifiers();
}

// Hands back the old source so that the caller can restore it; an empty one means the real
// keyboard.
OTFBitmapFunction::ModifierSource OTFBitmapFunction::setModifierSource(ModifierSource source)
{
    ModifierSource previous = modifierSource();
    modifierSource() = std::move(source);
    return previous;
}

OTFBitmapFunction::OTFBitmapFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *editor, QObject *parent)
    : QZOVffCharacterFunction(item, editor, parent)
{
    init();
}

OTFBitmapFunction::~OTFBitmapFunction()
{
    delete m_droppedImage;
}

void OTFBitmapFunction::init()
{
    m_ttcGroup = nullptr;
    m_ttcCombo = nullptr;
    m_tableCombo = nullptr;
    m_strikeCombo = nullptr;
    m_strikeScroll = nullptr;
    m_gidSpin = nullptr;
    m_zoomSpin = nullptr;
    m_outlineCheck = nullptr;
    for (QLineEdit *&field : m_metrics)
        field = nullptr;
    m_droppedImage = nullptr;
    m_autofill = false;
    // Changes to the font data reach watchFormat through the item's font reference; without an
    // item no connection is made. qOverload picks the signal without arguments.
    if (QZOVffCharacterItem *item = characterItem())
        connect(&item->fontReference(), qOverload<>(&QZOVffXNode::formatChanged), this,
                &OTFBitmapFunction::watchFormat);
    setActivity(true, BitmapActivities);
}

// Stores the controls and connects them but fills none, which is left to setFontinfo and the
// chain. A second call with the same controls would connect them again, and each change would then
// run its slot twice.
void OTFBitmapFunction::setWidgets(QWidget *ttcGroup, QComboBox *ttcCombo, QComboBox *tableCombo,
                                   QComboBox *strikeCombo, QScrollBar *strikeScroll, QSpinBox *gidSpin,
                                   QSpinBox *zoomSpin, QCheckBox *outlineCheck, QLineEdit *width, QLineEdit *height,
                                   QLineEdit *horiBearingX, QLineEdit *horiBearingY, QLineEdit *horiAdvance,
                                   QLineEdit *vertBearingX, QLineEdit *vertBearingY, QLineEdit *vertAdvance)
{
    m_ttcGroup = ttcGroup;
    m_ttcCombo = ttcCombo;
    m_tableCombo = tableCombo;
    m_strikeCombo = strikeCombo;
    m_strikeScroll = strikeScroll;
    m_gidSpin = gidSpin;
    m_zoomSpin = zoomSpin;
    m_outlineCheck = outlineCheck;
    QLineEdit *const metrics[8] = {width,       height,       horiBearingX, horiBearingY,
                                   horiAdvance, vertBearingX, vertBearingY, vertAdvance};
    std::copy(std::begin(metrics), std::end(metrics), m_metrics);

    // activated is sent only for a choice by the user, so refilling a combo in code does not start
    // the chain. valueChanged of the scroll bar and spin boxes is also sent for changes made in
    // code.
    if (ttcCombo)
        connect(ttcCombo, &QComboBox::activated, this, &OTFBitmapFunction::setFontindex);
    if (tableCombo)
        connect(tableCombo, &QComboBox::activated, this, &OTFBitmapFunction::fitToEbdtBdatIndex);
    if (strikeCombo)
        connect(strikeCombo, &QComboBox::activated, this, &OTFBitmapFunction::fitToSizeIndex);
    if (strikeScroll)
        connect(strikeScroll, &QScrollBar::valueChanged, this, &OTFBitmapFunction::fitToStrikeIndex);
    if (gidSpin)
        connect(gidSpin, &QSpinBox::valueChanged, this, &OTFBitmapFunction::setNextGid);
    if (zoomSpin)
        connect(zoomSpin, &QSpinBox::valueChanged, this, &OTFBitmapFunction::fitToZoomIndex);
    if (outlineCheck)
        connect(outlineCheck, &QCheckBox::toggled, this, &OTFBitmapFunction::updateShowflags);
}

// Takes ownership of image. Passing the pointer already held must return early, or the image would
// be deleted while still in use.
void OTFBitmapFunction::setDroppedImage(QImage *image)
{
    if (image == m_droppedImage)
        return;
    delete m_droppedImage;
    m_droppedImage = image;
}

// ---- queries

QZOVffNode *OTFBitmapFunction::fontFileNode() const
{
    QZOVffCharacterItem *item = characterItem();
    return item ? QZOVffOTF::fileOf(item->fontNode()) : nullptr;
}

int OTFBitmapFunction::characterFontIndex() const
{
    QZOVffCharacterItem *item = characterItem();
    return item ? item->fontIndex() : -1;
}

// Not stored but worked out from the combo, so it is up to date only once updateTableChoice has
// run for the font. With two entries the position decides between 5 and 3.
int OTFBitmapFunction::bitmapTableKind() const
{
    if (!m_tableCombo)
        return 0;
    if (m_tableCombo->count() == 2)
        return m_tableCombo->currentIndex() == 0 ? 5 : 3;
    return m_tableCombo->count() == 1 ? 1 : 0;
}

int OTFBitmapFunction::currentStrikeGid() const
{
    if (!m_strikeScroll)
        return -1;
    bool ok = false;
    const int gid = m_strike.itemIntValue(m_strikeScroll->value(), "GID", &ok);
    return ok ? gid : -1;
}

// Starts at the scroll position and goes one entry at a time towards target, so the IDs have to
// ascend. With IDs 10, 20 and 30 and position 0, target 25 stops at position 2; with exact set,
// the mismatch of 30 and 25 gives -1 instead. An unreadable entry on the way gives -1 in both
// modes.
int OTFBitmapFunction::findStrikePosition(int target, bool exact) const
{
    int p = m_strikeScroll ? m_strikeScroll->value() : -1;
    const int count = m_strike.itemCount();
    auto gidAt = [this](int position) {
        bool ok = false;
        const int gid = m_strike.itemIntValue(position, "GID", &ok);
        return ok ? gid : -1;
    };
    int cur = p >= 0 ? gidAt(p) : -1;
    if (count > 0 && p != -1 && cur != -1 && target != -1 && target != cur) {
        if (cur < target) {
            while (cur != -1 && cur < target && p < count - 1)
                cur = gidAt(++p);
        } else {
            while (cur != -1 && target < cur && p > 0)
                cur = gidAt(--p);
        }
        if (cur == -1)
            return -1;
    }
    if (exact && (cur == -1 || cur != target))
        return -1;
    return p;
}

bool OTFBitmapFunction::currentStrikePpem(int *ppemX, int *ppemY) const
{
    const int n = m_strikeCombo ? m_strikeCombo->currentIndex() : -1;
    if (n < 0)
        return false;
    bool okX = false, okY = false;
    const int x = m_sizeTable.itemIntValue(n, "ppemX", &okX);
    const int y = m_sizeTable.itemIntValue(n, "ppemY", &okY);
    if (!okX || !okY)
        return false;
    if (ppemX)
        *ppemX = x;
    if (ppemY)
        *ppemY = y;
    return true;
}

// Falls back to 1 when no strike is chosen or the field can't be read, and mousePressEvent then
// treats the bitmap as editable.
int OTFBitmapFunction::currentStrikeBitDepth() const
{
    const int n = m_strikeCombo ? m_strikeCombo->currentIndex() : -1;
    bool ok = false;
    const int depth = n >= 0 ? m_sizeTable.itemIntValue(n, "bitDepth", &ok) : 1;
    return ok ? depth : 1;
}

int OTFBitmapFunction::findStrikeSize(int ppemX, int ppemY) const
{
    for (int i = 0, n = m_sizeTable.itemCount(); i < n; ++i) {
        bool okX = false, okY = false;
        // The ok flags are tested as well, so that a failed read whose result happens to equal the
        // ppem is not taken for a match.
        if (m_sizeTable.itemIntValue(i, "ppemX", &okX) == ppemX && m_sizeTable.itemIntValue(i, "ppemY", &okY) == ppemY
            && okX && okY)
            return i;
    }
    return -1;
}

int OTFBitmapFunction::defaultNewPpem() const
{
    const int n = m_sizeTable.itemCount();
    if (n <= 0)
        return 12;
    bool ok = false;
    const int last = m_sizeTable.itemIntValue(n - 1, "ppemX", &ok);
    if (!ok)
        return 12;
    // A last strike of 16 proposes 17, and 255 stays 255, the most that the 8-bit ppem fields
    // hold.
    return last >= 255 ? 255 : last + 1;
}

QByteArray OTFBitmapFunction::entryPath(int position) const
{
    // The strike's path names its list without index; the entry is item
    // position of it.
    return nodePathAppendIndex(QByteArray(m_strike.path()), unsigned(position));
}

// ---- refresh chain

void OTFBitmapFunction::runChain(int first, int last)
{
    using Step = void (OTFBitmapFunction::*)();
    // Steps are numbered from 1 and build on each other: the table combo decides the size table,
    // the strike combo's index gives grid and strike, the strike gives the scroll and spin ranges,
    // and the scroll position gives glyph and metrics. Callers start at 1 for a new font, 2 for a
    // table, 5 for a size, 7 for a changed strike and 9 for a position, so inserting a step means
    // renumbering them.
    static const Step steps[11] = {
        &OTFBitmapFunction::updateTableChoice,     &OTFBitmapFunction::updateShowflags,
        &OTFBitmapFunction::updateSizeTableReference, &OTFBitmapFunction::updateSizeChoice,
        &OTFBitmapFunction::updatePixelGrid,       &OTFBitmapFunction::updateStrikeReference,
        &OTFBitmapFunction::updateStrikeScroll,    &OTFBitmapFunction::updateGlyphRange,
        &OTFBitmapFunction::updateGlyph,           &OTFBitmapFunction::updateGlyphSpin,
        &OTFBitmapFunction::updateMetricsEditors,
    };
    for (int s = first; s <= last && s <= 11; ++s)
        (this->*steps[s - 1])();
}

void OTFBitmapFunction::updateFontChoice()
{
    fillFontIndexCombo(m_ttcCombo, nullptr, qobject_cast<QZOVffFile *>(fontFileNode()), characterFontIndex());
    if (m_ttcGroup && m_ttcCombo)
        m_ttcGroup->setVisible(m_ttcCombo->count() > 1);
}

void OTFBitmapFunction::updateTableChoice()
{
    fillBitmapTableCombo(m_tableCombo, nullptr, fontFileNode(), characterFontIndex());
}

void OTFBitmapFunction::updateSizeTableReference()
{
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(fontFileNode(), characterFontIndex());
    QZOVffNode *location = font ? QZOVffOTF::bitmapLocationNode(font, bitmapTableKind()) : nullptr;
    if (location) {
        m_sizeTable.assignNode(location);
        m_sizeTable.setChildPath("bitmapSizeTable");
    }
    // A reference that can't be resolved is emptied, and updateStrikeReference then empties the
    // strike too, so the former table is no longer read.
    if (!location || !m_sizeTable.isValid())
        m_sizeTable.clear();
}

void OTFBitmapFunction::updateSizeChoice()
{
    fillStrikeCombo(m_strikeCombo, nullptr, fontFileNode(), characterFontIndex(), bitmapTableKind());
}

void OTFBitmapFunction::updatePixelGrid()
{
    int x = 0, y = 0;
    QZOVffCharacterItem *item = characterItem();
    // beginUpdate comes last in the test: once it succeeds finishUpdate must follow, so no other
    // check may fail after it.
    if (!item || !currentStrikePpem(&x, &y) || !item->beginUpdate())
        return;
    item->setPixelSize(x, y);
    const int32_t grid[7] = {2, 0, 0, x, y, 1, 0};
    item->setGridData(grid);
    item->finishUpdate();
}

void OTFBitmapFunction::updateStrikeReference()
{
    const int n = m_strikeCombo ? m_strikeCombo->currentIndex() : -1;
    if (n < 0 || m_sizeTable.isNull())
        m_strike.clear();
    else
        m_strike = m_sizeTable.childXNode(n, "strike");
}

void OTFBitmapFunction::updateStrikeScroll()
{
    if (!m_strikeScroll)
        return;
    const int c = m_strike.isNull() ? 0 : m_strike.itemCount();
    // Lowering the maximum can change the value, which would run the chain from 9 inside this one.
    // For 40 entries the range is 0 to 39; with one entry or none the bar is hidden.
    const QSignalBlocker blocker(m_strikeScroll);
    m_strikeScroll->setMinimum(0);
    m_strikeScroll->setMaximum(c < 2 ? 0 : c - 1);
    m_strikeScroll->setVisible(c > 1);
}

void OTFBitmapFunction::updateGlyphRange()
{
    if (!m_gidSpin)
        return;
    const int c = m_strike.isNull() ? 0 : m_strike.itemCount();
    bool okFirst = false, okLast = false;
    const int first = c > 0 ? m_strike.itemIntValue(0, "GID", &okFirst) : 0;
    const int last = c > 0 ? m_strike.itemIntValue(c - 1, "GID", &okLast) : 0;
    // setRange can move the value too, and through setNextGid that would shift the strike
    // position.
    const QSignalBlocker blocker(m_gidSpin);
    if (okFirst && okLast)
        m_gidSpin->setRange(first, last);
    m_gidSpin->setEnabled(okFirst && okLast && first < last);
}

void OTFBitmapFunction::updateGlyph()
{
    setCharInfo(uint(currentStrikeGid()));
}

void OTFBitmapFunction::updateGlyphSpin()
{
    const int g = currentStrikeGid();
    // setValue leads back to setNextGid, which finds that the current entry already has this ID
    // and leaves the scroll bar alone.
    if (m_gidSpin && g >= 0)
        m_gidSpin->setValue(g);
}

void OTFBitmapFunction::updateMetricsEditors()
{
    // The old bindings go before the early return, so that an empty strike leaves none behind.
    deleteChildMediators(this);
    QZOVffNode *file = fontFileNode();
    if (!file || m_strike.isNull() || !m_strikeScroll || m_strike.itemCount() <= 0)
        return;
    const QByteArray base = entryPath(m_strikeScroll->value()) + "/metrics/";
    for (int i = 0; i < 8; ++i) {
        if (!m_metrics[i])
            continue;
        QZOVffXNode ref;
        ref.setOwnerAndPath(m_strike.owner(), (base + kMetricNames[i]).toStdString());
        QZOVffDisplay::watchValue(this, ref, m_metrics[i]);
    }
}

// ---- slots

void OTFBitmapFunction::setFontinfo(QZOVffFile *file, uint index)
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    QZOVffNode *fileNode = QZOVffOTF::fileOf(item->fontNode());
    const bool fileDiffers = fileNode != file;
    if (!fileDiffers && int(index) == item->fontIndex())
        return;
    if (!item->beginUpdate())
        return;
    // Done only after beginUpdate has agreed, so a refused change keeps the history.
    dropUndo(true);
    dropRedo(true);
    item->setFontInfo(file, int(index));
    item->finishUpdate();
    // The item must have the new font by now, since this call and the chain read file and index
    // back from it. A new index within the same file needs no refill of the font combo.
    if (fileDiffers)
        updateFontChoice();
    runChain(1);
}

void OTFBitmapFunction::setFontindex(int index)
{
    setFontinfo(qobject_cast<QZOVffFile *>(fontFileNode()), uint(index));
}

void OTFBitmapFunction::setCharInfo(uint gid)
{
    QZOVffCharacterItem *item = characterItem();
    if (item && item->beginUpdate()) {
        item->setCharInfo(gid);
        item->finishUpdate();
    }
    notifyEditor();
}

void OTFBitmapFunction::setNextGid(int gid)
{
    // An ID that the strike lacks moves on to the next one in that direction: from 10, typing 11
    // selects 20 if the strike holds 10, 20 and 30. The scroll bar then runs the chain from 9,
    // which puts 20 into the spin box.
    const int p = findStrikePosition(gid, false);
    if (p != -1 && m_strikeScroll && p != m_strikeScroll->value())
        m_strikeScroll->setValue(p);
}

void OTFBitmapFunction::fitToEbdtBdatIndex()
{
    runChain(2);
}

void OTFBitmapFunction::fitToZoomIndex()
{
    notifyEditor();
}

void OTFBitmapFunction::fitToSizeIndex()
{
    // Starts after step 4, which would refill the strike combo and could lose the choice just
    // made.
    runChain(5);
}

void OTFBitmapFunction::fitToStrikeIndex()
{
    runChain(9);
}

void OTFBitmapFunction::updateShowflags()
{
    // The flags are built anew each time. The two base values differ only in the bits of
    // 0x3000000, where kind 5 sets the higher and the rest the lower; with the outline box
    // checked, kind 5 gives 0x684C313.
    int flags = bitmapTableKind() == 5 ? 0x684C001 : 0x584C001;
    if (m_outlineCheck && m_outlineCheck->isChecked())
        flags |= 0x312;
    setShowflags(flags, 4);
}

// Decides from the path of the last change how much to redo. The strike is tested first, then the
// size table, and only a change that neither test handles can lead to a full run. Without a
// recorded path nothing is refreshed.
void OTFBitmapFunction::watchFormat()
{
    QZOVffNode *file = fontFileNode();
    QZOVffSelection *last = file ? file->lastChangeSelection() : nullptr;
    if (!last || !last->hasNodepath())
        return;
    const QByteArray p = last->nodepath();
    const QByteArray s = m_strike.path();
    const QByteArray t = m_sizeTable.path();
    if (!s.isEmpty() && nodePathStartsWith(s.constData(), p.constData())) {
        if (nodePathSameNode(p.constData(), s.constData())) {
            runChain(7);
            return;
        }
        // The count and ranges still hold here, so only a change that concerns the metrics of the
        // shown entry has an effect.
        if (m_strikeScroll) {
            const QByteArray metrics = entryPath(m_strikeScroll->value()) + "/metrics";
            QZOVffCharacterItem *item = characterItem();
            if (nodePathStartsWith(metrics.constData(), p.constData()) && item && item->beginUpdate()) {
                // The same pixel size again reloads the image.
                item->setPixelSize(item->pixelWidth(), item->pixelHeight());
                item->finishUpdate();
                // A new bitmap brings new metrics: the fields read them again.
                for (QZOVffMediator *m : findChildren<QZOVffMediator *>(Qt::FindDirectChildrenOnly))
                    m->updateWidget();
            }
        }
        return;
    }
    if (!t.isEmpty() && nodePathStartsWith(t.constData(), p.constData()) && p != t) {
        // Refilling can reset the choice, so the index is kept and put back. If the new list is
        // too short for it, the choice left by the refill stands.
        const int n = m_strikeCombo ? m_strikeCombo->currentIndex() : -1;
        updateSizeChoice();
        if (m_strikeCombo) {
            const QSignalBlocker blocker(m_strikeCombo);
            if (n < m_strikeCombo->count())
                m_strikeCombo->setCurrentIndex(n);
        }
        updatePixelGrid();
        return;
    }
    // With no strike shown, a change not handled above may bring the first bitmap, so everything
    // is built up again.
    if (s.isEmpty() || nodePathStartsWith(p.constData(), s.constData()))
        runChain(1);
}

void OTFBitmapFunction::updateViewAttributes(QWidget *widget, bool remove)
{
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(widget);
    if (!view)
        return;
    view->setResizeNotification(!remove);
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    const QRectF r = item->mapRectToScene(item->displayRect());
    const int z = m_zoomSpin ? m_zoomSpin->value() : 20;
    // The zoom value is the share of the view, in percent, left as margin. A cell 800 wide at 20
    // gives f 0.8 and a total width of 1000, so dx is 100 a side. At 100, f is 0 and could not be
    // divided by, hence the test.
    const double f = (100.0 - z) / 100.0;
    if (f <= 0 || r.isEmpty())
        return;
    const double dx = (r.width() / f - r.width()) / 2, dy = (r.height() / f - r.height()) / 2;
    const QRectF wide = r.adjusted(-dx, -dy, dx, dy);
    view->setSceneRect(wide.adjusted(0.005, 0.005, -0.005, -0.005));
    view->applyZoom(&wide, false);
}

void OTFBitmapFunction::exchangeSettings(bool write)
{
    // The zoom and outline keys are those of the first window, so both windows share the stored
    // values.
    if (m_zoomSpin)
        QZOVSettings::exchange(QStringLiteral("/display/bitmap/zoom"), m_zoomSpin, write);
    if (m_outlineCheck)
        QZOVSettings::exchange(QStringLiteral("/display/bitmap/outline"), m_outlineCheck, write);
    // The present value serves as the default, so a missing key leaves m_autofill as it is.
    const QString key = QStringLiteral("/display/bitmap/autofill");
    if (write)
        QZOVSettings::setValue(key, m_autofill);
    else
        m_autofill = QZOVSettings::value(key, m_autofill).toBool();
}

// ---- events

void OTFBitmapFunction::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const int action = mouseActionCode(event);
    if (action != 1 && action != 3)
        return;
    QZOVffFont *f = nullptr;
    int fi = -1, gid = -1;
    QZOVGlyphImage *image = nullptr;
    if (!characterInfo(&f, &fi, &gid) || !bitmapForEdit(&image))
        return;
    QZOVGlyphImage *edited = nullptr;
    const int depth = currentStrikeBitDepth();
    if (image && depth != 1) {
        // Pixels are toggled one bit deep; a deeper strike is shown, not edited.
        postMessage(tr("[ERROR] The strike holds %1 bits per pixel; only one-bit bitmaps can be edited.").arg(depth),
                    true);
        setBitmap(nullptr);
        event->accept();
        return;
    }
    if (image) {
        const double ux = image->unitsPerPixelX(), uy = image->unitsPerPixelY();
        const QPointF at = sceneToCharacter(event->scenePos());
        // floor rather than a plain cast, so that a point left of or above the image gives a
        // negative pixel: 10 units outside at 64 units per pixel is column -1, while a cast would
        // give 0. Rows count down from the top edge.
        const double column = ux > 0 ? std::floor((at.x() - image->left()) / ux) : 0;
        const double row = uy > 0 ? std::floor((image->top() - at.y()) / uy) : 0;
        // Clamped before the conversion, since a double beyond the int range has no defined
        // result. The bounds lie far outside 255, so with a bitmap that has pixels such a click is
        // still refused below.
        const QPoint pixel(int(std::clamp(column, -1024.0, 1024.0)), int(std::clamp(row, -1024.0, 1024.0)));
        // An entry holds at most 255 pixels a side: a toggle that would grow
        // the bitmap past that is refused before the image changes.
        const int w = image->isEmpty() ? 0 : image->width(), h = image->isEmpty() ? 0 : image->height();
        // A bitmap 10 wide becomes 13 wide both for column 12 and for column -3, as it can grow on
        // either side. An empty one becomes 1 x 1 wherever the click lands.
        const int grownW = image->isEmpty() ? 1 : std::max(w, pixel.x() + 1) - std::min(pixel.x(), 0);
        const int grownH = image->isEmpty() ? 1 : std::max(h, pixel.y() + 1) - std::min(pixel.y(), 0);
        if (grownW > 255 || grownH > 255) {
            postMessage(tr("[ERROR] Toggling pixel %1,%2 would make the bitmap of glyph %3 %4 x %5 pixels; an "
                           "embedded bitmap holds at most 255 x 255.")
                            .arg(pixel.x())
                            .arg(pixel.y())
                            .arg(gid)
                            .arg(grownW)
                            .arg(grownH),
                        true);
            setBitmap(nullptr);
            event->accept();
            return;
        }
        edited = new QZOVGlyphImage(*image);
        edited->togglePixel(pixel);
    }
    // The attribute tells the table kind for the duration of setBitmap and is cleared right after,
    // so it does not linger on the file.
    setBitmapKindAttribute();
    setBitmap(edited);
    clearFileAttributes();
    event->accept();
}

// Sorts the drag into glyphs of the shown font or a picture file and keeps the result for
// dropEvent. Only the first URL counts. A file that is already open is not tried as a picture: it
// is accepted if it is the shown file with the same font index and at least one glyph, and refused
// otherwise.
void OTFBitmapFunction::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *mime = event ? event->mimeData() : nullptr;
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) {
        m_droppedGlyphs.clear();
        if (event)
            event->ignore();
        return;
    }
    const QUrl url = mime->urls().first();
    const QString path = url.toLocalFile();
    // The fragment holds the font index and then glyph IDs: 0,12,15 means font 0 with glyphs 12
    // and 15. Glyph entries that are negative or not a number are skipped, and an unreadable index
    // becomes -1.
    const QStringList items = url.fragment().split(QLatin1Char(','));
    bool ok = false;
    int index = -1;
    if (!items.isEmpty() && !items.first().isEmpty()) {
        index = items.first().toInt(&ok);
        if (!ok)
            index = -1;
    }
    m_droppedGlyphs.clear();
    for (int i = 1; i < items.size(); ++i) {
        const int gid = items.at(i).trimmed().toInt(&ok);
        if (ok && gid >= 0)
            m_droppedGlyphs.append(ZOVGid(uint32_t(gid)));
    }
    QZOVffFile *open = path.isEmpty() ? nullptr : findOpenFileNode(path);
    if (open) {
        if (open == fontFileNode() && index == characterFontIndex() && !m_droppedGlyphs.isEmpty()
            && m_droppedGlyphs.first().number() >= 0) {
            setDroppedImage(nullptr);
            event->accept();
            return;
        }
        m_droppedGlyphs.clear();
        setDroppedImage(nullptr);
        event->ignore();
        return;
    }
    m_droppedGlyphs.clear();
    setDroppedImage(nullptr);
    auto *picture = new QImage(path);
    if (picture->isNull()) {
        delete picture;
        event->ignore();
        return;
    }
    setDroppedImage(picture);
    event->accept();
}

void OTFBitmapFunction::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    QGuiApplication::restoreOverrideCursor();
    // Stays empty on success; the first step that fails sets it, and the message is posted once at
    // the end.
    QString reason;
    QZOVffFont *f = nullptr;
    int fi = -1;
    if (!characterInfo(&f, &fi)) {
        reason = tr("font information not available");
    } else {
        int x = 0, y = 0;
        if (!ensureStrike(f, fi, &x, &y))
            reason = tr("size information not available");
        if (reason.isEmpty()) {
            // Glyphs take precedence over a picture. ensureStrike has to come first because it
            // supplies the x and y that both need.
            if (!m_droppedGlyphs.isEmpty())
                reason = renderStrikeGlyphs(f, fi, x, y, m_droppedGlyphs);
            else if (m_droppedImage)
                reason = applyPicture(f, fi, x, y, *m_droppedImage);
            else
                reason = tr("source bitmap not specified");
        }
    }
    if (!reason.isEmpty())
        postError(reason);
    // Freed whether or not the import worked; the glyph list stays until the next drag enters.
    setDroppedImage(nullptr);
    if (event)
        event->accept();
}

void OTFBitmapFunction::postError(const QString &reason)
{
    postMessage(tr("[ERROR] Bitmap import failed, %1.").arg(reason), true);
}

void OTFBitmapFunction::setBitmapKindAttribute()
{
    auto *file = qobject_cast<QZOVffFile *>(fontFileNode());
    if (!file)
        return;
    // Cleared first so that no more than one of the three kinds is set; kind 0 leaves none.
    file->clearAttributes();
    switch (bitmapTableKind()) {
    case 1:
        file->addAttribute("EBAny");
        break;
    case 3:
        file->addAttribute("EBEbdt");
        break;
    case 5:
        file->addAttribute("EBBdat");
        break;
    default:
        break;
    }
}

void OTFBitmapFunction::clearFileAttributes()
{
    if (auto *file = qobject_cast<QZOVffFile *>(fontFileNode()))
        file->clearAttributes();
}

// Without a scroll bar the active window is used, which may be null.
QWidget *OTFBitmapFunction::dialogParent() const
{
    return m_strikeScroll ? m_strikeScroll->window() : QApplication::activeWindow();
}

// True only if the position changed; false covers both a glyph that is missing and one already
// shown. The change runs the chain from 9 before setValue returns, so glyph and metrics have been
// refreshed by then.
bool OTFBitmapFunction::moveToGlyph(int gid)
{
    const int p = findStrikePosition(gid, true);
    if (p == -1 || !m_strikeScroll || p == m_strikeScroll->value())
        return false;
    m_strikeScroll->setValue(p);
    return true;
}
