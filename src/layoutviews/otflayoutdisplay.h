/*
 * Declares the viewer as one QObject class layered over a plain struct of widget pointers, so its
 * methods reach each combo by its bare name. Selection comes in through public slots that take an
 * int index, the form in which Qt combos and tab widgets report a change. The class keeps node
 * references for the levels between the script list and the lookup indices, plus two index maps
 * and some flags, all initialised in place so that a new object starts with no selection recorded.
 */
#pragma once
// The GPOS/GSUB viewer: six combos narrow a font's layout tables from table
// through script, language system and feature to one lookup, a seventh sets
// the previews' writing direction; the lookup shows as a node tree, as an
// HTML report and in the view made for its type.
#include "qzovffdisplay.h"
#include "qzovffxnode.h"

#include <QString>
#include <vector>

// Forward declarations are enough because the header holds only pointers to these types; a source
// that calls into the widgets must include their real headers.
class QComboBox;
class QGroupBox;
class QTabWidget;
class QTextBrowser;
class QVBoxLayout;
class QZOVffOTF;

// Each pointer starts null, so none may be dereferenced before it has been assigned.
struct Ui_OTFLayoutDisplay {
    QGroupBox *m_ttc_group = nullptr;
    QComboBox *m_ttc_combo = nullptr;
    QGroupBox *m_layout_group = nullptr;
    QComboBox *m_layout_combo = nullptr;
    QGroupBox *m_script_group = nullptr;
    QComboBox *m_script_combo = nullptr;
    QGroupBox *m_language_group = nullptr;
    QComboBox *m_language_combo = nullptr;
    QGroupBox *m_feature_group = nullptr;
    QComboBox *m_feature_combo = nullptr;
    QGroupBox *m_lookup_group = nullptr;
    QComboBox *m_lookup_combo = nullptr;
    QGroupBox *m_direction_group = nullptr;
    QComboBox *m_direction_combo = nullptr;
    QGroupBox *m_subtable_group = nullptr;
    QTabWidget *m_subtable_tab = nullptr;
    QWidget *tableview = nullptr;
    QWidget *reportview = nullptr;
    QWidget *imageview = nullptr;
    QWidget *m_qzovff_widget = nullptr;
    QTextBrowser *m_subtable_browser = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The QObject-derived base must stay first in the list, as moc requires.
class OTFLayoutDisplay : public OTFDisplay, public Ui_OTFLayoutDisplay
{
    Q_OBJECT
public:
    explicit OTFLayoutDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFLayoutDisplay() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;

    int layoutIndex() const;
    int scriptIndex() const;
    int languageIndex() const;
    int featureIndex() const;
    int lookupIndex() const;
    QZOVffNode *subTableListNode(int *lookupType = nullptr) const;
    // Returns a reference to the member, so the text changes when m_tag does; copy it to keep a
    // value or to outlive the display.
    const QString &tableTag() const { return m_tag; }
    // The widget on the Image page: a lookup view or the message label.
    QWidget *imageWidget() const;

public slots:
    void setDirection(QZOV::WritingDirection direction) override;
    void setOTF(QZOVffOTF *file, uint fontIndex);
    void setFontIndex(int index);
    void selectLayout(int index);
    void selectScript(int index);
    void selectLanguage(int index);
    void selectFeature(int index);
    void selectLookup(int index);
    void selectDirection(int index);
    void selectSubTableView(int index);

private:
    void fillLayoutCombo();
    void updateTableTag();
    void updateTableLists();
    void fillScriptCombo();
    void updateLangSysLists();
    void fillLanguageCombo();
    bool hasDefaultLangSys() const;
    void updateFeatureIndexList();
    void fillFeatureCombo();
    QString featureLabel(int f) const;
    void updateLookupIndexList();
    void fillLookupCombo();
    QString lookupLabel(int l) const;
    void adoptLookupDirection();
    void updateSubTableView();
    void showSubTableData();
    void showReport();
    void showLookupDisplay();
    // T appears in no parameter and so cannot be deduced: a call must name the view type, which
    // also sets it apart from the overload without arguments.
    template <class T> void showLookupDisplay(QZOVffNode *lookupNode);
    void showNoDisplayMessage(int lookupType);

    QString m_tag;
    QZOVffXNode m_lookupIndexList;
    QZOVffXNode m_featureIndexList;
    QZOVffXNode m_langSysList;
    QZOVffXNode m_defaultLangSys;
    QZOVffXNode m_lookupList;
    QZOVffXNode m_featureList;
    QZOVffXNode m_scriptList;
    std::vector<int> m_lookupMap;
    // The flag can tell an empty map from no map at all, which the vector alone cannot.
    bool m_hasLookupMap = false;
    // -1 is Qt's index for no combo item, while 0 would already mean the first one.
    int m_gposItem = -1;
    int m_gsubItem = -1;
    int m_defaultItems = 0;
    std::vector<int> m_featureMap;
    bool m_hasFeatureMap = false;
    bool m_dataDone = false;
    bool m_reportDone = false;
    bool m_imageDone = false;
    int m_directionItem = 0;
    QVBoxLayout *m_imageLayout = nullptr;
};
