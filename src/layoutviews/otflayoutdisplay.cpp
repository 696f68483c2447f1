/*
 * Lets the user walk down a font's GPOS or GSUB table with combo boxes and shows the chosen lookup
 * as data, report or image. Control runs one way, from layout through script, language and feature
 * to lookup: a step re-reads the lists that depend on it, refills the next combo and passes on,
 * until updateSubTableView draws the visible tab. Three done flags record which tabs are up to
 * date, so a hidden tab is not built until it is opened. setOTF starts the chain and setFontIndex
 * restarts it for another font. Writing direction runs beside the chain and is exchanged with the
 * image display by signals both ways.
 */
#include "otflayoutdisplay.h"

#include "otfcontextualdisplay.h"
#include "otfgposdisplay3.h"
#include "otfgposdisplay4.h"
#include "otfgposdisplay5.h"
#include "otfgsubdisplay4.h"
#include "otflookupdisplay.h"
#include "qzovdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfflist.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovlayouttablereport.h"
#include "qzovnodetableservices.h"
#include "qzovnodetypes.h"
#include "qzovsettings.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("OTFLayoutDisplay", text);
}

// The group and combo pointers come in by reference, so this call sets the Ui fields themselves;
// the tab order and the titles set later depend on them.
QComboBox *addGroup(QWidget *form, QBoxLayout *row, QGroupBox *&group, QComboBox *&combo, const char *groupName,
                    const char *comboName)
{
    group = new QGroupBox(form);
    group->setObjectName(QString::fromLatin1(groupName));
    auto *layout = new QVBoxLayout(group);
    combo = new QComboBox(group);
    combo->setObjectName(QString::fromLatin1(comboName));
    layout->addWidget(combo);
    row->addWidget(group);
    return combo;
}

// Restores a remembered text, searched from the last item; false when gone.
bool restoreText(QComboBox *combo, const QString &text)
{
    // If a text occurs more than once, the last one wins. An empty text, as on the first fill,
    // matches none of the labels, so the caller falls back to its own default.
    for (int i = combo->count() - 1; i >= 0; --i)
        if (combo->itemText(i) == text) {
            combo->setCurrentIndex(i);
            return true;
        }
    return false;
}

} // namespace

void Ui_OTFLayoutDisplay::setupUi(QWidget *form)
{
    form->setObjectName(QStringLiteral("OTFLayoutDisplay"));
    form->resize(892, 680);
    form->setMinimumSize(680, 680);
    auto *top = new QVBoxLayout(form);
    top->setSpacing(2);
    top->setContentsMargins(6, 6, 6, 6);
    auto *first = new QHBoxLayout(), *second = new QHBoxLayout();
    addGroup(form, first, m_ttc_group, m_ttc_combo, "m_ttc_group", "m_ttc_combo");
    addGroup(form, first, m_layout_group, m_layout_combo, "m_layout_group", "m_layout_combo");
    addGroup(form, first, m_script_group, m_script_combo, "m_script_group", "m_script_combo");
    addGroup(form, first, m_language_group, m_language_combo, "m_language_group", "m_language_combo");
    addGroup(form, second, m_feature_group, m_feature_combo, "m_feature_group", "m_feature_combo");
    addGroup(form, second, m_lookup_group, m_lookup_combo, "m_lookup_group", "m_lookup_combo");
    addGroup(form, second, m_direction_group, m_direction_combo, "m_direction_group", "m_direction_combo");
    top->addLayout(first);
    top->addLayout(second);
    m_subtable_group = new QGroupBox(form);
    m_subtable_group->setObjectName(QStringLiteral("m_subtable_group"));
    auto *groupLayout = new QVBoxLayout(m_subtable_group);
    m_subtable_tab = new QTabWidget(m_subtable_group);
    m_subtable_tab->setObjectName(QStringLiteral("m_subtable_tab"));
    tableview = new QWidget();
    tableview->setObjectName(QStringLiteral("tableview"));
    auto *tableLayout = new QVBoxLayout(tableview);
    // Without the table services a plain widget takes the place of the table, so the layout code
    // below works either way.
    if (QZOVNodeTableServices *services = QZOVNodeTableServices::instance())
        m_qzovff_widget = services->createNodeTable(tableview);
    else
        m_qzovff_widget = new QWidget(tableview);
    m_qzovff_widget->setObjectName(QStringLiteral("m_qzovff_widget"));
    tableLayout->addWidget(m_qzovff_widget);
    reportview = new QWidget();
    reportview->setObjectName(QStringLiteral("reportview"));
    auto *reportLayout = new QVBoxLayout(reportview);
    m_subtable_browser = new QTextBrowser(reportview);
    m_subtable_browser->setObjectName(QStringLiteral("m_subtable_browser"));
    reportLayout->addWidget(m_subtable_browser);
    imageview = new QWidget();
    imageview->setObjectName(QStringLiteral("imageview"));
    m_subtable_tab->addTab(tableview, QString());
    m_subtable_tab->addTab(reportview, QString());
    m_subtable_tab->addTab(imageview, QString());
    // Image is the initial tab. Its number follows from the order of the addTab calls, on which
    // retranslateUi and the switch in updateSubTableView depend too.
    m_subtable_tab->setCurrentIndex(2);
    groupLayout->addWidget(m_subtable_tab);
    top->addWidget(m_subtable_group, 1);
    QWidget::setTabOrder(m_ttc_combo, m_layout_combo);
    QWidget::setTabOrder(m_layout_combo, m_script_combo);
    QWidget::setTabOrder(m_script_combo, m_language_combo);
    QWidget::setTabOrder(m_language_combo, m_feature_combo);
    QWidget::setTabOrder(m_feature_combo, m_lookup_combo);
    QWidget::setTabOrder(m_lookup_combo, m_direction_combo);
    QWidget::setTabOrder(m_direction_combo, m_subtable_tab);
    QWidget::setTabOrder(m_subtable_tab, m_subtable_browser);
    retranslateUi(form);
}

void Ui_OTFLayoutDisplay::retranslateUi(QWidget *form)
{
    form->setWindowTitle(tr("OTFLayoutDisplay"));
    m_ttc_group->setTitle(tr("TTC Selector"));
    m_layout_group->setTitle(tr("Layout Table"));
    m_script_group->setTitle(tr("Script"));
    m_language_group->setTitle(tr("Language"));
    m_feature_group->setTitle(tr("Feature"));
    m_lookup_group->setTitle(tr("Lookup"));
    m_direction_group->setTitle(tr("Writing Direction"));
    m_subtable_group->setTitle(tr("Subtable View"));
    m_subtable_tab->setTabText(0, tr("Data"));
    m_subtable_tab->setTabText(1, tr("Report"));
    m_subtable_tab->setTabText(2, tr("Image"));
}

OTFLayoutDisplay::OTFLayoutDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    fillDirectionCombo(m_direction_combo, QZOV::WritingDirection(1));
    // Repeats the combo index, so that selectDirection can tell a real change from picking the
    // same item again.
    m_directionItem = m_direction_combo->currentIndex();
    m_imageLayout = new QVBoxLayout(imageview);
    // Done before currentChanged is connected, so that a restored tab index does not draw a tab
    // while no font is set.
    readSettings();
    // QComboBox emits activated only when the user makes a choice, not on setCurrentIndex. The
    // fill methods can thus set a combo without starting these slots, and for the same reason they
    // must call the next step of the chain themselves.
    connect(m_ttc_combo, &QComboBox::activated, this, &OTFLayoutDisplay::setFontIndex);
    connect(m_layout_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectLayout);
    connect(m_script_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectScript);
    connect(m_language_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectLanguage);
    connect(m_feature_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectFeature);
    connect(m_lookup_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectLookup);
    connect(m_direction_combo, &QComboBox::activated, this, &OTFLayoutDisplay::selectDirection);
    connect(m_subtable_tab, &QTabWidget::currentChanged, this, &OTFLayoutDisplay::selectSubTableView);
}

OTFLayoutDisplay::~OTFLayoutDisplay() = default;

// Maps the combo items 0, 1 and 2 to the directions 1, 2 and 3; setDirection holds the inverse, so
// the two have to change together. Another item, such as -1 for no choice, gives 0.
QZOV::WritingDirection OTFLayoutDisplay::direction() const
{
    switch (m_directionItem) {
    case 0:
        return QZOV::WritingDirection(1);
    case 1:
        return QZOV::WritingDirection(2);
    case 2:
        return QZOV::WritingDirection(3);
    default:
        return QZOV::WritingDirection(0);
    }
}

void OTFLayoutDisplay::exchangeSettings(bool write)
{
    QZOVSettings::exchange(QStringLiteral("/display/layout/tabindex"), m_subtable_tab, write);
    QZOVSettings::exchangeGeometry(QStringLiteral("/display/layout/geometry"), this, write);
    OTFDisplay::exchangeSettings(write);
}

void OTFLayoutDisplay::setOTF(QZOVffOTF *file, uint fontIndex)
{
    setDisplayTitle(this, tr("GPOS/GSUB Viewer"), file);
    fillFontIndexCombo(m_ttc_combo, nullptr, file, int(fontIndex));
    m_ttc_group->setVisible(m_ttc_combo->count() > 1);
    // setFontIndex derives its node from the current m_xnode, so a node of the new file, or null
    // without a file, has to be in place before the call.
    m_xnode = static_cast<QZOVffNode *>(file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr);
    setFontIndex(int(fontIndex));
}

void OTFLayoutDisplay::setFontIndex(int index)
{
    m_xnode = QZOVffOTF::fontXNodeOf(m_xnode, index);
    // Needed because fillLookupCombo may find the old lookup label again in the new font and would
    // then keep the data and image of the previous one.
    m_dataDone = m_reportDone = m_imageDone = false;
    fillLayoutCombo();
}

int OTFLayoutDisplay::layoutIndex() const
{
    return m_layout_combo->currentIndex();
}

// Item 0 is <any> and gives -1, so item 1 is script 0. This holds only while fillScriptCombo adds
// scripts without gaps.
int OTFLayoutDisplay::scriptIndex() const
{
    const int c = m_script_combo->currentIndex();
    return c <= 0 ? -1 : c - 1;
}

// The result is 0 for the default language system and n for entry n - 1 of LangSysList, whether or
// not a default exists. With <default> in the combo, items 1 and 2 give 0 and 1; without it
// m_defaultItems is 0 and item 1, the first entry, gives 1.
int OTFLayoutDisplay::languageIndex() const
{
    const int c = m_language_combo->currentIndex();
    return c <= 0 ? -1 : c - m_defaultItems;
}

// Turns the combo item into an index into FeatureList. Item 0 is <any> and gives -1; the map
// starts at item 1, so with the map {4, 7} item 2 gives feature 7.
int OTFLayoutDisplay::featureIndex() const
{
    const int c = m_feature_combo->currentIndex();
    if (c <= 0)
        return -1;
    if (!m_hasFeatureMap)
        return c - 1;
    return size_t(c - 1) < m_featureMap.size() ? m_featureMap[size_t(c - 1)] : -1;
}

// Unlike the other index methods this one has no <any> item to subtract: item 0 is already a
// lookup. An empty combo gives -1.
int OTFLayoutDisplay::lookupIndex() const
{
    const int c = m_lookup_combo->currentIndex();
    if (c < 0)
        return -1;
    if (!m_hasLookupMap)
        return c;
    return size_t(c) < m_lookupMap.size() ? m_lookupMap[size_t(c)] : -1;
}

// The type is written only if a lookup is selected; otherwise the caller's variable keeps its
// value and the result is null.
QZOVffNode *OTFLayoutDisplay::subTableListNode(int *lookupType) const
{
    const int l = lookupIndex();
    if (l < 0)
        return nullptr;
    if (lookupType)
        *lookupType = m_lookupList.itemIntValue(l, "LookupType");
    return m_lookupList.childXNode(l, "SubTable").listNode();
}

// The image layout holds at most one widget, either a lookup display or a message label, since
// both show methods delete the old one before adding another. The result is null before the first
// use.
QWidget *OTFLayoutDisplay::imageWidget() const
{
    QLayoutItem *item = m_imageLayout->count() ? m_imageLayout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

void OTFLayoutDisplay::selectLayout(int index)
{
    // After a user's choice the combo already stands on this index; the test serves direct calls,
    // which have to move the combo as well.
    if (index != m_layout_combo->currentIndex())
        m_layout_combo->setCurrentIndex(index);
    // A lookup of the same label in the other table is another lookup.
    m_dataDone = m_reportDone = m_imageDone = false;
    // The order matters: the tag selects the table from which the lists are read, and the script
    // combo is filled from those lists.
    updateTableTag();
    updateTableLists();
    fillScriptCombo();
}

void OTFLayoutDisplay::selectScript(int index)
{
    if (index != m_script_combo->currentIndex())
        m_script_combo->setCurrentIndex(index);
    updateLangSysLists();
    fillLanguageCombo();
}

void OTFLayoutDisplay::selectLanguage(int index)
{
    if (index != m_language_combo->currentIndex())
        m_language_combo->setCurrentIndex(index);
    updateFeatureIndexList();
    fillFeatureCombo();
}

void OTFLayoutDisplay::selectFeature(int index)
{
    if (index != m_feature_combo->currentIndex())
        m_feature_combo->setCurrentIndex(index);
    updateLookupIndexList();
    fillLookupCombo();
}

void OTFLayoutDisplay::selectLookup(int index)
{
    if (index != m_lookup_combo->currentIndex())
        m_lookup_combo->setCurrentIndex(index);
    m_dataDone = m_reportDone = m_imageDone = false;
    // Goes before the redraw, since the image display is handed the current direction when it is
    // shown.
    adoptLookupDirection();
    updateSubTableView();
}

void OTFLayoutDisplay::selectDirection(int index)
{
    if (index != m_direction_combo->currentIndex())
        m_direction_combo->setCurrentIndex(index);
    // Ends the echo between this view and the image display, which pass direction changes to each
    // other.
    if (index == m_directionItem)
        return;
    // Only marks the image as out of date and does not rebuild it here. The display that may have
    // sent the change therefore stays alive during its own signal, and an existing one follows
    // through directionChanged.
    m_imageDone = false;
    // Must be stored before the signal is emitted, because direction() reads it and receivers may
    // call back into setDirection.
    m_directionItem = index;
    emit directionChanged(direction());
}

void OTFLayoutDisplay::setDirection(QZOV::WritingDirection d)
{
    if (d == direction())
        return;
    // Direction 2 selects item 1 and direction 3 item 2; any other value ends up at item 0, which
    // stands for direction 1.
    selectDirection(int(d) == 2 ? 1 : int(d) == 3 ? 2 : 0);
}

void OTFLayoutDisplay::selectSubTableView(int index)
{
    // Moving the tab emits currentChanged, which enters this method again and draws the tab. The
    // done flag then turns the outer update into a no-op.
    if (index != m_subtable_tab->currentIndex())
        m_subtable_tab->setCurrentIndex(index);
    updateSubTableView();
}

void OTFLayoutDisplay::fillLayoutCombo()
{
    m_layout_combo->clear();
    // Positions depend on which tables the font has: with GSUB alone it takes item 0 and
    // m_gposItem stays -1.
    m_gposItem = m_gsubItem = -1;
    const struct {
        const char *tag;
        int *item;
    } tables[] = {{"GPOS", &m_gposItem}, {"GSUB", &m_gsubItem}};
    for (const auto &t : tables) {
        const QZOVffXNode table = m_xnode.childXNode(t.tag);
        if (QZOVffNode *node = m_xnode.isNull() ? nullptr : table.node()) {
            *t.item = m_layout_combo->count();
            m_layout_combo->addItem(dictNodeLabel(node));
        }
    }
    if (m_layout_combo->count())
        m_layout_combo->setCurrentIndex(0);
    updateTableTag();
    updateTableLists();
    fillScriptCombo();
}

void OTFLayoutDisplay::updateTableTag()
{
    const int l = layoutIndex();
    // The test for -1 has to come first. With no table at all, both the combo index and m_gposItem
    // are -1, and the second test would report GPOS.
    m_tag = l == -1 ? QString() : l == m_gposItem ? QStringLiteral("GPOS") : QStringLiteral("GSUB");
}

void OTFLayoutDisplay::updateTableLists()
{
    // Clearing the lists when there is no table lets the rest of the chain run as usual and end
    // with empty choices instead of entries of the previous font.
    if (m_tag.isEmpty() || m_xnode.isNull()) {
        m_scriptList.clear();
        m_featureList.clear();
        m_lookupList.clear();
        return;
    }
    const QByteArray tag = m_tag.toLatin1();
    m_scriptList = m_xnode.childXNode((tag + "/ScriptList").constData());
    m_featureList = m_xnode.childXNode((tag + "/FeatureList").constData());
    m_lookupList = m_xnode.childXNode((tag + "/LookupList").constData());
}

void OTFLayoutDisplay::fillScriptCombo()
{
    // Read before the combo is cleared, so that the same script can be selected again after a
    // change of table or font.
    const QString previous = m_script_combo->currentText();
    m_script_combo->clear();
    m_script_combo->addItem(tr("<any>"));
    for (int s = 0, n = m_scriptList.isNull() ? 0 : m_scriptList.itemCount(); s < n; ++s) {
        QZOVffList *list = m_scriptList.listItem(s);
        // Stops rather than skips: scriptIndex counts on item s + 1 being script s, and a gap
        // would shift all later ones.
        if (!list)
            break;
        const QString tag = list->valueText("ScriptTag", nullptr, 3);
        m_script_combo->addItem(tag + QStringLiteral(", ") + dictNodeComment(list));
    }
    // Without the old script, the first real one is preferred to <any>, which is left for a table
    // without scripts.
    if (!restoreText(m_script_combo, previous))
        m_script_combo->setCurrentIndex(m_script_combo->count() >= 2 ? 1 : 0);
    updateLangSysLists();
    fillLanguageCombo();
}

void OTFLayoutDisplay::updateLangSysLists()
{
    const int s = scriptIndex();
    // With <any> chosen both lists are empty, so the language combo offers only <any> and the
    // feature combo goes on to list all features.
    if (s < 0 || !m_scriptList.listItem(s)) {
        m_defaultLangSys.clear();
        m_langSysList.clear();
        return;
    }
    m_defaultLangSys = m_scriptList.childXNode(s, "DefaultLangSys");
    m_langSysList = m_scriptList.childXNode(s, "LangSysList");
    // A node without a list is treated as absent, so that the later code needs to test only for
    // null.
    if (!m_defaultLangSys.hasListNode())
        m_defaultLangSys.clear();
    if (!m_langSysList.hasListNode())
        m_langSysList.clear();
}

bool OTFLayoutDisplay::hasDefaultLangSys() const
{
    return !m_defaultLangSys.isNull() && m_defaultLangSys.itemCount() >= 1;
}

void OTFLayoutDisplay::fillLanguageCombo()
{
    const QString previous = m_language_combo->currentText();
    m_language_combo->clear();
    // Has to be settled before languageIndex is called below, since it is the offset between combo
    // items and language numbers.
    m_defaultItems = 0;
    m_language_combo->addItem(tr("<any>"));
    if (hasDefaultLangSys()) {
        m_language_combo->addItem(tr("<default>"));
        m_defaultItems = 1;
    }
    for (int l = 0, n = m_langSysList.isNull() ? 0 : m_langSysList.itemCount(); l < n; ++l) {
        QZOVffList *list = m_langSysList.listItem(l);
        if (!list)
            break;
        const QString tag = list->valueText("LangSysTag", nullptr, 3);
        m_language_combo->addItem(tag + QStringLiteral(", ") + dictNodeComment(list));
    }
    // Falls back to <default> if the script has one, else to <any>; the first listed language is
    // not picked by itself.
    if (!restoreText(m_language_combo, previous))
        m_language_combo->setCurrentIndex(m_defaultItems ? 1 : 0);
    updateFeatureIndexList();
    fillFeatureCombo();
}

void OTFLayoutDisplay::updateFeatureIndexList()
{
    // Uses the numbering of languageIndex: 0 reads the default system, and l reads entry l - 1 of
    // LangSysList. For -1 the list stays null, which fillFeatureCombo takes as no restriction.
    const int l = languageIndex();
    m_featureIndexList.clear();
    if (l == 0 && hasDefaultLangSys())
        m_featureIndexList = m_defaultLangSys.childXNode(0, "FeatureIndex");
    else if (l > 0 && !m_langSysList.isNull())
        m_featureIndexList = m_langSysList.childXNode(l - 1, "FeatureIndex");
    if (!m_featureIndexList.isNull() && !m_featureIndexList.hasListNode())
        m_featureIndexList.clear();
}

// The leading index makes the labels of different features distinct even when they share a tag,
// which restoreText depends on.
QString OTFLayoutDisplay::featureLabel(int f) const
{
    QZOVffList *list = m_featureList.listItem(f);
    if (!list)
        return QStringLiteral("void");
    return QStringLiteral("(%1) ").arg(f) + list->valueText("FeatureTag", nullptr, 3) + QStringLiteral(", ") +
           dictNodeComment(list);
}

void OTFLayoutDisplay::fillFeatureCombo()
{
    const QString previous = m_feature_combo->currentText();
    m_feature_combo->clear();
    m_featureMap.clear();
    m_hasFeatureMap = false;
    m_feature_combo->addItem(tr("<any>"));
    const bool features = !m_featureList.isNull() && m_featureList.hasListNode();
    // A language system narrows the combo to the features it refers to. Since the items then no
    // longer follow FeatureList order, m_featureMap records the real index of each.
    if (features && !m_featureIndexList.isNull()) {
        m_hasFeatureMap = true;
        std::vector<int> indexes;
        for (int i = 0, n = m_featureIndexList.itemCount(); i < n; ++i) {
            bool ok = false;
            const int f = m_featureIndexList.itemIntValue(i, "Index", &ok);
            if (ok)
                indexes.push_back(f);
        }
        const int count = m_featureList.itemCount();
        for (int f : indexes) {
            // Bad references are dropped from combo and map alike, which keeps them in step. With
            // 6 features and the references 2 and 9, only feature 2 is added, as item 1 and map
            // entry 0.
            if (f < 0 || f >= count || !m_featureList.listItem(f))
                continue;
            m_feature_combo->addItem(featureLabel(f));
            m_featureMap.push_back(f);
        }
    } else if (features) {
        m_hasFeatureMap = true;
        for (int f = 0, n = m_featureList.itemCount(); f < n; ++f) {
            m_feature_combo->addItem(featureLabel(f));
            m_featureMap.push_back(f);
        }
    }
    if (!restoreText(m_feature_combo, previous)) {
        // If the exact label is gone, a feature with the same tag is looked for. The pattern
        // captures four characters with their quotes, so a tag is found again even if its index
        // differs; of several hits the last is taken.
        static const QRegularExpression quoted(QStringLiteral("('....')"));
        const QRegularExpressionMatch match = quoted.match(previous);
        bool found = false;
        if (match.hasMatch())
            for (int i = m_feature_combo->count() - 1; i >= 0 && !found; --i)
                if (m_feature_combo->itemText(i).contains(match.captured(1))) {
                    m_feature_combo->setCurrentIndex(i);
                    found = true;
                }
        if (!found)
            m_feature_combo->setCurrentIndex(m_feature_combo->count() >= 2 ? 1 : 0);
    }
    updateLookupIndexList();
    fillLookupCombo();
}

void OTFLayoutDisplay::updateLookupIndexList()
{
    // For <any> the index is -1 and the list stays null, which makes fillLookupCombo offer all
    // lookups of the table.
    const int f = featureIndex();
    m_lookupIndexList.clear();
    if (f >= 0 && !m_featureList.isNull())
        m_lookupIndexList = m_featureList.childXNode(f, "LookupIndex");
    if (!m_lookupIndexList.isNull() && !m_lookupIndexList.hasListNode())
        m_lookupIndexList.clear();
}

QString OTFLayoutDisplay::lookupLabel(int l) const
{
    QZOVffList *list = m_lookupList.listItem(l);
    return list ? QStringLiteral("(%1) ").arg(l) + dictNodeComment(list) : QStringLiteral("void");
}

void OTFLayoutDisplay::fillLookupCombo()
{
    const QString previous = m_lookup_combo->currentText();
    m_lookup_combo->clear();
    m_lookupMap.clear();
    m_hasLookupMap = false;
    const bool lookups = !m_lookupList.isNull() && m_lookupList.hasListNode();
    if (lookups) {
        m_hasLookupMap = true;
        const int count = m_lookupList.itemCount();
        std::vector<int> indexes;
        // A feature limits the choice to its own lookups, in the order it names them; without one,
        // all indexes from 0 to count - 1 are offered.
        if (!m_lookupIndexList.isNull()) {
            for (int i = 0, n = m_lookupIndexList.itemCount(); i < n; ++i) {
                bool ok = false;
                const int l = m_lookupIndexList.itemIntValue(i, "Index", &ok);
                if (ok)
                    indexes.push_back(l);
            }
        } else {
            for (int l = 0; l < count; ++l)
                indexes.push_back(l);
        }
        for (int l : indexes) {
            // Checks indexes from the feature against the real list; a skipped one gets neither an
            // item nor a map entry, so the two stay aligned.
            if (l < 0 || l >= count || !m_lookupList.listItem(l))
                continue;
            m_lookup_combo->addItem(lookupLabel(l));
            m_lookupMap.push_back(l);
        }
    }
    // The label begins with the lookup index, so finding it again within the same table means the
    // same lookup, and its data and image can stay. Otherwise all three tabs are out of date.
    if (!restoreText(m_lookup_combo, previous)) {
        if (m_lookup_combo->count())
            m_lookup_combo->setCurrentIndex(0);
        m_dataDone = m_reportDone = m_imageDone = false;
    }
    // The report names the script, language system and feature, which
    // led here even when the lookup stayed.
    m_reportDone = false;
    adoptLookupDirection();
    updateSubTableView();
}

// Bit 0 of LookupFlag is the right-to-left flag of OpenType and selects item 1, direction 2. A
// lookup without the bit leaves the direction as it is, so the user's choice, or that of an
// earlier lookup, remains.
void OTFLayoutDisplay::adoptLookupDirection()
{
    const int l = lookupIndex();
    if (l >= 0 && (m_lookupList.itemIntValue(l, "LookupFlag") & 1))
        selectDirection(1);
}

// Builds the visible tab only if its flag is down, and raises the flag afterwards. Code that
// changes what a tab shows must clear the flag first, or the call does nothing.
void OTFLayoutDisplay::updateSubTableView()
{
    switch (m_subtable_tab->currentIndex()) {
    case 0:
        if (!m_dataDone) {
            const QZOVWaitCursor wait;
            showSubTableData();
            m_dataDone = true;
        }
        break;
    case 1:
        if (!m_reportDone) {
            const QZOVWaitCursor wait;
            showReport();
            m_reportDone = true;
        }
        break;
    case 2:
        if (!m_imageDone) {
            const QZOVWaitCursor wait;
            showLookupDisplay();
            m_imageDone = true;
        }
        break;
    default:
        break;
    }
}

void OTFLayoutDisplay::showSubTableData()
{
    QZOVNodeTableServices *services = QZOVNodeTableServices::instance();
    const int l = lookupIndex();
    // Without services the tab holds just the plain widget from setupUi, which cannot show a node.
    if (services && l >= 0)
        services->showNode(m_qzovff_widget, m_lookupList.childXNode(l, "SubTable"));
}

void OTFLayoutDisplay::showReport()
{
    QString html;
    // Kept in a local variable because the report receives a bare pointer into it, which must stay
    // valid during the call. With no table selected, null is passed instead of an empty tag.
    const QByteArray tag = m_tag.toLatin1();
    layoutTableReport(html, tag.isEmpty() ? nullptr : tag.constData(), m_xnode, m_scriptList, m_featureList,
                      m_lookupList, m_langSysList, scriptIndex(), featureIndex(), lookupIndex(), languageIndex());
    m_subtable_browser->setHtml(html);
}

// Shows the lookup in a display of type T. A display of that type already in place is reused with
// its state; one of another type is replaced.
template <class T> void OTFLayoutDisplay::showLookupDisplay(QZOVffNode *lookupNode)
{
    QWidget *current = imageWidget();
    T *display = qobject_cast<T *>(current);
    if (!display) {
        // The old display's settings are saved before it is deleted. A message label is no
        // QZOVffDisplay, so the cast gives null and nothing is written.
        if (auto *old = qobject_cast<QZOVffDisplay *>(current))
            old->writeSettings();
        // Deleting the widget also removes its item from the layout, so the new one becomes item
        // 0, where imageWidget looks for it. On first use the pointer is null and this has no
        // effect.
        delete current;
        display = new T();
        // Connected once per display, at creation; connecting a reused one again would deliver
        // each change twice. The equality tests in the setDirection methods keep the pair from
        // looping.
        connect(this, &QZOVDisplay::directionChanged, display, &T::setDirection);
        connect(display, &QZOVDisplay::directionChanged, this, &OTFLayoutDisplay::setDirection);
        m_imageLayout->addWidget(display);
    }
    // The direction is passed before the lookup, so that the lookup is laid out in the right
    // direction from the start.
    display->setDirection(direction());
    display->setLookup(lookupNode);
    display->show();
}

void OTFLayoutDisplay::showLookupDisplay()
{
    const int l = lookupIndex();
    bool ok = false;
    // The type numbers have different meanings in GSUB and GPOS, so the branches below test the
    // tag together with the type. Type 3, for instance, goes to OTFGSUBDisplay4 for GSUB but to
    // OTFGPOSDisplay5 for GPOS. Without a lookup the type is 0 and no branch applies.
    const int type = l >= 0 ? m_lookupList.itemIntValue(l, "LookupType", &ok) : 0;
    QZOVffList *lookupNode = l >= 0 ? m_lookupList.listItem(l) : nullptr;
    if (m_tag == QStringLiteral("GSUB") && lookupNode && type >= 1 && type <= 4)
        showLookupDisplay<OTFGSUBDisplay4>(lookupNode);
    else if (m_tag == QStringLiteral("GPOS") && lookupNode && (type == 1 || type == 2))
        showLookupDisplay<OTFGPOSDisplay3>(lookupNode);
    else if (m_tag == QStringLiteral("GPOS") && lookupNode && type == 3)
        showLookupDisplay<OTFGPOSDisplay5>(lookupNode);
    else if (m_tag == QStringLiteral("GPOS") && lookupNode && type >= 4 && type <= 6)
        showLookupDisplay<OTFGPOSDisplay4>(lookupNode);
    else if (lookupNode && ((m_tag == QStringLiteral("GSUB") && (type == 5 || type == 6)) ||
                            (m_tag == QStringLiteral("GPOS") && (type == 7 || type == 8))))
        showLookupDisplay<OTFContextualDisplay>(lookupNode);
    else
        showNoDisplayMessage(ok ? type : 0);
}

// Puts a message in place of the display. Type 0 stands for no selected lookup or an unreadable
// type; other numbers are named in the text.
void OTFLayoutDisplay::showNoDisplayMessage(int lookupType)
{
    QWidget *current = imageWidget();
    auto *label = qobject_cast<QLabel *>(current);
    // A label from an earlier message is reused, and just its text changes.
    if (!label) {
        delete current;
        label = new QLabel();
        m_imageLayout->addWidget(label);
    }
    label->setAlignment(Qt::AlignCenter);
    QString text;
    // The missing table is tested first, because the other two messages insert the tag, which
    // would be empty here.
    if (m_tag.isEmpty())
        text = tr("Sorry, no 'GPOS' or 'GSUB' table in this font.");
    else if (lookupType == 0)
        text = tr("Sorry, no '%1' table lookup selected for display.").arg(m_tag);
    else
        text = tr("Sorry, no display available for '%1' lookup type %2.").arg(m_tag).arg(lookupType);
    label->setText(text);
    label->show();
}
