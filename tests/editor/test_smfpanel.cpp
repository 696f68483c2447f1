#include "panelfixtures.h"
#include "qzovffotf.h"
#include "qzovsmfparamwidget.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <map>
#include <utility>
#include <memory>

namespace {

using SmfPanel = ToolPanelTest;

// Stroke data of a few glyphs: each glyph a list of element numbers.
class FakeSmf : public QZOVSmfServices
{
public:
    std::map<int, QList<int>> elements = {{10, {5, 7}}, {20, {5}}, {30, {7, 5, 9}}, {40, {9}}};
    QList<QPair<QString, QString>> entries;
    int remembered = -1;

    int takeRememberedElement() override { return std::exchange(remembered, -1); }

    QList<QPair<QString, QString>> unihan(QZOVffFont *, int, int) override { return entries; }
    QList<QZOVSmfStroke> strokes(QZOVffFont *, int, int glyph) override
    {
        QList<QZOVSmfStroke> list;
        auto found = elements.find(glyph);
        if (found == elements.end())
            return list;
        for (int element : found->second) {
            QZOVSmfStroke stroke;
            stroke.element = element;
            stroke.name = QStringLiteral("stroke %1").arg(element);
            stroke.path.moveTo(element * 1000, 5000);
            stroke.path.lineTo(element * 1000 + 50, 5400);
            list << stroke;
        }
        return list;
    }
    QList<int> glyphsOf(QZOVffFont *, int, int element) override
    {
        QList<int> list;
        for (const auto &[glyph, used] : elements)
            if (element < 0 || used.contains(element))
                list << glyph;
        return list;
    }
};

struct SmfPanelWithData : SmfPanel {
    FakeSmf smf;
    std::unique_ptr<QZOVffOTF> font;
    void SetUp() override
    {
        SmfPanel::SetUp();
        QZOVSmfServices::setInstance(&smf);
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kPanelSans), 1);
    }
    void TearDown() override
    {
        QZOVSmfServices::setInstance(nullptr);
        font.reset();
        SmfPanel::TearDown();
    }
    QZOVffFuncSmfParameter glyph(int g) { return QZOVffFuncSmfParameter{g, font.get(), 0}; }
};

TEST(SmfUnihan, TagsFillTheirFieldsAndSourcesListRegions)
{
    using Entries = QList<QPair<QString, QString>>;
    const struct {
        Entries entries;
        QString QZOVSmfUnihanTexts::*field;
        const char *text;
    } cases[] = {
        {{{"kFrequency", "3"}}, &QZOVSmfUnihanTexts::frequency, "3 of 5 (average)"},
        {{{"kFrequency", "1"}}, &QZOVSmfUnihanTexts::frequency, "1 of 5 (very common)"},
        {{{"kFrequency", "5"}}, &QZOVSmfUnihanTexts::frequency, "5 of 5 (very seldom)"},
        {{{"kFrequency", "7"}}, &QZOVSmfUnihanTexts::frequency, "7"},
        {{{"kIRG_JSource", "J0-306C"}, {"kIRG_TSource", "T1-4421"}}, &QZOVSmfUnihanTexts::usedIn, "JP, TW"},
        {{{"kIRG_GSource", "G0-5650"}, {"kDefinition", "middle"}, {"kIRG_JSource", "J0-4366"},
          {"kIRG_TSource", "T1-4463"}},
         &QZOVSmfUnihanTexts::usedIn, "PRC, JP, TW"},
        {{{"kIRG_VSource", "x"}, {"kIRG_GSource", "x"}, {"kIRG_HSource", "x"}, {"kIRG_KPSource", "x"},
          {"kIRG_KSource", "x"}, {"kIRG_USource", "x"}},
         &QZOVSmfUnihanTexts::usedIn, "VI, PRC, HK, NKo, SKo, Uco"},
        {{{"kDefinition", "one; a, an; alone"}}, &QZOVSmfUnihanTexts::meaning, "one; a, an; alone"},
        {{{"kRSUnicode", "1.0"}}, &QZOVSmfUnihanTexts::radicalStrokes, "1.0"},
        {{{"kTotalStrokes", "1"}}, &QZOVSmfUnihanTexts::totalStrokes, "1"},
        {{{"kZVariant", "U+5F0C"}, {"kUnknown", "z"}}, &QZOVSmfUnihanTexts::zVariant, "U+5F0C"},
        {{}, &QZOVSmfUnihanTexts::usedIn, ""},
    };
    for (const auto &c : cases) {
        const QZOVSmfUnihanTexts texts = smfUnihanTexts(c.entries);
        EXPECT_EQ(texts.*c.field, QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(SmfPanelWithData, TheGlyphShowsItsStrokesAndItsNeighbours)
{
    QZOVSmfParamWidget panel;
    smf.entries = {{"kIRG_JSource", "J"}, {"kIRG_TSource", "T"}, {"kFrequency", "3"}};
    panel.setParameter(glyph(20));
    auto *ui = panel.ui();
    EXPECT_EQ(ui->m_is_used_in_edit->text(), QStringLiteral("JP, TW"));
    EXPECT_EQ(ui->m_kFrequency_edit->text(), QStringLiteral("3 of 5 (average)"));
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("stroke 5"));
    // Element 5 is used by glyphs 10, 20 and 30.
    EXPECT_EQ(ui->m_prevchar_edit->text(), QStringLiteral("10"));
    EXPECT_EQ(ui->m_nextchar_edit->text(), QStringLiteral("30"));
    EXPECT_TRUE(ui->m_prevchar_button->isEnabled());
    EXPECT_FALSE(ui->m_previous_button->isEnabled());
    EXPECT_FALSE(ui->m_next_button->isEnabled());

    // Glyph 30: three strokes; element 5 stays current from glyph 20, so
    // that its neighbours are the glyphs that use it.
    panel.setParameter(glyph(30));
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("5"));
    EXPECT_EQ(ui->m_prevchar_edit->text(), QStringLiteral("20"));
    EXPECT_TRUE(ui->m_nextchar_edit->text().isEmpty());
    EXPECT_FALSE(ui->m_nextchar_button->isEnabled());
    // Back to the first stroke: its "Previous" is off; then stepped
    // through to the last, whose "Next" is off; the neighbours follow.
    ui->m_previous_button->click();
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("7"));
    EXPECT_EQ(ui->m_prevchar_edit->text(), QStringLiteral("10"));
    EXPECT_FALSE(ui->m_previous_button->isEnabled());
    EXPECT_TRUE(ui->m_next_button->isEnabled());
    panel.previousElement();
    EXPECT_EQ(panel.strokeItem()->current(), 0);
    const struct {
        const char *element;
        const char *previous;
        const char *next;
        bool back, forward;
    } steps[] = {{"5", "20", "", true, true}, {"9", "", "40", true, false}, {"9", "", "40", true, false}};
    for (const auto &s : steps) {
        ui->m_next_button->isEnabled() ? ui->m_next_button->click() : panel.nextElement();
        EXPECT_EQ(ui->m_number_edit->text(), QString::fromLatin1(s.element));
        EXPECT_EQ(ui->m_prevchar_edit->text(), QString::fromLatin1(s.previous)) << s.element;
        EXPECT_EQ(ui->m_nextchar_edit->text(), QString::fromLatin1(s.next)) << s.element;
        EXPECT_EQ(ui->m_previous_button->isEnabled(), s.back);
        EXPECT_EQ(ui->m_next_button->isEnabled(), s.forward);
    }
    EXPECT_EQ(panel.strokeItem()->current(), 2);

    // "Previous" beside "Previous Glyph:" loads that glyph and runs the tool.
    panel.previousElement();
    QSignalSpy changes(&panel, &QZOVSmfParamWidget::parameterChanged);
    QSignalSpy runs(&panel, &QZOVSmfParamWidget::executeFunction);
    ASSERT_EQ(ui->m_prevchar_edit->text(), QStringLiteral("20"));
    ui->m_prevchar_button->click();
    ASSERT_EQ(runs.count(), 1);
    EXPECT_EQ(changes.last().at(0).value<QZOVffFuncSmfParameter>().glyph, 20);
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("5"));
}

TEST_F(SmfPanelWithData, TheStrokesFillTheViewWhereverTheyLie)
{
    // Strokes far from the scene's first rectangle, and a panel shown only
    // after its glyph was set, as a dock shows it.
    for (auto &[g, used] : smf.elements)
        used = {9};
    QZOVSmfParamWidget panel;
    panel.setParameter(glyph(30));
    panel.show();
    QGraphicsView *view = panel.ui()->m_smf_view;
    for (int round = 0; round < 2; ++round) {
        const QRect shown = view->mapFromScene(panel.strokeItem()->sceneBoundingRect()).boundingRect();
        const QRect port = view->viewport()->rect();
        EXPECT_TRUE(port.adjusted(-2, -2, 2, 2).contains(shown)) << round;
        EXPECT_GT(shown.height(), port.height() * 8 / 10) << round;
        view->resize(view->width() / 2, view->height());
    }
}

TEST_F(SmfPanelWithData, WithoutStrokesOrAGlyphTheFieldsAreEmpty)
{
    QZOVSmfParamWidget panel;
    auto *ui = panel.ui();
    smf.entries = {{"kDefinition", "one"}};
    // Switched off: Unihan data only.
    ui->m_smf_checkbox->click();
    ASSERT_FALSE(ui->m_smf_checkbox->isChecked());
    panel.setParameter(glyph(10));
    EXPECT_EQ(ui->m_meaning_edit->text(), QStringLiteral("one"));
    EXPECT_TRUE(ui->m_number_edit->text().isEmpty());
    for (QPushButton *b : {ui->m_previous_button, ui->m_next_button, ui->m_prevchar_button, ui->m_nextchar_button})
        EXPECT_FALSE(b->isEnabled());
    ui->m_smf_checkbox->click();
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("5"));

    // Glyph -1: everything empty.
    panel.setParameter(glyph(-1));
    EXPECT_TRUE(ui->m_meaning_edit->text().isEmpty());
    EXPECT_TRUE(ui->m_number_edit->text().isEmpty());
    EXPECT_TRUE(ui->m_nextchar_edit->text().isEmpty());
    EXPECT_FALSE(ui->m_nextchar_button->isEnabled());

    // The font's file closes: the kept font is not used again.
    panel.setParameter(glyph(10));
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("5"));
    font.reset();
    panel.activateSmf(true);
    EXPECT_TRUE(ui->m_number_edit->text().isEmpty());
    EXPECT_EQ(panel.strokeItem()->count(), 0);

    // No services at all.
    QZOVSmfServices::setInstance(nullptr);
    QZOVSmfParamWidget bare;
    bare.setParameter(QZOVffFuncSmfParameter{10, nullptr, 0});
    EXPECT_TRUE(bare.ui()->m_is_used_in_edit->text().isEmpty());
}

TEST_F(SmfPanelWithData, ALoadKeepsTheCurrentElementElseTakesTheRememberedOne)
{
    // Loaded into glyph 30 (elements 7, 5, 9), after the glyphs "before",
    // with the stroke data remembering an element for the next load.
    const struct {
        QList<int> before;
        int remembered;
        const char *current;
        int rememberedAfter; // what the stroke data still remember
    } cases[] = {
        {{}, -1, "7", -1}, // the first element
        {{}, 9, "9", -1},  // the remembered one, used once
        {{}, 4, "7", -1},  // one the glyph lacks is used up all the same
        {{20}, 9, "5", 9}, // the element current before wins and leaves it
        {{40}, -1, "9", -1},
        // A glyph without strokes in between leaves no element current.
        {{20, 25}, -1, "7", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.current);
        QZOVSmfParamWidget panel;
        for (int g : c.before)
            panel.setParameter(glyph(g));
        smf.remembered = c.remembered;
        panel.setParameter(glyph(30));
        EXPECT_EQ(panel.ui()->m_number_edit->text(), QString::fromLatin1(c.current)) << c.remembered;
        EXPECT_EQ(smf.remembered, c.rememberedAfter);
    }
    // The remembered element applies to the next load only.
    QZOVSmfParamWidget panel;
    smf.remembered = 9;
    panel.setParameter(glyph(30));
    panel.setParameter(glyph(10));
    EXPECT_EQ(panel.ui()->m_number_edit->text(), QStringLiteral("5"));
}

TEST_F(SmfPanelWithData, AGlyphOutsideTheStrokeDataHasNoNeighbours)
{
    // Glyph 25 lies between glyphs of the stroke data but has no strokes:
    // no element is current and the list of every glyph has it not.
    QZOVSmfParamWidget panel;
    panel.setParameter(glyph(25));
    auto *ui = panel.ui();
    EXPECT_TRUE(ui->m_number_edit->text().isEmpty());
    EXPECT_TRUE(ui->m_prevchar_edit->text().isEmpty());
    EXPECT_TRUE(ui->m_nextchar_edit->text().isEmpty());
    for (QPushButton *b : {ui->m_previous_button, ui->m_next_button, ui->m_prevchar_button, ui->m_nextchar_button})
        EXPECT_FALSE(b->isEnabled());
}

TEST(SmfItem, TheBoxIsTheStrokesFlippedAndOneUnitWider)
{
    auto stroke = [](QPointF from, QPointF to, QRectF box = QRectF()) {
        QZOVSmfStroke s;
        s.element = 1;
        s.path.moveTo(from);
        s.path.lineTo(to);
        s.box = box;
        return s;
    };
    const struct {
        const char *what;
        QList<QZOVSmfStroke> strokes;
        QRectF rect; // item coordinates: y down
    } cases[] = {
        {"none", {}, QRectF()},
        {"two strokes", {stroke({100, 200}, {300, 700}), stroke({250, 100}, {400, 150})}, QRectF(99, -701, 302, 602)},
        // A straight stroke alone spans no area.
        {"one straight stroke", {stroke({0, 300}, {500, 300})}, QRectF()},
        // Its box does, and the box counts where it reaches further.
        {"straight stroke with box", {stroke({0, 300}, {500, 300}, QRectF(QPointF(0, 250), QPointF(500, 350)))},
         QRectF(-1, -351, 502, 102)},
        {"box inside", {stroke({0, 0}, {100, 100}, QRectF(10, 10, 20, 20))}, QRectF(-1, -101, 102, 102)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QZOVSmfItem item;
        item.setStrokes(c.strokes);
        EXPECT_EQ(item.boundingRect(), c.rect);
    }
}

} // namespace
