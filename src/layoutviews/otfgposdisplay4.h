/*
 * Declares the widget and the plain struct that holds its controls; the view inherits both, so it
 * reaches its combos, fields and text view as its own members. GlyphEntry is the common record of
 * the mark list and of the base lists, which are kept per class. The drag function held in
 * m_function has signals whose argument types match the slots selectGlyphs, setAnchor and
 * checkAnchor, so a grab, a move and the end of a drag can come back to the view. The current
 * mark, base and class are plain integers next to the lists, with -1 where nothing is chosen.
 */
#pragma once
// The view of a mark attachment lookup (mark to base, ligature or mark): the
// marks and bases of the first subtable with their anchors in fields bound to
// the font, filters by class and array index, and a preview in four modes in
// which every mark sits on its base with the two anchor points together.
// Anchors dragged in the preview are written into the font.
#include "otflookupdisplay.h"
#include "qzovffcharacter.h"
#include "qzovffitemtext.h"
#include "zovselection.h"

#include <QColor>
#include <map>
#include <vector>

// Forward declarations are enough because these types appear below only as pointers or references.
// A source file that calls into them has to include their headers itself.
class QComboBox;
struct GPOSBaseArrayEntry;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QZOVffTextView;
class QZOVffValueMediator;
class OTFGPOSDisplay4Function;

// The pointers start as null, so setupUi has to run before anything goes through them. The struct
// is no QObject and has no destructor of its own, so the widgets need a Qt parent to be deleted.
struct Ui_OTFGPOSDisplay4 {
    QZOVffTextView *m_text_view = nullptr;
    QGroupBox *m_zoom_group = nullptr;
    QLabel *m_ppem_label = nullptr, *m_spacing_label = nullptr;
    QSpinBox *m_ppem_spin = nullptr, *m_spacing_spin = nullptr;
    QRadioButton *m_all_one_radio = nullptr, *m_mark_all_radio = nullptr, *m_base_all_radio = nullptr,
                 *m_all_all_radio = nullptr;
    QGroupBox *m_filter_group = nullptr;
    QLabel *m_class_filter_label = nullptr, *m_mark_filter_label = nullptr, *m_base_filter_label = nullptr;
    QComboBox *m_class_filter_combo = nullptr, *m_mark_filter_combo = nullptr, *m_base_filter_combo = nullptr;
    QGroupBox *m_mark_group = nullptr;
    QComboBox *m_mark_combo = nullptr;
    QLabel *m_xmark_label = nullptr, *m_ymark_label = nullptr;
    QLineEdit *m_xmark_edit = nullptr, *m_ymark_edit = nullptr;
    QGroupBox *m_base_group = nullptr;
    QComboBox *m_base_combo = nullptr;
    QLabel *m_component_label = nullptr;
    QSpinBox *m_component_spin = nullptr;
    QLabel *m_xbase_label = nullptr, *m_ybase_label = nullptr;
    QLineEdit *m_xbase_edit = nullptr, *m_ybase_edit = nullptr;
    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

class OTFGPOSDisplay4 : public OTFLookupDisplay, public Ui_OTFGPOSDisplay4
{
    Q_OBJECT
public:
    // An entry without a glyph is told by gid or index, which start at -1. The other fields start
    // at 0, which is also a real coordinate, class or component, so they cannot show that an entry
    // is empty.
    struct GlyphEntry {
        int index = -1;
        int gid = -1;
        int x = 0, y = 0;
        int cls = 0;
        int component = 0;
    };

    explicit OTFGPOSDisplay4(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~OTFGPOSDisplay4() override;

    QZOV::WritingDirection direction() const override;
    void exchangeSettings(bool write) override;
    void setLookup(QZOVffNode *lookupList) override;
    bool acceptsLookup() const override;

    int glyphMode() const;
    void setGlyphMode(int mode);
    const std::vector<GlyphEntry> &markList() const { return m_marks; }
    // Hands out a reference, so copy the list if it must outlive a change of the lists. Unlike
    // markList it is not const and cannot be called on a const view.
    const std::vector<GlyphEntry> &basesForClass(int cls, bool create = true);
    int currentMarkClass() const { return m_markClass; }
    int currentMarkPosition() const { return m_markPosition; }
    int currentBaseIndex() const { return m_baseIndex; }
    int currentMarkGlyph() const { return m_markGlyph; }
    int currentBaseGlyph() const { return m_baseGlyph; }
    const QList<QZOVffItemText::Selection> &grabbedPositions() const { return m_grabbed; }
    OTFGPOSDisplay4Function *dragFunction() const { return m_function; }

public slots:
    void watchFormat() override;
    void selectMarkGlyph(int p);
    void selectBaseGlyph(int i);
    // The bool fits the toggled signal of a button. When one exclusive radio button replaces
    // another, Qt emits toggled twice, with false for the old button and true for the new one, so
    // the flag tells the two calls apart.
    void selectGlyphMode(bool checked);
    void selectGlyphs(const QList<QZOVffItemText::Selection> &grabbed);
    void selectLigatureComponent(int j);
    void selectPpem(int ppem);
    void selectSpacing(int spacing);
    void setAnchor(const QZOVffCharacter::AnchorPoint &anchor);
    void checkAnchor(const QZOVffCharacter::AnchorPoint &anchor);
    void setDirection(QZOV::WritingDirection direction) override;
    void setClassSelection(const QString &text);
    void setEmptyClassSelection(const QString &text);
    void setBaseSelection(const QString &text);
    void setEmptyBaseSelection(const QString &text);
    void setMarkSelection(const QString &text);
    void setEmptyMarkSelection(const QString &text);
    void updatePreview();

private:
    void rebuild();
    void collectMarks();
    QZOVffXNode anchorList(int i, int j) const;
    GlyphEntry readBase(int i, int j, int cls) const;
    GlyphEntry readMark(int i) const;
    static GlyphEntry flatBase(const GPOSBaseArrayEntry &entry, int i, int cls);
    void setCurrentMark(int p);
    void setLigatureComponents(int i);
    void setCurrentBase(int i, int j);
    void updateMarkTitle();
    void updateBaseTitle();
    void bindMarkFields();
    void bindBaseFields();
    // A template because the class filter selects int values while the base and mark filters
    // select uint32_t values. With only the declaration here, the definition has to be visible
    // wherever the function is used.
    template <class Filter>
    void applyFilter(Filter &filter, QComboBox *combo, const QString &text, bool onlyEmpty);
    // Sets one glyph of the preview; false when the cell cannot be had.
    bool setGlyph(const QZOVffItemText::Selection &at, int gid, int flags, const QColor &colour, double z,
                  const QZOVffCharacter::AnchorPoint &anchor);
    // The current base with its anchor for a mark class (class -1 without).
    GlyphEntry currentBaseFor(int cls) const;
    void drawPair(const QZOVffItemText::Selection &item, const GlyphEntry &base, int baseClass,
                  const GlyphEntry &mark, bool anchored, int baseFlags, const QPointF &step);

    int m_markFlags = 0x00A40001;
    int m_baseFlags = 0x00A50091;
    // All five start at -1, and the public getters return them unchecked, so a caller has to test
    // for -1 before using one as an index or glyph number.
    int m_markClass = -1, m_markPosition = -1, m_baseIndex = -1, m_markGlyph = -1, m_baseGlyph = -1;
    // An alpha of 128 out of 255 makes the mark about half transparent, so the opaque black base
    // stays visible where the two overlap.
    QColor m_markColour{0, 0, 255, 128};
    QColor m_baseColour{0, 0, 0, 255};
    QZOVffXNode m_markArray, m_baseArray, m_components, m_baseAnchors;
    QZOVffXNode m_markX, m_markY, m_baseX, m_baseY;
    QZOVffValueMediator *m_baseXMediator = nullptr, *m_baseYMediator = nullptr;
    QZOVffValueMediator *m_markXMediator = nullptr, *m_markYMediator = nullptr;
    QList<QZOVffItemText::Selection> m_grabbed;
    zovselection<int> m_classFilter;
    zovselection<uint32_t> m_baseFilter, m_markFilter;
    std::vector<GlyphEntry> m_marks;
    // One list per class number. Nodes of a std::map do not move, so a reference to one list
    // survives the adding of other classes, but not the erasing of its own entry or a clear of the
    // map.
    std::map<int, std::vector<GlyphEntry>> m_baseLists;
    OTFGPOSDisplay4Function *m_function = nullptr;
};
