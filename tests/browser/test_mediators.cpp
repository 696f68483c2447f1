/*
 * Checks the mediators that keep a widget in step with a node of a font file: QZOVffValueMediator
 * for a line edit and QZOVffCommentMediator for a label. attach() ties file, path and widget
 * together. From then on typing turns the field red, Return or leaving the field writes or reverts
 * the text, and the file's formatChanged signal brings the node's value back into the widget.
 * Further tests cover proposals that wait for updateCheck(), pending values shown without being
 * written, and line edits that are exchanged or deleted while bound.
 */
#include "cellfixtures.h"
#include "qzovfffile.h"
#include "qzovffmediator.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// A file whose tree is built by hand, for paths that no real font has.
class HandFile : public QZOVffFile
{
public:
    HandFile() : QZOVffFile(QString(), 3) { setLoaded(true); }
};

class HandNode : public QZOVffNode
{
public:
    // An inner node of such a tree. It takes its place through the parent argument and counts as
    // loaded, since its children are added by hand too.
    HandNode(QZOVffNode *parent, const char *name) : QZOVffNode(parent, name) { setLoaded(true); }
};

// Tells how often the signals that a value mediator uses are connected.
class CountingLineEdit : public QLineEdit
{
public:
    // receivers() is protected in QObject, hence the subclass. It counts connections, so a slot
    // connected twice shows up as 2.
    int finished() const { return receivers(SIGNAL(editingFinished())); }
    int edited() const { return receivers(SIGNAL(textEdited(QString))); }
};

// Both colour groups have to be red, so that the mark also shows in a window that is not active.
bool isRed(const QLineEdit &edit)
{
    return textColor(edit) == QColor(Qt::red) && textColor(edit, QPalette::Inactive) == QColor(Qt::red);
}

// Not the opposite of isRed(): if the two groups differ, both functions return false, so a test
// has to ask for the colour it means.
bool isBlack(const QLineEdit &edit)
{
    return textColor(edit) == QColor(Qt::black) && textColor(edit, QPalette::Inactive) == QColor(Qt::black);
}

// Goes through the keyboard because setText() does not emit textEdited(), and the mediator would
// not notice an edit.
void typeOver(QLineEdit &edit, const QString &text)
{
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// Reads 2048 in the test font and takes 0 to 65535, the range named by the error for 70000.
const char *const kUnitsPerEm = "/OTF/head/Struct/unitsPerEm";

struct ValueMediatorTest : FontTest {
    std::unique_ptr<QLineEdit> edit;
    std::unique_ptr<QZOVffValueMediator> mediator;

    void SetUp() override
    {
        FontTest::SetUp();
        edit = std::make_unique<QLineEdit>();
        mediator = std::make_unique<QZOVffValueMediator>();
    }
    void TearDown() override
    {
        // The mediator goes first, while the line edit and the file it is attached to still exist.
        mediator.reset();
        edit.reset();
        FontTest::TearDown();
    }
    // Attaches the one mediator again, which shows the node's value and clears the flags, so a
    // loop can begin each row with it. It has to be called again after the file is replaced.
    void bind(const char *path) { mediator->attach(file.get(), path, edit.get()); }
};

struct HandTreeTest : WidgetTest {
};

} // namespace

// The two placeholders differ in more than their words: a path that leads nowhere shows "none" and
// disables the field, while a node without a value shows "noval" and leaves it enabled.
TEST_F(ValueMediatorTest, ShowsEachKindOfNodeInItsField)
{
    struct Case {
        const char *path;
        const char *text;
        Qt::Alignment align;
        bool enabled;
        int cursor; // -1: at the end
    } cases[] = {
        {kUnitsPerEm, "2048", Qt::AlignRight, true, -1},
        {"/OTF/head/Struct/flags", "0x001f", Qt::AlignRight, true, -1},
        {"/OTF/head/Struct/xMin", "-50", Qt::AlignRight, true, -1},
        {"/OTF/head/Struct/magicNumber", "0x5f0f3cf5", Qt::AlignRight, false, -1},
        {"/OTF/TDEntry#10/tag", nullptr, Qt::AlignRight, false, -1},
        // Unresolved and non-value paths are typed as free text.
        {"/OTF/head/Struct/nothere", "none", Qt::AlignLeft, false, 0},
        {"/OTF/head/Struct", "noval", Qt::AlignLeft, true, 0},
    };
    for (const Case &c : cases) {
        bind(c.path);
        // Where a row gives no text, the file's own valueText() is the measure.
        const QString expected = c.text ? QString::fromLatin1(c.text) : file->valueText(c.path);
        EXPECT_EQ(edit->text(), expected) << c.path;
        EXPECT_EQ(edit->alignment() & Qt::AlignHorizontal_Mask, c.align) << c.path;
        EXPECT_EQ(edit->isEnabled(), c.enabled) << c.path;
        EXPECT_EQ(edit->cursorPosition(), c.cursor < 0 ? edit->text().size() : c.cursor) << c.path;
        // Showing a node is no edit, so no flag may be set after binding.
        EXPECT_EQ(mediator->flags(), 0) << c.path;
    }
}

// The edited flag and the red colour follow from the key press, not from a difference in the text:
// after a refused x the field shows 2048 again and is red all the same.
TEST_F(ValueMediatorTest, RefusedKeystrokesAreUndoneInPlaceAndTheTextTurnsRed)
{
    struct Case {
        int cursor;
        const char *typed;
        const char *text;
        int cursorAfter;
    } cases[] = {
        {2, "x", "2048", 2},
        {0, "x", "2048", 0},
        {4, "-", "2048", 4},
        // Too large is unfinished, not refused: it stays until editing ends.
        {4, "5", "20485", 5},
    };
    for (const Case &c : cases) {
        bind(kUnitsPerEm);
        ASSERT_TRUE(isBlack(*edit) || !mediator->isEdited());
        edit->setCursorPosition(c.cursor);
        QTest::keyClicks(edit.get(), QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << c.cursor << c.typed;
        EXPECT_EQ(edit->cursorPosition(), c.cursorAfter) << c.cursor << c.typed;
        EXPECT_TRUE(mediator->isEdited());
        EXPECT_TRUE(isRed(*edit));
        EXPECT_EQ(file->intValue(kUnitsPerEm), 2048) << "typing alone writes nothing";
    }
}

// An edit can end in three ways. 1000 is written and reported; 70000 is out of range, so an error
// is posted and 2048 returns; 31 equals the stored 0x001f, so nothing is written and only the
// node's own form comes back. Afterwards the edited flag is down and the text black in each case.
TEST_F(ValueMediatorTest, FinishedInputIsWrittenOrRevertsToTheNodesValue)
{
    struct Case {
        const char *path;
        const char *typed;
        const char *shown;
        bool changed;
        // A piece of the output to look for. Null means that no "[NOTE]" may appear; other output
        // is then not judged.
        const char *posted;
    } cases[] = {
        {kUnitsPerEm, "1000", "1000", true,
         "[NOTE] \"LiberationMono-Regular.ttf\" has been changed at \"/OTF/head/Struct/unitsPerEm\"."},
        {kUnitsPerEm, "70000", "2048", false,
         "[ERROR] Node \"/OTF/head/Struct/unitsPerEm\" value 70000 out of range (0 - 65535)."},
        {kUnitsPerEm, "2048", "2048", false, nullptr},
        {"/OTF/head/Struct/xMin", "-100", "-100", true, "has been changed at \"/OTF/head/Struct/xMin\""},
        // The node's own form of the value comes back.
        {"/OTF/head/Struct/flags", "31", "0x001f", false, nullptr},
        {"/OTF/head/Struct/flags", "15", "0x000f", true, "has been changed at \"/OTF/head/Struct/flags\""},
        {"/OTF/head/Struct", "abc", "noval", false, nullptr},
    };
    for (const Case &c : cases) {
        // Each row gets its own copy, so a written value cannot reach the next one. bind() has to
        // follow, since the mediator was attached to the file just replaced.
        file = openCopy(kLiberationMono);
        bind(c.path);
        const QString before = file->valueText(c.path);
        // A write has to emit the signal exactly once and a revert not at all.
        QSignalSpy formats(file.get(), qOverload<const char *>(&QZOVffFile::formatChanged));
        typeOver(*edit, QString::fromLatin1(c.typed));
        ASSERT_TRUE(mediator->isEdited()) << c.path << " " << c.typed;
        StdoutCapture out;
        QTest::keyClick(edit.get(), Qt::Key_Return);
        const std::string posted = out.take();
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.path << " " << c.typed;
        EXPECT_EQ(file->valueText(c.path), c.changed ? QString::fromLatin1(c.shown) : before) << c.typed;
        EXPECT_EQ(file->isChanged(), c.changed) << c.path << " " << c.typed;
        EXPECT_EQ(formats.size(), c.changed ? 1 : 0) << c.path << " " << c.typed;
        if (c.posted) {
            EXPECT_NE(posted.find(c.posted), std::string::npos) << posted;
        } else {
            EXPECT_EQ(posted.find("[NOTE]"), std::string::npos) << posted;
        }
        EXPECT_FALSE(mediator->isEdited());
        EXPECT_TRUE(isBlack(*edit)) << c.path << " " << c.typed;
    }
}

// Leaving a field takes real focus, so this test puts two line edits into an active window instead
// of using the fixture's lone one.
TEST_F(FontTest, UnfinishedInputRevertsWhenTheFieldIsLeft)
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    // Has the window as parent although it lives on the stack. That works because it is declared
    // after the window: it is destroyed first and drops out of the window's children before they
    // are deleted.
    QZOVffValueMediator mediator(&window);
    mediator.attach(file.get(), kUnitsPerEm, edit);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    typeOver(*edit, QStringLiteral("70000"));
    EXPECT_EQ(edit->text(), QStringLiteral("70000"));
    EXPECT_TRUE(isRed(*edit));
    StdoutCapture out;
    // Losing the focus takes the place of Return here. The range error is posted during this call,
    // so the capture encloses just that.
    other->setFocus();
    const std::string posted = out.take();
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(edit->text(), QStringLiteral("2048"));
    EXPECT_TRUE(isBlack(*edit));
    EXPECT_FALSE(file->isChanged());
    EXPECT_NE(posted.find("out of range"), std::string::npos) << posted;
}

// A write from elsewhere wins over a half-typed text: the 12 is dropped, 1000 appears with the
// cursor behind it, and the field no longer counts as edited.
TEST_F(ValueMediatorTest, FollowsChangesOfItsNodeMadeElsewhere)
{
    bind(kUnitsPerEm);
    typeOver(*edit, QStringLiteral("12"));
    ASSERT_TRUE(isRed(*edit));
    StdoutCapture out;
    file->setValueText(kUnitsPerEm, QStringLiteral("1000"), true);
    out.take();
    EXPECT_EQ(edit->text(), QStringLiteral("1000"));
    EXPECT_FALSE(mediator->isEdited());
    EXPECT_TRUE(isBlack(*edit));
    EXPECT_EQ(edit->cursorPosition(), 4);
}

// A change note refreshes the field only for a change at its node or at a
// node above it; a path that merely begins with the same letters does not.
TEST_F(ValueMediatorTest, ChangeNotesRefreshOnlyFieldsAtOrBelowThem)
{
    // A changed path counts only if it ends where a name or item of the watched path ends.
    // "/OTF/TDEntry#10" is above its tag, but "/OTF/TDEntry#1" stops inside the number 10 and
    // names another item. The root refreshes the field; an empty path, null or a path below the
    // watched one does not.
    struct Case {
        const char *watched;
        const char *changed;
        bool refreshes;
    } cases[] = {
        {kUnitsPerEm, kUnitsPerEm, true},
        {kUnitsPerEm, "/OTF/head/Struct", true},
        {kUnitsPerEm, "/OTF/head", true},
        {kUnitsPerEm, "/", true},
        {kUnitsPerEm, "/OTF/head/Struct/unitsPerE", false},
        {kUnitsPerEm, "/OTF/hea", false},
        {kUnitsPerEm, "/OTF/hhea/Struct", false},
        {kUnitsPerEm, "/OTF/head/Struct/unitsPerEm/x", false},
        {kUnitsPerEm, "", false},
        {kUnitsPerEm, nullptr, false},
        {"/OTF/TDEntry#10/tag", "/OTF/TDEntry#10", true},
        {"/OTF/TDEntry#10/tag", "/OTF/TDEntry#1", false},
        // A list reported without an item is above the fields of all its items.
        {"/OTF/TDEntry#10/tag", "/OTF/TDEntry", true},
        {"/OTF/TDEntry#10/tag", "/OTF/TDEntr", false},
        {"/OTF/TDEntry#10/tag", "/OTF/TDEntry#10/ta", false},
    };
    for (const Case &c : cases) {
        bind(c.watched);
        const QString shown = edit->text();
        // Makes a field that is out of date on purpose: the text is set past the mediator and the
        // flag raised by hand, so a refresh shows in both.
        edit->setText(QStringLiteral("stale"));
        mediator->setEdited(true);
        // Emitting the signal directly tests the comparison of paths without changing any node.
        emit file->formatChanged(c.changed);
        EXPECT_EQ(edit->text() == shown, c.refreshes) << c.watched << " after " << (c.changed ? c.changed : "null");
        EXPECT_EQ(mediator->isEdited(), !c.refreshes) << c.watched << " after " << (c.changed ? c.changed : "null");
    }
}

// Here the number is part of the node's name, with no "#" before it: "/TTC/OTF1" begins the
// watched path letter for letter and still names a different font.
TEST_F(HandTreeTest, FontOneIsNotAboveFontTen)
{
    {
        // Declared before the line edit and the mediator, so the file outlives both.
        HandFile file;
        auto *ttc = new HandNode(&file, "TTC");
        auto *one = new HandNode(ttc, "OTF1");
        auto *ten = new HandNode(ttc, "OTF10");
        new QZOVffValue(one, 10, 1000, false, "units");
        // The extra "head" node makes the path "/TTC/OTF10/head/units", so the watched value has
        // two nodes between it and "/TTC".
        new QZOVffValue(new HandNode(ten, "head"), 10, 2048, false, "units");
        QLineEdit edit;
        QZOVffValueMediator mediator;
        mediator.attach(&file, "/TTC/OTF10/head/units", &edit);
        ASSERT_EQ(edit.text(), QStringLiteral("2048"));
        struct {
            const char *changed;
            bool refreshes;
        } cases[] = {{"/TTC/OTF1", false}, {"/TTC/OTF1/units", false}, {"/TTC/OTF10", true}, {"/TTC", true}};
        for (const auto &c : cases) {
            edit.setText(QStringLiteral("stale"));
            emit file.formatChanged(c.changed);
            EXPECT_EQ(edit.text() == QStringLiteral("2048"), c.refreshes) << c.changed;
        }
    }
}

// setChecked() shows a proposal, read-only and red, while the node keeps its value. Only
// updateCheck() ends this state: it writes 1000 or brings back 2048, makes the field editable
// again and emits unchecked once with the decision.
TEST_F(ValueMediatorTest, ProposedValuesWaitReadOnlyInRedUntilDecided)
{
    struct Case {
        const char *name;
        bool accept;
        const char *nodeAfter;
    } cases[] = {{"accepted", true, "1000"}, {"rejected", false, "2048"}};
    for (const Case &c : cases) {
        file = openCopy(kLiberationMono);
        bind(kUnitsPerEm);
        QSignalSpy decided(mediator.get(), &QZOVffValueMediator::unchecked);
        ASSERT_TRUE(mediator->setChecked(QStringLiteral("1000"))) << c.name;
        EXPECT_EQ(edit->text(), QStringLiteral("1000"));
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_TRUE(isRed(*edit));
        // Leaving the field must not write the proposal.
        QTest::keyClick(edit.get(), Qt::Key_Return);
        EXPECT_EQ(file->intValue(kUnitsPerEm), 2048) << c.name;
        EXPECT_TRUE(mediator->isCheckPending());

        QString nodeWhenDecided;
        // The spy tells that the signal came but not when. Reading the node inside the slot shows
        // that it already holds its final value, so listeners can rely on it.
        const QMetaObject::Connection watch = QObject::connect(
            mediator.get(), &QZOVffValueMediator::unchecked, [&] { nodeWhenDecided = file->valueText(kUnitsPerEm); });
        StdoutCapture out;
        mediator->updateCheck(c.accept);
        out.take();
        ASSERT_EQ(decided.size(), 1) << c.name;
        EXPECT_EQ(decided[0][0].toBool(), c.accept);
        EXPECT_EQ(nodeWhenDecided, QString::fromLatin1(c.nodeAfter)) << "decided after the node was written";
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.nodeAfter)) << c.name;
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_TRUE(isBlack(*edit)) << c.name;
        EXPECT_EQ(mediator->flags(), 0);
        // The slot holds a reference to a variable of this pass, while the mediator lives on into
        // the next, so the connection has to end here.
        QObject::disconnect(watch);
    }
}

// A write from elsewhere decides an open proposal with false: 1500 is dropped and the written 1024
// shows. If the proposal stayed open, accepting it later would overwrite the newer value.
TEST_F(ValueMediatorTest, AChangeOfTheNodeRejectsAPendingProposal)
{
    bind(kUnitsPerEm);
    QSignalSpy decided(mediator.get(), &QZOVffValueMediator::unchecked);
    ASSERT_TRUE(mediator->setChecked(1500));
    EXPECT_EQ(edit->text(), QStringLiteral("1500"));
    StdoutCapture out;
    file->setValueText(kUnitsPerEm, QStringLiteral("1024"), true);
    out.take();
    ASSERT_EQ(decided.size(), 1);
    EXPECT_FALSE(decided[0][0].toBool());
    EXPECT_EQ(edit->text(), QStringLiteral("1024"));
    EXPECT_FALSE(edit->isReadOnly());
    EXPECT_TRUE(isBlack(*edit));
}

// setChecked() returns whether a proposal is now open. With 1000 pending, proposing the node's own
// 2048 withdraws it, and listeners hear of that as a rejection.
TEST_F(ValueMediatorTest, ProposingTheNodesOwnValueProposesNothing)
{
    bind(kUnitsPerEm);
    QSignalSpy decided(mediator.get(), &QZOVffValueMediator::unchecked);
    EXPECT_FALSE(mediator->setChecked(QStringLiteral("2048")));
    EXPECT_EQ(decided.size(), 0) << "nothing was pending";
    EXPECT_FALSE(edit->isReadOnly());

    ASSERT_TRUE(mediator->setChecked(QStringLiteral("1000")));
    // The integer form is compared with the node just as the text form is.
    EXPECT_FALSE(mediator->setChecked(2048));
    ASSERT_EQ(decided.size(), 1) << "the pending proposal is dropped";
    EXPECT_FALSE(decided[0][0].toBool());
    EXPECT_EQ(edit->text(), QStringLiteral("2048"));
    EXPECT_TRUE(isBlack(*edit));

    // A path that names no value takes no proposal.
    bind("/OTF/head/Struct");
    EXPECT_FALSE(mediator->setChecked(QStringLiteral("1")));
    EXPECT_EQ(edit->text(), QStringLiteral("noval"));
}

TEST_F(ValueMediatorTest, PendingValuesShowInRedWithoutWritingTheNode)
{
    bind(kUnitsPerEm);
    // The steps run on one binding and their order matters: after 1500 and 16, the 2048 equals the
    // node and must take the red away, and 1024 must bring it back.
    const struct {
        int value;
        const char *shown;
        bool red;
    } steps[] = {{1500, "1500", true}, {16, "16", true}, {2048, "2048", false}, {1024, "1024", true}};
    for (const auto &s : steps) {
        mediator->showPending(s.value);
        EXPECT_EQ(edit->text(), QString::fromLatin1(s.shown)) << s.value;
        EXPECT_EQ(isRed(*edit), s.red) << s.value;
        EXPECT_FALSE(edit->isReadOnly()) << "a pending value is no proposal to decide";
        EXPECT_EQ(file->intValue(kUnitsPerEm), 2048) << "nothing is written";
    }
    // Writing the node (the end of the drag) shows the node's value again.
    StdoutCapture out;
    // The field already shows 1024, so what this write changes is the colour: shown and stored
    // value now agree.
    file->setValueText(kUnitsPerEm, QStringLiteral("1024"), true);
    out.take();
    EXPECT_EQ(edit->text(), QStringLiteral("1024"));
    EXPECT_TRUE(isBlack(*edit));
    // Without a value node the field keeps showing what it is bound to.
    bind("/OTF/head/Struct");
    mediator->showPending(7);
    EXPECT_EQ(edit->text(), QStringLiteral("noval"));
}

TEST_F(ValueMediatorTest, BindingTheSameLineEditTwiceConnectsItOnce)
{
    // Declared before the mediator, so both outlive it.
    CountingLineEdit first, second;
    QZOVffValueMediator m;
    m.attach(file.get(), kUnitsPerEm, &first);
    // The same field once more: the counts below must stay at 1, as a second connection would
    // handle each Return twice.
    m.attachLineEdit(&first);
    EXPECT_EQ(first.finished(), 1);
    EXPECT_EQ(first.edited(), 1);
    // Moving to another field has to undo the connections of the first and show the node's value
    // in the second at once.
    m.attachLineEdit(&second);
    EXPECT_EQ(first.finished(), 0);
    EXPECT_EQ(first.edited(), 0);
    EXPECT_EQ(second.finished(), 1);
    EXPECT_EQ(second.edited(), 1);
    EXPECT_EQ(second.text(), QStringLiteral("2048"));

    // The first field no longer speaks for the node.
    typeOver(first, QStringLiteral("1000"));
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_FALSE(m.isEdited());
    EXPECT_EQ(file->intValue(kUnitsPerEm), 2048);

    // Null unbinds the field and leaves the mediator without one.
    m.attachLineEdit(nullptr);
    EXPECT_EQ(second.finished(), 0);
    EXPECT_EQ(m.lineEdit(), nullptr);
}

// Deleting a bound line edit is allowed: lineEdit() turns null, and a later change of the node has
// to be handled with no field to show it in.
TEST_F(ValueMediatorTest, AMediatorOutlivesItsLineEdit)
{
    auto *edit = new QLineEdit;
    QZOVffValueMediator m;
    m.attach(file.get(), kUnitsPerEm, edit);
    delete edit;
    EXPECT_EQ(m.lineEdit(), nullptr);
    StdoutCapture out;
    file->setValueText(kUnitsPerEm, QStringLiteral("1000"), true);
    out.take();
    // The validator goes by the node, so it keeps its type after the field is gone.
    EXPECT_EQ(m.validator().type(), 10);
}

// The label shows what dictValueText() gives for the node, so writing 0x0001 turns "Regular" into
// "Bold". Changed paths are judged as for the value mediator: a path above refreshes the label,
// one that is a letter shorter or longer does not.
TEST_F(FontTest, CommentMediatorShowsTheDictionaryValueTextAndFollowsItsNode)
{
    const char *macStyle = "/OTF/head/Struct/macStyle";
    QLabel label;
    QZOVffCommentMediator m;
    m.attach(file.get(), macStyle, &label);
    EXPECT_EQ(label.text(), QStringLiteral("Regular"));
    // Compared with the function as well as with the literal, which ties the label to
    // dictValueText() and also fixes what that returns.
    EXPECT_EQ(label.text(), dictValueText(node(macStyle)));

    StdoutCapture out;
    file->setValueText(macStyle, QStringLiteral("0x0001"), true);
    out.take();
    EXPECT_EQ(label.text(), QStringLiteral("Bold"));

    struct {
        const char *changed;
        bool refreshes;
    } cases[] = {{"/OTF/head/Struct/macStyl", false}, {"/OTF/head/Struct/macStyleX", false},
                 {"/OTF/head", true},                 {"/", true},
                 {"", false}};
    for (const auto &c : cases) {
        label.setText(QStringLiteral("stale"));
        emit file->formatChanged(c.changed);
        EXPECT_EQ(label.text() == QStringLiteral("Bold"), c.refreshes) << c.changed;
    }

    // A path that leads nowhere gives the same text as a null node.
    m.attach(file.get(), "/OTF/head/Struct/nothere", &label);
    EXPECT_EQ(label.text(), dictValueText(nullptr));
}

// FreeSerif's revision 0x019c39ee shows as "412.226", which reads back as
// 0x019c39db: passing through the field must not change it.
TEST_F(FontTest, PassingThroughAFieldLeavesItsValueAlone)
{
    file = openCopy(kFreeSerif);
    // A fixed-point number with 16 bits after the point: 0x019c is 412, and 0x39ee / 65536 is
    // about 0.2263, shown as .226. Read back, 0.226 * 65536 is about 14811, or 0x39db, so a
    // needless write would take 19 units off the stored value.
    const char *revision = "/OTF/head/Struct/fontRevision";
    const int stored = file->intValue(revision);
    ASSERT_EQ(stored, 0x019c39ee);
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *other = new QLineEdit(&window);
    other->move(0, 40);
    QZOVffValueMediator mediator(&window);
    mediator.attach(file.get(), revision, edit);
    ASSERT_EQ(edit->text(), QStringLiteral("412.226"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    // Return and then the loss of focus end the editing twice without a key having changed the
    // text, and neither may write.
    QTest::keyClick(edit, Qt::Key_Return);
    other->setFocus();
    EXPECT_EQ(file->intValue(revision), stored);

    // Typing the same text again is no edit either.
    edit->setFocus();
    // This time keys are pressed, so having been edited cannot be reason enough to write. The
    // typed text equals what the node shows, and the stored number with its finer fraction has to
    // stay.
    typeOver(*edit, QStringLiteral("412.226"));
    other->setFocus();
    EXPECT_EQ(file->intValue(revision), stored);
    EXPECT_FALSE(file->isChanged());
    EXPECT_TRUE(isBlack(*edit));
}
