/*
 * Shows a contextual or chaining lookup as two rows of glyphs: row 0 has the backtrack, input and
 * lookahead of one context, row 1 has what the nested lookups make of the input in its place.
 * setLookup() lists the contexts and the scroll bar picks one. setCurrentContext() then resolves
 * its nodes, collects the glyph choices, fills the grids and draws the rows, in that order, since
 * the later steps read what the earlier ones stored. Choosing an input glyph runs the lookups
 * again on the glyphs in row 0. m_string keeps the result between these calls.
 */
#include "otfcontextualdisplay.h"

#include "qzovdisplay.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovlookupengine.h"
#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>

#include <algorithm>

namespace {

QString trContext(const char *text)
{
    return QCoreApplication::translate("OTFContextualDisplay", text);
}

QGroupBox *glyphGroup(QWidget *form, const char *name, QBoxLayout *into)
{
    auto *group = new QGroupBox(form);
    group->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    into->addWidget(group);
    return group;
}

// A reference to a node that exists, else a null one.
QZOVffXNode existing(const QZOVffXNode &ref)
{
    // Turns a reference that leads nowhere into a null one, so the isNull() test in
    // updateGlyphChoiceGrids() is enough to find a sequence the rule lacks.
    return ref.isValid() ? ref : QZOVffXNode();
}

} // namespace

void Ui_OTFContextualDisplay::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFContextualDisplay"));
    form->resize(640, 400);
    form->setMinimumSize(640, 400);
    auto *top = new QHBoxLayout(form);
    top->setSpacing(4);
    top->setContentsMargins(6, 6, 6, 6);
    auto *left = new QVBoxLayout();
    m_title_label = new QLabel(form);
    m_title_label->setObjectName(QStringLiteral("m_title_label"));
    m_title_label->setFont(QFont(QStringLiteral("Sans Serif"), 18));
    m_title_label->setAlignment(Qt::AlignCenter);
    left->addWidget(m_title_label);
    auto *row = new QHBoxLayout();
    auto *textColumn = new QVBoxLayout();
    m_subtitle_label = new QLabel(form);
    m_subtitle_label->setObjectName(QStringLiteral("m_subtitle_label"));
    m_subtitle_label->setAlignment(Qt::AlignCenter);
    textColumn->addWidget(m_subtitle_label);
    m_text_view = new QZOVffTextView(form);
    m_text_view->setObjectName(QStringLiteral("m_text_view"));
    textColumn->addWidget(m_text_view);
    row->addLayout(textColumn);
    m_text_scroll = new QScrollBar(Qt::Vertical, form);
    m_text_scroll->setObjectName(QStringLiteral("m_text_scroll"));
    m_text_scroll->setFocusPolicy(Qt::StrongFocus);
    m_text_scroll->setRange(0, 0);
    row->addWidget(m_text_scroll);
    left->addLayout(row);
    top->addLayout(left, 1);
    auto *right = new QVBoxLayout();
    m_zoom_group = new QGroupBox(form);
    m_zoom_group->setObjectName(QStringLiteral("m_zoom_group"));
    auto *zoom = new QHBoxLayout(m_zoom_group);
    zoom->setContentsMargins(4, 4, 4, 4);
    m_ppem_spinbox = new QSpinBox(m_zoom_group);
    m_ppem_spinbox->setObjectName(QStringLiteral("m_ppem_spinbox"));
    m_ppem_spinbox->setRange(4, 4000);
    m_ppem_spinbox->setSingleStep(8);
    m_ppem_spinbox->setValue(160);
    zoom->addWidget(m_ppem_spinbox);
    right->addWidget(m_zoom_group);
    right->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_backtrack_groupbox = glyphGroup(form, "m_backtrack_groupbox", right);
    m_input_groupbox = glyphGroup(form, "m_input_groupbox", right);
    m_lookahead_groupbox = glyphGroup(form, "m_lookahead_groupbox", right);
    top->addLayout(right);
    retranslateUi(form);
}

void Ui_OTFContextualDisplay::retranslateUi(QWidget *)
{
    m_title_label->setText(trContext("Contextual Lookup"));
    m_subtitle_label->setText(trContext("Subtable information display."));
    m_zoom_group->setTitle(trContext("ppem"));
    m_backtrack_groupbox->setTitle(trContext("Backtrack"));
    m_input_groupbox->setTitle(trContext("Input"));
    m_lookahead_groupbox->setTitle(trContext("Lookahead"));
}

OTFContextualDisplay::OTFContextualDisplay(QWidget *parent, Qt::WindowFlags flags)
    : OTFLookupDisplay(parent, flags), m_string(LayoutGlyphStringNew())
{
    setupUi(this);
    // Runs before the signals are connected, so a ppem change made here calls no slot.
    readSettings();
    connect(m_ppem_spinbox, &QSpinBox::valueChanged, this, &OTFContextualDisplay::updateTextView);
    connect(m_text_scroll, &QScrollBar::valueChanged, this, &OTFContextualDisplay::setCurrentContext);
}

OTFContextualDisplay::~OTFContextualDisplay()
{
    LayoutGlyphStringFree(&m_string);
}

QZOV::WritingDirection OTFContextualDisplay::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

void OTFContextualDisplay::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/layout/context/ppem"), m_ppem_spinbox, write);
}

// Kind 1 is GPOS with types 7 and 8, kind 2 is GSUB with types 5 and 6; the higher type of each
// pair is the chaining form, which ruleKey() tells apart.
bool OTFContextualDisplay::acceptsLookup() const
{
    return OTFLookupDisplay::acceptsLookup() &&
           ((m_layoutKind == 1 && (m_lookupType == 7 || m_lookupType == 8)) ||
            (m_layoutKind == 2 && (m_lookupType == 5 || m_lookupType == 6)));
}

const char *OTFContextualDisplay::ruleKey() const
{
    const bool chaining = (m_layoutKind == 1 && m_lookupType == 8) || (m_layoutKind == 2 && m_lookupType == 6);
    return chaining ? "ChainContextRule" : "ContextRule";
}

void OTFContextualDisplay::setLookup(QZOVffNode *lookupList)
{
    OTFLookupDisplay::setLookup(lookupList);
    m_title_label->setText(lookupTitle());
    // The contexts are listed first, as the slider is sized by their number. If sizing moves the
    // slider, its signal already shows the context and the direct call returns at once; if the
    // value stays the same, the direct call draws it.
    collectContexts();
    setupIndexSlider(m_text_scroll, int(m_contexts.size()));
    setCurrentContext(m_text_scroll->value());
    if (m_subtables.hasListNode())
        show();
}

void OTFContextualDisplay::collectContexts()
{
    m_contexts.clear();
    // A format 2 subtable gives one entry per class rule, a format 3 subtable gives one in all: 3
    // class rules followed by a format 3 subtable make entries 0 to 3, and slider position 3 is
    // the format 3 subtable. Other formats post a message and add no entry.
    for (int s = 0, n = m_subtables.itemCount(); s < n; ++s) {
        const int format = subtableFormat(s);
        const int kind = format >= 1 && format <= 3 ? format : 0;
        switch (kind) {
        case 2: {
            const int rules = m_subtables.childXNode(s, layoutKey()).childXNode("ClassRules").itemCount();
            for (int i = 0; i < rules; ++i)
                m_contexts.push_back({s, format, i, 2});
            break;
        }
        case 3:
            m_contexts.push_back({s, format, -1, 3});
            break;
        case 1:
            postMessage(trContext("[NOTE] Glyph based (chaining) contextual lookup not yet supported."), true);
            break;
        default:
            postMessage(trContext("[WARNING] Unknown Context type in %1 Lookup #%2 Subtable #%3")
                            .arg(m_layoutKind == 1 ? QStringLiteral("GPOS") : QStringLiteral("GSUB"))
                            .arg(m_lookupIndex)
                            .arg(s),
                        true);
            break;
        }
    }
    // The old index belongs to the previous list. If it were kept, setCurrentContext() could take
    // the same number for no change and leave the old glyphs on show.
    m_current = -1;
}

void OTFContextualDisplay::setCurrentContext(int k)
{
    // Compared before the range check, so that with an empty list and a slider at 0 the call goes
    // on with -1 and clears what the last lookup left.
    if (k == m_current)
        return;
    if (k < 0 || size_t(k) >= m_contexts.size())
        k = -1;
    m_current = k;
    updateSubtitle();
    resolveRuleNodes();
    collectGlyphChoices();
    updateGlyphChoiceGrids();
    updateContextString();
}

void OTFContextualDisplay::updateSubtitle()
{
    if (m_current < 0) {
        m_subtitle_label->setText(trContext("Subtable information not available."));
        return;
    }
    const ContextEntry &c = m_contexts[size_t(m_current)];
    QString text = QStringLiteral("%1#%2, %3 %4 ")
                       .arg(QStringLiteral("SubTable"))
                       .arg(c.subtable)
                       .arg(QString::fromLatin1(formatKey()))
                       .arg(c.format);
    if (c.kind == 2)
        text += trContext("(glyph class based), %1#%2.").arg(QStringLiteral("ClassRules")).arg(c.classRule);
    else
        text += trContext("(glyph coverage based).");
    m_subtitle_label->setText(text);
}

void OTFContextualDisplay::resolveRuleNodes()
{
    // Cleared first, so that no reference of the previous context survives where the new one sets
    // none: a format 3 context has no coverage or class definitions here.
    for (QZOVffXNode *ref : {&m_coverage, &m_backtrackClassDef, &m_inputClassDef, &m_lookaheadClassDef,
                             &m_backtrackSequence, &m_inputSequence, &m_lookaheadSequence, &m_lookupRecords})
        ref->clear();
    if (m_current < 0)
        return;
    const ContextEntry &c = m_contexts[size_t(m_current)];
    const QZOVffXNode body = m_subtables.childXNode(c.subtable, layoutKey());
    // In format 3 the sequences and lookup records hang directly from the subtable body, in format
    // 2 from the chosen rule under ClassRules.
    QZOVffXNode rule = body;
    if (c.kind == 2) {
        m_coverage = existing(body.childXNode("Coverage"));
        m_backtrackClassDef = existing(body.childXNode("BacktrackClassDef"));
        m_inputClassDef = existing(body.childXNode("InputClassDef"));
        m_lookaheadClassDef = existing(body.childXNode("LookaheadClassDef"));
        rule = body.childXNode("ClassRules").childXNode(c.classRule, ruleKey());
    }
    m_backtrackSequence = existing(rule.childXNode("Backtrack"));
    m_inputSequence = existing(rule.childXNode("Input"));
    m_lookaheadSequence = existing(rule.childXNode("Lookahead"));
    m_lookupRecords = existing(rule.childXNode("Lookup"));
}

void OTFContextualDisplay::collectGlyphChoices()
{
    m_backtrack.clear();
    m_input.clear();
    m_lookahead.clear();
    if (m_current < 0)
        return;
    // A failing fill keeps the positions it reached; the later ones stay
    // empty and their cells show no glyph.
    if (m_contexts[size_t(m_current)].kind == 2) {
        // The coverage goes with the input alone, because in OpenType it limits the first input
        // glyph, while the class sequence starts at the second. Backtrack is the one sequence
        // marked true; OpenType stores it from the input outward.
        classSequenceGlyphs(m_backtrack, m_backtrackSequence, m_backtrackClassDef, QZOVffXNode(), true);
        classSequenceGlyphs(m_input, m_inputSequence, m_inputClassDef, m_coverage, false);
        classSequenceGlyphs(m_lookahead, m_lookaheadSequence, m_lookaheadClassDef, QZOVffXNode(), false);
    } else {
        coverageSequenceGlyphs(m_backtrack, m_backtrackSequence, true);
        coverageSequenceGlyphs(m_input, m_inputSequence, false);
        coverageSequenceGlyphs(m_lookahead, m_lookaheadSequence, false);
    }
}

void OTFContextualDisplay::updateGlyphChoiceGrids()
{
    auto *font = dynamic_cast<QZOVffOTFMainNode *>(m_xnode.node());
    const auto fill = [&](const QZOVffXNode &sequence, const GlyphChoiceTable &table, const char *slot,
                          QGroupBox *group, bool reverse) {
        // An empty sequence of a chaining rule shows nothing, like a missing one.
        const bool shown = m_current >= 0 && !sequence.isNull() && !table.empty();
        fillGlyphChoiceGrid(shown ? &table : nullptr, this, slot, group, font, reverse);
    };
    // SLOT() names are matched at run time: after a rename of one of these slots the code still
    // compiles, but the connection fails.
    fill(m_backtrackSequence, m_backtrack, SLOT(selectBacktrackGlyph(int,int)), m_backtrack_groupbox, true);
    fill(m_inputSequence, m_input, SLOT(selectInputGlyph(int,int)), m_input_groupbox, false);
    fill(m_lookaheadSequence, m_lookahead, SLOT(selectLookaheadGlyph(int,int)), m_lookahead_groupbox, false);
}

int OTFContextualDisplay::showFlags() const
{
    // Bits 0x20 and 0x40 exclude each other and follow the direction: flags 0x61 become 0x01, then
    // 0x41 for direction 3 and 0x21 for the others.
    return (m_showFlags & ~0x60) | (direction() == 3 ? 0x40 : 0x20);
}

void OTFContextualDisplay::setCell(int row, int column, const QColor &color, int gid, int xPlacement,
                                   int yPlacement, int xAdvance, int yAdvance)
{
    m_text_view->ensureItem(row, column);
    if (!m_text_view->beginItemUpdate(row, column))
        return;
    const double size = m_ppem_spinbox->value();
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    // A negative id is no glyph: the view takes the all-ones id as none.
    m_text_view->setCharacter(row, column, m_xnode.owner(), fontIndex, unsigned(gid), size, size, xPlacement,
                              yPlacement, xAdvance, yAdvance, showFlags(), color, 0);
    // The first cell also places its row: at size 100, row 1 lies 100 * m_heightFactor along y, or
    // 100 * m_widthFactor along x for direction 3. placeRows() uses the same formula, so the two
    // must change together.
    if (column == 0) {
        if (direction() == 3)
            m_text_view->setRowPosition(row, row * size * m_widthFactor, 0);
        else
            m_text_view->setRowPosition(row, 0, row * size * m_heightFactor);
    }
    m_text_view->endItemUpdate(row, column);
}

void OTFContextualDisplay::setChoiceCells(int row, int firstColumn, const QColor &color,
                                          const GlyphChoiceTable &table)
{
    // A position without glyphs still gets a cell, with id -1, so the columns after it keep
    // matching their sequence positions.
    for (size_t i = 0; i < table.size(); ++i)
        setCell(row, firstColumn + int(i), color, table[i].empty() ? -1 : table[i].front());
}

void OTFContextualDisplay::setStringCells(int row, int firstColumn, const QColor &color)
{
    const int length = int(LayoutGlyphStringLength(m_string));
    for (int i = 0; i < length; ++i) {
        int16_t x = 0, y = 0, dx = 0, dy = 0;
        LayoutGlyphStringGetPos(m_string, i, &x, &y, &dx, &dy);
        setCell(row, firstColumn + i, color, LayoutGlyphStringGetGid(m_string, i), x, y, dx, dy);
    }
}

int OTFContextualDisplay::cellGid(int row, int column) const
{
    // Reverses the cast in setCell(): the all-ones id, 4294967295, is above INT32_MAX and reads as
    // -1 again, as does a missing cell.
    QZOVffCharacterItem *item = m_text_view->itemText()->item(QZOVffItemText::Selection(row, column));
    if (!item || item->gid() > uint32_t(INT32_MAX))
        return -1;
    return int(item->gid());
}

// Needs row 0 to be drawn, since the input glyphs are read from its cells and not from m_input;
// that is how a choice made in the grid counts.
bool OTFContextualDisplay::applyContext()
{
    const int nb = int(m_backtrack.size()), ni = int(m_input.size());
    // Length, glyphs and positions are all set anew, so that a rerun starts from the plain input
    // and adjustments don't add up from run to run.
    LayoutGlyphStringSetLength(m_string, ni);
    for (int i = 0; i < ni; ++i) {
        LayoutGlyphStringSetGid(m_string, i, cellGid(0, nb + i));
        LayoutGlyphStringSetPos(m_string, i, 0, 0, 0, 0);
    }
    // The string holds the input without its context, so the start is 0 and a SequenceIndex is
    // directly a string index.
    m_applied = ApplyLookupRecordArray(m_lookup, m_lookupRecords, m_string, 0);
    return m_applied;
}

void OTFContextualDisplay::rebuildResultRow()
{
    const int nb = int(m_backtrack.size()), nl = int(m_lookahead.size());
    const int length = int(LayoutGlyphStringLength(m_string));
    // The row is as wide as the result: with 1 backtrack, 2 input and 1 lookahead glyph, a
    // ligature of the input leaves length 1, so the row has 3 cells and the lookahead starts at
    // column 2.
    m_text_view->setItemCount(1, nb + length + nl);
    setChoiceCells(1, 0, m_contextColor, m_backtrack);
    setStringCells(1, nb, m_applied ? m_appliedColor : m_notAppliedColor);
    setChoiceCells(1, nb + length, m_contextColor, m_lookahead);
}

void OTFContextualDisplay::updateContextString()
{
    m_text_view->beginUpdate();
    const int nb = int(m_backtrack.size()), ni = int(m_input.size()), nl = int(m_lookahead.size());
    m_text_view->setRowCount(2);
    m_text_view->setItemCount(0, 0);
    m_text_view->setItemCount(1, 0);
    if (m_current >= 0) {
        m_text_view->setItemCount(0, nb + ni + nl);
        setChoiceCells(0, 0, m_contextColor, m_backtrack);
        setChoiceCells(0, nb, m_inputColor, m_input);
        setChoiceCells(0, nb + ni, m_contextColor, m_lookahead);
        // Must follow the row 0 cells, which applyContext() reads; rebuildResultRow() in turn
        // needs the new string and m_applied.
        applyContext();
        rebuildResultRow();
    } else {
        LayoutGlyphStringSetLength(m_string, 0);
        m_applied = false;
    }
    placeRows();
    m_text_view->endUpdate();
}

void OTFContextualDisplay::selectBacktrackGlyph(int position, int entry)
{
    const int gid = glyphChoiceAt(position, entry, m_backtrack);
    if (position < 0 || size_t(position) >= m_backtrack.size())
        return;
    // The lookups run on the input alone, so a backtrack glyph changes one cell in each row. The
    // backtrack comes first in both rows, hence the same column.
    m_text_view->beginUpdate();
    setCell(0, position, m_contextColor, gid);
    setCell(1, position, m_contextColor, gid);
    m_text_view->endUpdate();
}

void OTFContextualDisplay::selectInputGlyph(int position, int entry)
{
    if (position < 0 || size_t(position) >= m_input.size())
        return;
    m_text_view->beginUpdate();
    setCell(0, int(m_backtrack.size()) + position, m_inputColor, glyphChoiceAt(position, entry, m_input));
    // Another input glyph can change the number of result glyphs, so the lookups run again and row
    // 1 is rebuilt instead of one cell being set.
    applyContext();
    rebuildResultRow();
    m_text_view->endUpdate();
}

void OTFContextualDisplay::selectLookaheadGlyph(int position, int entry)
{
    if (position < 0 || size_t(position) >= m_lookahead.size())
        return;
    const int gid = glyphChoiceAt(position, entry, m_lookahead);
    const int nb = int(m_backtrack.size()), ni = int(m_input.size());
    // Row 1 has the result in place of the input, so the columns can differ: with nb 1, ni 2 and
    // length 1, position 0 is column 3 in row 0 and column 2 in row 1.
    const int length = int(LayoutGlyphStringLength(m_string));
    m_text_view->beginUpdate();
    setCell(0, nb + ni + position, m_contextColor, gid);
    setCell(1, nb + length + position, m_contextColor, gid);
    m_text_view->endUpdate();
}

void OTFContextualDisplay::setDirection(QZOV::WritingDirection direction)
{
    if (direction == this->direction())
        return;
    // The view changes first, because direction() reads from it and updateTextView() places the
    // rows by that value.
    m_text_view->setDirection(int(direction));
    updateTextView();
    emit directionChanged(direction);
}

void OTFContextualDisplay::placeRows()
{
    const double size = m_ppem_spinbox->value();
    m_text_view->setRowPosition(0, 0, 0);
    if (direction() == 3)
        m_text_view->setRowPosition(1, size * m_widthFactor, 0);
    else
        m_text_view->setRowPosition(1, 0, size * m_heightFactor);
}

// Redraws the cells in place for a new size or direction without running the lookups: glyph and
// color are read back from each cell, so the choices made in the grids stay.
void OTFContextualDisplay::updateTextView()
{
    m_text_view->beginUpdate();
    const int nb = int(m_backtrack.size());
    QZOVffItemText *text = m_text_view->itemText();
    for (int row = 0; row < 2 && row < text->count(QZOVffItemText::Selection()); ++row) {
        for (int r = 0, n = text->count(QZOVffItemText::Selection(row)); r < n; ++r) {
            QZOVffCharacterItem *item = text->item(QZOVffItemText::Selection(row, r));
            if (!item)
                continue;
            const QColor color = item->glyphColor();
            int16_t x = 0, y = 0, dx = 0, dy = 0;
            // Result glyph g sits in column nb + g of row 1, so with nb 2, column 3 takes the
            // values of glyph 1. Row 0 and the backtrack cells pass zeros.
            if (row == 1 && r >= nb)
                LayoutGlyphStringGetPos(m_string, r - nb, &x, &y, &dx, &dy);
            setCell(row, r, color, cellGid(row, r), x, y, dx, dy);
        }
    }
    placeRows();
    m_text_view->endUpdate();
}
