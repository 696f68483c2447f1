/*
 * Shows the pairs of a 'kern' subtable in a node table and draws the selected pair twice, without
 * and with its kerning. Control runs in one direction: setOTF takes the file, setFontIndex the
 * font in it, setSubtableIndex the pair list, and updateTextView the drawing, each step ending by
 * calling the next. The node table comes from a service that may be absent; the cells then get no
 * glyph.
 */
#include "otfkerndisplay.h"

#include "qzovffdisplayhelpers.h"
#include "qzovffcharacter.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovnodetableservices.h"
#include "qzovsettings.h"

#include <QColor>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

OTFKernDisplay::OTFKernDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    if (QZOVNodeTableServices *services = QZOVNodeTableServices::instance()) {
        auto *layout = new QVBoxLayout(m_table_frame);
        layout->setContentsMargins(0, 0, 0, 0);
        m_table_widget = services->createNodeTable(m_table_frame);
        if (m_table_widget) {
            layout->addWidget(m_table_widget);
            // String-based connection, matched by name at run time: renaming the signal or the
            // slot still compiles but breaks the link.
            connect(m_table_widget, SIGNAL(selectionChanged()), this, SLOT(updateTextView()));
        }
    }
    readSettings();
    m_showFlags = 0xA400A1 | QZOVCharSettings::ShowWindingFill;
    setOTF(nullptr, 0);
    connect(m_ttc_combo, &QComboBox::activated, this, &OTFKernDisplay::setFontIndex);
    connect(m_subtable_combo, &QComboBox::activated, this, &OTFKernDisplay::setSubtableIndex);
    connect(m_ppem_spinbox, &QSpinBox::valueChanged, this, &OTFKernDisplay::updateTextView);
    // Connected once to the member itself; setFontIndex assigns into that same object, so these
    // connections outlast a change of font.
    connect(&m_kernList, qOverload<>(&QZOVffXNode::formatChanged), this, &OTFKernDisplay::watchFormat);
    connect(&m_kernList, &QZOVffXNode::droppedOwner, this, &QWidget::close);
}

OTFKernDisplay::~OTFKernDisplay() = default;

QZOV::WritingDirection OTFKernDisplay::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

void OTFKernDisplay::setDirection(QZOV::WritingDirection direction)
{
    m_text_view->setDirection(int(direction));
    updateTextView();
    // Sends the direction read back from the view, not the argument, and does so even when nothing
    // changed.
    emit directionChanged(this->direction());
}

void OTFKernDisplay::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/kern/ppem"), m_ppem_spinbox, write);
    QZOVSettings::exchangeGeometry(QStringLiteral("/display/kern/geometry"), this, write);
    QZOVSettings::exchangeSplitter(QStringLiteral("/display/kern/splitter"), m_splitter, write);
}

void OTFKernDisplay::watchFormat()
{
    updateTextView();
}

void OTFKernDisplay::setOTF(QZOVffOTF *file, uint fontIndex)
{
    setDisplayTitle(this, tr("'kern' Table Viewer"), file);
    // The QPointer turns null once the file node is destroyed, so the callback never holds a stale
    // pointer.
    followFilePath(this, file, [this, f = QPointer<QZOVffOTF>(file)] {
        setDisplayTitle(this, tr("'kern' Table Viewer"), f.data());
    });
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(fontIndex));
    QZOVffFont *font = QZOVff::toFont(file);
    m_ttc_group->setVisible(font && font->fontCount() > 1);
    // Must come before setFontIndex, which finds the file through the owner of m_xnode.
    m_xnode.setPath(file, "/");
    setFontIndex(int(fontIndex));
}

void OTFKernDisplay::setFontIndex(int index)
{
    QZOVffNode *file = m_xnode.owner() ? m_xnode.owner()->fileNode() : nullptr;
    QZOVffOTFMainNode *font = file ? QZOVffOTF::fontNodeOf(file, std::max(index, 0)) : nullptr;
    if (font) {
        m_xnode = QZOVffXNode(font);
        m_kernList = m_xnode.childXNode("kern/List");
    } else {
        // m_xnode stays as it was, so a later choice can still reach the file.
        m_kernList = QZOVffXNode();
    }
    fillSubtableCombo();
    setSubtableIndex(m_subtable_combo->currentIndex());
}

void OTFKernDisplay::fillSubtableCombo()
{
    const QSignalBlocker blocker(m_subtable_combo);
    m_subtable_combo->clear();
    const int n = m_kernList.node() ? std::max(m_kernList.itemCount(), 0) : 0;
    for (int i = 0; i < n; ++i)
        m_subtable_combo->addItem(tr("Subtable %1").arg(i));
    if (n > 0)
        m_subtable_combo->setCurrentIndex(0);
    // A single subtable leaves nothing to choose.
    m_subtable_combo->setEnabled(n >= 2);
}

void OTFKernDisplay::setSubtableIndex(int index)
{
    if (index >= 0 && m_kernList.node())
        m_pairs = m_kernList.childXNode(index, "KerningPairs");
    else
        m_pairs = QZOVffXNode();
    QZOVNodeTableServices *services = QZOVNodeTableServices::instance();
    if (services && m_table_widget) {
        // Also called with an empty node, after a font without subtables was chosen.
        services->showNode(m_table_widget, m_pairs);
        if (m_pairs.node())
            services->selectItems(m_table_widget, m_pairs.node()->nodePath(), 0, 0);
    }
    // Needed even after selectItems, since without pairs or a table nothing gets selected and the
    // old pair would remain drawn.
    updateTextView();
}

void OTFKernDisplay::updateTextView()
{
    int left = -1, right = -1, value = 0;
    QZOVffNode *file = m_pairs.owner() ? m_pairs.owner()->fileNode() : nullptr;
    const int fontIndex = m_xnode.node() ? std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0) : 0;
    const double s = m_ppem_spinbox->value();
    QZOVNodeTableServices *services = QZOVNodeTableServices::instance();
    if (services && m_table_widget && m_pairs.node()) {
        const QZOVffSelection sel = services->selection(m_table_widget);
        const ZOVIndexSelection &ranges = sel.indices();
        // Exactly one selected pair counts: a range 3 to 3 passes, 3 to 4 leaves both glyphs at
        // -1.
        if (sel.hasRange() && ranges.rangeCount() == 1 && ranges.rangeFirst(0) == ranges.rangeLast(0)) {
            const int i = int(ranges.rangeFirst(0));
            bool okLeft = false, okRight = false, okValue = false;
            const int l = m_pairs.childXNode(i, "left").intValue(&okLeft);
            const int r = m_pairs.childXNode(i, "right").intValue(&okRight);
            const int v = m_pairs.childXNode(i, "value").intValue(&okValue);
            // Both glyphs must be readable, while an unreadable value merely counts as 0.
            if (okLeft && okRight) {
                left = l;
                right = r;
                value = okValue ? v : 0;
            }
        }
    }
    m_left = left;
    m_right = right;
    m_value = value;
    QZOVffItemText *text = m_text_view->itemText();
    const auto gid = [](int g) { return g < 0 ? QZOVffCharacter::NoGlyph : uint32_t(g); };
    // Row 0 is the plain pair in grey, row 1 the kerned one in black. With a value of -80 only the
    // left cell of row 1 gets xAdvance -80; the others get 0.
    struct Cell {
        int row, column, glyph;
        double xAdvance;
        bool labelled;
        QColor color;
        double z;
    } cells[] = {
        {0, 0, left, 0, true, QColor(192, 192, 192, 180), 0},
        {0, 1, right, 0, false, QColor(192, 192, 192, 180), 0},
        {1, 0, left, double(value), false, QColor(0, 0, 0, 180), 1},
        {1, 1, right, 0, true, QColor(0, 0, 0, 180), 1},
    };
    for (const Cell &c : cells) {
        text->ensureItem(c.row, c.column);
        if (!text->beginItemUpdate(c.row, c.column))
            continue;
        // Labels sit on one diagonal, top left and bottom right. Elsewhere the 0xA0 bits are
        // cleared, so a low byte of 0xA1 becomes 0x01.
        const int flags = c.labelled ? (m_showFlags | 0xA0) : (m_showFlags & ~0xA0);
        text->setCharacter(c.row, c.column, file, fontIndex, gid(c.glyph), s, s, 0, 0, c.xAdvance, 0, flags, c.color,
                           c.z);
        text->endItemUpdate(c.row, c.column);
    }
    // Both rows get the same position, so the pairs overlap and the kerning shows as the offset
    // between them.
    text->setRowPosition(0, 0, 0);
    text->setRowPosition(1, 0, 0);
    text->layout();
}
