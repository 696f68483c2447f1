/*
 * Tests the line edits that show a font value, and the mediators that bind them to nodes of the
 * font tree. A field is bound by a node reference, shows the node's value, and may carry a
 * proposal that a click takes back or that an accepted check writes into the node. The tests
 * follow that path, then close the font under bound fields, and let displays create mediators from
 * paths relative to their own node. The last test builds and destroys the checker window with
 * fonts that lack some of the tables its fields name.
 */
#include "otfchecker.h"
#include "otfcheckerhead.h"
#include "otfcheckername.h"
#include "otfcheckerversion.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffxlineedit.h"
#include "pythonrun.h"
#include "viewerfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

namespace {

using ValueFields = ViewerTest;

const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// Makes a reference from a full path, which starts at the file with /OTF. The path need not
// resolve: a field bound to such a reference shows "none".
QZOVffXNode reference(QZOVffNode *file, const char *path)
{
    QZOVffXNode ref;
    ref.setPath(file, path);
    return ref;
}

// Reads the colour the user would see. The Active group is named because a test window may not be
// the active one, and the default would follow the widget's current state.
bool isRed(const QLineEdit *edit)
{
    return edit->palette().color(QPalette::Active, QPalette::Text) == QColor(Qt::red);
}

TEST_F(ValueFields, ANewFieldShowsNoneDisabled)
{
    QZOVffXLineEdit field;
    EXPECT_EQ(field.text(), QStringLiteral("none"));
    EXPECT_FALSE(field.isEnabled());
    EXPECT_EQ(field.mediator().lineEdit(), &field);
    EXPECT_TRUE(field.mediator().xnode().isNull());
    // Unbound, it proposes nothing.
    EXPECT_FALSE(field.mediator().setChecked(5));
    EXPECT_EQ(field.text(), QStringLiteral("none"));
}

// The three cases differ in what the path leads to: a value is shown as text, a node without a
// value of its own as "noval" with the field still enabled, and a path leading nowhere as "none"
// and disabled.
TEST_F(ValueFields, BoundFieldsShowTheirNodeAndItsKind)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 0);
    struct Case {
        const char *path;
        const char *text;
        bool enabled;
    } cases[] = {
        {"/OTF/head/Struct/unitsPerEm", "2048", true},
        {"/OTF/head/Struct", "noval", true},
        {"/OTF/head/Struct/noSuchField", "none", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        QZOVffXLineEdit field;
        field.setXNode(reference(&font, c.path));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.text));
        EXPECT_EQ(field.isEnabled(), c.enabled);
    }
}

TEST_F(ValueFields, AProposalShowsRedUntilAClickTakesItBack)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 0);
    QZOVffXLineEdit field;
    field.setXNode(reference(&font, "/OTF/head/Struct/unitsPerEm"));
    field.show();
    // The signal's argument tells how a proposal ended: false when it was taken back, true when it
    // was accepted.
    QSignalSpy unchecked(&field.mediator(), &QZOVffValueMediator::unchecked);

    // The stored value is no proposal.
    EXPECT_FALSE(field.mediator().setChecked(2048));
    EXPECT_EQ(field.text(), QStringLiteral("2048"));
    EXPECT_FALSE(field.isReadOnly());
    QTest::mouseClick(&field, Qt::LeftButton);
    // A click on a field without a proposal must stay silent, or listeners would undo something
    // that was never proposed.
    EXPECT_EQ(unchecked.count(), 0);

    EXPECT_TRUE(field.mediator().setChecked(1000));
    EXPECT_EQ(field.text(), QStringLiteral("1000"));
    // While a proposal is shown the field takes no typing, so that a click can mean taking it
    // back.
    EXPECT_TRUE(field.isReadOnly());
    EXPECT_TRUE(isRed(&field));

    QTest::mouseClick(&field, Qt::LeftButton);
    ASSERT_EQ(unchecked.count(), 1);
    EXPECT_EQ(unchecked.first().first().toBool(), false);
    EXPECT_EQ(field.text(), QStringLiteral("2048"));
    EXPECT_FALSE(field.isReadOnly());
    EXPECT_FALSE(isRed(&field));
    // A second click finds no proposal.
    QTest::mouseClick(&field, Qt::LeftButton);
    EXPECT_EQ(unchecked.count(), 1);
    // The proposal lived in the field only, so the font must not count as changed after it was
    // taken back.
    EXPECT_EQ(font.findNode("/OTF/head/Struct/unitsPerEm", 3)->isChanged(), false);
}

TEST_F(ValueFields, AnAcceptedProposalIsWrittenIntoTheNode)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 0);
    QZOVffXLineEdit field;
    field.setXNode(reference(&font, "/OTF/hhea/Struct/lineGap"));
    const QString stored = field.text();
    QSignalSpy unchecked(&field.mediator(), &QZOVffValueMediator::unchecked);
    // The proposal is derived from the stored value so that it surely differs; setChecked refuses
    // a value equal to the stored one.
    ASSERT_TRUE(field.mediator().setChecked(stored.toInt() + 7));
    field.mediator().updateCheck(true);
    ASSERT_EQ(unchecked.count(), 1);
    EXPECT_TRUE(unchecked.first().first().toBool());
    // Read through a fresh reference, so the new value is seen in the node and not just in the
    // field's text.
    EXPECT_EQ(reference(&font, "/OTF/hhea/Struct/lineGap").valueText(), QString::number(stored.toInt() + 7));
    EXPECT_FALSE(field.isReadOnly());
}

TEST_F(ValueFields, AFieldOfAClosedFontShowsNoneAndWritesNothing)
{
    // Held by pointer so that the font can be destroyed while both fields still live.
    auto font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans), 0);
    QZOVffXLineEdit plain, proposing;
    plain.setXNode(reference(font.get(), "/OTF/head/Struct/unitsPerEm"));
    proposing.setXNode(reference(font.get(), "/OTF/OS2/Struct/usWeightClass"));
    ASSERT_TRUE(proposing.mediator().setChecked(900));
    // Created after the proposal was made and before the font goes, so it records only what
    // closing the font emits.
    QSignalSpy unchecked(&proposing.mediator(), &QZOVffValueMediator::unchecked);
    plain.show();
    proposing.show();
    font.reset();
    for (QZOVffXLineEdit *field : {&plain, &proposing}) {
        SCOPED_TRACE(field == &plain ? "plain" : "proposing");
        EXPECT_EQ(field->text(), QStringLiteral("none"));
        EXPECT_FALSE(field->isEnabled());
        EXPECT_FALSE(field->isReadOnly());
        // An edit and a click reach nothing.
        field->setEnabled(true);
        // Enabled by hand just before, as Qt gives a disabled widget no key or mouse input and the
        // test would then prove nothing.
        QTest::keyClicks(field, QStringLiteral("12"));
        // Emitted directly, so that the commit path runs without needing focus or the Return key.
        emit field->editingFinished();
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_FALSE(field->mediator().setChecked(3));
    }
    // The proposal of the closed font was taken back once.
    EXPECT_EQ(unchecked.count(), 1);
}

TEST_F(ValueFields, WatchValueBindsOnlyWhatResolves)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    OTFDisplay display;
    auto *edit = new QLineEdit(&display);
    auto *label = new QLabel(&display);
    // The base for the relative paths below: "Struct/unitsPerEm" is looked up under /OTF/head.
    display.xnode().setPath(&font, "/OTF/head");
    struct Case {
        const char *name;
        std::function<QObject *()> make;
        bool made;
    } cases[] = {
        {"value", [&] { return display.watchValue("Struct/unitsPerEm", edit); }, true},
        {"same field again", [&] { return display.watchValue("Struct/unitsPerEm", edit); }, true},
        {"unresolved", [&] { return display.watchValue("Struct/noSuchField", edit); }, false},
        {"no widget", [&] { return display.watchValue("Struct/unitsPerEm", nullptr); }, false},
        {"comment", [&] { return display.watchComment("Struct/unitsPerEm", label); }, true},
        {"comment unresolved", [&] { return display.watchComment("Nothing", label); }, false},
        {"comment by reference", [&] { return display.watchComment(display.xnode().childXNode("Struct/macStyle"), label); }, true},
    };
    // Running total of mediators, 1, 2, 2, 2, 3, 3, 4 over the cases. Watching a field again adds
    // another one, and a refused call leaves none behind.
    int made = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QObject *mediator = c.make();
        EXPECT_EQ(mediator != nullptr, c.made);
        made += c.made;
        // Mediators are counted as children of the display, which therefore destroys them along
        // with itself.
        EXPECT_EQ(display.findChildren<QZOVffMediator *>().size(), made);
    }
}

TEST_F(ValueFields, TheFormatWatchConnectsOnce)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    // Counts the calls that the font's signal causes through the connection.
    struct Probe : OTFDisplay {
        void watchFormat() override { ++count; }
        int count = 0;
    } display;
    display.xnode().setPath(&font, "/OTF");
    // The result tells whether the call changed anything. Switching on twice returns false the
    // second time, and the count then goes from 1 to 2; with a double connection it would reach 3.
    const struct {
        bool on, result;
        int countAfterChange;
    } steps[] = {{true, true, 1}, {true, false, 2}, {false, true, 2}, {false, false, 2}};
    for (const auto &s : steps) {
        EXPECT_EQ(display.activateWatchFormat(s.on), s.result);
        emit font.formatChanged();
        EXPECT_EQ(display.count, s.countAfterChange);
    }
}

// Pages built and destroyed without a font or for fonts without some tables
// leave no mediator behind (the sanitizer sees any that outlive them).
TEST_F(ValueFields, PagesBoundToFontsWithoutSomeTablesLeaveNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Kept in a variable of the test because the table below stores only a pointer to its bytes.
    const QByteArray noOs2 = QFile::encodeName(dir.filePath(QStringLiteral("noos2.ttf")));
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "del f['OS/2']\nf.save(sys.argv[2])\n",
                        {kDejaVuSans, noOs2.toStdString()}),
              "");
    // The number in bound says how many of the five mapped fields find their node. DejaVu Sans has
    // three of them, FreeSerif adds the CFF angle, and without 'OS/2' the weight class is lost,
    // leaving two.
    struct Case {
        const char *name;
        const char *font;
        int bound;
    } cases[] = {
        {"no font", nullptr, 0},
        {"TrueType: no 'CFF ', no 'vhea'", kDejaVuSans, 3},
        {"CFF", kFreeSerif, 4},
        {"no 'OS/2'", noOs2.constData(), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QZOVffOTF> font;
        if (c.font)
            font = std::make_unique<QZOVffOTF>(QString::fromLocal8Bit(c.font), 1);
        auto window = std::make_unique<OTFChecker>();
        OTFCheckerHead *head = window->m_checkhead;
        int bound = 0;
        for (QZOVffXLineEdit *field : head->findChildren<QZOVffXLineEdit *>()) {
            EXPECT_EQ(field->text(), QStringLiteral("none"));
            if (!font)
                continue;
            const QByteArray path = "/OTF/" + field->objectName().toLatin1();
            // Bind each field the way its page will: by its node's path.
            static const std::map<QByteArray, const char *> nodes = {
                {"/OTF/m_macStyleEdit", "/OTF/head/Struct/macStyle"},
                {"/OTF/m_usWeightClassEdit", "/OTF/OS2/Struct/usWeightClass"},
                {"/OTF/m_post_italicAngleEdit", "/OTF/post/Header/italicAngle"},
                {"/OTF/m_cff_ItalicAngleEdit", "/OTF/CFF /FontInfo/ItalicAngle"},
                {"/OTF/m_vhea_caretSlopeRiseEdit", "/OTF/vhea/Struct/caretSlopeRise"},
            };
            const auto it = nodes.find(path);
            // The page has more value fields than the map names; the others stay unbound and are
            // not counted.
            if (it == nodes.end())
                continue;
            field->setXNode(reference(font.get(), it->second));
            // Adds 1 when the field shows something other than "none", that is, when its path
            // resolved.
            bound += field->text() != QStringLiteral("none");
        }
        // 'vhea' is in none of the fonts; 'CFF ' only in FreeSerif.
        EXPECT_EQ(bound, c.bound);
        window->m_checkhead->xnode().setPath(font.get(), "/OTF");
        // The path resolves in none of the cases, so no mediator may be made, also when there is
        // no font at all.
        EXPECT_EQ(window->m_checkhead->watchValue("vhea/Struct/caretSlopeRise", head->m_vhea_caretSlopeRiseEdit),
                  nullptr);
        // The window goes first here, with its fields still bound to a living font. The opposite
        // order is covered by the closed font test above.
        window.reset();
        font.reset();
    }
}

} // namespace
