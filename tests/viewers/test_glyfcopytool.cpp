/*
 * Drives the glyph copy window through its own edits, combos and buttons, with the copier and the
 * message boxes replaced by recorders, so no glyph is copied and no dialog waits for a user. The
 * fixture installs both recorders before a test body builds its window and puts the previous ones
 * back afterwards. A click on the copy button runs through the copier and then the boxes before it
 * returns, so the tests read the recorded calls and box texts right after it. Fonts that a test
 * may change are opened from copies in a temporary directory.
 */
#include "nodefixtures.h"
#include "otfglyfcopytool.h"
#include "qzovffcharwidget.h"
#include "qzovffotf.h"
#include "qzovvalidator.h"
#include "viewerfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <iostream>
#include <memory>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// The name must be new in the directory, because QFile::copy does not overwrite an existing file.
QString writableCopy(const QTemporaryDir &dir, const char *source, const QString &name)
{
    const QString target = dir.filePath(name);
    QFile::copy(QString::fromLatin1(source), target);
    // QFile::copy takes the source's permissions along, and an installed font is often read-only;
    // without owner write access the copy could not be saved.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// The window over open files, with a copier and message boxes that record
// what they were given and answer as the test says.
struct GlyfCopyTool : ViewerTest {
    // The arguments of one copier call. The nodes belong to the test and are not owned here.
    struct Call {
        QZOVffNode *source = nullptr, *target = nullptr;
        int sourceFont = 0, targetFont = 0, sourceGlyph = 0, targetGlyph = 0;
        uint32_t code = 0;
        bool instructions = false, topLevel = false;
    };
    std::vector<Call> calls;
    // What the copier answers. The tests that set it expect it inside a failure box; the one that
    // expects a save leaves it unset.
    QString copyResult;
    // Run by the copier before it answers, as the real copy changes the target.
    std::function<void()> copyEffect;
    // One entry a box, as "title: text". A box with more than an OK button also gets its default
    // button appended, so a changed default fails the comparison.
    QStringList boxes;
    // Given only to boxes that offer a choice; a box with OK alone is answered with OK.
    QMessageBox::StandardButton answer = QMessageBox::No;
    OTFGlyfCopyTool::Copier previousCopier;
    QZOVffQuestion previousBox;
    QTemporaryDir dir;
    // The nodes' messages and the window's posted lines; shown when a test fails.
    std::unique_ptr<StdoutCapture> quiet;

    void SetUp() override
    {
        ViewerTest::SetUp();
        quiet = std::make_unique<StdoutCapture>();
        // The copier is set for the class, not for one window, and this lambda holds the fixture's
        // address, so it must not stay registered after the test.
        previousCopier = OTFGlyfCopyTool::setCopier([this](const QZOVffXNode &s, int sf, const QZOVffXNode &t, int tf,
                                                           int sg, int tg, uint32_t code, bool hints, bool top) {
            calls.push_back({s.node(), t.node(), sf, tf, sg, tg, code, hints, top});
            // The call is recorded first, then the effect runs, and only then does the window get
            // its answer, so it finds the target already changed.
            if (copyEffect)
                copyEffect();
            return copyResult;
        });
        previousBox = OTFGlyfCopyTool::setMessageBox([this](QWidget *, const QString &title, const QString &text,
                                                            QMessageBox::StandardButtons buttons,
                                                            QMessageBox::StandardButton defaultButton) {
            boxes << title + QStringLiteral(": ") + text +
                         (buttons == QMessageBox::Ok ? QString()
                                                     : QStringLiteral(" [yes/no, default %1]")
                                                           .arg(defaultButton == QMessageBox::No ? "no" : "yes"));
            return buttons == QMessageBox::Ok ? QMessageBox::Ok : answer;
        });
    }
    // Runs after a failed ASSERT too, so the lambdas pointing at this fixture are taken out in
    // either case.
    void TearDown() override
    {
        const std::string out = quiet->take();
        if (HasFailure())
            std::cout << out;
        OTFGlyfCopyTool::setCopier(previousCopier);
        OTFGlyfCopyTool::setMessageBox(previousBox);
        ViewerTest::TearDown();
    }
    // Types text into an edit as a user does, without confirming it.
    static void type(QLineEdit *edit, const QString &text)
    {
        // The selection makes the first key replace the old text; without it the new digits would
        // be added to those already there.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static void confirm(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        type(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// Copies between two different fonts with a copier that fails each time, once appending and once
// superseding.
TEST_F(GlyfCopyTool, TheCopyGetsTheSidesAsShownAndAFailureIsShownAndPosted)
{
    QZOVffOTF source(QString::fromLatin1(kDejaVuSans), QZOVffNode::AccessRead);
    QZOVffOTF target(writableCopy(dir, kLiberationSans, QStringLiteral("t.ttf")));
    services.setFiles({&source, &target});
    OTFGlyfCopyTool tool;
    EXPECT_EQ(tool.windowTitle(), QStringLiteral("KYV test sheet Glyph Copy Tool"));
    EXPECT_EQ(tool.m_source_font_combo->count(), 2);
    EXPECT_EQ(tool.m_source_font_combo->itemText(0), source.filePath());
    tool.m_target_font_combo->setCurrentIndex(1);
    const int sourceCount = source.fontNode(0)->numGlyphs(), targetCount = target.fontNode(0)->numGlyphs();
    EXPECT_EQ(tool.m_source_scroll->maximum(), sourceCount - 1);
    EXPECT_EQ(tool.m_target_scroll->maximum(), targetCount - 1);

    // A Unicode picks the glyph; the target's Unicode is a code to map.
    confirm(tool.m_source_unicode_edit, QStringLiteral("e4"));
    const int adieresis = source.fontNode(0)->glyphOfUnicode(0xE4);
    EXPECT_EQ(tool.m_source_charwidget->glyphId(), adieresis);
    EXPECT_EQ(tool.m_source_gid_edit->text(), QString::number(adieresis));
    // The text is read as hexadecimal and written back padded, here to four digits. The mode test,
    // where the wider code range is set, gets eight.
    EXPECT_EQ(tool.m_source_unicode_edit->text(), QStringLiteral("0x00e4"));
    tool.m_copy_instructions_checkbox->setChecked(true);
    // A glyph without a code keeps its place while a new code is typed.
    int uncoded = 1;
    while (uncoded < targetCount && target.fontNode(0)->unicodeOfGlyph(uncoded) != 0)
        ++uncoded;
    // The search ends at targetCount if every glyph from 1 on has a code; superseding could then
    // not be tested.
    ASSERT_LT(uncoded, targetCount);

    // Appending hands over -1 whatever index the target edit shows; superseding hands over the
    // index itself.
    struct Case {
        bool supersede;
        int targetGlyph;
    } cases[] = {{false, -1}, {true, uncoded}};
    // The number in this text means nothing to the window, which only puts its own prefix before
    // the answer and a full stop after it.
    copyResult = QStringLiteral("invalid target glyph index 5");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supersede);
        calls.clear();
        boxes.clear();
        tool.m_supersede_checkbox->setChecked(c.supersede);
        // The glyph goes first: the code E000 is to be confirmed while the target already stands
        // on a glyph without a code, which superseding then keeps.
        confirm(tool.m_target_gid_edit, QString::number(uncoded));
        confirm(tool.m_target_unicode_edit, QStringLiteral("e000"));
        QTest::mouseClick(tool.m_copy_button, Qt::LeftButton);
        // Must stop the test when it fails, as calls[0] would otherwise read an empty vector.
        ASSERT_EQ(calls.size(), 1u);
        const Call &call = calls[0];
        EXPECT_EQ(call.source, &source);
        EXPECT_EQ(call.target, &target);
        EXPECT_EQ(call.sourceFont, 0);
        EXPECT_EQ(call.targetFont, 0);
        EXPECT_EQ(call.sourceGlyph, adieresis);
        EXPECT_EQ(call.targetGlyph, c.targetGlyph);
        EXPECT_EQ(call.code, 0xE000u);
        EXPECT_TRUE(call.instructions);
        EXPECT_TRUE(call.topLevel);
        EXPECT_EQ(boxes, QStringList{QStringLiteral(
                             "Glyph Copy Tool: [ERROR] Glyph Copy Tool failure : invalid target glyph index 5.")});
    }
    const std::string out = quiet->take();
    EXPECT_NE(out.find("[ERROR] Glyph Copy Tool failure : invalid target glyph index 5.\n"), std::string::npos)
        << out;
}

// Three appends within one file, which is left unsaved twice and saved the third time.
TEST_F(GlyfCopyTool, AChangedTargetIsSavedOnlyWhenAskedAndTheViewFollowsTheNewGlyph)
{
    QZOVffOTF file(writableCopy(dir, kLiberationSans, QStringLiteral("t.ttf")));
    services.setFiles({&file});
    OTFGlyfCopyTool tool;
    tool.m_same_as_source_checkbox->setChecked(true);
    EXPECT_FALSE(tool.m_target_font_combo->isEnabled());
    const int count = file.fontNode(0)->numGlyphs();
    confirm(tool.m_source_gid_edit, QStringLiteral("36"));
    // The shared font does not tie the glyphs together: the source stands on 36 and the target on
    // 12, so the later move of the target alone can be seen.
    confirm(tool.m_target_gid_edit, QStringLiteral("12"));
    // The stand-in copy leaves the file changed, as the real one does.
    int revision = 1;
    // Each run writes a new number, 2, 3 and 4 for the three cases, so no copy repeats the value
    // before it.
    copyEffect = [&] {
        QZOVffXNode value;
        value.setPath(&file, "/OTF/head/Struct/fontRevision");
        value.setValueText(QString::number(++revision));
    };
    // The order counts, since the file's changed state carries over. Declining the save leaves it
    // changed and warns; with the box unchecked no question comes, so the Yes goes unused;
    // accepting saves, clears the state and gives no warning.
    struct Case {
        bool save;
        QMessageBox::StandardButton answer;
        QStringList boxes;
        bool changed;
    } cases[] = {
        {true, QMessageBox::No,
         {QStringLiteral("Glyph Copy Tool: Save changes to file \"%1\"? [yes/no, default no]").arg(file.filePath()),
          QStringLiteral("Glyph Copy Tool: [WARNING] Glyph display may fail because target font has not been saved.")},
         true},
        {false, QMessageBox::Yes,
         {QStringLiteral("Glyph Copy Tool: [WARNING] Glyph display may fail because target font has not been saved.")},
         true},
        {true, QMessageBox::Yes,
         {QStringLiteral("Glyph Copy Tool: Save changes to file \"%1\"? [yes/no, default no]").arg(file.filePath())},
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(boxes.join(QLatin1Char('|')).toStdString());
        boxes.clear();
        answer = c.answer;
        tool.m_save_target_checkbox->setChecked(c.save);
        QTest::mouseClick(tool.m_copy_button, Qt::LeftButton);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(file.isChanged(), c.changed);
    }
    EXPECT_EQ(file.lastSaveStatus(), 0);
    // After an append the target stands on the last glyph, the source where
    // it was.
    EXPECT_EQ(tool.m_target_scroll->value(), count - 1);
    // The copier here adds no glyph, so the last index is still the count taken before the copies.
    EXPECT_EQ(tool.m_target_charwidget->glyphId(), count - 1);
    EXPECT_EQ(tool.m_source_charwidget->glyphId(), 36);
    // The calls are not cleared between the cases, so there is one for each.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].source, &file);
    EXPECT_EQ(calls[0].target, &file);
    EXPECT_EQ(calls[0].targetGlyph, -1);
    EXPECT_NE(quiet->take().find("[WARNING] Glyph display may fail because target font has not been saved.\n"),
              std::string::npos);
}

// The copy button works with nothing bound: the window passes null nodes on and leaves the refusal
// to the copier.
TEST_F(GlyfCopyTool, WithoutFilesNothingIsBoundAndTheCopierHearsOfEmptySides)
{
    OTFGlyfCopyTool tool;
    EXPECT_EQ(tool.m_source_font_combo->count(), 0);
    EXPECT_EQ(tool.m_target_font_combo->count(), 0);
    EXPECT_EQ(tool.m_source_scroll->maximum(), 0);
    EXPECT_EQ(tool.m_target_scroll->maximum(), 0);
    EXPECT_EQ(tool.sourceFontNode(), nullptr);
    copyResult = QStringLiteral("empty source file node");
    QTest::mouseClick(tool.m_copy_button, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, nullptr);
    EXPECT_EQ(calls[0].target, nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "Glyph Copy Tool: [ERROR] Glyph Copy Tool failure : empty source file node.")});
    // Without a copier registered the window says so instead of copying.
    OTFGlyfCopyTool::setCopier(nullptr);
    boxes.clear();
    QTest::mouseClick(tool.m_copy_button, Qt::LeftButton);
    // copyResult still holds the earlier text, so this other message can only come from the window
    // itself.
    EXPECT_EQ(boxes, QStringList{QStringLiteral(
                         "Glyph Copy Tool: [ERROR] Glyph Copy Tool failure : no glyph copy available.")});
}

TEST_F(GlyfCopyTool, TheModeTheEditsAndTheCodeRangeFollowTheUser)
{
    QZOVffOTF dejavu(QString::fromLatin1(kDejaVuSans), QZOVffNode::AccessRead);
    QZOVffOTF liberation(writableCopy(dir, kLiberationSans, QStringLiteral("t.ttf")));
    services.setFiles({&dejavu, &liberation});
    OTFGlyfCopyTool tool;
    tool.show();

    // The supersede box names what the button does.
    const struct {
        // Ends with the box unchecked, so the checks that follow start in append mode.
        bool on;
        const char *label, *button;
    } modes[] = {
        {true, "Target Glyph Index (GID):", "Supersede Target Glyph by Source Glyph"},
        {false, "Glyph Index (GID) Selector:", "Append Source Glyph to Target Font"},
    };
    for (const auto &m : modes) {
        tool.m_supersede_checkbox->setChecked(m.on);
        EXPECT_EQ(tool.m_target_gid_label->text(), QString::fromLatin1(m.label));
        EXPECT_EQ(tool.m_copy_button->text(), QString::fromLatin1(m.button));
    }

    // Typing blocks the copy until confirmed; an emptied Unicode edit does not.
    EXPECT_TRUE(tool.m_copy_button->isEnabled());
    // "4" is valid both as a decimal glyph index and as a hexadecimal code, so one text serves all
    // four edits.
    for (QLineEdit *edit : {tool.m_source_gid_edit, tool.m_target_gid_edit, tool.m_source_unicode_edit,
                            tool.m_target_unicode_edit}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setFocus();
        type(edit, QStringLiteral("4"));
        EXPECT_FALSE(tool.m_copy_button->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(tool.m_copy_button->isEnabled());
    }
    tool.m_target_unicode_edit->setFocus();
    tool.m_target_unicode_edit->selectAll();
    QTest::keyClick(tool.m_target_unicode_edit, Qt::Key_Delete);
    EXPECT_TRUE(tool.m_target_unicode_edit->text().isEmpty());
    EXPECT_TRUE(tool.m_copy_button->isEnabled());

    // The font bound last sets the code range of both Unicode edits:
    // DejaVuSans has a (3,10) subtable, Liberation Sans none.
    const struct {
        // The target is set after the source, so its font decides: Liberation Sans gives USHORT in
        // the first row, DejaVuSans gives ULONG in the second. The second row also leaves the
        // source on Liberation Sans and the target on DejaVuSans, which the rest of the test
        // relies on.
        int sourceFile, targetFile, type;
    } ranges[] = {
        {0, 1, QZOVValidator::VT_USHORT},
        {1, 0, QZOVValidator::VT_ULONG},
    };
    for (const auto &r : ranges) {
        tool.m_source_font_combo->setCurrentIndex(r.sourceFile);
        tool.m_target_font_combo->setCurrentIndex(r.targetFile);
        EXPECT_EQ(tool.unicodeValidator()->type(), r.type) << r.sourceFile;
    }
    EXPECT_EQ(tool.sourceFontNode(), liberation.fontNode(0));
    EXPECT_EQ(tool.targetFontNode(), dejavu.fontNode(0));

    // Indices beyond the font are capped; an unmapped code selects glyph 0
    // on the source side.
    confirm(tool.m_source_gid_edit, QStringLiteral("60000"));
    EXPECT_EQ(tool.m_source_charwidget->glyphId(), liberation.fontNode(0)->numGlyphs() - 1);
    confirm(tool.m_source_unicode_edit, QStringLiteral("e123"));
    EXPECT_EQ(tool.m_source_charwidget->glyphId(), 0);
    EXPECT_EQ(tool.m_source_unicode_edit->text(), QStringLiteral("0x0000e123"));

    // Superseding a glyph without a code keeps it while an unmapped code is
    // typed: the copy is to map the code there. A glyph with a code gives
    // way to glyph 0.
    tool.m_supersede_checkbox->setChecked(true);
    // The cases below depend on these two glyphs of the font: 1 without a code and 3 with one.
    ASSERT_EQ(dejavu.fontNode(0)->unicodeOfGlyph(1), 0);
    ASSERT_NE(dejavu.fontNode(0)->unicodeOfGlyph(3), 0);
    // From glyph 1 the code e123 leaves the target on 1; from glyph 3 it moves the target to 0.
    const struct {
        int start;
        int kept;
    } keeps[] = {{1, 1}, {3, 0}};
    for (const auto &k : keeps) {
        confirm(tool.m_target_gid_edit, QString::number(k.start));
        EXPECT_EQ(tool.m_target_charwidget->glyphId(), k.start);
        confirm(tool.m_target_unicode_edit, QStringLiteral("e123"));
        EXPECT_EQ(tool.m_target_charwidget->glyphId(), k.kept) << k.start;
        EXPECT_EQ(tool.m_target_unicode_edit->text(), QStringLiteral("0x0000e123"));
    }
    // The loop ended on glyph 0. Going back to glyph 1 makes sure that the 0 expected below comes
    // from the change of mode.
    confirm(tool.m_target_gid_edit, QStringLiteral("1"));
    confirm(tool.m_target_unicode_edit, QStringLiteral("e123"));
    // Appending, the code selects as on the source side.
    tool.m_supersede_checkbox->setChecked(false);
    EXPECT_EQ(tool.m_target_charwidget->glyphId(), 0);
}

// Follows one member of a collection through both sides, then takes the collection out of the open
// files.
TEST_F(GlyfCopyTool, AFontOfACollectionIsCopiedFromAndSameAsSourceFollowsIt)
{
    QZOVffOTF collection(QString::fromLatin1(kUmingCollection), QZOVffNode::AccessRead);
    QZOVffOTF other(QString::fromLatin1(kDejaVuSans), QZOVffNode::AccessRead);
    services.setFiles({&other, &collection});
    OTFGlyfCopyTool tool;
    tool.m_source_font_combo->setCurrentIndex(1);
    ASSERT_GE(tool.m_source_ttc_combo->count(), 2);
    tool.m_source_ttc_combo->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand.
    emit tool.m_source_ttc_combo->activated(1);
    EXPECT_EQ(tool.sourceFontNode(), collection.fontNode(1));
    tool.m_same_as_source_checkbox->setChecked(true);
    EXPECT_EQ(tool.m_target_font_combo->currentIndex(), 1);
    EXPECT_EQ(tool.m_target_ttc_combo->currentIndex(), 1);
    EXPECT_FALSE(tool.m_target_ttc_combo->isEnabled());
    EXPECT_EQ(tool.targetFontNode(), collection.fontNode(1));
    // Rebinding the source takes the target along while the box is checked.
    tool.m_source_ttc_combo->setCurrentIndex(0);
    emit tool.m_source_ttc_combo->activated(0);
    EXPECT_EQ(tool.targetFontNode(), collection.fontNode(0));
    tool.m_same_as_source_checkbox->setChecked(false);
    EXPECT_TRUE(tool.m_target_font_combo->isEnabled());
    confirm(tool.m_source_gid_edit, QStringLiteral("7"));
    QTest::mouseClick(tool.m_copy_button, Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].source, &collection);
    // The member is 0 again because the source was rebound to it above.
    EXPECT_EQ(calls[0].sourceFont, 0);
    EXPECT_EQ(calls[0].sourceGlyph, 7);

    // A file closing leaves the combos; a side on it is bound to the next.
    services.setFiles({&other});
    EXPECT_EQ(tool.m_source_font_combo->count(), 1);
    // The source stood on the collection, the second of two files, and now falls to the one that
    // is left.
    EXPECT_EQ(tool.sourceFontNode(), other.fontNode(0));
}

} // namespace
