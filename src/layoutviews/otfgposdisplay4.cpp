/*
 * Shows and edits the attachment anchors of GPOS lookups of types 4 to 6, drawing marks on bases,
 * ligature components or other marks. setLookup finds the mark and base arrays and calls rebuild,
 * which filters the marks, fills the combo boxes, picks a current mark and base and ends in
 * updatePreview. Later selections change that current state and redraw in the modes whose picture
 * depends on it. The mark class links both sides: the current base anchor is looked up by
 * m_markClass, so the mark must be set before the base. Base entries are cached per class in
 * m_baseLists until the next rebuild.
 */
#include "otfgposdisplay4.h"

#include "otfgposdisplay4function.h"
#include "qzovdisplay.h"
#include "qzovffcharacteritem.h"
#include "qzovffgposanchors.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"
#include "qzovunscaledtextitem.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// The translation context is spelled out so that free functions and the Ui class find their
// strings under the same name as the display.
QString tr4(const char *text) { return QCoreApplication::translate("OTFGPOSDisplay4", text); }

// Like the other small factories here, it returns a widget owned by the parent passed in, so
// callers need not delete it.
QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QSpinBox *spin(QWidget *parent, const char *name, int low, int high, int step, int value)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value: a new QSpinBox ends at 99, so setting 160 ppem first
    // would be clamped to 99.
    s->setRange(low, high);
    s->setSingleStep(step);
    s->setValue(value);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QComboBox *combo(QWidget *parent, const char *name, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    return c;
}

QLineEdit *coordinate(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(64);
    return e;
}

QFrame *line(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// The glyph group: its combo box, a line and the X and Y rows; the extra row
// (the ligature component) goes under the combo box.
QGroupBox *glyphGroup(QWidget *form, const char *name, QComboBox *c, QLabel *xl, QLineEdit *xe, QLabel *yl,
                      QLineEdit *ye, QWidget *extraLabel = nullptr, QWidget *extra = nullptr)
{
    auto *g = new QGroupBox(form);
    g->setObjectName(QString::fromLatin1(name));
    auto *v = new QVBoxLayout(g);
    v->setSpacing(2);
    // The controls arrive as children of the form and are moved into the group box, so hiding or
    // deleting the box takes them along.
    c->setParent(g);
    v->addWidget(c);
    // Whoever passes extra must pass extraLabel too, since both are dereferenced here.
    if (extra) {
        auto *row = new QHBoxLayout();
        extraLabel->setParent(g);
        extra->setParent(g);
        row->addWidget(extraLabel);
        row->addWidget(extra);
        v->addLayout(row);
    }
    v->addWidget(line(g));
    auto *grid = new QGridLayout();
    for (QWidget *w : {static_cast<QWidget *>(xl), static_cast<QWidget *>(xe), static_cast<QWidget *>(yl),
                       static_cast<QWidget *>(ye)})
        w->setParent(g);
    grid->addWidget(xl, 0, 0);
    grid->addWidget(xe, 0, 1);
    grid->addWidget(yl, 1, 0);
    grid->addWidget(ye, 1, 1);
    v->addLayout(grid);
    return g;
}

// The item of an anchor list that holds the anchor for a mark class, -1
// when none does. The list keeps an entry for every class of a base record,
// an absent (NULL) anchor with format 0: that is no anchor either.
int classAnchorItem(const QZOVffXNode &anchors, int cls)
{
    // When the list node is of another type, record stays null and the check for absent anchors
    // below is skipped; the class alone then decides.
    const auto *list = dynamic_cast<const QZOVffGPOSAnchorList *>(anchors.listNode());
    const ClassAnchorList *record = list ? list->record() : nullptr;
    for (int k = 0, n = anchors.itemCount(); k < n; ++k) {
        bool ok = false;
        // The ok flag matters because a failed read still returns some number, which could equal
        // cls by chance.
        if (anchors.itemIntValue(k, "Class", &ok) != cls || !ok)
            continue;
        // Item k and record entry k are taken to be the same anchor; the bounds check covers a
        // record shorter than the item list.
        if (record && uint32_t(k) < record->count && record->entries[k].anchor.anchorFormat == 0)
            continue;
        return k;
    }
    return -1;
}

} // namespace

// Builds the text view on the left and a column with the view options, the filters and the two
// glyph groups on the right. The display members used elsewhere in the class are assigned here, so
// it has to run before anything touches them.
void Ui_OTFGPOSDisplay4::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFGPOSDisplay4"));
    form->resize(732, 571);
    auto *top = new QHBoxLayout(form);
    top->setContentsMargins(6, 6, 6, 6);
    m_text_view = new QZOVffTextView(form);
    m_text_view->setObjectName(QStringLiteral("m_text_view"));
    m_text_view->setFrameShape(QFrame::StyledPanel);
    // The stretch factor 1 gives the spare width to the text view and leaves the control column at
    // its natural size.
    top->addWidget(m_text_view, 1);
    auto *right = new QVBoxLayout();

    m_zoom_group = new QGroupBox(form);
    m_zoom_group->setObjectName(QStringLiteral("m_zoom_group"));
    auto *zoom = new QVBoxLayout(m_zoom_group);
    auto *sizes = new QGridLayout();
    m_ppem_label = label(m_zoom_group, "m_ppem_label");
    m_ppem_spin = spin(m_zoom_group, "m_ppem_spin", 4, 4000, 8, 160);
    m_spacing_label = label(m_zoom_group, "m_spacing_label");
    m_spacing_spin = spin(m_zoom_group, "m_spacing_spin", 0, 200, 5, 5);
    sizes->addWidget(m_ppem_label, 0, 0);
    sizes->addWidget(m_ppem_spin, 0, 1);
    sizes->addWidget(m_spacing_label, 1, 0);
    sizes->addWidget(m_spacing_spin, 1, 1);
    zoom->addLayout(sizes);
    // The order of this array fixes the mode numbers: glyphMode and setGlyphMode use the same
    // order, with entry k standing for mode k + 1. Sharing one parent makes the radio buttons
    // exclude each other.
    QRadioButton **radios[] = {&m_all_one_radio, &m_mark_all_radio, &m_base_all_radio, &m_all_all_radio};
    const char *const radioNames[] = {"m_all_one_radio", "m_mark_all_radio", "m_base_all_radio", "m_all_all_radio"};
    for (int k = 0; k < 4; ++k) {
        *radios[k] = new QRadioButton(m_zoom_group);
        (*radios[k])->setObjectName(QString::fromLatin1(radioNames[k]));
        zoom->addWidget(*radios[k]);
    }
    right->addWidget(m_zoom_group);

    m_filter_group = new QGroupBox(form);
    m_filter_group->setObjectName(QStringLiteral("m_filter_group"));
    auto *filters = new QGridLayout(m_filter_group);
    m_class_filter_label = label(m_filter_group, "m_class_filter_label");
    m_class_filter_combo = combo(m_filter_group, "m_class_filter_combo", true);
    m_mark_filter_label = label(m_filter_group, "m_mark_filter_label");
    m_mark_filter_combo = combo(m_filter_group, "m_mark_filter_combo", true);
    m_base_filter_label = label(m_filter_group, "m_base_filter_label");
    m_base_filter_combo = combo(m_filter_group, "m_base_filter_combo", true);
    filters->addWidget(m_class_filter_label, 0, 0);
    filters->addWidget(m_class_filter_combo, 0, 1);
    filters->addWidget(m_mark_filter_label, 1, 0);
    filters->addWidget(m_mark_filter_combo, 1, 1);
    filters->addWidget(m_base_filter_label, 2, 0);
    filters->addWidget(m_base_filter_combo, 2, 1);
    right->addWidget(m_filter_group);
    // The expanding spacer takes the spare height, which pushes the mark and base groups to the
    // bottom of the column.
    right->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_mark_combo = combo(form, "m_mark_combo", false);
    m_xmark_label = label(form, "m_xmark_label");
    m_ymark_label = label(form, "m_ymark_label");
    m_xmark_edit = coordinate(form, "m_xmark_edit");
    m_ymark_edit = coordinate(form, "m_ymark_edit");
    m_mark_group = glyphGroup(form, "m_mark_group", m_mark_combo, m_xmark_label, m_xmark_edit, m_ymark_label,
                              m_ymark_edit);
    right->addWidget(m_mark_group);
    m_base_combo = combo(form, "m_base_combo", false);
    m_component_label = label(form, "m_component_label");
    // The range is empty until setLigatureComponents fits it to a ligature, so the value reads 0
    // for lookups without components.
    m_component_spin = spin(form, "m_component_spin", 0, 0, 1, 0);
    m_xbase_label = label(form, "m_xbase_label");
    m_ybase_label = label(form, "m_ybase_label");
    m_xbase_edit = coordinate(form, "m_xbase_edit");
    m_ybase_edit = coordinate(form, "m_ybase_edit");
    m_base_group = glyphGroup(form, "m_base_group", m_base_combo, m_xbase_label, m_xbase_edit, m_ybase_label,
                              m_ybase_edit, m_component_label, m_component_spin);
    right->addWidget(m_base_group);
    top->addLayout(right);
    // Texts are set last because retranslateUi dereferences widgets from all the groups built
    // above.
    retranslateUi(form);
}

void Ui_OTFGPOSDisplay4::retranslateUi(QWidget *)
{
    m_zoom_group->setTitle(tr4("View"));
    m_ppem_label->setText(tr4("size [ppem]"));
    m_spacing_label->setText(tr4("spacing [%]"));
    m_all_one_radio->setText(tr4("all glyphs one by one"));
    m_mark_all_radio->setText(tr4("mark glyphs all at once"));
    m_base_all_radio->setText(tr4("base glyphs all at once"));
    m_all_all_radio->setText(tr4("all glyphs all at once"));
    m_filter_group->setTitle(tr4("Filter"));
    m_class_filter_label->setText(tr4("Classes"));
    m_mark_filter_label->setText(tr4("Mark Array #"));
    m_base_filter_label->setText(tr4("Base Array #"));
    m_mark_group->setTitle(tr4("Mark Glyph"));
    m_base_group->setTitle(tr4("Base Glyph"));
    m_component_label->setText(tr4("Component"));
    for (QLabel *l : {m_xmark_label, m_xbase_label})
        l->setText(tr4("X"));
    for (QLabel *l : {m_ymark_label, m_ybase_label})
        l->setText(tr4("Y"));
}

// Sets up the widgets, then the stored settings, the mediators, the signals and at last the
// drawing function of the scene.
OTFGPOSDisplay4::OTFGPOSDisplay4(QWidget *parent, Qt::WindowFlags flags) : OTFLookupDisplay(parent, flags)
{
    setupUi(this);
    // Settings are read before any signal is connected, so a changed spin box value cannot reach
    // updatePreview while the object is half built.
    readSettings();
    // One mediator serves each coordinate field for the life of the display; bindMarkFields and
    // bindBaseFields attach them to other nodes as the selection moves.
    m_baseXMediator = new QZOVffValueMediator(m_base_group);
    m_baseYMediator = new QZOVffValueMediator(m_base_group);
    m_markXMediator = new QZOVffValueMediator(m_mark_group);
    m_markYMediator = new QZOVffValueMediator(m_mark_group);
    m_component_label->hide();
    m_component_spin->hide();
    // Both signals are needed: activated reports a final choice, highlighted an entry passed over
    // in the open list, so the preview follows while the user browses.
    connect(m_mark_combo, &QComboBox::activated, this, &OTFGPOSDisplay4::selectMarkGlyph);
    connect(m_mark_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay4::selectMarkGlyph);
    connect(m_base_combo, &QComboBox::activated, this, &OTFGPOSDisplay4::selectBaseGlyph);
    connect(m_base_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay4::selectBaseGlyph);
    connect(m_component_spin, &QSpinBox::valueChanged, this, &OTFGPOSDisplay4::selectLigatureComponent);
    connect(m_ppem_spin, &QSpinBox::valueChanged, this, &OTFGPOSDisplay4::selectPpem);
    connect(m_spacing_spin, &QSpinBox::valueChanged, this, &OTFGPOSDisplay4::selectSpacing);
    for (QRadioButton *r : {m_all_one_radio, m_mark_all_radio, m_base_all_radio, m_all_all_radio})
        connect(r, &QRadioButton::clicked, this, &OTFGPOSDisplay4::selectGlyphMode);
    // Each filter box has two connections: editTextChanged acts only when the text has become
    // empty, textActivated applies a text that was entered or chosen. Half-typed text therefore
    // does not trigger a rebuild.
    connect(m_class_filter_combo, &QComboBox::editTextChanged, this, &OTFGPOSDisplay4::setEmptyClassSelection);
    connect(m_class_filter_combo, &QComboBox::textActivated, this, &OTFGPOSDisplay4::setClassSelection);
    connect(m_base_filter_combo, &QComboBox::editTextChanged, this, &OTFGPOSDisplay4::setEmptyBaseSelection);
    connect(m_base_filter_combo, &QComboBox::textActivated, this, &OTFGPOSDisplay4::setBaseSelection);
    connect(m_mark_filter_combo, &QComboBox::editTextChanged, this, &OTFGPOSDisplay4::setEmptyMarkSelection);
    connect(m_mark_filter_combo, &QComboBox::textActivated, this, &OTFGPOSDisplay4::setMarkSelection);
    // Rows of hundreds of chained items: the BSP index walks each item's
    // parents to its top-level item on every paint, which costs more than
    // drawing the one tree of each row.
    m_text_view->textScene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    m_function = new OTFGPOSDisplay4Function(m_text_view->itemText());
    m_text_view->textScene()->addFunction(m_function);
    // The function reports back in three ways: selectionChanged picks the current glyphs,
    // parameterMoved shows coordinates as pending and parameterChanged writes them to the nodes.
    connect(m_function, &OTFGPOSDisplay4Function::selectionChanged, this, &OTFGPOSDisplay4::selectGlyphs);
    connect(m_function, &OTFGPOSDisplay4Function::parameterChanged, this, &OTFGPOSDisplay4::setAnchor);
    connect(m_function, &OTFGPOSDisplay4Function::parameterMoved, this, &OTFGPOSDisplay4::checkAnchor);
    m_text_view->textScene()->addGroundItem(new QZOVSceneRectDisplay());
}

OTFGPOSDisplay4::~OTFGPOSDisplay4() = default;

// The text item holds the direction; the display keeps no copy that could get out of step.
QZOV::WritingDirection OTFGPOSDisplay4::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

void OTFGPOSDisplay4::setDirection(QZOV::WritingDirection direction)
{
    // Leaving early for an unchanged direction avoids a redraw and a needless directionChanged,
    // which also stops two displays that follow each other from signalling in circles.
    if (direction == this->direction())
        return;
    m_text_view->setDirection(int(direction));
    updatePreview();
    emit directionChanged(direction);
}

// Saves or loads the ppem size and the glyph mode. The saved mode is the one checked at that
// moment, which may be a mode that setLookup lowered for a large lookup.
void OTFGPOSDisplay4::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/layout/attachment/ppem"), m_ppem_spin, write);
    const QString key = QStringLiteral("/display/layout/attachment/mode");
    if (write)
        QZOVSettings::setValue(key, glyphMode());
    else
        setGlyphMode(QZOVSettings::intValue(key, glyphMode()));
}

// The range test also protects setLookup, which uses m_lookupType - 4 as an index into arrays of
// three names.
bool OTFGPOSDisplay4::acceptsLookup() const
{
    return OTFLookupDisplay::acceptsLookup() && m_layoutKind == 1 && m_lookupType >= 4 && m_lookupType <= 6;
}

// Returns 1 to 4 in the order of the radio buttons, or 0 when none is checked. Callers treat 0
// like mode 1.
int OTFGPOSDisplay4::glyphMode() const
{
    const QRadioButton *radios[] = {m_all_one_radio, m_mark_all_radio, m_base_all_radio, m_all_all_radio};
    for (int k = 0; k < 4; ++k)
        if (radios[k]->isChecked())
            return k + 1;
    return 0;
}

void OTFGPOSDisplay4::setGlyphMode(int mode)
{
    QRadioButton *radios[] = {m_all_one_radio, m_mark_all_radio, m_base_all_radio, m_all_all_radio};
    // A mode outside 1 to 4 falls back to the first button. setChecked does not emit clicked, so
    // selectGlyphMode is not called and the caller has to redraw.
    radios[mode >= 1 && mode <= 4 ? mode - 1 : 0]->setChecked(true);
}

// Finds the arrays of the new lookup, lowers the glyph mode if the lookup is large and rebuilds
// everything shown.
void OTFGPOSDisplay4::setLookup(QZOVffNode *lookupList)
{
    OTFLookupDisplay::setLookup(lookupList);
    // Clearing first means that a lookup this display does not accept leaves both arrays empty,
    // and rebuild then empties the controls and the drawing.
    m_markArray.clear();
    m_baseArray.clear();
    if (acceptsLookup() && m_subtables.hasListNode()) {
        const char *const marks[] = {"Positioning/MarkArray", "Positioning/MarkArray", "Positioning/Mark1Array"};
        const char *const bases[] = {"Positioning/BaseArray", "Positioning/LigatureArray", "Positioning/Mark2Array"};
        // Types 4, 5 and 6 give index 0, 1 and 2; type 5, for example, reads MarkArray and
        // LigatureArray. The arrays come from subtable 0, whatever the number of subtables.
        m_markArray = m_subtables.childXNode(0, marks[m_lookupType - 4]);
        m_baseArray = m_subtables.childXNode(0, bases[m_lookupType - 4]);
    }
    // Large lookups start in a mode that draws at most 128 glyphs or pairs.
    const long bases = m_baseArray.itemCount(), marks = m_markArray.itemCount();
    // The tests run from mode 4 downwards so that one lookup can fall several steps. With 200
    // bases and 10 marks, mode 4 has 2000 pairs and becomes 3, 200 bases make it 2, and 10 marks
    // keep it there. The counts are those of the whole arrays, before any filter.
    int mode = glyphMode();
    if (mode == 4 && bases * marks > 128)
        mode = 3;
    if (mode == 3 && bases > 128)
        mode = 2;
    if (mode == 2 && marks > 128)
        mode = 1;
    setGlyphMode(mode);
    rebuild();
    if (m_subtables.itemCount() > 1)
        postMessage(tr4("[WARNING] More than 1 subtables per attachment lookup not supported."), true);
}

// Refreshes all state derived from the arrays and the filters. It runs after a new lookup and
// after each filter change, and its order matters: marks, combo boxes, component range, current
// mark, then current base.
void OTFGPOSDisplay4::rebuild()
{
    collectMarks();
    QZOVffOTFMainNode *font = dynamic_cast<QZOVffOTFMainNode *>(m_xnode.node());
    if (QZOVffNode *bases = m_baseArray.node()) {
        // The base filter is not applied to this combo box, so its index serves directly as the
        // item number in the base array.
        fillGlyphComboFromNode(m_base_combo, bases, "GID", false, true);
    } else {
        m_base_combo->clear();
        m_base_combo->setEnabled(false);
    }
    GlyphList markGlyphs;
    for (const GlyphEntry &m : m_marks)
        markGlyphs.push_back(m.gid);
    // The mark combo box lists the filtered marks, so its index is a position in m_marks and not
    // an item number of the mark array.
    fillGlyphCombo(m_mark_combo, markGlyphs, font, nullptr, false, true);
    // This fits the spin box to the selected ligature before its value is passed to setCurrentBase
    // below.
    setLigatureComponents(m_base_combo->currentIndex());
    setCurrentMark(m_mark_combo->currentIndex());
    // The cached lists were built with the previous arrays and base filter, so they must go before
    // anything asks for bases again.
    m_baseLists.clear();
    setCurrentBase(m_base_combo->currentIndex(), m_component_spin->value());
    updateMarkTitle();
    updateBaseTitle();
    bindMarkFields();
    bindBaseFields();
    updatePreview();
}

// Reads item i of the mark array, where i is the item number in the array. It is kept in index so
// that a filtered entry can still find its nodes.
OTFGPOSDisplay4::GlyphEntry OTFGPOSDisplay4::readMark(int i) const
{
    GlyphEntry e;
    e.index = i;
    e.gid = m_markArray.itemIntValue(i, "GID");
    e.x = m_markArray.itemIntValue(i, "XCoord");
    e.y = m_markArray.itemIntValue(i, "YCoord");
    e.cls = m_markArray.itemIntValue(i, "Class");
    e.component = 0;
    return e;
}

// Fills m_marks with the marks that pass both filters; a filter without items lets everything
// through. If the mark filter holds only 3 and 5, m_marks has two entries, and position 1 has
// index 5.
void OTFGPOSDisplay4::collectMarks()
{
    m_marks.clear();
    for (int i = 0, n = m_markArray.itemCount(); i < n; ++i) {
        if (m_markFilter.hasItems() && !m_markFilter.contains(uint32_t(i)))
            continue;
        const GlyphEntry e = readMark(i);
        if (m_classFilter.hasItems() && !m_classFilter.contains(e.cls))
            continue;
        m_marks.push_back(e);
    }
}

// Gives the anchors of one base, one ligature component or one second mark, with one item per
// class. Only type 5 uses j; an unexpected lookup type gives an empty node.
QZOVffXNode OTFGPOSDisplay4::anchorList(int i, int j) const
{
    switch (m_lookupType) {
    case 4: return m_baseArray.childXNode(i, "BaseAnchor");
    case 5: return m_baseArray.childXNode(i, "Component").childXNode(j, "LigatureAnchor");
    case 6: return m_baseArray.childXNode(i, "Mark2Anchor");
    default: return QZOVffXNode();
    }
}

OTFGPOSDisplay4::GlyphEntry OTFGPOSDisplay4::readBase(int i, int j, int cls) const
{
    GlyphEntry e;
    e.index = i;
    e.gid = m_baseArray.itemIntValue(i, "GID");
    // These values stay when the base has no anchor for cls. A class of -1 is the sign by which
    // updatePreview draws the base without a mark.
    e.x = e.y = 0;
    e.cls = -1;
    e.component = j;
    const QZOVffXNode anchors = anchorList(i, j);
    if (const int k = classAnchorItem(anchors, cls); k >= 0) {
        e.x = anchors.itemIntValue(k, "XCoord");
        e.y = anchors.itemIntValue(k, "YCoord");
        e.cls = cls;
    }
    return e;
}

// What readBase gives for item i of a base or second mark list, read from
// the flat entry the item shows.
OTFGPOSDisplay4::GlyphEntry OTFGPOSDisplay4::flatBase(const GPOSBaseArrayEntry &entry, int i, int cls)
{
    GlyphEntry e;
    e.index = i;
    e.gid = entry.glyph;
    e.x = e.y = 0;
    e.cls = -1;
    e.component = 0;
    const ClassAnchorList &anchors = entry.anchors;
    // A null entries pointer ends the loop at once. The first usable anchor of a class wins, as it
    // does in classAnchorItem, so both ways of reading agree.
    for (uint32_t k = 0; anchors.entries && k < anchors.count; ++k) {
        const ClassAnchor &a = anchors.entries[k];
        if (a.classValue != cls || a.anchor.anchorFormat == 0)
            continue;
        e.x = a.anchor.xCoordinate;
        e.y = a.anchor.yCoordinate;
        e.cls = cls;
        break;
    }
    return e;
}

// Returns the filtered bases with their anchors for one mark class, building the list on first
// use. With create false, a class not yet cached gives a shared empty list and the cache stays as
// it is.
const std::vector<OTFGPOSDisplay4::GlyphEntry> &OTFGPOSDisplay4::basesForClass(int cls, bool create)
{
    static const std::vector<GlyphEntry> none;
    auto found = m_baseLists.find(cls);
    if (found != m_baseLists.end())
        return found->second;
    if (!create)
        return none;
    std::vector<GlyphEntry> &list = m_baseLists[cls];
    // The base and second mark lists show their items from a flat list: read
    // there, a row of hundreds of bases skips selecting each item and its
    // anchor list in turn. The item shown may hold an edit not yet stored.
    auto *array = m_lookupType == 5 ? nullptr : dynamic_cast<QZOVffGPOSBaseOrMark2Array *>(m_baseArray.node());
    const GPOSBaseArrayList *flat = array ? array->list() : nullptr;
    if (flat)
        array->storeChildren();
    for (int i = 0, n = m_baseArray.itemCount(); i < n; ++i) {
        if (m_baseFilter.hasItems() && !m_baseFilter.contains(uint32_t(i)))
            continue;
        if (flat && uint32_t(i) < flat->count) {
            list.push_back(flatBase(flat->entries[i], i, cls));
        } else if (m_lookupType == 5) {
            // A ligature adds one entry per component, so a column is not a ligature number. Two
            // ligatures with 2 and 3 components give five entries, and column 3 is component 1 of
            // ligature 1.
            const int components = m_baseArray.childXNode(i, "Component").itemCount();
            for (int j = 0; j < components; ++j)
                list.push_back(readBase(i, j, cls));
        } else {
            list.push_back(readBase(i, 0, cls));
        }
    }
    return list;
}

// Makes position p of m_marks the current mark. For a position out of range, the glyph and class
// become -1 and the coordinate nodes stay empty, while m_markPosition still takes p; code that
// uses it as an index must check the range again.
void OTFGPOSDisplay4::setCurrentMark(int p)
{
    m_markX.clear();
    m_markY.clear();
    m_markGlyph = m_markClass = -1;
    if (p >= 0 && p < int(m_marks.size())) {
        const GlyphEntry &e = m_marks[size_t(p)];
        m_markGlyph = e.gid;
        m_markClass = e.cls;
        m_markX = m_markArray.childXNode(e.index, "XCoord");
        m_markY = m_markArray.childXNode(e.index, "YCoord");
    }
    m_markPosition = p;
}

// Fits the component spin box to ligature i and hides it when there are no components, as for
// lookup types 4 and 6.
void OTFGPOSDisplay4::setLigatureComponents(int i)
{
    m_components.clear();
    if (m_lookupType == 5 && i >= 0)
        m_components = m_baseArray.childXNode(i, "Component");
    const int n = m_components.itemCount();
    {
        // Shrinking the range can clamp the value: going from 3 components to 2 turns a value of 2
        // into 1. Unblocked, that would call selectLigatureComponent while m_baseIndex still names
        // the previous base.
        const QSignalBlocker block(m_component_spin);
        m_component_spin->setRange(0, std::max(n - 1, 0));
    }
    m_component_spin->setVisible(n > 0);
    m_component_label->setVisible(n > 0);
}

// Selects base i with component j and looks up its anchor for m_markClass. It must run again
// whenever the mark class changes, or the fields would keep the anchor of the former class.
void OTFGPOSDisplay4::setCurrentBase(int i, int j)
{
    m_baseX.clear();
    m_baseY.clear();
    m_baseAnchors.clear();
    bool ok = false;
    m_baseGlyph = i >= 0 ? m_baseArray.itemIntValue(i, "GID", &ok) : -1;
    if (!ok)
        m_baseGlyph = -1;
    // The whole anchor list is kept, not just the current anchor, because currentBaseFor searches
    // it for the classes of other marks.
    if (i >= 0)
        m_baseAnchors = anchorList(i, j);
    if (const int k = classAnchorItem(m_baseAnchors, m_markClass); k >= 0) {
        m_baseX = m_baseAnchors.childXNode(k, "XCoord");
        m_baseY = m_baseAnchors.childXNode(k, "YCoord");
    }
    m_baseIndex = i;
}

void OTFGPOSDisplay4::updateMarkTitle()
{
    if (m_lookupType < 4 || m_lookupType > 6 || m_layoutKind != 1) {
        m_mark_group->setTitle(tr4("Mark Glyph"));
        return;
    }
    // The title shows the item number in the mark array, which differs from the combo box position
    // once a filter hides marks.
    const int index = m_markPosition >= 0 && m_markPosition < int(m_marks.size())
                          ? m_marks[size_t(m_markPosition)].index
                          : m_markPosition;
    const QString text = m_lookupType == 6 ? tr4("Mark1 Glyph (#%1,GID=%2,Class=%3)")
                                           : tr4("Mark Glyph (#%1,GID=%2,Class=%3)");
    m_mark_group->setTitle(text.arg(index).arg(m_markGlyph).arg(m_markClass));
}

void OTFGPOSDisplay4::updateBaseTitle()
{
    if (m_lookupType < 4 || m_lookupType > 6 || m_layoutKind != 1) {
        m_base_group->setTitle(tr4("Base Glyph"));
        return;
    }
    // The macro only marks the texts for extraction; tr4 translates the chosen one at run time, so
    // the context here must match the one in tr4.
    const char *const texts[] = {QT_TRANSLATE_NOOP("OTFGPOSDisplay4", "Base Glyph (#%1,GID=%2)"),
                                 QT_TRANSLATE_NOOP("OTFGPOSDisplay4", "Ligature Glyph (#%1,GID=%2)"),
                                 QT_TRANSLATE_NOOP("OTFGPOSDisplay4", "Mark2 Glyph (#%1,GID=%2)")};
    m_base_group->setTitle(tr4(texts[m_lookupType - 4]).arg(m_baseIndex).arg(m_baseGlyph));
}

// Has to follow setCurrentMark, as it hands the nodes chosen there to the edit fields.
void OTFGPOSDisplay4::bindMarkFields()
{
    m_markXMediator->attach(m_markX, m_xmark_edit);
    m_markYMediator->attach(m_markY, m_ymark_edit);
}

void OTFGPOSDisplay4::bindBaseFields()
{
    m_baseXMediator->attach(m_baseX, m_xbase_edit);
    m_baseYMediator->attach(m_baseY, m_ybase_edit);
}

// Reads the current mark and the current base entry again from their nodes and redraws. Entries
// are replaced in place, so rows, columns and filter results keep their positions.
void OTFGPOSDisplay4::watchFormat()
{
    if (m_markPosition >= 0 && m_markPosition < int(m_marks.size()))
        m_marks[size_t(m_markPosition)] = readMark(m_marks[size_t(m_markPosition)].index);
    // Only the list for m_markClass needs patching, since the base fields edit the anchor of that
    // class. If the list was not built yet, it will read the new values when it is.
    auto cached = m_baseLists.find(m_markClass);
    if (cached != m_baseLists.end())
        for (GlyphEntry &b : cached->second)
            if (b.index == m_baseIndex && b.component == m_component_spin->value())
                b = readBase(b.index, b.component, m_markClass);
    updatePreview();
}

void OTFGPOSDisplay4::selectMarkGlyph(int p)
{
    // A highlighted entry is not yet the current one, so the combo box is brought into line.
    // setCurrentIndex emits neither activated nor highlighted, so this does not call back.
    if (p != m_mark_combo->currentIndex())
        m_mark_combo->setCurrentIndex(p);
    // The old class is remembered because marks of the same class use the same base anchor; the
    // base is looked up again only if the class differs.
    const int before = m_markClass;
    setCurrentMark(p);
    updateMarkTitle();
    bindMarkFields();
    if (m_markClass != before) {
        setCurrentBase(m_baseIndex, m_component_spin->value());
        bindBaseFields();
    }
    const int mode = glyphMode();
    // Modes 2 and 4 draw all the listed marks whichever is current, so a redraw would change
    // nothing there.
    if (mode <= 1 || mode == 3)
        updatePreview();
}

void OTFGPOSDisplay4::selectBaseGlyph(int i)
{
    if (i != m_base_combo->currentIndex())
        m_base_combo->setCurrentIndex(i);
    // The component range must be fitted first, because the next line reads the spin box value,
    // which may have been clamped.
    setLigatureComponents(i);
    setCurrentBase(i, m_component_spin->value());
    updateBaseTitle();
    bindBaseFields();
    const int mode = glyphMode();
    // Modes 1 and 2 draw the current base; modes 3 and 4 draw the whole list of bases and need no
    // redraw.
    if (mode <= 2)
        updatePreview();
}

void OTFGPOSDisplay4::selectLigatureComponent(int j)
{
    // A call from code only moves the spin box; its valueChanged signal then calls this method
    // again with equal values, and that second call does the work once.
    if (j != m_component_spin->value()) {
        m_component_spin->setValue(j);
        return;
    }
    setCurrentBase(m_baseIndex, j);
    bindBaseFields();
    if (glyphMode() <= 2)
        updatePreview();
}

void OTFGPOSDisplay4::selectGlyphMode(bool)
{
    updatePreview();
}

void OTFGPOSDisplay4::selectPpem(int)
{
    updatePreview();
}

void OTFGPOSDisplay4::selectSpacing(int)
{
    updatePreview();
}

// Turns a position in the drawing into a current mark and base. In mode 2 the column is a mark; in
// mode 3 it is a base; in mode 4 the row is a mark and the column a base. Mode 1 shows just the
// current pair, so there is nothing to choose.
void OTFGPOSDisplay4::selectGlyphs(const QList<QZOVffItemText::Selection> &grabbed)
{
    // The selection is stored even when empty, since setAnchor and checkAnchor use it to tell
    // whether a base or a mark is being moved.
    m_grabbed = grabbed;
    if (grabbed.isEmpty() || grabbed.first().row < 0 || grabbed.first().column < 0)
        return;
    const QZOVffItemText::Selection &at = grabbed.first();
    const int mode = glyphMode();
    // A position outside the lists (a filter changed since the drawing)
    // selects nothing.
    if (mode == 2) {
        if (at.column < int(m_marks.size()))
            selectMarkGlyph(at.column);
        return;
    }
    if (mode == 4) {
        if (at.row >= int(m_marks.size()))
            return;
        // The mark goes first because it sets m_markClass, which decides the list in which the
        // column is looked up.
        selectMarkGlyph(at.row);
    }
    if (mode == 3 || mode == 4) {
        const std::vector<GlyphEntry> &bases = basesForClass(m_markClass);
        if (at.column >= int(bases.size()))
            return;
        // An entry holds both ligature and component, so selectBaseGlyph sets up the component
        // range before the component itself is selected.
        const GlyphEntry b = bases[size_t(at.column)];
        selectBaseGlyph(b.index);
        if (b.component != m_component_spin->value())
            selectLigatureComponent(b.component);
    }
}

// Writes a moved anchor to the nodes of the grabbed glyph: a selection that is an item is the
// base, a child of an item is the mark.
void OTFGPOSDisplay4::setAnchor(const QZOVffCharacter::AnchorPoint &a)
{
    if (m_grabbed.isEmpty())
        return;
    const bool base = m_grabbed.first().isItem();
    QZOVffXNode &x = base ? m_baseX : m_markX;
    QZOVffXNode &y = base ? m_baseY : m_markY;
    // Both nodes are checked before either is written, so an anchor never gets a new X with its
    // old Y.
    if (!x.hasValueNode() || !y.hasValueNode())
        return;
    x.setValueText(QString::number(a.x));
    y.setValueText(QString::number(a.y));
}

// Passes on the coordinates during a move to the mediators of the grabbed side; unlike setAnchor
// it writes no node itself.
void OTFGPOSDisplay4::checkAnchor(const QZOVffCharacter::AnchorPoint &a)
{
    if (m_grabbed.isEmpty())
        return;
    const bool base = m_grabbed.first().isItem();
    (base ? m_baseXMediator : m_markXMediator)->showPending(a.x);
    (base ? m_baseYMediator : m_markYMediator)->showPending(a.y);
}

// Shared by the six filter slots. An empty text clears the filter, a text that yields no items is
// dropped from the combo box, and either way rebuild shows the result.
template <class Filter>
void OTFGPOSDisplay4::applyFilter(Filter &filter, QComboBox *combo, const QString &text, bool onlyEmpty)
{
    // This is the editTextChanged path while text is still present: the filter in force stays
    // until the text is activated.
    if (onlyEmpty && !text.isEmpty())
        return;
    filter.clear();
    if (!text.isEmpty()) {
        const QByteArray bytes = text.toLatin1();
        filter.setText(bytes.constData());
        if (!filter.hasItems()) {
            // Without the blocker, removing the entry or clearing the text would emit
            // editTextChanged and rebuild once more from inside this call.
            const QSignalBlocker block(combo);
            if (combo->currentIndex() >= 0 && combo->itemText(combo->currentIndex()) == text)
                combo->removeItem(combo->currentIndex());
            combo->setEditText(QString());
        }
    }
    rebuild();
}

// The last argument separates the two kinds of slot: false for an activated text, true for the
// slots that react only to an emptied box.
void OTFGPOSDisplay4::setClassSelection(const QString &text) { applyFilter(m_classFilter, m_class_filter_combo, text, false); }
void OTFGPOSDisplay4::setEmptyClassSelection(const QString &text) { applyFilter(m_classFilter, m_class_filter_combo, text, true); }
void OTFGPOSDisplay4::setBaseSelection(const QString &text) { applyFilter(m_baseFilter, m_base_filter_combo, text, false); }
void OTFGPOSDisplay4::setEmptyBaseSelection(const QString &text) { applyFilter(m_baseFilter, m_base_filter_combo, text, true); }
void OTFGPOSDisplay4::setMarkSelection(const QString &text) { applyFilter(m_markFilter, m_mark_filter_combo, text, false); }
void OTFGPOSDisplay4::setEmptyMarkSelection(const QString &text) { applyFilter(m_markFilter, m_mark_filter_combo, text, true); }

// Puts one glyph into the cell at the given position and gives it a single anchor point. It
// returns false when the cell has no item, and callers must not use the item then.
bool OTFGPOSDisplay4::setGlyph(const QZOVffItemText::Selection &at, int gid, int flags, const QColor &colour,
                               double z, const QZOVffCharacter::AnchorPoint &anchor)
{
    QZOVffItemText *text = m_text_view->itemText();
    const double ppem = m_ppem_spin->value();
    // A negative font index is raised to 0, so the first font is used.
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    text->setCharacter(at, m_xnode.owner(), fontIndex, gid < 0 ? 0u : unsigned(gid), ppem, ppem, 0, 0, 0, 0, flags,
                       colour, z);
    QZOVffCharacterItem *item = text->item(at);
    if (!item)
        return false;
    // A cell without a glyph keeps its place and paints nothing.
    item->setFlag(QGraphicsItem::ItemHasNoContents, gid < 0);
    item->setAnchorPoints({anchor});
    return true;
}

// Gives the current base with its anchor for an arbitrary class, which mode 2 needs because its
// marks may differ in class. A cls of -1 reports that no such anchor exists.
OTFGPOSDisplay4::GlyphEntry OTFGPOSDisplay4::currentBaseFor(int cls) const
{
    GlyphEntry e;
    e.index = m_baseIndex;
    e.gid = m_baseGlyph;
    e.cls = -1;
    e.component = m_component_spin->value();
    if (const int k = classAnchorItem(m_baseAnchors, cls); k >= 0) {
        e.x = m_baseAnchors.itemIntValue(k, "XCoord");
        e.y = m_baseAnchors.itemIntValue(k, "YCoord");
        e.cls = cls;
    }
    return e;
}

// Draws a base and, if the cell has a child, its mark. The caller sets the child count beforehand:
// with a count of 0 only the base is drawn.
void OTFGPOSDisplay4::drawPair(const QZOVffItemText::Selection &at, const GlyphEntry &base, int baseClass,
                               const GlyphEntry &mark, bool anchored, int baseFlags, const QPointF &step)
{
    QZOVffItemText *text = m_text_view->itemText();
    const int flags = anchored ? baseFlags | 0x10000 : baseFlags & ~0x10000;
    if (!setGlyph(at, base.gid, flags, m_baseColour, 0, {base.x, base.y, baseClass, base.component}))
        return;
    // Spacing goes between neighbours, so column 0 stays where it is.
    if (at.column > 0 && !step.isNull())
        text->item(at)->moveBy(step.x(), step.y());
    if (text->count(at) == 0)
        return;
    const QZOVffItemText::Selection markAt = at.child(0);
    setGlyph(markAt, mark.gid, anchored ? m_markFlags : 0, m_markColour, 1, {mark.x, mark.y, mark.cls, 0});
    // Both glyphs and their anchor points have to be in place before the mark can be positioned
    // against the base.
    OTFGPOSDisplay4Function::placeMark(text->item(at), text->item(markAt));
}

// Redraws the whole text view from the current state in the chosen mode. Once beginUpdate has
// succeeded, each way out must pass endUpdate.
void OTFGPOSDisplay4::updatePreview()
{
    QZOVffItemText *text = m_text_view->itemText();
    if (!text || !text->beginUpdate())
        return;
    using S = QZOVffItemText::Selection;
    const int mode = std::max(glyphMode(), 1);
    const int dir = int(direction());
    const double ppem = m_ppem_spin->value(), s = m_spacing_spin->value() / 100.0;
    // Exactly one of the bits 0x20 and 0x40 is set, after both were cleared, so a value left in
    // m_baseFlags cannot conflict with the direction.
    const int rowFlags = (m_baseFlags & ~0x10 & ~0x60) | (dir == 3 ? 0x40 : 0x20);
    // The gap is a share of the glyph size: 5 percent at 160 ppem gives 8 units, along y for
    // direction 3, to the right for direction 1 and to the left otherwise.
    const QPointF step = dir == 3 ? QPointF(0, s * ppem) : QPointF(dir == 1 ? s * ppem : -s * ppem, 0);
    const GlyphEntry noEntry;
    const bool accepted = acceptsLookup() && m_markArray.isValid();
    // Dropping all rows removes what an earlier lookup had drawn.
    if (!accepted) {
        text->setRowCount(0);
        text->endUpdate();
        return;
    }
    if (mode == 1) {
        text->setRowCount(1);
        text->setItemCount(0, 1);
        text->setCount(S(0, 0), 1);
        GlyphEntry base = noEntry, mark = noEntry;
        base.gid = m_baseGlyph;
        // The pair is read from the nodes behind the edit fields and not from the lists. It counts
        // as anchored only if the base has both coordinate nodes.
        base.x = m_baseX.intValue();
        base.y = m_baseY.intValue();
        base.component = m_component_spin->value();
        mark.gid = m_markGlyph;
        mark.x = m_markX.intValue();
        mark.y = m_markY.intValue();
        mark.cls = m_markClass;
        drawPair(S(0, 0), base, m_markClass, mark, m_baseX.hasValueNode() && m_baseY.hasValueNode(), m_baseFlags, QPointF());
    } else if (mode == 2) {
        text->setRowCount(1);
        text->setItemCount(0, int(m_marks.size()));
        for (int c = 0; c < int(m_marks.size()); ++c) {
            const GlyphEntry &mark = m_marks[size_t(c)];
            // The same base is drawn in each column, but its anchor is looked up anew for the
            // class of that column's mark.
            const GlyphEntry base = currentBaseFor(mark.cls);
            text->setCount(S(0, c), 1);
            drawPair(S(0, c), base, mark.cls, mark, base.cls != -1, rowFlags, step);
        }
    } else {
        const int rows = mode == 3 ? 1 : int(m_marks.size());
        text->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
            const GlyphEntry &mark = mode == 3 ? (m_markPosition >= 0 && m_markPosition < int(m_marks.size())
                                                      ? m_marks[size_t(m_markPosition)]
                                                      : noEntry)
                                               : m_marks[size_t(r)];
            // Marks of one class share a cached list, so in mode 4 the bases are read once per
            // class and not once per row.
            const std::vector<GlyphEntry> &bases = basesForClass(mark.cls);
            if (!text->setCount(S(r), int(bases.size())))
                break;
            for (int c = 0; c < int(bases.size()); ++c) {
                const GlyphEntry &b = bases[size_t(c)];
                const bool anchored = b.cls != -1 && b.cls == mark.cls;
                // A base without an anchor for this class gets no child, so drawPair stops after
                // the base and the column still lines up with its list entry.
                text->setCount(S(r, c), anchored ? 1 : 0);
                drawPair(S(r, c), b, b.cls, mark, anchored, rowFlags, step);
            }
            if (mode == 4) {
                // Rows stack across the writing direction: to the left for direction 3, downwards
                // otherwise. If m_heightFactor were 1.05, a spacing of 5 percent at 160 ppem would
                // put the rows (1 + 0.05) * 160 = 168 units apart.
                if (dir == 3)
                    text->setRowPosition(r, -(m_widthFactor / 1.05 + s) * ppem * r, 0);
                else
                    text->setRowPosition(r, 0, (m_heightFactor / 1.05 + s) * ppem * r);
            }
        }
    }
    text->endUpdate();
}
