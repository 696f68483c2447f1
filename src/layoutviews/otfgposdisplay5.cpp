/*
 * Shows one entry-exit record at a time and joins its glyph to a neighbour on either side.
 * setLookup takes the records of the first subtable, fills the two neighbour combos and sets up
 * the scroll bar, then hands the index to setCursiveAttachment, which loads the anchors, binds the
 * fields and draws. previousGlyph, currentGlyph and nextGlyph turn this state into plain values,
 * and drawAttachment places them in a row. The handlers for size, combos and direction end in
 * drawAttachment, which rebuilds the row from the current state of nodes and controls.
 */
#include "otfgposdisplay5.h"

#include "qzovdisplay.h"
#include "qzovff.h"
#include "qzovffcharacteritem.h"
#include "qzovfffont.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// The Ui struct is no QObject and has no tr of its own, so the context is given by hand. It has to
// stay the same as the context in the translation files, or the texts remain untranslated.
QString tr5(const char *text) { return QCoreApplication::translate("OTFGPOSDisplay5", text); }

// The parent owns the new widget. The object name makes it reachable for findChild and style
// sheets.
template <class W> W *named(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QFrame *line(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Returns the group and hands the combo back through the last parameter, since the caller keeps
// both.
QGroupBox *chooserGroup(QWidget *form, const char *name, const char *comboName, QComboBox **combo)
{
    auto *g = named<QGroupBox>(form, name);
    auto *v = new QVBoxLayout(g);
    *combo = named<QComboBox>(g, comboName);
    v->addWidget(*combo);
    return g;
}

} // namespace

void Ui_OTFGPOSDisplay5::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFGPOSDisplay5"));
    form->resize(790, 572);
    auto *top = new QHBoxLayout(form);
    top->setContentsMargins(6, 6, 6, 6);
    m_text_view = named<QZOVffTextView>(form, "m_text_view");
    top->addWidget(m_text_view, 1);
    m_scrollBar = new QScrollBar(Qt::Vertical, form);
    m_scrollBar->setObjectName(QStringLiteral("m_scrollBar"));
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);
    // Empty until setLookup knows the number of records.
    m_scrollBar->setRange(0, 0);
    top->addWidget(m_scrollBar);
    auto *right = new QVBoxLayout();

    m_zoom_group = named<QGroupBox>(form, "m_zoom_group");
    auto *zoom = new QGridLayout(m_zoom_group);
    m_ppem_label = named<QLabel>(m_zoom_group, "m_ppem_label");
    m_ppem_spin = named<QSpinBox>(m_zoom_group, "m_ppem_spin");
    // The range has to come before the value: a new QSpinBox ends at 99, so a value of 160 set
    // first would be cut to 99.
    m_ppem_spin->setRange(4, 4000);
    m_ppem_spin->setSingleStep(8);
    m_ppem_spin->setValue(160);
    m_ppem_spin->setAlignment(Qt::AlignRight);
    m_apply_checkbox = named<QCheckBox>(m_zoom_group, "m_apply_checkbox");
    m_apply_checkbox->setChecked(true);
    zoom->addWidget(m_ppem_label, 0, 0);
    zoom->addWidget(m_ppem_spin, 0, 1);
    zoom->addWidget(m_apply_checkbox, 1, 0, 1, 2);
    right->addWidget(m_zoom_group);
    right->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_previous_group = chooserGroup(form, "m_previous_group", "m_previous_combo", &m_previous_combo);
    right->addWidget(m_previous_group);

    m_attachment_group = named<QGroupBox>(form, "m_attachment_group");
    auto *grid = new QGridLayout(m_attachment_group);
    QWidget *g = m_attachment_group;
    m_glyph_label = named<QLabel>(g, "m_glyph_label");
    m_entry_label = named<QLabel>(g, "m_entry_label");
    m_exit_label = named<QLabel>(g, "m_exit_label");
    m_xentry_label = named<QLabel>(g, "m_xentry_label");
    m_yentry_label = named<QLabel>(g, "m_yentry_label");
    m_xexit_label = named<QLabel>(g, "m_xexit_label");
    m_yexit_label = named<QLabel>(g, "m_yexit_label");
    m_xentry_edit = named<QLineEdit>(g, "m_xentry_edit");
    m_yentry_edit = named<QLineEdit>(g, "m_yentry_edit");
    m_xexit_edit = named<QLineEdit>(g, "m_xexit_edit");
    m_yexit_edit = named<QLineEdit>(g, "m_yexit_edit");
    for (QLineEdit *e : {m_xentry_edit, m_yentry_edit, m_xexit_edit, m_yexit_edit})
        e->setMaximumWidth(64);
    grid->addWidget(m_glyph_label, 0, 0, 1, 2);
    grid->addWidget(line(g), 1, 0, 1, 2);
    grid->addWidget(m_entry_label, 2, 0, 1, 2);
    grid->addWidget(m_xentry_label, 3, 0);
    grid->addWidget(m_xentry_edit, 3, 1);
    grid->addWidget(m_yentry_label, 4, 0);
    grid->addWidget(m_yentry_edit, 4, 1);
    grid->addWidget(line(g), 5, 0, 1, 2);
    grid->addWidget(m_exit_label, 6, 0, 1, 2);
    grid->addWidget(m_xexit_label, 7, 0);
    grid->addWidget(m_xexit_edit, 7, 1);
    grid->addWidget(m_yexit_label, 8, 0);
    grid->addWidget(m_yexit_edit, 8, 1);
    right->addWidget(m_attachment_group);

    m_next_group = chooserGroup(form, "m_next_group", "m_next_combo", &m_next_combo);
    right->addWidget(m_next_group);
    // The column has no parent until here; adding it to the top layout hands over its ownership.
    top->addLayout(right);
    // Comes last because it writes to the labels and groups created above.
    retranslateUi(form);
}

// Sets the glyph label and the title of the attachment group back to their general texts. A call
// while a record is shown therefore needs updateGlyphLabel after it.
void Ui_OTFGPOSDisplay5::retranslateUi(QWidget *)
{
    m_zoom_group->setTitle(tr5("View"));
    m_ppem_label->setText(tr5("size [ppem]"));
    m_apply_checkbox->setText(tr5("apply positioning"));
    m_previous_group->setTitle(tr5("Previous Glyph"));
    m_attachment_group->setTitle(tr5("Positioning"));
    m_next_group->setTitle(tr5("Next Glyph"));
    m_glyph_label->setText(tr5("glyph name"));
    m_entry_label->setText(tr5("EntryAnchor"));
    m_exit_label->setText(tr5("ExitAnchor"));
    for (QLabel *l : {m_xentry_label, m_xexit_label})
        l->setText(tr5("XCoord"));
    for (QLabel *l : {m_yentry_label, m_yexit_label})
        l->setText(tr5("YCoord"));
}

OTFGPOSDisplay5::OTFGPOSDisplay5(QWidget *parent, Qt::WindowFlags flags) : OTFLookupDisplay(parent, flags)
{
    setupUi(this);
    // The settings go into m_ppem_spin, so the controls have to exist by now. The signals are not
    // yet connected, so a changed size does not start a drawing before the mediators are there.
    readSettings();
    // The loop variable is a reference to the pointer, so the array itself is filled. With a copy
    // the entries would stay null and bindAnchorFields would go through them.
    for (QZOVffValueMediator *&m : m_mediators)
        m = new QZOVffValueMediator(m_attachment_group);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &OTFGPOSDisplay5::setCursiveAttachment);
    connect(m_ppem_spin, &QSpinBox::valueChanged, this, &OTFGPOSDisplay5::selectPpem);
    connect(m_apply_checkbox, &QCheckBox::toggled, this, &OTFGPOSDisplay5::selectApply);
    connect(m_previous_combo, &QComboBox::activated, this, &OTFGPOSDisplay5::selectPreviousGlyph);
    // highlighted fires while the pointer or the arrow keys pass over the open list, so the
    // preview already shows a glyph before it is chosen.
    connect(m_previous_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay5::selectPreviousGlyph);
    connect(m_next_combo, &QComboBox::activated, this, &OTFGPOSDisplay5::selectNextGlyph);
    connect(m_next_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay5::selectNextGlyph);
}

OTFGPOSDisplay5::~OTFGPOSDisplay5() = default;

// The text holds the direction and the view keeps no copy, so the two cannot drift apart.
QZOV::WritingDirection OTFGPOSDisplay5::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

void OTFGPOSDisplay5::setDirection(QZOV::WritingDirection direction)
{
    // Stops here when nothing changes, which saves a drawing and keeps views that pass
    // directionChanged to each other from looping.
    if (direction == this->direction())
        return;
    m_text_view->setDirection(int(direction));
    drawAttachment();
    emit directionChanged(direction);
}

void OTFGPOSDisplay5::exchangeSettings(bool write)
{
    // Only the size is kept between sessions. The apply box is not, so it starts checked in each
    // new view.
    QZOVSettings::exchange(QStringLiteral("/display/layout/cursattach/ppem"), m_ppem_spin, write);
}

bool OTFGPOSDisplay5::acceptsLookup() const
{
    // The type number alone is not enough, because each layout table counts its own types: 3 is
    // cursive attachment in GPOS but alternate substitution in GSUB.
    return OTFLookupDisplay::acceptsLookup() && m_layoutKind == 1 && m_lookupType == 3;
}

// The base class goes first because m_subtables is read right after it. The neighbour combos are
// filled before the record is shown, since the drawing reads them. Without a subtable m_records is
// empty, the count is 0 and no record is shown.
void OTFGPOSDisplay5::setLookup(QZOVffNode *lookupList)
{
    OTFLookupDisplay::setLookup(lookupList);
    m_records = m_subtables.hasListNode() ? m_subtables.childXNode(0, "Positioning") : QZOVffXNode();
    collectNeighbourGlyphs();
    setupIndexSlider(m_scrollBar, recordCount());
    // A new lookup shows its record even when the index is the one shown before.
    m_current = -2;
    setCursiveAttachment(m_scrollBar->value());
    if (m_subtables.itemCount() >= 2)
        postMessage(tr5("[WARNING] More than 1 subtables per cursive attachment lookup not supported."), true);
}

// Gives -1 for an index out of range and for a GID that cannot be read. The ok flag is needed
// because 0 is a real glyph number and cannot stand for failure.
int OTFGPOSDisplay5::recordGid(int record) const
{
    bool ok = false;
    const int gid = record >= 0 && record < recordCount() ? m_records.itemIntValue(record, "GID", &ok) : -1;
    return ok ? gid : -1;
}

// A glyph can stand before another only if it has an exit anchor, and after one only if it has an
// entry anchor. Each combo runs parallel to a list of record numbers. With an entry in record 0,
// both in record 1 and an exit in record 2, the entry list is {0, 1} and the exit list {1, 2}, so
// item 0 of the previous combo means record 1. Sorting or filtering a combo alone would break this
// link.
void OTFGPOSDisplay5::collectNeighbourGlyphs()
{
    m_exitRecords.clear();
    m_entryRecords.clear();
    GlyphList previous, next;
    for (int i = 0, n = recordCount(); i < n; ++i) {
        const int gid = recordGid(i);
        // Left out of the glyph list and the record list alike, so the two stay parallel.
        if (gid < 0)
            continue;
        if (m_records.itemChild(i, "EntryAnchor")) {
            m_entryRecords.push_back(i);
            next.push_back(gid);
        }
        if (m_records.itemChild(i, "ExitAnchor")) {
            m_exitRecords.push_back(i);
            previous.push_back(gid);
        }
    }
    QZOVffOTFMainNode *font = dynamic_cast<QZOVffOTFMainNode *>(m_xnode.node());
    fillGlyphCombo(m_previous_combo, previous, font, nullptr, false, true);
    fillGlyphCombo(m_next_combo, next, font, nullptr, false, true);
}

void OTFGPOSDisplay5::setCursiveAttachment(int n)
{
    if (n == m_current)
        return;
    // An index outside the records becomes -1, for which the anchors are cleared and the fields
    // get empty nodes.
    if (n < 0 || n >= recordCount())
        n = -1;
    m_current = n;
    // Has to come first, as the groups, the fields and the drawing below all read the two anchors.
    loadAnchors();
    // The entry anchor of the current glyph meets the exit anchor of the one before it, so without
    // an entry there is no previous glyph to choose. The exit anchor decides in the same way about
    // the next glyph.
    m_previous_group->setEnabled(m_entryAnchor.isValid());
    m_next_group->setEnabled(m_exitAnchor.isValid());
    bindAnchorFields();
    updateGlyphLabel();
    drawAttachment();
}

void OTFGPOSDisplay5::loadAnchors()
{
    // Cleared before the test, so that with no record chosen nothing of the one before is left.
    m_entryAnchor.clear();
    m_exitAnchor.clear();
    if (m_current < 0)
        return;
    m_entryAnchor = m_records.childXNode(m_current, "EntryAnchor");
    m_exitAnchor = m_records.childXNode(m_current, "ExitAnchor");
}

void OTFGPOSDisplay5::bindAnchorFields()
{
    const QZOVffXNode none;
    const QZOVffXNode *anchors[] = {&m_entryAnchor, &m_entryAnchor, &m_exitAnchor, &m_exitAnchor};
    const char *const fields[] = {"XCoord", "YCoord", "XCoord", "YCoord"};
    QLineEdit *edits[] = {m_xentry_edit, m_yentry_edit, m_xexit_edit, m_yexit_edit};
    // The three arrays and m_mediators share one order: entry x, entry y, exit x, exit y. A
    // missing anchor hands over an empty node, so its field is attached anew instead of being
    // passed over with the node of the record before.
    for (int k = 0; k < 4; ++k)
        m_mediators[k]->attach(anchors[k]->isNull() ? none : anchors[k]->childXNode(fields[k]), edits[k]);
}

void OTFGPOSDisplay5::updateGlyphLabel()
{
    m_attachment_group->setTitle(tr5("Positioning#%1").arg(m_current));
    if (m_current < 0) {
        m_glyph_label->setText(tr5("glyph name"));
        return;
    }
    const int gid = recordGid(m_current);
    QZOVffFont *font = QZOVff::toFont(m_xnode.owner());
    // A negative font index is taken as font 0, as in drawAttachment.
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    // Without a font object there are no names, and the glyph number is shown in place of the
    // name.
    m_glyph_label->setText(font ? font->glyphNameOfGid(gid, fontIndex) : QStringLiteral("%1").arg(gid));
}

void OTFGPOSDisplay5::watchFormat()
{
    // A drawing is enough, because the coordinates are asked from the anchor nodes each time.
    drawAttachment();
}

// The argument is not used; drawAttachment reads the size from the spin box, as it reads the apply
// box for selectApply.
void OTFGPOSDisplay5::selectPpem(int)
{
    drawAttachment();
}

void OTFGPOSDisplay5::selectApply(bool)
{
    drawAttachment();
}

void OTFGPOSDisplay5::selectPreviousGlyph(int i)
{
    // A highlighted item is not yet the current one, but previousGlyph goes by the current index,
    // so it is set here. setCurrentIndex does not emit activated, so this does not call the slot
    // again.
    if (i != m_previous_combo->currentIndex())
        m_previous_combo->setCurrentIndex(i);
    drawAttachment();
}

void OTFGPOSDisplay5::selectNextGlyph(int i)
{
    if (i != m_next_combo->currentIndex())
        m_next_combo->setCurrentIndex(i);
    drawAttachment();
}

// Keeps gid at -1 when the current glyph has no entry anchor or the combo has no choice, and
// drawAttachment then leaves the glyph out. The combo index is turned into a record number through
// m_exitRecords.
OTFGPOSDisplay5::PreviewGlyph OTFGPOSDisplay5::previousGlyph() const
{
    PreviewGlyph g;
    QZOVffCharacter::AnchorPoint exit{0, 0, 1, 0};
    const int i = m_previous_combo->currentIndex();
    if (m_entryAnchor.isValid() && i >= 0 && i < int(m_exitRecords.size())) {
        const int r = m_exitRecords[size_t(i)];
        g.gid = recordGid(r);
        exit.x = m_records.itemIntValue(r, "ExitAnchor/XCoord");
        exit.y = m_records.itemIntValue(r, "ExitAnchor/YCoord");
    }
    // There is one anchor even without a glyph, because drawAttachment calls front() on this list
    // without a test.
    g.anchors = {exit};
    return g;
}

// Lists the entry before the exit, and only those that exist. So front() is the entry if there is
// one and back() the exit if there is one; with a single anchor both return the same.
OTFGPOSDisplay5::PreviewGlyph OTFGPOSDisplay5::currentGlyph() const
{
    PreviewGlyph g;
    g.gid = recordGid(m_current);
    if (m_entryAnchor.isValid())
        g.anchors.push_back(
            {m_entryAnchor.childIntValue("XCoord"), m_entryAnchor.childIntValue("YCoord"), 0, 0});
    if (m_exitAnchor.isValid())
        g.anchors.push_back({m_exitAnchor.childIntValue("XCoord"), m_exitAnchor.childIntValue("YCoord"), 1, 0});
    return g;
}

// Mirrors previousGlyph: the exit anchor of the current record has to exist, and the choice goes
// through m_entryRecords.
OTFGPOSDisplay5::PreviewGlyph OTFGPOSDisplay5::nextGlyph() const
{
    PreviewGlyph g;
    QZOVffCharacter::AnchorPoint entry{0, 0, 0, 0};
    const int i = m_next_combo->currentIndex();
    if (m_exitAnchor.isValid() && i >= 0 && i < int(m_entryRecords.size())) {
        const int r = m_entryRecords[size_t(i)];
        g.gid = recordGid(r);
        entry.x = m_records.itemIntValue(r, "EntryAnchor/XCoord");
        entry.y = m_records.itemIntValue(r, "EntryAnchor/YCoord");
    }
    g.anchors = {entry};
    return g;
}

namespace {

// Moves the item so that its anchor a lies on the anchor b of the item
// before it; the first item of a row stays.
void attachToPrevious(QZOVffItemText *text, const QZOVffItemText::Selection &at,
                      const QZOVffCharacter::AnchorPoint &a, const QZOVffCharacter::AnchorPoint &b)
{
    QZOVffCharacterItem *item = text->item(at);
    QZOVffCharacterItem *before = text->item(at.previous());
    if (!item || !before)
        return;
    // Each anchor goes through the mapping of its own item, and no position of the item before is
    // added. With B at (80, -20) and A at (5, -10) the item is set to (75, -10).
    const QPointF A = item->paintMapping().toDevice(QPointF(a.x, a.y));
    const QPointF B = before->paintMapping().toDevice(QPointF(b.x, b.y));
    item->setPos(B - A);
}

} // namespace

void OTFGPOSDisplay5::drawAttachment()
{
    QZOVffItemText *text = m_text_view->itemText();
    QZOVffNode *file = m_xnode.owner();
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    const double size = m_ppem_spin->value();
    QZOVffItemText::Selection at(0, 0);
    // The bits 0xE0 are cleared and set anew by direction, so 0xA50001 becomes 0xA500C1 for
    // direction 3 and 0xA500A1 otherwise.
    const int flags = (m_showFlags & ~0xE0) | (int(direction()) == 3 ? 0xC0 : 0xA0);
    const bool apply = m_apply_checkbox->isChecked();
    const QColor &neighbour = apply ? m_attachedColour : m_plainColour;
    // When beginUpdate refuses, nothing may be changed and endUpdate must not be called. Past this
    // point there is no other return, so the pair always closes.
    if (!text || !text->beginUpdate())
        return;
    const PreviewGlyph previous = previousGlyph(), current = currentGlyph(), next = nextGlyph();
    // Takes at by reference and so writes to the position the row has reached.
    const auto put = [&](const PreviewGlyph &g, const QColor &colour) {
        text->setCharacter(at, file, fontIndex, unsigned(g.gid), size, size, 0, 0, 0, 0, flags, colour, 0);
        QZOVffCharacterItem *item = text->item(at);
        // A cell that held the current glyph may now hold a neighbour, so old anchors are removed.
        // Only the current glyph gets its anchors back, below.
        if (item)
            item->clearAnchorPoints();
        return item;
    };
    if (previous.gid != -1 && text->beginItemUpdate(at)) {
        put(previous, neighbour);
        text->endItemUpdate(at);
        // Moves on only after a drawn glyph, so a missing one leaves no gap and the next takes its
        // cell.
        at = at.next();
    }
    if (current.gid != -1 && text->beginItemUpdate(at)) {
        if (QZOVffCharacterItem *item = put(current, m_currentColour)) {
            item->setAnchorPoints(current.anchors);
            // front() is the entry anchor whenever a previous glyph was drawn, since previousGlyph
            // gives none without it. With only an exit anchor, the current glyph is the first of
            // the row and attachToPrevious leaves it where it is.
            if (apply && !current.anchors.empty())
                attachToPrevious(text, at, current.anchors.front(), previous.anchors.front());
        }
        text->endItemUpdate(at);
        at = at.next();
    }
    if (next.gid != -1 && text->beginItemUpdate(at)) {
        put(next, neighbour);
        // A next glyph exists only when the current one has an exit anchor, so back() is that exit
        // here.
        if (apply && !current.anchors.empty())
            attachToPrevious(text, at, next.anchors.front(), current.anchors.back());
        text->endItemUpdate(at);
        at = at.next();
    }
    // Cuts the row to the glyphs just drawn. If the last record showed three and this one has no
    // next glyph, at.column is 2 and the old third cell goes.
    text->setCount(QZOVffItemText::Selection(0), at.column);
    text->endUpdate();
}
