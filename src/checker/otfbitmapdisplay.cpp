/*
 * Shows one embedded bitmap glyph and keeps font, table, size and glyph position in step. The
 * controls for these end up in runChain, which redoes the refresh steps from a given number on,
 * because later steps read what earlier ones set: the table combo gives the kind, the size table
 * and size combo give the strike, and the scroll bar position gives the glyph. Steps 9 to 11 run
 * each time. The scroll bar holds the position, and the glyph spin box moves it or follows it.
 */
#include "otfbitmapdisplay.h"

#include "nodepath.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffebdtnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovsettings.h"

#include <QSignalBlocker>

namespace {
// The order must match the edits array in runChain; the strings are the node names below an
// entry's metrics.
const char *const kMetricNames[8] = {"width",       "height",       "horiBearingX", "horiBearingY",
                                     "horiAdvance", "vertBearingX", "vertBearingY", "vertAdvance"};
}

OTFBitmapDisplay::OTFBitmapDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    readSettings();
    m_CharWidget->setZoomIndex(20);
    m_CharWidget->setShowOutline(true);
    // The connections are made only further down, so the values now in the zoom and outline
    // controls are passed on by hand.
    m_CharWidget->setZoomIndex(m_zoom_spinbox->value());
    m_CharWidget->setShowOutline(m_outline_checkbox->isChecked());
    QZOVCharSettings settings = m_CharWidget->charSettings();
    settings.setGuideFlag(true, 0x4);
    m_CharWidget->setCharSettings(settings);
    connect(m_ttc_combo, &QComboBox::activated, this, &OTFBitmapDisplay::setFontIndex);
    connect(m_ebdtbdat_combo, &QComboBox::activated, this, &OTFBitmapDisplay::setEbdtBdatIndex);
    connect(m_size_combo, &QComboBox::activated, this, &OTFBitmapDisplay::setSizeIndex);
    connect(m_strike_scroll, &QScrollBar::valueChanged, this, &OTFBitmapDisplay::setStrikeIndex);
    connect(m_gid_spinbox, &QSpinBox::valueChanged, this, &OTFBitmapDisplay::setNextGID);
    connect(m_zoom_spinbox, &QSpinBox::valueChanged, m_CharWidget, &QZOVffCharWidget::setZoomIndex);
    connect(m_outline_checkbox, &QCheckBox::toggled, m_CharWidget, &QZOVffCharWidget::setShowOutline);
}

OTFBitmapDisplay::~OTFBitmapDisplay() = default;

void OTFBitmapDisplay::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/bitmap/zoom"), m_zoom_spinbox, write);
    QZOVSettings::exchange(QStringLiteral("/display/bitmap/outline"), m_outline_checkbox, write);
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/bitmap/geometry"), this, write);
    OTFDisplay::exchangeSettings(write);
}

QZOVffNode *OTFBitmapDisplay::fileNode() const
{
    return QZOVffOTF::fileOf(m_CharWidget->fontNode());
}

int OTFBitmapDisplay::fontIndex() const
{
    return m_CharWidget->fontIndex();
}

// Two entries mean a choice between both tables, with kind 5 listed first, so the result hangs on
// the order in which fillBitmapTableCombo adds them.
int OTFBitmapDisplay::bitmapTableKind() const
{
    if (m_ebdtbdat_combo->count() == 2)
        return m_ebdtbdat_combo->currentIndex() == 0 ? 5 : 3;
    return m_ebdtbdat_combo->count() == 1 ? 1 : 0;
}

int OTFBitmapDisplay::currentStrikeGid() const
{
    bool ok = false;
    const int gid = m_strike.itemIntValue(m_strike_scroll->value(), "GID", &ok);
    return ok ? gid : -1;
}

// Walks one entry at a time from the current position and relies on ascending glyph IDs. For IDs
// 3, 5 and 9, a search for 6 ends on 9 when it comes from 3, but on 5 when it comes from 9. A
// target past either end stops at that end, and an unreadable entry gives -1.
int OTFBitmapDisplay::findStrikePosition(int target) const
{
    int p = m_strike_scroll->value();
    const int count = m_strike.itemCount();
    auto gidAt = [this](int position) {
        bool ok = false;
        const int gid = m_strike.itemIntValue(position, "GID", &ok);
        return ok ? gid : -1;
    };
    int cur = gidAt(p);
    if (count <= 0 || cur == -1 || target == -1 || target == cur)
        return p;
    if (cur < target) {
        while (cur != -1 && cur < target && p < count - 1)
            cur = gidAt(++p);
    } else {
        while (cur != -1 && target < cur && p > 0)
            cur = gidAt(--p);
    }
    return cur == -1 ? -1 : p;
}

void OTFBitmapDisplay::setOTF(QZOVffOTF *file, uint index)
{
    setDisplayTitle(this, tr("Bitmap Viewer"), file);
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(index));
    m_ttc_groupbox->setVisible(m_ttc_combo->count() > 1);
    m_CharWidget->setFontInfo(file, index);
    runChain(1);
    // Drops every connection from the file to this window; connections to the window's child
    // objects are not affected.
    if (file)
        disconnect(file, nullptr, this, nullptr);
}

void OTFBitmapDisplay::setFontIndex(int index)
{
    m_CharWidget->setFontIndex(uint(index));
    runChain(1);
}

void OTFBitmapDisplay::setEbdtBdatIndex()
{
    runChain(2);
}

void OTFBitmapDisplay::setSizeIndex()
{
    runChain(5);
}

void OTFBitmapDisplay::setStrikeIndex()
{
    runChain(9);
}

void OTFBitmapDisplay::setNextGID(int gid)
{
    const int p = findStrikePosition(gid);
    // Moving the scroll bar runs the chain from 9, which writes the glyph really found back into
    // the spin box.
    if (p != -1 && p != m_strike_scroll->value())
        m_strike_scroll->setValue(p);
}

void OTFBitmapDisplay::runChain(int first)
{
    QZOVffNode *file = fileNode();
    const int index = fontIndex();
    if (first <= 1)
        fillBitmapTableCombo(m_ebdtbdat_combo, m_ebdtbdat_label, file, index);
    const int kind = bitmapTableKind();
    if (first <= 2) {
        QZOVCharSettings settings = m_CharWidget->charSettings();
        // The two bits exclude each other, so both are cleared before one is set.
        int flags = settings.showFlags() & ~0x3000000;
        flags |= kind == 5 ? 0x2000000 : 0x1000000;
        settings.setShowFlags(flags);
        m_CharWidget->setCharSettings(settings);
    }
    if (first <= 3) {
        QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(file, index);
        QZOVffNode *location = font ? QZOVffOTF::bitmapLocationNode(font, kind) : nullptr;
        if (location) {
            m_sizeTable.assignNode(location);
            m_sizeTable.setChildPath("bitmapSizeTable");
        }
        if (!location || !m_sizeTable.isValid())
            m_sizeTable.clear();
    }
    if (first <= 4)
        fillStrikeCombo(m_size_combo, m_size_label, file, index, kind);
    // Read only after step 4, which may have refilled the combo.
    const int n = m_size_combo->currentIndex();
    if (first <= 5) {
        bool okX = false, okY = false;
        const int x = m_sizeTable.itemIntValue(n, "ppemX", &okX);
        const int y = m_sizeTable.itemIntValue(n, "ppemY", &okY);
        // If either size can't be read, the previous grid and pixel size stay.
        if (n >= 0 && okX && okY) {
            const int32_t grid[7] = {2, 0, 0, x, y, 1, 0};
            m_CharWidget->setGridData(grid);
            m_CharWidget->setPixelSize(x, y);
        }
    }
    if (first <= 6) {
        if (n < 0 || m_sizeTable.isNull())
            m_strike.clear();
        else
            m_strike = m_sizeTable.childXNode(n, "strike");
    }
    if (first <= 7) {
        const int c = m_strike.isNull() ? 0 : m_strike.itemCount();
        // A smaller maximum can pull the value down, and without the blocker that would start a
        // nested run from step 9.
        const QSignalBlocker blocker(m_strike_scroll);
        m_strike_scroll->setMaximum(c < 2 ? 0 : c - 1);
        m_strike_scroll->setVisible(c > 1);
    }
    if (first <= 8) {
        const int c = m_strike.isNull() ? 0 : m_strike.itemCount();
        bool okFirst = false, okLast = false;
        const int low = c > 0 ? m_strike.itemIntValue(0, "GID", &okFirst) : 0;
        const int high = c > 0 ? m_strike.itemIntValue(c - 1, "GID", &okLast) : 0;
        const QSignalBlocker blocker(m_gid_spinbox);
        if (okFirst && okLast)
            m_gid_spinbox->setRange(low, high);
        // A strike with a single glyph leaves nothing to choose, so the box is disabled.
        m_gid_spinbox->setEnabled(okFirst && okLast && low < high);
    }
    // This is -1 when the strike is empty or unreadable; the cast to uint below then passes
    // 4294967295.
    const int g = currentStrikeGid();
    // 9: the glyph, with its name and notes.
    m_CharWidget->setCharInfo(uint(g));
    QString name;
    if (QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(file, index))
        font->glyphNameInfo(name, g, true);
    m_CharWidget->setGlyphName(name);
    // 10: the spin box follows without moving the strike again.
    if (g >= 0) {
        const QSignalBlocker blocker(m_gid_spinbox);
        m_gid_spinbox->setValue(g);
    }
    // 11: the metric fields are bound to the shown entry.
    deleteChildMediators(this);
    QLineEdit *const edits[8] = {m_width_edit,       m_height_edit,       m_horiBearingX_edit, m_horiBearingY_edit,
                                 m_horiAdvance_edit, m_vertBearingX_edit, m_vertBearingY_edit, m_vertAdvance_edit};
    if (!m_strike.isNull() && m_strike.itemCount() > 0) {
        // For position 4 this is the strike's path with index 4, followed by /metrics/, to which
        // each name is added.
        const QByteArray base = nodePathAppendIndex(QByteArray(m_strike.path()), unsigned(m_strike_scroll->value()))
                                + "/metrics/";
        for (int i = 0; i < 8; ++i) {
            QZOVffXNode ref;
            ref.setOwnerAndPath(m_strike.owner(), (base + kMetricNames[i]).toStdString());
            watchValue(this, ref, edits[i]);
        }
    } else {
        for (QLineEdit *e : edits)
            e->clear();
    }
}
