/*
 * Drives two line edit classes with simulated keys, focus events and setter calls. The first group
 * works on QZOVLineEdit, with and without a QZOVValidator, and compares its text, red mark,
 * committed text and signals. The second group binds QZOVffLineEdit to nodes of a font tree and
 * checks what it shows, when an edit reaches the file, and how focus and keys are shared with an
 * enclosing QZOVffWidget. Where typed cases share one field, each row first resets its text and
 * then clears the spies, so that no row depends on the one before.
 */
#include "cellfixtures.h"
#include "qzovfffile.h"
#include "qzovfflineedit.h"
#include "qzovffvalue.h"
#include "qzovffwidget.h"
#include "qzovffwidgetmetrics.h"
#include "qzovvalidator.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

struct LineEditTest : WidgetTest {
    std::unique_ptr<QZOVLineEdit> edit;
    std::unique_ptr<QZOVValidator> validator;
    std::unique_ptr<QSignalSpy> finished, edited, plainEdited;

    void SetUp() override
    {
        WidgetTest::SetUp();
        edit = std::make_unique<QZOVLineEdit>();
        // The signal name is overloaded, so qOverload picks the form with the int argument, which
        // the tests expect to be 0.
        finished = std::make_unique<QSignalSpy>(edit.get(), qOverload<int>(&QZOVLineEdit::editingFinished));
        edited = std::make_unique<QSignalSpy>(edit.get(), qOverload<int, const QString &>(&QZOVLineEdit::textEdited));
        // QLineEdit's own textEdited is watched apart from the overload above, so that the setter
        // test can show that neither form is emitted.
        plainEdited = std::make_unique<QSignalSpy>(edit.get(), &QLineEdit::textEdited);
    }
    void TearDown() override
    {
        // The spies go before the field they watch, and the field before the validator it was
        // given. Left to the destructor, the members would go in reverse order of declaration,
        // which puts the validator before the field.
        plainEdited.reset();
        edited.reset();
        finished.reset();
        edit.reset();
        validator.reset();
        WidgetTest::TearDown();
    }
    // Replaces the validator and binds it to the field. The assignment destroys the previous
    // validator, so the field has no live one until the second line has run and nothing may be
    // typed in between.
    void useValidator(int type, int mode = QZOVValidator::MODE_DEC, unsigned length = 0)
    {
        validator = std::make_unique<QZOVValidator>(nullptr, type, mode, length);
        setValidatorAlignment(edit.get(), validator.get());
    }
    // Belongs after the set-up of a case, because keys typed during set-up are recorded too and
    // would spoil the counts.
    void clearSpies()
    {
        finished->clear();
        edited->clear();
        plainEdited->clear();
    }
    // Requires the flag and the painted colour to agree, so a flag that changes without the
    // palette following is caught.
    bool marked() const { return edit->isMarked() && textColor(*edit) == QColor(Qt::red); }
};

} // namespace

TEST_F(LineEditTest, WithoutValidatorEverythingIsTakenAndFinishingChangesNothing)
{
    // Read before typing, to have an unmarked colour to compare with afterwards.
    const QColor inactive = textColor(*edit, QPalette::Inactive);
    QTest::keyClicks(edit.get(), QStringLiteral("any text!"));
    EXPECT_EQ(edit->text(), QStringLiteral("any text!"));
    EXPECT_TRUE(marked());
    EXPECT_EQ(textColor(*edit, QPalette::Inactive), inactive) << "only the active colours mark";
    // "any text!" has nine characters, and each key emits the signal once.
    ASSERT_EQ(edited->size(), 9);
    EXPECT_EQ(edited->last()[0].toInt(), 0);
    EXPECT_EQ(edited->last()[1].toString(), QStringLiteral("any text!"));

    QTest::keyClick(edit.get(), Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("any text!"));
    ASSERT_EQ(finished->size(), 1);
    EXPECT_EQ(finished->first()[0].toInt(), 0);
    EXPECT_TRUE(marked()) << "the mark stays until the owner sets the field";
    // Plays the part of the owner: setting the field this way is what clears the mark, which
    // Return did not.
    edit->resetText();
    EXPECT_FALSE(edit->isMarked());
    EXPECT_EQ(textColor(*edit), QColor(Qt::black));
}

// A refused key is undone but still counts as an edit: the field is marked, and the last
// textEdited carries the restored text. An accepted key moves the cursor as usual, so 9 typed at
// position 1 of "-123" gives "-9123" with the cursor at 2.
TEST_F(LineEditTest, RefusedKeystrokesLeaveTextAndCursorAsTheyWere)
{
    useValidator(QZOVValidator::VT_SHORT);
    struct Case {
        const char *before;
        // Counted between characters: in "-123", 0 is before the minus sign and 4 is after the 3.
        int cursor;
        const char *typed;
        const char *after;
        int cursorAfter;
    } cases[] = {
        {"-123", 2, "k", "-123", 2},
        {"-123", 4, "x", "-123", 4},
        {"-123", 0, "-", "-123", 0},
        {"-123", 1, "9", "-9123", 2},
        // Out of range is unfinished, not refused.
        {"-123", 4, "45", "-12345", 6},
    };
    for (const Case &c : cases) {
        edit->resetText(QString::fromLatin1(c.before));
        // Secures that a mark seen further down comes from this row's keys and not from the row
        // before.
        ASSERT_FALSE(edit->isMarked());
        clearSpies();
        edit->setCursorPosition(c.cursor);
        QTest::keyClicks(edit.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.before << " + " << c.typed;
        EXPECT_EQ(edit->cursorPosition(), c.cursorAfter) << c.before << " + " << c.typed;
        EXPECT_TRUE(marked()) << c.typed;
        ASSERT_FALSE(edited->isEmpty());
        EXPECT_EQ(edited->last()[1].toString(), QString::fromLatin1(c.after));
    }
}

// Return always leaves acceptable text behind. 70000 does not fit an unsigned short, so the
// committed 12 returns; 0x10 does fit, is rewritten as 16, and 16 becomes the new committed text.
// editingFinished is emitted once whichever way it goes.
TEST_F(LineEditTest, FinishingUnfinishedInputBringsBackTheCommittedText)
{
    struct Case {
        int type;
        const char *committed;
        const char *typed;
        const char *after;
    } cases[] = {
        {QZOVValidator::VT_SHORT, "12", "-", "12"},
        {QZOVValidator::VT_USHORT, "12", "70000", "12"},
        {QZOVValidator::VT_USHORT, "12", "77", "77"},
        // Acceptable input comes back in the validator's own form.
        {QZOVValidator::VT_USHORT, "12", "0x10", "16"},
        {QZOVValidator::VT_USHORT, "12", "", "12"},
    };
    for (const Case &c : cases) {
        useValidator(c.type);
        edit->resetText(QString::fromLatin1(c.committed));
        clearSpies();
        // With everything selected, the first key replaces the committed text instead of extending
        // it.
        edit->selectAll();
        // An empty string would press no key and leave the old text standing, so the empty case
        // deletes the selection instead.
        if (*c.typed)
            QTest::keyClicks(edit.get(), QString::fromLatin1(c.typed));
        else
            QTest::keyClick(edit.get(), Qt::Key_Delete);
        QTest::keyClick(edit.get(), Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.committed << " / " << c.typed;
        EXPECT_EQ(edit->committedText(), QString::fromLatin1(c.after));
        EXPECT_EQ(finished->size(), 1);
    }
}

// The setters return whether they changed the text, and compare after normalising: "0x10" on a
// field that shows 16 is no change. Changed or not, they clear the mark and emit none of the
// watched signals.
TEST_F(LineEditTest, SettersOnlyTouchTheFieldWhenTheTextDiffers)
{
    useValidator(QZOVValidator::VT_USHORT);
    using Setter = std::function<bool()>;
    struct Case {
        const char *name;
        const char *before;
        Setter set;
        bool changed;
        // Null leaves the resulting text open, as for the double written to an unsigned short
        // field.
        const char *after;
    } cases[] = {
        {"same integer", "42", [&] { return setLineEditInteger(edit.get(), 42); }, false, "42"},
        {"other integer", "42", [&] { return setLineEditInteger(edit.get(), 43); }, true, "43"},
        {"same text normalised", "16", [&] { return setLineEditText(edit.get(), QStringLiteral("0x10")); }, false, "16"},
        {"other text", "16", [&] { return setLineEditText(edit.get(), QStringLiteral("5")); }, true, "5"},
        {"double", "1", [&] { return setLineEditDouble(edit.get(), 2.0); }, true, nullptr},
    };
    for (const Case &c : cases) {
        edit->resetText(QString::fromLatin1(c.before));
        // Typing a 9 and putting the old text back gives a field with its former text that is
        // still marked, because setText() does not clear the mark as resetText() does. Thus even a
        // setter that finds nothing to change has a mark to remove.
        QTest::keyClicks(edit.get(), QStringLiteral("9"));
        edit->setText(QString::fromLatin1(c.before));
        ASSERT_TRUE(edit->isMarked());
        clearSpies();
        EXPECT_EQ(c.set(), c.changed) << c.name;
        if (c.after) {
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.after)) << c.name;
        }
        EXPECT_FALSE(edit->isMarked()) << c.name;
        EXPECT_EQ(textColor(*edit), QColor(Qt::black)) << c.name;
        EXPECT_TRUE(finished->isEmpty() && edited->isEmpty() && plainEdited->isEmpty()) << c.name;
    }
}

// The integer, double and raw setters need a validator; without one they return false and leave
// the text alone. The text setter then stores the string as given, so "0x20" does not become 32.
TEST_F(LineEditTest, WithoutValidatorOnlyTheTextSetterWorks)
{
    edit->resetText(QStringLiteral("0x10"));
    EXPECT_FALSE(setLineEditInteger(edit.get(), 5));
    EXPECT_FALSE(setLineEditDouble(edit.get(), 5.0));
    EXPECT_FALSE(setLineEditRaw(edit.get(), "ab"));
    EXPECT_EQ(edit->text(), QStringLiteral("0x10"));
    EXPECT_TRUE(setLineEditText(edit.get(), QStringLiteral("0x20")));
    EXPECT_EQ(edit->text(), QStringLiteral("0x20")) << "nothing normalises it";
}

TEST_F(LineEditTest, ReadersFallBackToTheirDefaults)
{
    struct Case {
        int type; // 0: no validator
        const char *text;
        // The default passed in is 7, which no row's text parses to, so 7 here means that the
        // reader fell back. "12" reads as 7 without a validator and as 12 with one.
        int integer;
        const char *text2;
    } cases[] = {
        {0, "12", 7, "12"},
        {0, "abc", 7, "abc"},
        {QZOVValidator::VT_USHORT, "12", 12, "12"},
        {QZOVValidator::VT_USHORT, "0x20", 32, "0x20"},
        // Readers parse; only the text reader asks whether the value is acceptable.
        {QZOVValidator::VT_USHORT, "70000", 70000, "default"},
        {QZOVValidator::VT_USHORT, "-", 7, "default"},
        {QZOVValidator::VT_SHORT, "-5", -5, "-5"},
    };
    for (const Case &c : cases) {
        if (c.type)
            useValidator(c.type);
        else
            setValidatorAlignment(edit.get(), nullptr);
        // Puts the whole text in at once, without the check that typed keys go through.
        edit->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(lineEditInteger(edit.get(), 7), c.integer) << c.type << " " << c.text;
        EXPECT_EQ(lineEditText(edit.get(), QStringLiteral("default")), QString::fromLatin1(c.text2)) << c.text;
    }
    setValidatorAlignment(edit.get(), nullptr);
    EXPECT_EQ(lineEditDouble(edit.get(), 1.5), 1.5);
    // A null default for raw data comes back as an empty byte array.
    EXPECT_EQ(lineEditRaw(edit.get(), nullptr), QByteArray());
    EXPECT_EQ(lineEditRaw(edit.get(), "dflt"), QByteArray("dflt"));

    useValidator(QZOVValidator::VT_DOUBLE);
    EXPECT_TRUE(setLineEditDouble(edit.get(), 2.25));
    EXPECT_EQ(lineEditDouble(edit.get(), 0.0), 2.25);
    useValidator(QZOVValidator::VT_RAW, QZOVValidator::MODE_DEC, 4);
    EXPECT_TRUE(setLineEditRaw(edit.get(), "ab"));
    // Only the two bytes written are compared; what may follow them in a field of length 4 is left
    // open.
    EXPECT_EQ(lineEditRaw(edit.get(), "zz").left(2), QByteArray("ab"));
}

TEST_F(LineEditTest, AlignmentFollowsTheValidatorType)
{
    struct {
        int type;
        Qt::Alignment align;
    } cases[] = {{QZOVValidator::VT_TEXT, Qt::AlignLeft},
                 {QZOVValidator::VT_USHORT, Qt::AlignRight},
                 {QZOVValidator::VT_RAW, Qt::AlignRight},
                 {0, Qt::AlignRight}};
    for (const auto &c : cases) {
        // The last row has to unbind explicitly, since the validator of the row before would
        // otherwise stay in force.
        if (c.type)
            useValidator(c.type);
        else
            setValidatorAlignment(edit.get(), nullptr);
        // alignment() also holds vertical flags, so they are masked out before comparing.
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, c.align) << c.type;
        EXPECT_EQ(edit->validator(), c.type ? validator.get() : nullptr);
    }
}

namespace {

class TextFile : public QZOVffFile
{
public:
    // Marked as loaded from the start, so its tree consists of what a test hangs below it.
    TextFile() : QZOVffFile(QString(), 3) { setLoaded(true); }
};

struct NodeLineEditTest : FontTest {
    // Delivers a focus event with a chosen reason, without the widget being shown or really
    // gaining the focus. sendEvent() returns after the handler has run, so the effects can be
    // checked at once.
    void sendFocusIn(QWidget *w, Qt::FocusReason reason)
    {
        QFocusEvent in(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(w, &in);
    }
};

} // namespace

TEST_F(NodeLineEditTest, ANewFieldIsBoundToNothing)
{
    QZOVffLineEdit edit;
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    EXPECT_EQ(edit.text(), QStringLiteral("none"));
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_EQ(edit.height(), metrics.fontHeight + 6);
    // Equal limits keep a layout from stretching the field vertically.
    EXPECT_EQ(edit.minimumHeight(), edit.maximumHeight());
    EXPECT_FALSE(edit.isFixedPitch());
    EXPECT_EQ(edit.nodeWidget(), nullptr);
    QLineEdit plain;
    // darker(200) halves the brightness and lighter(150) raises it by half. Measuring against a
    // fresh QLineEdit keeps the check independent of the platform's palette.
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Text),
              plain.palette().color(QPalette::Disabled, QPalette::Text).darker(200));
    EXPECT_EQ(edit.palette().color(QPalette::Disabled, QPalette::Base),
              plain.palette().color(QPalette::Disabled, QPalette::Base).lighter(150));
}

// The numeric and date values get the fixed pitch font, right alignment and the cursor at the end;
// the string and the two placeholders get the plain font, left alignment and the cursor at 0.
// Being enabled is a separate matter: magicNumber shows its value but is disabled, while the node
// without a value stays enabled.
TEST_F(NodeLineEditTest, TakesTheFontAndAlignmentOfItsValueType)
{
    TextFile strings;
    new QZOVffValue(&strings, QStringLiteral("some words"), "note", 3);
    struct Case {
        QZOVffNode *node;
        // Null skips the text comparison, as for the created value.
        const char *text;
        bool fixedPitch;
        Qt::Alignment align;
        int cursor; // -1: at the end
        bool enabled;
    } cases[] = {
        {node("/OTF/head/Struct/unitsPerEm"), "2048", true, Qt::AlignRight, -1, true},
        {strings.findNode("/note"), "some words", false, Qt::AlignLeft, 0, true},
        {node("/OTF/head/Struct/created"), nullptr, true, Qt::AlignRight, -1, true},
        {node("/OTF/head/Struct/magicNumber"), "0x5f0f3cf5", true, Qt::AlignRight, -1, false},
        {node("/OTF/head/Struct"), "noval", false, Qt::AlignLeft, 0, true},
        {nullptr, "none", false, Qt::AlignLeft, 0, false},
    };
    // One field serves all rows, so each also shows that setNode() replaces the font, alignment
    // and enabled state left by its predecessor.
    QZOVffLineEdit edit;
    for (const Case &c : cases) {
        edit.setNode(c.node);
        const QString path = c.node ? QString::fromLatin1(c.node->nodePath()) : QStringLiteral("null");
        if (c.text) {
            EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << path.toStdString();
        }
        EXPECT_EQ(edit.isFixedPitch(), c.fixedPitch) << path.toStdString();
        EXPECT_EQ(edit.font(), c.fixedPitch ? nodeWidgetMetrics().fixedPitchFont : nodeWidgetMetrics().plainFont);
        EXPECT_EQ(edit.alignment() & Qt::AlignHorizontal_Mask, c.align) << path.toStdString();
        EXPECT_EQ(edit.cursorPosition(), c.cursor < 0 ? edit.text().size() : c.cursor) << path.toStdString();
        EXPECT_EQ(edit.isEnabled(), c.enabled) << path.toStdString();
    }
}

// Binding the node that is already bound does nothing, so the half-typed 20, its edited flag and
// the focus survive. Another node throws the typing away: the field shows -50, loses the focus,
// and the file keeps 2048.
TEST_F(NodeLineEditTest, TheSameNodeAgainNeitherRefreshesNorDropsTheFocus)
{
    QWidget window;
    auto *edit = new QZOVffLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    // A widget gets the keyboard focus only in an active window, so the test waits before calling
    // takeFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QZOVffNode *units = node("/OTF/head/Struct/unitsPerEm");
    edit->setNode(units);
    edit->takeFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("20"));
    ASSERT_TRUE(edit->mediator().isEdited());

    edit->setNode(units);
    EXPECT_EQ(edit->text(), QStringLiteral("20"));
    EXPECT_TRUE(edit->mediator().isEdited());
    EXPECT_TRUE(edit->hasFocus());

    edit->setNode(node("/OTF/head/Struct/xMin"));
    EXPECT_EQ(edit->text(), QStringLiteral("-50"));
    EXPECT_FALSE(edit->mediator().isEdited());
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(file->intValue("/OTF/head/Struct/unitsPerEm"), 2048) << "moving on does not write";
}

TEST_F(NodeLineEditTest, EditingThroughTheFieldWritesTheNode)
{
    QZOVffLineEdit edit;
    edit.setNode(node("/OTF/head/Struct/unitsPerEm"));
    edit.selectAll();
    QTest::keyClicks(&edit, QStringLiteral("1000"));
    EXPECT_EQ(textColor(edit), QColor(Qt::red));
    // Capturing starts after the typing, so the note found in it comes from Return.
    StdoutCapture out;
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_NE(out.take().find("has been changed at \"/OTF/head/Struct/unitsPerEm\""), std::string::npos);
    EXPECT_EQ(file->intValue("/OTF/head/Struct/unitsPerEm"), 1000);
    EXPECT_EQ(textColor(edit), QColor(Qt::black));
}

TEST_F(NodeLineEditTest, ReleaseHidesAndUnbinds)
{
    QWidget window;
    auto *edit = new QZOVffLineEdit(&window);
    window.show();
    edit->setNode(node("/OTF/head/Struct/unitsPerEm"));
    // A child is visible only while its window is shown. Without this check the one after
    // release() could pass for the wrong reason.
    ASSERT_TRUE(edit->isVisible());
    edit->release();
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(edit->xnode().isNull());
    EXPECT_EQ(edit->text(), QStringLiteral("none"));
    EXPECT_FALSE(edit->isEnabled());
}

// With mouse, Tab and Backtab the field's row becomes the selected one; with the other three
// reasons the selection stays empty. Each row uses a new widget, so nothing is selected
// beforehand.
TEST_F(NodeLineEditTest, FocusByMouseOrTabSelectsTheFieldsRow)
{
    struct {
        Qt::FocusReason reason;
        bool selects;
    } cases[] = {{Qt::MouseFocusReason, true},
                 {Qt::TabFocusReason, true},
                 {Qt::BacktabFocusReason, true},
                 {Qt::OtherFocusReason, false},
                 {Qt::ActiveWindowFocusReason, false},
                 {Qt::ShortcutFocusReason, false}};
    for (const auto &c : cases) {
        QZOVffWidget widget;
        widget.setNode(QZOVffXNode(node("/OTF/head/Struct")), 0, nullptr, nullptr);
        auto *edit = new QZOVffLineEdit(&widget);
        ASSERT_EQ(edit->nodeWidget(), &widget);
        edit->setNode(node("/OTF/head/Struct/unitsPerEm"));
        QSignalSpy changed(&widget, &QZOVffWidget::selectionChanged);
        sendFocusIn(edit, c.reason);
        EXPECT_EQ(widget.selection()->path(), c.selects ? QByteArray("/OTF/head/Struct/unitsPerEm") : QByteArray())
            << c.reason;
        // Counted before the second focus event, so only the first is held to a single signal.
        EXPECT_EQ(changed.size(), c.selects ? 1 : 0);
        // Coming back to a selected field keeps its row selected.
        sendFocusIn(edit, c.reason);
        EXPECT_EQ(widget.selection()->hasNodepath(), c.selects) << c.reason;
    }
}

// Inside a QZOVffWidget, Up and Down are accepted without touching the text; under a plain parent,
// Up stays unhandled. The rows with 5 show that ordinary keys still reach the line edit.
TEST_F(NodeLineEditTest, TheNodeWidgetTakesUpAndDownFirst)
{
    struct {
        bool inWidget;
        Qt::Key key;
        bool accepted;
        const char *text;
    } cases[] = {
        {true, Qt::Key_Up, true, "2048"},
        {true, Qt::Key_Down, true, "2048"},
        {true, Qt::Key_5, true, "20485"},
        {false, Qt::Key_Up, false, "2048"},
        {false, Qt::Key_5, true, "20485"},
    };
    for (const auto &c : cases) {
        QZOVffWidget widget;
        QWidget plainParent;
        auto *edit = new QZOVffLineEdit(c.inWidget ? static_cast<QWidget *>(&widget) : &plainParent);
        edit->setNode(node("/OTF/head/Struct/unitsPerEm"));
        edit->end(false);
        // QLineEdit inserts the text an event carries, not its key code, so the 5 has to be given
        // in both forms.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.key == Qt::Key_5 ? QStringLiteral("5") : QString());
        // Events start out accepted, so without this isAccepted() would be true even if nobody
        // handled the key.
        press.ignore();
        QCoreApplication::sendEvent(edit, &press);
        EXPECT_EQ(press.isAccepted(), c.accepted) << c.inWidget << " " << c.key;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.inWidget << " " << c.key;
    }
}
