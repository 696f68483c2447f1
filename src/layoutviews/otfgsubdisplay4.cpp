/*
 * Shows the glyph changes of GSUB lookups of types 1 to 4 by flattening the items of all subtables
 * into one index. setLookup builds that index, sizes the scroll bar to it and selects an entry;
 * setCurrentSubstitution then decodes the entry into m_input and m_output, renews the subtitle and
 * redraws. Changes of ppem or direction skip the decoding and redraw from those two vectors. The
 * writing direction is held by the text view alone, and outside a reload m_current is either -1 or
 * a valid position in m_substitutions.
 */
#include "otfgsubdisplay4.h"

#include "qzovdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovfftextview.h"
#include "qzovnodetypes.h"
#include "qzovsettings.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>

void Ui_OTFGSUBDisplay4::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFGSUBDisplay4"));
    form->resize(600, 440);
    form->setMinimumSize(600, 440);
    auto *top = new QVBoxLayout(form);
    top->setSpacing(2);
    top->setContentsMargins(6, 6, 6, 6);
    m_title_label = new QLabel(form);
    m_title_label->setObjectName(QStringLiteral("m_title_label"));
    QFont font(QStringLiteral("Sans Serif"), 18);
    m_title_label->setFont(font);
    m_title_label->setAlignment(Qt::AlignCenter);
    top->addWidget(m_title_label);
    auto *body = new QHBoxLayout();
    auto *left = new QVBoxLayout();
    auto *row = new QHBoxLayout();
    m_subtitle_label = new QLabel(form);
    m_subtitle_label->setObjectName(QStringLiteral("m_subtitle_label"));
    m_subtitle_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_subtitle_label);
    row->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ppem_label = new QLabel(form);
    m_ppem_label->setObjectName(QStringLiteral("m_ppem_label"));
    row->addWidget(m_ppem_label);
    m_ppem_spinbox = new QSpinBox(form);
    m_ppem_spinbox->setObjectName(QStringLiteral("m_ppem_spinbox"));
    // The range has to be set before the value: a new QSpinBox ends at 99, so 160 would be cut
    // down to 99 if it were set first.
    m_ppem_spinbox->setRange(4, 4000);
    m_ppem_spinbox->setSingleStep(8);
    m_ppem_spinbox->setValue(160);
    row->addWidget(m_ppem_spinbox);
    left->addLayout(row);
    m_text_view = new QZOVffTextView(form);
    m_text_view->setObjectName(QStringLiteral("m_text_view"));
    left->addWidget(m_text_view);
    body->addLayout(left);
    m_text_scroll = new QScrollBar(Qt::Vertical, form);
    m_text_scroll->setObjectName(QStringLiteral("m_text_scroll"));
    m_text_scroll->setFocusPolicy(Qt::StrongFocus);
    // An empty range pins the bar to 0 until setLookup sizes it for the substitutions found.
    m_text_scroll->setRange(0, 0);
    body->addWidget(m_text_scroll);
    top->addLayout(body);
    retranslateUi(form);
}

void Ui_OTFGSUBDisplay4::retranslateUi(QWidget *)
{
    m_title_label->setText(QCoreApplication::translate("OTFGSUBDisplay4", "Substitution Lookup"));
    m_subtitle_label->setText(QCoreApplication::translate("OTFGSUBDisplay4", "Subtable information display."));
    m_ppem_label->setText(QCoreApplication::translate("OTFGSUBDisplay4", "ppem:"));
}

OTFGSUBDisplay4::OTFGSUBDisplay4(QWidget *parent, Qt::WindowFlags flags) : OTFLookupDisplay(parent, flags)
{
    setupUi(this);
    // Settings are read before the signals are connected, so a restored ppem causes no redraw
    // while there is no lookup yet.
    readSettings();
    connect(m_ppem_spinbox, &QSpinBox::valueChanged, this, &OTFGSUBDisplay4::updateTextView);
    connect(m_text_scroll, &QScrollBar::valueChanged, this, &OTFGSUBDisplay4::setCurrentSubstitution);
}

OTFGSUBDisplay4::~OTFGSUBDisplay4() = default;

QZOV::WritingDirection OTFGSUBDisplay4::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

void OTFGSUBDisplay4::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/layout/substitution/ppem"), m_ppem_spinbox, write);
}

// The types 1 to 4 are the cases that loadSubstitution can decode; a type added there has to be
// admitted here as well.
bool OTFGSUBDisplay4::acceptsLookup() const
{
    return OTFLookupDisplay::acceptsLookup() && m_layoutKind == 2 && m_lookupType >= 1 && m_lookupType <= 4;
}

void OTFGSUBDisplay4::setLookup(QZOVffNode *lookupList)
{
    OTFLookupDisplay::setLookup(lookupList);
    m_title_label->setText(lookupTitle());
    // Collecting comes first because the slider range is taken from the new count. It also resets
    // m_current to -1, so the selection below reloads even if the slider value is the same as for
    // the previous lookup.
    collectSubstitutions();
    setupIndexSlider(m_text_scroll, substitutionCount());
    setCurrentSubstitution(m_text_scroll->value());
    if (m_subtables.hasListNode())
        show();
}

void OTFGSUBDisplay4::setCurrentSubstitution(int k)
{
    // This test runs before the range check, so for an empty lookup the slider value 0 gets past
    // it (0 is not -1), is mapped to -1 and clears the glyphs and subtitle of the previous lookup.
    if (k == m_current)
        return;
    if (k < 0 || k >= substitutionCount())
        k = -1;
    m_current = k;
    loadSubstitution();
    updateSubtitle();
    updateTextView();
}

void OTFGSUBDisplay4::setDirection(QZOV::WritingDirection direction)
{
    // Ends the echo when two displays have directionChanged connected to each other's
    // setDirection.
    if (direction == this->direction())
        return;
    m_text_view->setDirection(int(direction));
    updateTextView();
    emit directionChanged(direction);
}

// Flattens the subtables into (subtable, item) pairs. With 3 items in subtable 0 and 2 in subtable
// 1 the list is (0,0) (0,1) (0,2) (1,0) (1,1), so index 3 means the first item of subtable 1.
void OTFGSUBDisplay4::collectSubstitutions()
{
    m_substitutions.clear();
    for (int s = 0, n = m_subtables.itemCount(); s < n; ++s) {
        const int count = m_subtables.childXNode(s, layoutKey()).itemCount();
        for (int i = 0; i < count; ++i)
            m_substitutions.emplace_back(s, i);
    }
    m_current = -1;
}

void OTFGSUBDisplay4::loadSubstitution()
{
    m_input.clear();
    m_output.clear();
    if (m_current < 0)
        return;
    const auto [s, i] = m_substitutions[size_t(m_current)];
    QZOVffList *list = m_subtables.childXNode(s, layoutKey()).listItem(i);
    if (!list)
        return;
    // With a list name, the values are fields of that list's children, as for the GIDs in
    // Component. Without one, the named field sits directly in the item and no child name is
    // passed on.
    const auto values = [list](std::vector<int> &out, const char *listName, const char *name) {
        collectChildValues(out, listName ? list->findNode(listName, 3) : list->findNode(name, 3), listName ? name : nullptr,
                           false);
    };
    switch (m_lookupType) {
    case 1:
        values(m_input, nullptr, "GID");
        values(m_output, nullptr, "SUB");
        break;
    case 2:
        values(m_input, nullptr, "GID");
        values(m_output, "Sequence", "GID");
        break;
    case 3:
        values(m_input, nullptr, "GID");
        values(m_output, "Alternate", "GID");
        break;
    case 4:
        values(m_input, "Component", "GID");
        values(m_output, nullptr, "LigGlyph");
        break;
    default:
        break;
    }
}

void OTFGSUBDisplay4::updateSubtitle()
{
    if (m_current < 0) {
        m_subtitle_label->setText(
            QCoreApplication::translate("OTFGSUBDisplay4", "Substitution information not available."));
        return;
    }
    const auto [s, i] = m_substitutions[size_t(m_current)];
    QZOVffList *list = m_subtables.childXNode(s, layoutKey()).listItem(i);
    m_subtitle_label->setText(QStringLiteral("(%1,%2) ").arg(s).arg(i) + (list ? dictNodeComment(list) : QString()));
}

void OTFGSUBDisplay4::updateTextView()
{
    m_text_view->beginUpdate();
    const int dir = int(direction());
    // Exactly one of the bits 0x20 and 0x40 is set afterwards. From 0xA400A1 the mask leaves
    // 0xA40081, which becomes 0xA400C1 for direction 3 and 0xA400A1 again for the others.
    const int flags = (m_showFlags & ~0x60) | (dir == 3 ? 0x40 : 0x20);
    const double size = m_ppem_spinbox->value();
    QZOVffNode *file = m_xnode.owner();
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    const struct {
        const std::vector<int> &glyphs;
        const QColor &color;
    } rows[] = {{m_input, m_inputColor}, {m_output, m_outputColor}};
    m_text_view->setRowCount(2);
    for (int r = 0; r < 2; ++r) {
        m_text_view->setItemCount(r, int(rows[r].glyphs.size()));
        for (int j = 0; j < int(rows[r].glyphs.size()); ++j) {
            m_text_view->ensureItem(r, j);
            if (!m_text_view->beginItemUpdate(r, j))
                continue;
            m_text_view->setCharacter(r, j, file, fontIndex, unsigned(rows[r].glyphs[size_t(j)]), size, size, 0, 0,
                                      0, 0, flags, rows[r].color, 0);
            m_text_view->endItemUpdate(r, j);
        }
    }
    // The input row stays at the origin. For direction 3 the output row is shifted by the width
    // factor, otherwise along the other axis by the height factor; both shifts grow with the ppem.
    m_text_view->setRowPosition(0, 0, 0);
    if (dir == 3)
        m_text_view->setRowPosition(1, size * m_widthFactor, 0);
    else
        m_text_view->setRowPosition(1, 0, size * m_heightFactor);
    m_text_view->endUpdate();
}
