/*
 * Shows GPOS single and pair adjustments by flattening the items of the subtables into one list
 * that the scroll bar indexes. setLookup builds the list; setAdjustment turns an index into a
 * subtable and item, reads glyphs and values, binds the edits and redraws. These steps share
 * m_itemList, m_currentItem and m_posFormat, so their order matters. Drawing puts the same glyphs
 * in two rows, first with zero values, then with the values read. Picking a class glyph or
 * changing the ppem only redraws.
 */
#include "otfgposdisplay3.h"

#include "qzovdisplay.h"
#include "qzovffcharacteritem.h"
#include "qzovffitemtext.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfftextview.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QSpinBox>

namespace {

// The field names stand in the order of ValueRecord, and one index 0 to 3 runs over names, values
// and edits together, so index 2 is XAdv in each of them. Reordering one table alone would bind an
// edit to the wrong number.
const char *const kSingleFields[] = {"XPlc", "YPlc", "XAdv", "YAdv"};
const char *const kFirstFields[] = {"XPlc1", "YPlc1", "XAdv1", "YAdv1"};
const char *const kSecondFields[] = {"XPlc2", "YPlc2", "XAdv2", "YAdv2"};

QString tr3(const char *text) { return QCoreApplication::translate("OTFGPOSDisplay3", text); }

// The label goes back through the out parameter and the edit is returned. Both object names grow
// from one stem: m_xplc1 gives m_xplc1_label and m_xplc1_edit.
QLineEdit *valueRow(QGridLayout *grid, int row, QWidget *form, const char *name, QLabel **label)
{
    *label = new QLabel(form);
    (*label)->setObjectName(QString::fromLatin1(name) + QStringLiteral("_label"));
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QString::fromLatin1(name) + QStringLiteral("_edit"));
    edit->setMaximumWidth(64);
    grid->addWidget(*label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Row 0 holds the combo across both columns, row 1 the glyph or class edit, rows 2 to 5 the four
// values. The array references fix the length at 4 at compile time.
QGroupBox *glyphGroup(QWidget *form, const char *name, int k, QComboBox **combo, QLabel **label, QLineEdit **edit,
                      QLabel *(&labels)[4], QLineEdit *(&edits)[4])
{
    auto *group = new QGroupBox(form);
    group->setObjectName(QString::fromLatin1(name));
    auto *grid = new QGridLayout(group);
    grid->setSpacing(2);
    *combo = new QComboBox(group);
    (*combo)->setObjectName(QStringLiteral("m_glyph%1_combo").arg(k));
    grid->addWidget(*combo, 0, 0, 1, 2);
    const QByteArray glyph = QStringLiteral("m_glyph%1").arg(k).toLatin1();
    *edit = valueRow(grid, 1, group, glyph.constData(), label);
    const char *const stems[] = {"m_xplc", "m_yplc", "m_xadv", "m_yadv"};
    for (int v = 0; v < 4; ++v) {
        const QByteArray stem = (QString::fromLatin1(stems[v]) + QString::number(k)).toLatin1();
        edits[v] = valueRow(grid, 2 + v, group, stem.constData(), &labels[v]);
    }
    return group;
}

} // namespace

void Ui_OTFGPOSDisplay3::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFGPOSDisplay3"));
    form->resize(640, 500);
    form->setMinimumSize(640, 500);
    auto *top = new QHBoxLayout(form);
    top->setContentsMargins(6, 6, 6, 6);
    auto *left = new QVBoxLayout();
    m_title_label = new QLabel(form);
    m_title_label->setObjectName(QStringLiteral("m_title_label"));
    m_title_label->setFont(QFont(QStringLiteral("Sans Serif"), 18));
    m_title_label->setAlignment(Qt::AlignCenter);
    left->addWidget(m_title_label);
    auto *body = new QHBoxLayout();
    auto *column = new QVBoxLayout();
    m_subtitle_label = new QLabel(form);
    m_subtitle_label->setObjectName(QStringLiteral("m_subtitle_label"));
    m_subtitle_label->setAlignment(Qt::AlignCenter);
    column->addWidget(m_subtitle_label);
    m_text_view = new QZOVffTextView(form);
    m_text_view->setObjectName(QStringLiteral("m_text_view"));
    column->addWidget(m_text_view);
    body->addLayout(column);
    m_scrollBar = new QScrollBar(Qt::Vertical, form);
    m_scrollBar->setObjectName(QStringLiteral("m_scrollBar"));
    m_scrollBar->setFocusPolicy(Qt::StrongFocus);
    // An empty range keeps the bar at 0 until setLookup sizes it to the number of adjustments.
    m_scrollBar->setRange(0, 0);
    body->addWidget(m_scrollBar);
    left->addLayout(body);
    top->addLayout(left, 1);

    auto *right = new QVBoxLayout();
    m_direction_group = new QGroupBox(form);
    m_direction_group->setObjectName(QStringLiteral("m_direction_group"));
    auto *view = new QGridLayout(m_direction_group);
    m_ppem_label = new QLabel(m_direction_group);
    m_ppem_label->setObjectName(QStringLiteral("m_ppem_label"));
    m_ppem_spinbox = new QSpinBox(m_direction_group);
    m_ppem_spinbox->setObjectName(QStringLiteral("m_ppem_spinbox"));
    m_ppem_spinbox->setRange(8, 1024);
    m_ppem_spinbox->setSingleStep(8);
    m_ppem_spinbox->setValue(160);
    m_ppem_spinbox->setMaximumWidth(64);
    m_hor_radio = new QRadioButton(m_direction_group);
    m_hor_radio->setObjectName(QStringLiteral("m_hor_radio"));
    m_ver_radio = new QRadioButton(m_direction_group);
    m_ver_radio->setObjectName(QStringLiteral("m_ver_radio"));
    view->addWidget(m_ppem_label, 0, 0);
    view->addWidget(m_ppem_spinbox, 0, 1);
    view->addWidget(m_hor_radio, 1, 0, 1, 2);
    view->addWidget(m_ver_radio, 2, 0, 1, 2);
    right->addWidget(m_direction_group);
    right->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    QLabel *labels1[4], *labels2[4];
    QLineEdit *edits1[4], *edits2[4];
    m_glyph1_group =
        glyphGroup(form, "m_glyph1_group", 1, &m_glyph1_combo, &m_glyph1_label, &m_glyph1_edit, labels1, edits1);
    m_glyph2_group =
        glyphGroup(form, "m_glyph2_group", 2, &m_glyph2_combo, &m_glyph2_label, &m_glyph2_edit, labels2, edits2);
    m_xplc1_label = labels1[0], m_yplc1_label = labels1[1], m_xadv1_label = labels1[2], m_yadv1_label = labels1[3];
    m_xplc1_edit = edits1[0], m_yplc1_edit = edits1[1], m_xadv1_edit = edits1[2], m_yadv1_edit = edits1[3];
    m_xplc2_label = labels2[0], m_yplc2_label = labels2[1], m_xadv2_label = labels2[2], m_yadv2_label = labels2[3];
    m_xplc2_edit = edits2[0], m_yplc2_edit = edits2[1], m_xadv2_edit = edits2[2], m_yadv2_edit = edits2[3];
    right->addWidget(m_glyph1_group);
    right->addWidget(m_glyph2_group);
    top->addLayout(right);
    retranslateUi(form);
}

// The title set here gives way to the lookup's own in setLookup, and bindFields replaces the two
// glyph captions; a later call brings the generic texts back.
void Ui_OTFGPOSDisplay3::retranslateUi(QWidget *)
{
    m_title_label->setText(tr3("Single Adjustment Lookup"));
    m_subtitle_label->setText(tr3("Subtable information display."));
    m_direction_group->setTitle(tr3("View"));
    m_ppem_label->setText(tr3("ppem:"));
    m_hor_radio->setText(tr3("write horizontally"));
    m_ver_radio->setText(tr3("write vertically"));
    m_glyph1_group->setTitle(tr3("Glyph 1"));
    m_glyph2_group->setTitle(tr3("Glyph 2"));
    m_glyph1_label->setText(tr3("Glyph Index:"));
    m_glyph2_label->setText(tr3("Glyph Index:"));
    for (QLabel *l : {m_xplc1_label, m_xplc2_label})
        l->setText(tr3("XPlacement:"));
    for (QLabel *l : {m_yplc1_label, m_yplc2_label})
        l->setText(tr3("YPlacement:"));
    for (QLabel *l : {m_xadv1_label, m_xadv2_label})
        l->setText(tr3("XAdvance:"));
    for (QLabel *l : {m_yadv1_label, m_yadv2_label})
        l->setText(tr3("YAdvance:"));
}

OTFGPOSDisplay3::OTFGPOSDisplay3(QWidget *parent, Qt::WindowFlags flags) : OTFLookupDisplay(parent, flags)
{
    setupUi(this);
    // Runs after setupUi, which creates the ppem spin box, and before the connects, so a value
    // restored into the box does not trigger a redraw yet.
    readSettings();
    m_hor_radio->hide();
    m_ver_radio->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &OTFGPOSDisplay3::setAdjustment);
    connect(m_ppem_spinbox, &QSpinBox::valueChanged, this, &OTFGPOSDisplay3::updateTextView);
    connect(m_glyph1_combo, &QComboBox::activated, this, &OTFGPOSDisplay3::selectClass1Glyph);
    // highlighted fires while the user moves through the open list, so the view previews a glyph
    // before it is picked; a later activated for the same entry finds the glyph unchanged and
    // returns.
    connect(m_glyph1_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay3::selectClass1Glyph);
    connect(m_glyph2_combo, &QComboBox::activated, this, &OTFGPOSDisplay3::selectClass2Glyph);
    connect(m_glyph2_combo, &QComboBox::highlighted, this, &OTFGPOSDisplay3::selectClass2Glyph);
}

OTFGPOSDisplay3::~OTFGPOSDisplay3() = default;

// The text item holds the direction and this class keeps no copy, so the two cannot disagree.
QZOV::WritingDirection OTFGPOSDisplay3::direction() const
{
    return QZOV::WritingDirection(m_text_view->itemText()->direction());
}

// An unchanged direction returns early and emits nothing, so a handler that sets the same
// direction back does not loop. The redraw is needed because the cell flags and the offset of row
// 1 depend on the direction.
void OTFGPOSDisplay3::setDirection(QZOV::WritingDirection direction)
{
    if (direction == this->direction())
        return;
    m_text_view->setDirection(int(direction));
    updateTextView();
    emit directionChanged(direction);
}

void OTFGPOSDisplay3::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/layout/adjustment/ppem"), m_ppem_spinbox, write);
}

// The types accepted here are the two that loadSubTable can read; a new type would need both
// places changed, and the text table in updateSubtitle too.
bool OTFGPOSDisplay3::acceptsLookup() const
{
    return OTFLookupDisplay::acceptsLookup() && m_layoutKind == 1 && (m_lookupType == 1 || m_lookupType == 2);
}

// The list is built from m_subtables after the base call, and the slider takes its range from the
// list. setAdjustment is called directly because a bar already standing at the right value emits
// no valueChanged. chooseDirection follows, as it reads the loaded values.
void OTFGPOSDisplay3::setLookup(QZOVffNode *lookupList)
{
    OTFLookupDisplay::setLookup(lookupList);
    m_title_label->setText(lookupTitle());
    collectAdjustments();
    setupIndexSlider(m_scrollBar, adjustmentCount());
    setAdjustment(m_scrollBar->value());
    chooseDirection();
    setVisible(m_subtables.hasListNode());
}

// An index outside the list, such as 0 for a lookup without adjustments, becomes -1, and the steps
// below then reset glyphs and values instead of reading an entry. With 5 entries, 4 is accepted
// and 5 becomes -1.
void OTFGPOSDisplay3::setAdjustment(int n)
{
    if (n == m_current)
        return;
    if (n < 0 || n >= adjustmentCount())
        n = -1;
    m_current = n;
    // The subtable comes before the item, since loadAdjustment reads from m_itemList. The combos
    // are filled before drawing because fillGlyphCombo gets the address of the glyph members and
    // can change them.
    loadCurrentSubTable();
    loadAdjustment();
    bindFields();
    updateSubtitle();
    updateTextView();
}

// A row outside the list gives -1, which is drawn as an empty cell. The value records stay as they
// are, because the glyphs of a class share one record.
void OTFGPOSDisplay3::selectClass1Glyph(int i)
{
    const int g = i >= 0 && i < int(m_glyphList1.size()) ? m_glyphList1[size_t(i)] : -1;
    if (g == m_glyph1)
        return;
    m_glyph1 = g;
    updateTextView();
}

void OTFGPOSDisplay3::selectClass2Glyph(int i)
{
    const int g = i >= 0 && i < int(m_glyphList2.size()) ? m_glyphList2[size_t(i)] : -1;
    if (g == m_glyph2)
        return;
    m_glyph2 = g;
    updateTextView();
}

// Rereads the current item without calling bindFields, so the edits keep their bindings to the
// same item.
void OTFGPOSDisplay3::watchFormat()
{
    loadAdjustment();
    updateTextView();
}

// With 3 items in the first subtable and 2 in the second, index 3 is {1, 0}. The loop leaves the
// last subtable loaded, so setAdjustment has to load the one it needs again.
void OTFGPOSDisplay3::collectAdjustments()
{
    m_adjustments.clear();
    for (int n = 0, count = m_subtables.itemCount(); n < count; ++n) {
        loadSubTable(n);
        for (int j = 0, items = m_itemList.itemCount(); j < items; ++j)
            m_adjustments.push_back({n, j});
    }
    // Without this reset, setAdjustment(0) for a new lookup would return early when entry 0 of the
    // old one was shown, leaving the old values on screen.
    m_current = -1;
}

// Lists, class tables and value formats are cleared first, so an early return leaves none of them
// behind from another subtable.
void OTFGPOSDisplay3::loadSubTable(int n)
{
    m_itemList.clear();
    m_coverage.clear();
    m_classDef1.clear();
    m_classDef2.clear();
    m_valueFormat1 = m_valueFormat2 = 0;
    if (!m_subtables.hasListNode())
        return;
    m_posFormat = m_subtables.itemIntValue(n, "PosFormat");
    const bool supported = (m_lookupType == 1 || m_lookupType == 2) && (m_posFormat == 1 || m_posFormat == 2);
    if (!supported) {
        postMessage(tr3("[NOTE] 'GPOS' positioning format %1 not supported for lookup type %2.")
                        .arg(m_posFormat)
                        .arg(m_lookupType),
                    true);
        return;
    }
    if (m_lookupType == 1) {
        m_itemList = m_subtables.childXNode(n, "Positioning/GIDValues");
        m_valueFormat1 = m_subtables.itemIntValue(n, "Positioning/ValueFormat");
        return;
    }
    m_itemList = m_subtables.childXNode(n, m_posFormat == 1 ? "Positioning/GIDPairValues"
                                                            : "Positioning/ClassPairValues");
    m_valueFormat1 = m_subtables.itemIntValue(n, "Positioning/ValueFormat1");
    m_valueFormat2 = m_subtables.itemIntValue(n, "Positioning/ValueFormat2");
    if (m_posFormat == 2) {
        m_coverage = m_subtables.childXNode(n, "Positioning/Coverage");
        m_classDef1 = m_subtables.childXNode(n, "Positioning/ClassDef1");
        m_classDef2 = m_subtables.childXNode(n, "Positioning/ClassDef2");
    }
}

void OTFGPOSDisplay3::loadCurrentSubTable()
{
    if (m_current < 0) {
        m_currentItem = -1;
        m_itemList.clear();
        return;
    }
    const AdjustmentEntry &e = m_adjustments[size_t(m_current)];
    m_currentItem = e.item;
    loadSubTable(e.subtable);
}

// A single adjustment fills only the first side, a glyph pair gives two lists of one glyph, and a
// class pair gives the glyphs of both classes and starts with the first of each. The records are
// zeroed at the start, so the second stays 0 for a single adjustment.
void OTFGPOSDisplay3::loadAdjustment()
{
    m_value1 = {};
    m_value2 = {};
    const auto none = [this] {
        m_glyphList1.clear();
        m_glyphList2.clear();
        m_glyph1 = m_glyph2 = m_class1 = m_class2 = -1;
    };
    if (!m_itemList.hasListNode() || m_currentItem < 0) {
        none();
        return;
    }
    const auto read = [this](const char *name) { return m_itemList.itemIntValue(m_currentItem, name); };
    const auto record = [&read](ValueRecord &out, const char *const (&names)[4]) {
        for (int v = 0; v < 4; ++v)
            out[size_t(v)] = read(names[v]);
    };
    if (m_lookupType == 1) {
        none();
        m_glyph1 = read("GID");
        m_glyphList1 = {m_glyph1};
        record(m_value1, kSingleFields);
    } else if (m_lookupType == 2) {
        if (m_posFormat == 1) {
            none();
            m_glyph1 = read("GID1");
            m_glyph2 = read("GID2");
            m_glyphList1 = {m_glyph1};
            m_glyphList2 = {m_glyph2};
        } else if (m_posFormat == 2) {
            loadClassGlyphs();
            m_glyph1 = m_class1 != -1 && !m_glyphList1.empty() ? m_glyphList1.front() : -1;
            m_glyph2 = m_class2 != -1 && !m_glyphList2.empty() ? m_glyphList2.front() : -1;
        } else {
            m_class1 = m_class2 = m_glyph1 = m_glyph2 = -1;
        }
        record(m_value1, kFirstFields);
        record(m_value2, kSecondFields);
    } else {
        none();
    }
}

// A missing class field and a failed glyph search are treated alike: the class becomes -1 and its
// list is emptied, so a partly filled list does not reach the combo.
void OTFGPOSDisplay3::loadClassGlyphs()
{
    bool ok1 = false, ok2 = false;
    m_class1 = m_itemList.itemIntValue(m_currentItem, "Class1", &ok1);
    m_class2 = m_itemList.itemIntValue(m_currentItem, "Class2", &ok2);
    m_glyphList1.clear();
    m_glyphList2.clear();
    // Coverage lists the glyphs allowed in first position, so it goes with the first class; the
    // second glyph has no such table and gets an empty node.
    if (!ok1 || !classGlyphs(m_glyphList1, m_class1, m_classDef1, m_coverage)) {
        m_class1 = -1;
        m_glyphList1.clear();
    }
    if (!ok2 || !classGlyphs(m_glyphList2, m_class2, m_classDef2, QZOVffXNode())) {
        m_class2 = -1;
        m_glyphList2.clear();
    }
}

void OTFGPOSDisplay3::bindFields()
{
    // The mediators of the previous item go first; otherwise the edits would remain tied to its
    // nodes as well.
    deleteChildMediators(this);
    QZOVffOTFMainNode *font = dynamic_cast<QZOVffOTFMainNode *>(m_xnode.node());
    // The glyph shown before stays when its class still offers it.
    fillGlyphCombo(m_glyph1_combo, m_glyphList1, font, &m_glyph1, false, true);
    fillGlyphCombo(m_glyph2_combo, m_glyphList2, font, &m_glyph2, false, true);
    if (!font || !m_itemList.hasListNode() || m_currentItem == -1)
        return;
    const auto bind = [this](QLineEdit *edit, const char *field) {
        // A field the value record lacks shows nothing.
        if (!watchValue(this, m_itemList.childXNode(m_currentItem, field), edit))
            edit->clear();
    };
    QLineEdit *first[] = {m_xplc1_edit, m_yplc1_edit, m_xadv1_edit, m_yadv1_edit};
    QLineEdit *second[] = {m_xplc2_edit, m_yplc2_edit, m_xadv2_edit, m_yadv2_edit};
    if (m_lookupType == 1) {
        m_glyph1_label->setText(tr3("Glyph Index"));
        m_glyph2_label->setText(tr3("Glyph Index"));
        bind(m_glyph1_edit, "GID");
        for (int v = 0; v < 4; ++v)
            bind(first[v], kSingleFields[v]);
        m_glyph2_group->hide();
    } else {
        const bool classes = m_posFormat == 2;
        const QString caption = classes ? tr3("Class Value") : tr3("Glyph Index");
        m_glyph1_label->setText(caption);
        m_glyph2_label->setText(caption);
        bind(m_glyph1_edit, classes ? "Class1" : "GID1");
        bind(m_glyph2_edit, classes ? "Class2" : "GID2");
        for (int v = 0; v < 4; ++v) {
            bind(first[v], kFirstFields[v]);
            bind(second[v], kSecondFields[v]);
        }
        m_glyph2_group->show();
    }
    // The widgets go in the order of the low four bits of an OpenType ValueFormat: 1 XPlacement, 2
    // YPlacement, 4 XAdvance, 8 YAdvance. A format of 5 thus describes a record with XPlacement
    // and XAdvance.
    setWidgetsVisible(m_valueFormat1, m_xplc1_edit, m_yplc1_edit, m_xadv1_edit, m_yadv1_edit);
    setWidgetsVisible(m_valueFormat1, m_xplc1_label, m_yplc1_label, m_xadv1_label, m_yadv1_label);
    setWidgetsVisible(m_valueFormat2, m_xplc2_edit, m_yplc2_edit, m_xadv2_edit, m_yadv2_edit);
    setWidgetsVisible(m_valueFormat2, m_xplc2_label, m_yplc2_label, m_xadv2_label, m_yadv2_label);
}

void OTFGPOSDisplay3::updateSubtitle()
{
    const int v = m_scrollBar->value();
    // The type and format test also guards the array access below, whose indices are each value
    // minus 1; a glyph pair, type 2 and format 1, takes texts[1][0].
    if (m_current < 0 || v < 0 || v >= adjustmentCount() ||
        !((m_lookupType == 1 || m_lookupType == 2) && (m_posFormat == 1 || m_posFormat == 2))) {
        m_subtitle_label->setText(tr3("SubTable information not available."));
        return;
    }
    static const char *const texts[2][2] = {
        {QT_TRANSLATE_NOOP("OTFGPOSDisplay3", "PosFormat %1 (one value for all glyphs), GIDValues#%2."),
         QT_TRANSLATE_NOOP("OTFGPOSDisplay3", "PosFormat %1 (one value for each glyph), GIDValues#%2.")},
        {QT_TRANSLATE_NOOP("OTFGPOSDisplay3", "PosFormat %1 (glyph index based), GIDPairValues#%2."),
         QT_TRANSLATE_NOOP("OTFGPOSDisplay3", "PosFormat %1 (glyph class based), ClassPairValues#%2.")},
    };
    const AdjustmentEntry &e = m_adjustments[size_t(v)];
    m_subtitle_label->setText(tr3("SubTable#%1, ").arg(e.subtable) +
                              tr3(texts[m_lookupType - 1][m_posFormat - 1]).arg(m_posFormat).arg(e.item));
}

// Picks direction 3 when the current values act along y alone: YAdv1 -50 with the x fields at 0
// qualifies, but an added XAdv1 of 10 does not, nor do values that are all 0. Otherwise direction
// 3 goes back to 1 and other directions are kept. Only setLookup calls this, so scrolling does not
// turn the view.
void OTFGPOSDisplay3::chooseDirection()
{
    bool vertical = false;
    if (m_lookupType == 1)
        vertical = m_value1[0] == 0 && m_value1[2] == 0 && (m_value1[1] != 0 || m_value1[3] != 0);
    else if (m_lookupType == 2)
        vertical = m_value1[0] == 0 && m_value1[2] == 0 && m_value2[0] == 0 && m_value2[2] == 0 &&
                   (m_value1[1] != 0 || m_value1[3] != 0 || m_value2[1] != 0 || m_value2[3] != 0);
    if (vertical)
        setDirection(QZOV::WritingDirection(3));
    else if (int(direction()) == 3)
        setDirection(QZOV::WritingDirection(1));
}

void OTFGPOSDisplay3::updateTextView()
{
    if (m_lookupType == 1)
        drawAdjustment(1);
    else if (m_lookupType == 2)
        drawAdjustment(2);
    else
        m_text_view->setRowCount(0);
}

// Row 1 is set apart from row 0 along x for direction 3, else along y, by a distance that grows
// with the ppem. An update that cannot begin returns without endUpdate, so the calls stay paired.
void OTFGPOSDisplay3::drawAdjustment(int columns)
{
    if (!m_text_view->beginUpdate())
        return;
    const int dir = int(direction());
    // Bits 0x60 are replaced by the one for the direction: 0xA400A1 becomes 0xA400C1 for direction
    // 3 and otherwise keeps its value.
    const int flags = (m_showFlags & ~0x60) | (dir == 3 ? 0x40 : 0x20);
    const double size = m_ppem_spinbox->value();
    QZOVffNode *file = m_xnode.owner();
    const int fontIndex = std::max(QZOVffOTF::fontIndexOf(m_xnode.node()), 0);
    const int glyphs[] = {m_glyph1, m_glyph2};
    const ValueRecord *values[] = {&m_value1, &m_value2};
    static const ValueRecord zero{};
    m_text_view->setRowCount(2);
    for (int r = 0; r < 2; ++r) {
        m_text_view->setItemCount(r, columns);
        for (int c = 0; c < columns; ++c) {
            m_text_view->ensureItem(r, c);
            if (!m_text_view->beginItemUpdate(r, c))
                continue;
            const ValueRecord &v = r == 0 ? zero : *values[c];
            const int gid = glyphs[c];
            // A missing glyph is sent as glyph 0, since -1 cast to unsigned would turn into a huge
            // id; the flag set below keeps that glyph 0 from being painted.
            m_text_view->setCharacter(r, c, file, fontIndex, gid < 0 ? 0u : unsigned(gid), size, size, v[0], v[1],
                                      v[2], v[3], flags, r == 0 ? m_plainColour : m_adjustedColour, 0);
            // Without a glyph the cell keeps its place but paints neither a
            // glyph nor the placeholder; the items after it are its children
            // and must stay visible.
            if (QZOVffCharacterItem *item = m_text_view->itemText()->item(QZOVffItemText::Selection(r, c)))
                item->setFlag(QGraphicsItem::ItemHasNoContents, gid < 0);
            m_text_view->endItemUpdate(r, c);
        }
    }
    m_text_view->setRowPosition(0, 0, 0);
    if (dir == 3)
        m_text_view->setRowPosition(1, size * m_widthFactor, 0);
    else
        m_text_view->setRowPosition(1, 0, size * m_heightFactor);
    m_text_view->endUpdate();
}
