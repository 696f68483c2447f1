// The checker's check-and-apply logic on real fonts and on fonts whose
// values the test sets: Header page proposals by source, Apply into a saved
// font that fontTools and ots-sanitize read, the statistics against
// fontTools' recomputation, and the Version page against fontTools' records.
#include "fontcopies.h"
#include "otfchecker.h"
#include "otfcheckerhead.h"
#include "otfcheckername.h"
#include "otfcheckerstatistics.h"
#include "otfcheckerversion.h"
#include "pythonrun.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxlineedit.h"
#include "qzovmessage.h"
#include "qzovsettings.h"
#include "sfntnum.h"
#include "viewerfixtures.h"

#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <sstream>

namespace {

using CheckerLogic = ViewerTest;

// These are absolute paths of installed system fonts, so the tests that use them need those font
// packages. FreeSerif is the font with a 'CFF ' table, and the other two are the italic samples
// for the caret slope test.
const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";
const char *const kOblique = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf";
const char *const kLiberationItalic = "/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf";

// Collects error messages while it is in scope. It installs itself as the sink and puts the
// earlier one back on destruction, so two instances must end in the reverse order of their
// creation. Meanwhile no message is passed on to the earlier sink.
class Lines : public QZOVMessageSink
{
public:
    // The initializer reads the current sink before the body replaces it. In the other order,
    // previous would point at this object and the destructor would leave a dead sink installed.
    Lines() : previous(messageSink()) { setMessageSink(this); }
    ~Lines() override { setMessageSink(previous); }
    // Keeps the whole text, prefix included, and drops whatever does not start with "[ERROR] ".
    // Warnings or information therefore never change the number of errors a test counts.
    void message(const QString &text, bool) override
    {
        if (text.startsWith(QStringLiteral("[ERROR] ")))
            errors.append(text);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    QStringList errors;
    QZOVMessageSink *previous;
};

// The text a field shows for a number, formatted by its own validator.
QString shown(QZOVffXLineEdit *field, int value)
{
    return field->mediator().validator().intToText(value);
}

// Asks the mediator whether a proposal is pending and does not look at a colour. A field stays
// pending until its proposal is applied, deselected or withdrawn.
bool isRed(QZOVffXLineEdit *field)
{
    return field->mediator().isCheckPending();
}

// The order of the members matters. Members are destroyed from last to first, so the window, which
// was given a raw pointer to the file, goes before the file does. The font pointer owns nothing
// and is valid only as long as the file lives.
struct Opened {
    std::unique_ptr<QZOVffOTF> file;
    std::unique_ptr<OTFChecker> window;
    QZOVffOTFMainNode *font = nullptr;
};

// Settings that a test wants the checker to see must be stored before this call, because the
// window is created and given its font here. Returning the struct moves the two owners but not the
// objects, so the raw pointers between them stay valid.
Opened openChecker(const QString &path, uint index = 0)
{
    Opened o;
    o.file = std::make_unique<QZOVffOTF>(path, 1);
    o.window = std::make_unique<OTFChecker>();
    o.window->setOTF(o.file.get(), index);
    o.font = QZOVffOTF::fontNodeOf(o.file.get(), int(index));
    return o;
}

TEST_F(CheckerLogic, WeightsRoundToHundredsAndCaretSlopesFollowTheAngle)
{
    // A half rounds up, so 449 gives 400 and 450 gives 500, and results are held between 100 and
    // 900. The largest int is included because adding 50 to it before limiting it would overflow.
    const int weights[][2] = {{449, 400}, {450, 500}, {0, 100}, {960, 900}, {-80, 100}, {2147483647, 900}};
    for (const auto &w : weights)
        EXPECT_EQ(OTFCheckerHead::roundedWeight(w[0]), w[1]) << w[0];
    // The rise is the ascender and the run is the rise times the tangent of the negated angle: 800
    // * tan(12) = 170.05, stored as 170. An upright font gets the fixed pair 1 and 0. With an
    // ascender of 0 the third argument, 2048, serves as rise and gives 2048 * tan(12) = 435.3, so
    // 435.
    struct Slope {
        double angle;
        int ascender, rise, run;
    } slopes[] = {{-12, 800, 800, 170}, {12, 800, 800, -170}, {0, 800, 1, 0}, {-12, 0, 2048, 435}};
    for (const Slope &s : slopes) {
        // Both are output arguments. They start at 0 for each case, so a result left over from the
        // case before cannot pass.
        int rise = 0, run = 0;
        OTFCheckerHead::caretSlope(s.angle, s.ascender, 2048, rise, run);
        EXPECT_EQ(rise, s.rise) << s.angle << " " << s.ascender;
        EXPECT_EQ(run, s.run) << s.angle << " " << s.ascender;
    }
}

TEST_F(CheckerLogic, WeightAndStyleProposalsFollowTheChosenSource)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    OTFCheckerHead *head = o.window->m_checkhead;
    // Source 0 derives the others from macStyle, 1 from fsSelection and 2 from usWeightClass. The
    // bits sit at different places: macStyle 0xE is italic, underline and outline (bits 1, 2, 3),
    // which fsSelection holds in bits 0, 1 and 3, thus 0xB. A weight moves only when it
    // contradicts the style, so Bold raises 400 to 700 but leaves 600 alone.
    struct Case {
        const char *name;
        int source, version, mac, fs, weight;
        int wantMac, wantFs, wantWeight;
    } cases[] = {
        {"macStyle Bold raises 400", 0, 4, 0x1, 0x40, 400, 0x1, 0x20, 700},
        {"macStyle plain lowers 700", 0, 4, 0x0, 0x20, 700, 0x0, 0x0, 400},
        {"macStyle Bold keeps 600", 0, 4, 0x1, 0x0, 600, 0x1, 0x20, 600},
        {"macStyle italic, underline, outline", 0, 4, 0xE, 0x40, 400, 0xE, 0xB, 400},
        {"fsSelection BOLD and ITALIC to macStyle", 1, 4, 0x0, 0x21, 449, 0x3, 0x21, 700},
        {"fsSelection plain lowers 800", 1, 4, 0x3, 0x40, 800, 0x0, 0x40, 400},
        {"usWeightClass 700 sets both", 2, 4, 0x0, 0x40, 700, 0x1, 0x20, 700},
        {"usWeightClass 500 keeps both", 2, 4, 0x1, 0x0, 500, 0x1, 0x0, 500},
        {"usWeightClass 300 clears both", 2, 4, 0x1, 0x20, 300, 0x0, 0x0, 300},
        {"REGULAR dropped beside ITALIC", 0, 4, 0x2, 0x41, 400, 0x2, 0x1, 400},
        {"version 3 clears bits 7 to 9", 0, 3, 0x0, 0x3C0, 400, 0x0, 0x40, 400},
        {"version 4 keeps them", 0, 4, 0x0, 0x3C0, 400, 0x0, 0x3C0, 400},
        {"high bits cleared", 0, 4, 0xFF80, 0xFC40, 400, 0x0, 0x40, 400},
    };
    // All cases share one font. Each sets all four values first, so what the previous case applied
    // has no influence.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        o.font->setIntValue("OS2/Struct/version", c.version, true);
        o.font->setIntValue("head/Struct/macStyle", c.mac, true);
        o.font->setIntValue("OS2/Struct/fsSelection", c.fs, true);
        o.font->setIntValue("OS2/Struct/usWeightClass", c.weight, true);
        // The source has to be chosen before checkWs, which computes the proposals from it.
        head->setStyleSource(c.source);
        head->checkWs();
        EXPECT_EQ(head->m_macStyleEdit->text(), shown(head->m_macStyleEdit, c.wantMac));
        EXPECT_EQ(head->m_fsSelectionEdit->text(), shown(head->m_fsSelectionEdit, c.wantFs));
        EXPECT_EQ(head->m_usWeightClassEdit->text(), shown(head->m_usWeightClassEdit, c.wantWeight));
        // The message depends on whether at least one of the three values would change. With
        // usWeightClass 500 the wanted values equal the stored ones, although macStyle and
        // fsSelection disagree about bold, so that case expects "All values match."
        const bool differs = c.wantMac != c.mac || c.wantFs != c.fs || c.wantWeight != c.weight;
        EXPECT_EQ(head->m_wsMessageLabel->text(), differs ? QStringLiteral("Click on values you don't want to apply.")
                                                          : QStringLiteral("All values match."));
        // Apply must leave the font with the wanted values whether or not they were proposed as
        // changes: a field that already matched simply keeps its number.
        head->applyWs();
        EXPECT_EQ(o.font->intValue("head/Struct/macStyle"), c.wantMac);
        EXPECT_EQ(o.font->intValue("OS2/Struct/fsSelection"), c.wantFs);
        EXPECT_EQ(o.font->intValue("OS2/Struct/usWeightClass"), c.wantWeight);
        // Apply also clears the message, because it described proposals that are no longer
        // pending.
        EXPECT_TRUE(head->m_wsMessageLabel->text().isEmpty());
    }
}

TEST_F(CheckerLogic, WinEntriesGiveDescendersTheSignOfTheFontBox)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    OTFCheckerHead *head = o.window->m_checkhead;
    // Source 2 takes the win entries and source 5 takes yMin and yMax. usWinDescent has no sign,
    // so source 2 borrows it from yMin: 250 becomes -250 with yMin -200 but stays 250 with yMin
    // 10. Source 5 uses yMin as the descender directly and its absolute value as usWinDescent, so
    // -200 gives 200.
    struct Case {
        int source, yMin, yMax;
        int ascender, descender, winAscent, winDescent;
    } cases[] = {
        {2, -200, 900, 1000, -250, 1000, 250},
        {2, 10, 900, 1000, 250, 1000, 250},
        {5, -200, 900, 900, -200, 900, 200},
        {5, 10, 900, 900, 10, 900, 10},
    };
    for (const Case &c : cases) {
        // Source and yMin are packed into one number that differs for each case: 1800, 2010, 4800
        // and 5010.
        SCOPED_TRACE(c.source * 1000 + c.yMin);
        o.font->setIntValue("head/Struct/yMin", c.yMin, true);
        o.font->setIntValue("head/Struct/yMax", c.yMax, true);
        o.font->setIntValue("OS2/Struct/usWinAscent", 1000, true);
        o.font->setIntValue("OS2/Struct/usWinDescent", 250, true);
        // A gap that is not 0 makes the later check meaningful, since a source that wrongly
        // proposed 0 would turn the field red.
        o.font->setIntValue("hhea/Struct/lineGap", 33, true);
        head->setMetricsSource(c.source);
        // The page may correct a source it does not accept, and the expected numbers hold only for
        // the one requested, so the case stops here if they differ.
        ASSERT_EQ(head->metricsSource(), c.source);
        head->checkFm();
        for (QZOVffXLineEdit *f : {head->m_ascenderEdit, head->m_sTypoAscenderEdit})
            EXPECT_EQ(f->text(), shown(f, c.ascender)) << f->objectName().toStdString();
        for (QZOVffXLineEdit *f : {head->m_descenderEdit, head->m_sTypoDescenderEdit})
            EXPECT_EQ(f->text(), shown(f, c.descender)) << f->objectName().toStdString();
        EXPECT_EQ(head->m_usWinAscentEdit->text(), shown(head->m_usWinAscentEdit, c.winAscent));
        EXPECT_EQ(head->m_usWinDescentEdit->text(), shown(head->m_usWinDescentEdit, c.winDescent));
        // Line gaps are never changed by a win source.
        EXPECT_FALSE(isRed(head->m_lineGapEdit));
        EXPECT_FALSE(isRed(head->m_sTypoLineGapEdit));
        // Withdraws the proposals without storing them, so the next case starts from clean fields.
        // Nothing in this test is applied.
        head->uncheckFm();
        EXPECT_FALSE(isRed(head->m_ascenderEdit));
    }
}

TEST_F(CheckerLogic, SourceSettingsAreCorrectedAsTheyAreRead)
{
    // The first three numbers are stored and the last three are expected. An invalid metrics
    // source (7 or -1) becomes 3 and an invalid style source (5 or -1) becomes 0, while valid ones
    // such as 4 and 2 are kept. The angle source ends at 0 in each case: 9 is out of range and 1
    // needs a 'CFF ' table.
    struct Case {
        int usefm, usews, useit;
        int fm, ws, it;
    } cases[] = {{7, 5, 1, 3, 0, 0}, {-1, 2, 1, 3, 2, 0}, {4, 1, 0, 4, 1, 0}, {0, -1, 9, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.usefm);
        // Stored before the checker is opened, because it reads its sources while it is being set
        // up.
        QZOVSettings::setValue(QStringLiteral("/display/checker/usefm"), c.usefm);
        QZOVSettings::setValue(QStringLiteral("/display/checker/usews"), c.usews);
        QZOVSettings::setValue(QStringLiteral("/display/checker/useit"), c.useit);
        // DejaVuSans has no 'CFF ': a stored 'CFF ' angle source falls back to 'post'.
        Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
        EXPECT_EQ(o.window->m_checkhead->metricsSource(), c.fm);
        EXPECT_EQ(o.window->m_checkhead->styleSource(), c.ws);
        EXPECT_EQ(o.window->m_checkhead->angleSource(), c.it);
        EXPECT_FALSE(o.window->m_checkhead->m_cffRadio->isEnabled());
        // The corrected source is written back, not the bad number that was read. The fallback -9
        // is no valid source, so a missing key cannot pass as a match.
        o.window->writeSettings();
        EXPECT_EQ(QZOVSettings::intValue(QStringLiteral("/display/checker/usefm"), -9), c.fm);
    }
    // Without a stored tab the Language tab is current; a stored one comes back.
    QZOVSettings::clear();
    // A temporary checker without a font is enough here, because the current tab comes from the
    // settings alone.
    EXPECT_EQ(OTFChecker().m_checker_tab->currentIndex(), 6);
    QZOVSettings::setValue(QStringLiteral("/display/checker/tabindex"), 3);
    EXPECT_EQ(OTFChecker().m_checker_tab->currentIndex(), 3);
}

// The default source (hhea entries with the font box) on DejaVuSans, applied
// and saved: fontTools reads the new values and ots-sanitize accepts the file.
TEST_F(CheckerLogic, FontMetricsAppliedToDejaVuSansAreWhatFontToolsReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opens a copy in the temporary directory, so the installed font is not the file being edited.
    Opened o = openChecker(copyInto(dir, kDejaVuSans));
    OTFCheckerHead *head = o.window->m_checkhead;
    // The numbers below belong to source 3 only, so another default would make each of them
    // meaningless.
    ASSERT_EQ(head->metricsSource(), 3);
    head->checkFm();
    // The typographic descender keeps its sign, -483, while usWinDescent is the positive distance
    // 948 below the baseline.
    struct Want {
        QZOVffXLineEdit *field;
        int value;
    } wants[] = {{head->m_sTypoAscenderEdit, 1901}, {head->m_sTypoDescenderEdit, -483},
                 {head->m_sTypoLineGapEdit, 0},     {head->m_usWinAscentEdit, 2524},
                 {head->m_usWinDescentEdit, 948}};
    for (const Want &w : wants)
        EXPECT_EQ(w.field->text(), shown(w.field, w.value)) << w.field->objectName().toStdString();
    EXPECT_EQ(head->m_fmMessageLabel->text(), QStringLiteral("Click on values you don't want to apply."));
    // A clicked field keeps its stored value through Apply.
    const int storedGap = o.font->intValue("OS2/Struct/sTypoLineGap");
    // The stored gap must differ from the proposed 0. If they were equal, deselecting the field
    // would prove nothing about Apply.
    ASSERT_TRUE(isRed(head->m_sTypoLineGapEdit));
    // Stands in for the user's click: the proposal is given up and the field goes back to its
    // stored value, so applyFm has nothing to write for it.
    head->m_sTypoLineGapEdit->mediator().updateCheck(false);
    head->applyFm();
    // Looks at the fields of the whole page, not just the metrics group, so a field left pending
    // anywhere on it fails the test.
    for (QZOVffXLineEdit *f : head->findChildren<QZOVffXLineEdit *>())
        EXPECT_FALSE(isRed(f)) << f->objectName().toStdString();
    const QString out = dir.filePath(QStringLiteral("metrics.ttf"));
    // The path is changed before storing, so the result goes to a new file and the copy that is
    // still open for reading is not overwritten.
    o.file->setFilePath(out);
    o.file->storeChildren();
    ASSERT_FALSE(o.file->storeFailed());
    EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nt = TTFont(sys.argv[1])['OS/2']\n"
                        "print(t.sTypoAscender, t.sTypoDescender, t.sTypoLineGap, t.usWinAscent, t.usWinDescent)\n",
                        {out.toStdString()}),
              "1901 -483 " + std::to_string(storedGap) + " 2524 948");
    EXPECT_TRUE(otsAccepts(out));
}

TEST_F(CheckerLogic, ItalicFontsProposeCaretSlopesOfTheirAngle)
{
    // The rise is the font's ascender and the run follows from its angle. For the oblique font,
    // 1901 * tan(11) = 369.5 is rounded to 370, and for the Liberation font 1854 * tan(12) = 394.1
    // gives 394.
    struct Case {
        const char *font;
        int rise, run;
    } cases[] = {{kOblique, 1901, 370}, {kLiberationItalic, 1854, 394}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        Opened o = openChecker(QString::fromLatin1(c.font));
        OTFCheckerHead *head = o.window->m_checkhead;
        // The stored slope differs, so the proposal shows.
        o.font->setIntValue("hhea/Struct/caretSlopeRun", 0, true);
        head->checkIt();
        EXPECT_EQ(head->m_hhea_caretSlopeRiseEdit->text(), shown(head->m_hhea_caretSlopeRiseEdit, c.rise));
        EXPECT_EQ(head->m_hhea_caretSlopeRunEdit->text(), shown(head->m_hhea_caretSlopeRunEdit, c.run));
        // The angle is stored as a 16.16 fixed number, so it is divided by 65536: -720896 means
        // -11 degrees.
        const double angle = o.font->intValue("post/Header/italicAngle") / 65536.0;
        // A font leaning right has a negative angle but a positive run, hence the minus sign. The
        // tolerance allows for the run being a whole number: 370 / 1901 gives about 11.01 degrees
        // instead of 11.
        EXPECT_NEAR(std::atan(double(c.run) / c.rise) * 180.0 / 3.141592653589793, -angle, 0.05);
        // Without 'vhea' the vertical fields stay empty and never turn red.
        EXPECT_FALSE(isRed(head->m_vhea_caretSlopeRiseEdit));
        head->applyIt();
        EXPECT_EQ(o.font->intValue("hhea/Struct/caretSlopeRun"), c.run);
        // Bit 1 of macStyle is the italic bit, which has to be set after applying the angle of a
        // slanted font.
        EXPECT_NE(o.font->intValue("head/Struct/macStyle") & 2, 0);
    }
}

// A proposal that does not fit its node is shown but never stored wrapped.
TEST_F(CheckerLogic, ProposalsOutsideTheNodesRangeAreNotApplied)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    OTFCheckerHead *head = o.window->m_checkhead;
    // usWinAscent is unsigned and can hold 40000, but the signed ascenders end at 32767. Stored
    // without a check, the value would wrap to 40000 - 65536 = -25536.
    o.font->setIntValue("OS2/Struct/usWinAscent", 40000, true);
    o.font->setIntValue("OS2/Struct/usWinDescent", 300, true);
    head->setMetricsSource(2);
    head->checkFm();
    // Read before Apply, as the value that must survive the refused proposal.
    const int ascender = o.font->intValue("hhea/Struct/ascender");
    EXPECT_EQ(head->m_ascenderEdit->text(), QStringLiteral("40000"));
    // Created just before Apply, so the count below covers only what applyFm reports and not
    // messages from opening or checking.
    Lines lines;
    head->applyFm();
    EXPECT_EQ(o.font->intValue("hhea/Struct/ascender"), ascender);
    // One refused value does not stop the others. The descender fits its node and is stored by the
    // same Apply.
    EXPECT_EQ(o.font->intValue("hhea/Struct/descender"), -300);
    // A refused field does not stay pending: it drops the proposal and shows the stored value
    // again.
    EXPECT_FALSE(isRed(head->m_ascenderEdit));
    EXPECT_EQ(head->m_ascenderEdit->text(), shown(head->m_ascenderEdit, ascender));
    // One error is expected for each signed ascender, hhea first and then OS/2. This is an ASSERT
    // because the lines below index the list.
    ASSERT_EQ(lines.errors.size(), 2) << lines.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.errors[0].contains(QStringLiteral("hhea/Struct/ascender")));
    EXPECT_TRUE(lines.errors[0].contains(QStringLiteral("40000")));
    EXPECT_TRUE(lines.errors[1].contains(QStringLiteral("OS2/Struct/sTypoAscender")));
}

// A 'CFF ' angle that is no finite number (a damaged DICT: the real
// 1E999) never reaches the slope; a NaN angle makes a fixed 0.
TEST_F(CheckerLogic, ANonFiniteCffAngleProposesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = dir.filePath(QStringLiteral("angle.otf"));
    // The angle is first saved as 1.25 so that its bytes can be found, and the assert makes sure
    // that they occur once. The replacement has the same length, so the offsets in the file stay
    // valid. The number 1E999 is beyond the range of a double, which ends near 1.8E308.
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "f['CFF '].cff.topDictIndex[0].ItalicAngle = 1.25\nf.save(sys.argv[2])\n"
                        "b = open(sys.argv[2], 'rb').read()\nold = bytes([0x1e, 0x1a, 0x25, 0xff, 12, 2])\n"
                        "assert b.count(old) == 1\n"
                        "open(sys.argv[2], 'wb').write(b.replace(old, bytes([0x1e, 0x1b, 0x99, 0x9f, 12, 2])))\n",
                        {kFreeSerif, damaged.toStdString()}),
              "");
    // The reader refuses the DICT with an error of its own; the 'CFF '
    // choice is then disabled and the angle comes from 'post'.
    QZOVSettings::setValue(QStringLiteral("/display/checker/useit"), 1);
    // Must exist before the font is opened, because the reader reports the bad DICT while opening
    // it.
    Lines lines;
    Opened o = openChecker(damaged);
    OTFCheckerHead *head = o.window->m_checkhead;
    EXPECT_FALSE(head->m_cffRadio->isEnabled());
    EXPECT_EQ(head->angleSource(), 0);
    // The check still has to work from the 'post' angle: the caret slope fields are filled, but
    // nothing is proposed for the 'CFF ' angle.
    head->checkIt();
    EXPECT_FALSE(isRed(head->m_cff_ItalicAngleEdit));
    EXPECT_EQ(head->m_hhea_caretSlopeRiseEdit->text().isEmpty(), false);
    EXPECT_FALSE(lines.errors.isEmpty());
    // Converting a NaN or an infinity to an integer is undefined in C++, so these need a defined
    // result: 0 for a NaN and the two ends of the 32-bit range for the infinities.
    EXPECT_EQ(ttDoubleToFixed(std::nan("")), 0);
    EXPECT_EQ(ttDoubleToFixed(HUGE_VAL), 0x7FFFFFFF);
    EXPECT_EQ(ttDoubleToFixed(-HUGE_VAL), int32_t(0x80000000));
}

// fontTools recomputes the glyph statistics; each glyph label names a glyph
// that holds its value.
const char *const kStatistics = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
order = f.getGlyphOrder()
xs = []
if 'glyf' in f:
    g = f['glyf']
    for n in order:
        gl = g[n]
        if gl.numberOfContours != 0:
            gl.recalcBounds(g)
    f['maxp'].recalc(f)
    f['hhea'].recalc(f)
    boxes = [(g[n].xMin, g[n].yMin, g[n].xMax, g[n].yMax) for n in order if g[n].numberOfContours != 0]
    m = f['maxp']
    ins = [len(g[n].program.getBytecode()) if hasattr(g[n], 'program') else 0 for n in order]
    for t in ('fpgm', 'prep'):
        if t in f:
            ins.append(len(f[t].program.getBytecode()))
    maxp = [m.maxPoints, m.maxContours, m.maxCompositePoints, m.maxCompositeContours, max(ins)]
else:
    gs = f.getGlyphSet()
    from fontTools.pens.boundsPen import BoundsPen
    boxes = []
    for n in order:
        p = BoundsPen(gs)
        gs[n].draw(p)
        if p.bounds:
            boxes.append(tuple(round(v) for v in p.bounds))
    maxp = []
    f['hhea'].recalc(f)
box = [min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes)]
h = f['hhea']
print(*box, h.advanceWidthMax, h.minLeftSideBearing, h.minRightSideBearing, h.xMaxExtent, *maxp)
)";

TEST_F(CheckerLogic, StatisticsEqualFontToolsRecomputation)
{
    struct Case {
        const char *font;
        uint index;
    } cases[] = {{kDejaVuSans, 0}, {kFreeSerif, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.font);
        Opened o = openChecker(QString::fromLatin1(c.font), c.index);
        OTFCheckerStatistics *page = o.window->m_checkstatistics;
        page->checkStatistics();
        ASSERT_TRUE(page->isComputed());
        // This refers to data inside the page, and an edit of the font drops the statistics. All
        // reads through it therefore come before applyStatistics.
        const FontStatistics &s = page->statistics();
        std::ostringstream ours;
        const bool trueType = QZOVffOTF::isTrueTypeFont(o.file.get(), int(c.index));
        // The order follows the script's print: the four box values first, then the four hhea
        // values. The script adds the 'maxp' numbers only for a font with 'glyf', so the second
        // loop runs only for TrueType.
        const int shownRows[] = {13, 14, 15, 16, 17, 18, 19, 20};
        for (int k : shownRows)
            ours << (ours.tellp() ? " " : "") << s.values[k];
        if (trueType)
            for (int k : {0, 1, 2, 3, 10})
                ours << " " << s.values[k];
        EXPECT_EQ(ours.str(), runPython(kStatistics, {c.font, std::to_string(c.index)}));
        // Every row's label names a glyph that holds the value (or a program).
        for (int row = 0; row < OTFCheckerStatistics::RowCount; ++row) {
            // The rows of the page and the entries of the statistics are ordered differently, so a
            // row number must be mapped before it indexes values or gids.
            const int k = OTFCheckerStatistics::statisticOfRow(row);
            const QString label = page->glyphLabels()[row]->text();
            // These rows name no glyph and are not proposed, so they are checked for exactly that
            // and skip the comparison with a glyph number.
            if (row >= 20 && row <= 25) {
                EXPECT_EQ(label, QStringLiteral("none")) << row;
                EXPECT_FALSE(isRed(page->valueFields()[row])) << row;
                continue;
            }
            // A negative gid means that no glyph holds the value, for example when the longest
            // program is in a table. Such a row has no number to compare with its label.
            if (s.gids[k] >= 0)
                EXPECT_EQ(label, QString::number(s.gids[k])) << row;
        }
        // Rows of tables the font lacks show nothing and are never proposed.
        if (trueType)
            EXPECT_FALSE(isRed(page->m_cff_left_edit));
        // Apply writes what is red; a second Check then finds nothing.
        page->applyStatistics();
        // Apply changed only the font in memory, and this second Check computes from that state. A
        // value that was written wrongly would show up as a new difference.
        page->checkStatistics();
        EXPECT_EQ(page->m_message_label->text(), QStringLiteral("All values match."));
    }
}

TEST_F(CheckerLogic, TheLongestProgramNamesItsTableAndTiesGoToTheLowerGlyph)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString longPrep = dir.filePath(QStringLiteral("prep.ttf"));
    // Two bytes repeated 3000 times make a 'prep' of 6000 bytes, longer than any glyph program in
    // the font. Glyphs 5 and 9 both get the largest advance width plus 10, which creates a tie for
    // the maximum.
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nfrom fontTools.ttLib.tables import ttProgram\n"
                        "f = TTFont(sys.argv[1])\np = ttProgram.Program()\np.fromBytecode(bytes([0xB0, 1] * 3000))\n"
                        "f['prep'].program = p\nhm = f['hmtx'].metrics\no = f.getGlyphOrder()\n"
                        "w = max(a for a, _ in hm.values()) + 10\nhm[o[5]] = (w, hm[o[5]][1])\nhm[o[9]] = (w, hm[o[9]][1])\n"
                        "f.save(sys.argv[2])\n",
                        {kDejaVuSans, longPrep.toStdString()}),
              "");
    Opened o = openChecker(longPrep);
    OTFCheckerStatistics *page = o.window->m_checkstatistics;
    page->checkStatistics();
    EXPECT_EQ(page->m_maxp_maxSizeOfInstructions_gid->text(), QStringLiteral("'prep'"));
    EXPECT_EQ(page->m_maxp_maxSizeOfInstructions_edit->text(), QStringLiteral("6000"));
    // Glyphs 5 and 9 share the maximum, and the first one found keeps it.
    EXPECT_EQ(page->m_hhea_advanceWidthMax_gid->text(), QStringLiteral("5"));
    // An edit of the font drops the statistics; the next Check computes them again.
    page->uncheckStatistics();
    o.font->setIntValue("hhea/Struct/advanceWidthMax", 1, true);
    EXPECT_FALSE(page->isComputed());
    page->checkStatistics();
    // The stored maximum is now 1, far below the computed one, so the row must propose a change.
    // It could not if the old comparison had been kept.
    EXPECT_TRUE(isRed(page->m_hhea_advanceWidthMax_edit));
}

// A font that counts no glyphs leaves the statistics at their start values
// (the largest and smallest ints): those rows propose nothing and read "none".
TEST_F(CheckerLogic, AFontWithoutGlyphsProposesNoGlyphStatistics)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("noglyphs.ttf"));
    // The glyph count is the two bytes after the four-byte version of 'maxp'. It is zeroed in the
    // raw file because saving through fontTools could write the real count again. The doubled
    // backslashes leave the escapes to Python, as a real zero byte would end the C string early.
    ASSERT_EQ(runPython("import sys, struct\nfrom fontTools.ttLib import TTFont\n"
                        "offset = TTFont(sys.argv[1]).reader.tables['maxp'].offset\n"
                        "b = bytearray(open(sys.argv[1], 'rb').read())\nb[offset + 4:offset + 6] = b'\\0\\0'\n"
                        "open(sys.argv[2], 'wb').write(bytes(b))\n",
                        {kDejaVuSans, empty.toStdString()}),
              "");
    Opened o = openChecker(empty);
    OTFCheckerStatistics *page = o.window->m_checkstatistics;
    page->checkStatistics();
    if (!page->isComputed())
        GTEST_SKIP() << "no font node for a font without glyphs";
    // The listed rows take their values from glyphs. Without glyphs they would otherwise offer the
    // start values, such as the largest int for a minimum.
    for (int row : {0, 1, 2, 3, 8, 9, 10, 11, 29, 30}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(isRed(page->valueFields()[row]));
        EXPECT_EQ(page->glyphLabels()[row]->text(), QStringLiteral("none"));
    }
    page->applyStatistics();
    // This is the xMin the font came with. It shows that Apply did not write a start value over
    // it.
    EXPECT_EQ(o.font->intValue("head/Struct/xMin"), -2090);
}

TEST_F(CheckerLogic, VersionRowsAreTheNameRecordsOfVersionStrings)
{
    // Prints the strings with name ID 5 in table order, followed by whether the 'CFF ' DICT has a
    // version. For a font without 'CFF ' the object is None, so the last word is False. Font 0
    // matches the default index of openChecker, which matters for the collection.
    const char *const records = "import sys\nfrom fontTools.ttLib import TTFont\n"
                                "f = TTFont(sys.argv[1], fontNumber=0)\n"
                                "cff = f['CFF '].cff.topDictIndex[0] if 'CFF ' in f else None\n"
                                "v = [r.toUnicode() for r in f['name'].names if r.nameID == 5]\n"
                                "print('|'.join(v + [str(hasattr(cff, 'version'))]))\n";
    for (const char *font : {kDejaVuSans, kFreeSerif, kNotoCjkCollection}) {
        SCOPED_TRACE(font);
        Opened o = openChecker(QString::fromLatin1(font));
        OTFCheckerVersion *page = o.window->m_checkversion;
        QStringList texts;
        // Only the first rowsInUse rows belong to records. The list can be longer, as its first
        // row exists even when no record is in use.
        for (int k = 0; k < page->rowsInUse(); ++k)
            texts << page->versionRows()[k].edit->text();
        texts << (page->m_cffversion_edit->text().isEmpty() ? QStringLiteral("False") : QStringLiteral("True"));
        EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(), runPython(records, {font}));
        EXPECT_FALSE(page->m_headfontrevision_edit->text().isEmpty());
    }
    // Without 'name' the first row says so.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString noName = dir.filePath(QStringLiteral("noname.ttf"));
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "del f['name']\nf.save(sys.argv[2])\n",
                        {kDejaVuSans, noName.toStdString()}),
              "");
    Opened o = openChecker(noName);
    OTFCheckerVersion *page = o.window->m_checkversion;
    EXPECT_EQ(page->rowsInUse(), 0);
    EXPECT_EQ(page->versionRows()[0].label->text(), QStringLiteral("'name' table is missing"));
    EXPECT_EQ(page->versionRows()[0].edit->text(), QStringLiteral("none"));
    // The field is disabled because there is no record in which an edited string could be stored.
    EXPECT_FALSE(page->versionRows()[0].edit->isEnabled());
}

TEST_F(CheckerLogic, EditingAVersionStringStoresItAndFontToolsReadsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Opened o = openChecker(copyInto(dir, kDejaVuSans));
    OTFCheckerVersion *page = o.window->m_checkversion;
    ASSERT_GT(page->rowsInUse(), 0);
    QLineEdit *edit = page->versionRows()[0].edit;
    edit->setText(QStringLiteral("Version 9.99"));
    // setText does not emit editingFinished, which Qt sends when the user presses Return or leaves
    // the field. The page stores the string on that signal, without an Apply step.
    emit edit->editingFinished();
    const QString out = dir.filePath(QStringLiteral("version.ttf"));
    o.file->setFilePath(out);
    o.file->storeChildren();
    ASSERT_FALSE(o.file->storeFailed());
    EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                        "print([r.toUnicode() for r in TTFont(sys.argv[1])['name'].names if r.nameID == 5][0])\n",
                        {out.toStdString()}),
              "Version 9.99");
}

TEST_F(CheckerLogic, TheNamePageLabelsFollowTheSelection)
{
    Opened o = openChecker(QString::fromLatin1(kDejaVuSans));
    OTFCheckerName *page = o.window->m_checkname;
    EXPECT_EQ(page->m_attributes_label->text(), QStringLiteral("no name string selected"));
    // Rows makes the selection cover the whole row although only one cell is given. Rows count
    // from 0, so the second row is the one labelled "#1 ".
    page->m_name_view->selectionModel()->select(page->nameModel().index(1, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(page->m_attributes_label->text().startsWith(QStringLiteral("#1 ")));
    // Resetting also drops the selection, and the label must follow it back to its start text.
    page->resetNames();
    EXPECT_FALSE(page->m_name_view->selectionModel()->hasSelection());
    EXPECT_EQ(page->m_attributes_label->text(), QStringLiteral("no name string selected"));
    page->setApplyEnabled(true);
    EXPECT_EQ(page->m_help_label->text(), QStringLiteral("Press 'Apply' to make your changes take effect."));
    page->setApplyEnabled(false);
    EXPECT_EQ(page->m_help_label->text(), QStringLiteral("Select a name string for further information."));
}

// An offered string enables Apply; Apply writes it into the record, and
// the saved font carries it for fontTools.
TEST_F(CheckerLogic, TheNamePageAppliesOfferedStringsThatFontToolsReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Opened o = openChecker(copyInto(dir, kDejaVuSans));
    OTFCheckerName *page = o.window->m_checkname;
    // A row of the view need not have the number of its record, so the record index is asked from
    // the model. The script later uses it to find the same record in the saved font.
    const int record = page->nameModel().recordIndexOf(page->nameModel().index(2, 1));
    ASSERT_GE(record, 0);
    // This only offers the text: it stays pending in the model until applyNames writes it into the
    // record.
    ASSERT_TRUE(page->nameModel().setData(page->nameModel().index(2, 1), QStringLiteral("Regular")));
    EXPECT_TRUE(page->m_apply_button->isEnabled());
    EXPECT_EQ(page->m_help_label->text(), QStringLiteral("Press 'Apply' to make your changes take effect."));
    page->applyNames();
    EXPECT_FALSE(page->nameModel().hasPendingTexts());
    const QString out = dir.filePath(QStringLiteral("names.ttf"));
    o.file->setFilePath(out);
    o.file->storeChildren();
    ASSERT_FALSE(o.file->storeFailed());
    EXPECT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\n"
                        "print(TTFont(sys.argv[1])['name'].names[int(sys.argv[2])].toUnicode())\n",
                        {out.toStdString(), std::to_string(record)}),
              "Regular");
    EXPECT_TRUE(otsAccepts(out));
}

// Fonts without some tables or with a short 'maxp': empty fields, no crash.
TEST_F(CheckerLogic, FontsWithoutSomeTablesCheckWithoutProposalsForThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bare = dir.filePath(QStringLiteral("bare.ttf"));
    // Removes the tables that the style, metrics and angle checks read from, so each of them must
    // cope with a missing source or target.
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "for t in ('OS/2', 'name', 'post'):\n    del f[t]\nf.save(sys.argv[2])\n",
                        {kDejaVuSans, bare.toStdString()}),
              "");
    for (const QString &path : {bare, QString::fromLatin1(kFreeSerif)}) {
        SCOPED_TRACE(path.toStdString());
        Opened o = openChecker(path);
        OTFCheckerHead *head = o.window->m_checkhead;
        // All checks run before the first Apply, so proposals of the three groups and the
        // statistics are pending side by side, as when a user checks everything first.
        head->checkWs();
        head->checkFm();
        head->checkIt();
        o.window->m_checkstatistics->checkStatistics();
        if (path == bare) {
            EXPECT_FALSE(isRed(head->m_fsSelectionEdit));
            EXPECT_FALSE(isRed(head->m_usWinAscentEdit));
            EXPECT_EQ(head->m_fsSelectionEdit->text(), QStringLiteral("none"));
        } else {
            // The short 'maxp' of a CFF font has no TrueType maxima.
            EXPECT_FALSE(isRed(o.window->m_checkstatistics->m_maxp_maxPoints_edit));
            EXPECT_TRUE(head->m_cffRadio->isEnabled());
        }
        // Reaching the end is the test here: applying must skip the fields whose table is missing.
        // Nothing is saved, so the installed font stays as it is.
        head->applyWs();
        head->applyFm();
        head->applyIt();
        o.window->m_checkstatistics->applyStatistics();
    }
}

} // namespace
