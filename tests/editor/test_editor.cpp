/*
 * Checks how an editor numbers, orders, notifies and releases the functions registered with it,
 * and what a function does by itself with actions, action groups and activity flags. The functions
 * made here write the calls they receive into one shared log, so several tests act on the editor
 * and then compare the log with an exact sequence. Registering already writes to that log, so it
 * has to be cleared just before the step under test. The shortcut test installs its services
 * through a static instance pointer and puts null back before the local object dies.
 */
#include "editorfixtures.h"
#include "qzoveditor.h"
#include "qzoveditorservices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <memory>
#include <vector>

namespace {

struct EditorTest : WidgetTest {
    CallLog log;
    // Registers n functions named f1 to fn in that order and returns plain pointers to them. The
    // editor holds the functions from then on, so a test deletes one only after removing it or to
    // see what deletion does. With n = 0 the list is empty.
    std::vector<LoggingFunction *> make(QZOVEditor &editor, int n)
    {
        std::vector<LoggingFunction *> list;
        for (int i = 0; i < n; ++i) {
            auto *f = new LoggingFunction(QStringLiteral("f%1").arg(i + 1), &log);
            editor.addFunction(f);
            list.push_back(f);
        }
        return list;
    }
};

// The services hand this object out as a plain QObject, so its receiver can only reach the signal
// by name: renaming prefsChanged() would cut the connection without a compile error. Q_OBJECT in a
// source file also needs the moc include at the end.
class ShortcutRegistry : public QObject
{
    Q_OBJECT
signals:
    void prefsChanged();
};

// The overrides read the fields at each call, so a test can change snap and rate between two
// queries.
struct TestServices : QZOVEditorServices {
    ShortcutRegistry registry;
    int snap = 5;
    int rate = 200;
    QObject *shortcutRegistry() override { return &registry; }
    int pointSnapDistance() override { return snap; }
    int zoomRate() override { return rate; }
};

} // namespace

TEST_F(EditorTest, IdsAreNeverReusedAndNameObjects)
{
    QZOVEditor first;
    QZOVEditor second;
    EXPECT_EQ(first.id(), 0);
    EXPECT_EQ(second.id(), 0);

    std::vector<LoggingFunction *> f = make(first, 3);
    EXPECT_EQ(f[0]->id(), 1);
    EXPECT_EQ(f[2]->id(), 3);
    // The key joins the name and the two numbers with dots. The third function has id 3 in an
    // editor with id 0, so its action gets the same key as its object name.
    EXPECT_EQ(QZOVEditorFunction::objectKey(QStringLiteral("Measure"), 0, 3), QStringLiteral("Measure.0.3"));
    EXPECT_EQ(f[2]->createAction(f[2], QStringLiteral("Measure"))->objectName(), QStringLiteral("Measure.0.3"));

    // Removal hands the function back to the caller: its id returns to 0 and it has neither editor
    // nor parent, so nobody else would delete it.
    ASSERT_TRUE(first.removeFunction(f[1]));
    EXPECT_EQ(f[1]->id(), 0);
    EXPECT_EQ(f[1]->editor(), nullptr);
    EXPECT_EQ(f[1]->parent(), nullptr);
    // Holds the function for the short time in which it has no parent; release() then passes it to
    // the editor, and f[1] stays a valid pointer throughout.
    std::unique_ptr<LoggingFunction> owned(f[1]);
    first.addFunction(owned.release());
    // Ids 1 to 3 were handed out before, so the next one is 4, although 2 is no longer in use.
    EXPECT_EQ(f[1]->id(), 4);
    // A re-registered function goes to the end of the order.
    EXPECT_EQ(first.functions(), QList<QZOVEditorFunction *>({f[0], f[2], f[1]}));

    // A function of another editor is not this one's to remove.
    EXPECT_FALSE(second.removeFunction(f[0]));
    EXPECT_EQ(f[0]->editor(), &first);
    EXPECT_FALSE(second.removeFunction(nullptr));
    second.addFunction(nullptr);
    EXPECT_TRUE(second.functions().isEmpty());

    // Moving a function to another editor unregisters it from the first.
    second.addFunction(f[0]);
    EXPECT_EQ(f[0]->editor(), &second);
    // Each editor counts for itself. The null passed to second before used up no id, so its first
    // real function gets 1.
    EXPECT_EQ(f[0]->id(), 1);
    EXPECT_EQ(first.functions().size(), 2);
}

TEST_F(EditorTest, RegistrationAndRemovalRunInOrder)
{
    QZOVEditor editor;
    QSignalSpy changed(&editor, &QZOVEditor::functionChanged);
    // The editor's signal goes into the same log as the function's own calls, which makes their
    // relative order testable.
    QObject::connect(&editor, &QZOVEditor::functionChanged, [this](QZOVEditorFunction *, bool leaving) {
        log.add(QStringLiteral("editor"), leaving ? "leaving" : "changed");
    });
    auto *f = new LoggingFunction(QStringLiteral("f"), &log);
    editor.addFunction(f);
    // Listeners hear of a new function only after it has joined, read and received its shortcuts,
    // so they find it ready for use.
    EXPECT_EQ(log.lines, QStringList({"f:join", "f:read", "f:shortcuts", "editor:changed"}));
    log.lines.clear();
    f->notifyEditor();
    EXPECT_EQ(log.lines, QStringList({"editor:changed"}));
    log.lines.clear();
    ASSERT_TRUE(editor.removeFunction(f));
    // On removal the signal comes first, before the function writes and leaves, so listeners can
    // still let go of it while it is intact.
    EXPECT_EQ(log.lines, QStringList({"editor:leaving", "f:write", "f:leave"}));
    // One signal each for adding, notifying and removing. The second argument of the last one is
    // the leaving flag.
    ASSERT_EQ(changed.size(), 3);
    EXPECT_TRUE(changed.at(2).at(1).toBool());
    delete f;
}

// The result is the answer of the last function asked, or 0 when there is none. Answers 0 and
// 0x4000 let the walk go on; 0x8000 and 0x10000 end it. So {0x8000, 0x10000} asks one function and
// returns 0x8000, while {0x4000, 0} asks both and returns 0.
TEST_F(EditorTest, QueryCloseStopsAtYesToAllOrARefusal)
{
    struct Case {
        std::vector<int> answers;
        int result;
        int asked;
    };
    const Case cases[] = {
        {{0, 0x4000, 0x10000}, 0x10000, 3},
        {{0x8000, 0x10000}, 0x8000, 1},
        {{0x4000, 0}, 0, 2},
        {{0x10000, 0x4000}, 0x10000, 1},
        {{}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answers.size());
        log.lines.clear();
        QZOVEditor editor;
        std::vector<LoggingFunction *> f = make(editor, int(c.answers.size()));
        for (size_t i = 0; i < f.size(); ++i)
            f[i]->answer = c.answers[i];
        // make() has just logged the registrations; without this the line count below would not be
        // the number of functions asked.
        log.lines.clear();
        EXPECT_EQ(editor.queryClose(nullptr, 0x4000), c.result);
        ASSERT_EQ(log.lines.size(), c.asked);
        // Every function hears the caller's answer, not its predecessor's.
        for (const QString &line : log.lines)
            EXPECT_TRUE(line.endsWith(QStringLiteral("query 4000"))) << line.toStdString();
    }
}

TEST_F(EditorTest, CreateActionFindsAgainAndConnectsOnce)
{
    QZOVEditor editor;
    auto *f = make(editor, 1)[0];
    QAction *a = f->createAction(f, QStringLiteral("Pen"), SLOT(toggled(bool)), QZOVEditorFunction::Checkable);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isCheckable());
    EXPECT_FALSE(a->isChecked());
    // The same parent and name find the existing action. The new flags are still applied to it,
    // but the slot must not be connected a second time.
    QAction *b = f->createAction(f, QStringLiteral("Pen"), SLOT(toggled(bool)),
                                 QZOVEditorFunction::Checkable | QZOVEditorFunction::Checked |
                                     QZOVEditorFunction::Disabled);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->isChecked());
    EXPECT_FALSE(a->isEnabled());
    // Applying the Checked flag may already have called the slot, so counting starts afresh here.
    // A double connection would then show as 2.
    f->toggles = 0;
    a->setChecked(false);
    EXPECT_EQ(f->toggles, 1);

    // With the fifth argument true, a name that has no action yet gives null instead of a new
    // action. A null parent gives null as well.
    EXPECT_EQ(f->createAction(f, QStringLiteral("Knife"), nullptr, 0, true), nullptr);
    EXPECT_EQ(f->createAction(nullptr, QStringLiteral("Knife")), nullptr);
    EXPECT_EQ(f->findAction(nullptr, QStringLiteral("Pen")), nullptr);
    EXPECT_EQ(f->findAction(f, QStringLiteral("Pen")), a);
}

TEST_F(EditorTest, ActionReferencesDecideDeletion)
{
    QZOVEditor editor;
    auto *f = make(editor, 1)[0];
    // A QPointer turns null when its object is deleted, so the test can tell deletion from a mere
    // null answer.
    QPointer<QAction> plain = f->createAction(f, QStringLiteral("Plain"));
    QPointer<QAction> kept = f->createAction(f, QStringLiteral("Kept"), nullptr, 0, false, true);
    EXPECT_FALSE(f->isActionRetained(plain));
    EXPECT_TRUE(f->isActionRetained(kept));
    // Each retain counts: two of them make 2, the first release leaves 1 and disposing keeps the
    // action, the second leaves 0 and disposing deletes it.
    f->retainAction(plain);
    f->retainAction(plain);
    EXPECT_EQ(f->actionReferences(plain), 2);
    f->releaseAction(plain);
    EXPECT_EQ(f->disposeAction(plain), plain.data());
    f->releaseAction(plain);
    f->releaseAction(plain); // no entry left: nothing
    EXPECT_EQ(f->disposeAction(plain), nullptr);
    EXPECT_TRUE(plain.isNull());
    // Created with the sixth argument true, this action is retained from the start, so disposing
    // returns it unharmed.
    EXPECT_EQ(f->disposeAction(kept), kept.data());
    EXPECT_FALSE(kept.isNull());
}

TEST_F(EditorTest, ActionGroupsFallBackToTheirDefault)
{
    QZOVEditor editor;
    auto *f = make(editor, 1)[0];
    QAction *d = f->createAction(f, QStringLiteral("D"), nullptr, QZOVEditorFunction::Checkable);
    QAction *a = f->createAction(f, QStringLiteral("A"), nullptr, QZOVEditorFunction::Checkable);
    QAction *b = f->createAction(f, QStringLiteral("B"), nullptr, QZOVEditorFunction::Checkable);
    const QString group = QStringLiteral("Transformation Actions");
    EXPECT_TRUE(f->joinActionGroup(d, group, false));
    EXPECT_TRUE(f->joinActionGroup(a, group, false));
    EXPECT_TRUE(f->joinActionGroup(b, group, false));
    // Joining twice, joining without an action and joining a group without a name are all refused
    // and leave the group at three members.
    EXPECT_FALSE(f->joinActionGroup(a, group, false));
    EXPECT_FALSE(f->joinActionGroup(nullptr, group, false));
    EXPECT_FALSE(f->joinActionGroup(a, QString(), false));
    // The group is a child of the editor with the group name as its object name, which is how it
    // can be found again.
    auto *g = editor.findChild<QZOVActionGroup *>(group);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->actions().size(), 3);
    QZOVActionGroup::setGroupDefault(d, false);
    EXPECT_EQ(g->defaultAction(), d);

    a->setChecked(true);
    EXPECT_FALSE(d->isChecked());
    b->setChecked(true); // exclusive: a goes off, b is on, d untouched
    EXPECT_FALSE(d->isChecked());
    // With b off no member is checked any more, so the group switches its default d on.
    b->setChecked(false);
    EXPECT_TRUE(d->isChecked());

    // Leaving gives the action back to the function; the group stays.
    EXPECT_TRUE(f->joinActionGroup(a, group, true));
    EXPECT_EQ(a->actionGroup(), nullptr);
    EXPECT_EQ(a->parent(), f);
    EXPECT_FALSE(f->joinActionGroup(a, group, true));
    // With the second argument true the default is cleared, even though the action passed is b and
    // the default was d.
    QZOVActionGroup::setGroupDefault(b, true);
    EXPECT_EQ(g->defaultAction(), nullptr);

    // Without an editor nothing happens.
    LoggingFunction loose(QStringLiteral("loose"), &log);
    EXPECT_FALSE(loose.joinActionGroup(a, group, false));
}

TEST_F(EditorTest, BaseOperationsAndActivities)
{
    LoggingFunction f(QStringLiteral("f"), &log);
    // The label is empty, so %1 is replaced by nothing and the blanks left at the ends are
    // trimmed.
    EXPECT_EQ(f.undoText(QStringLiteral("Undo %1")), QStringLiteral("Undo"));
    EXPECT_EQ(f.redoText(QStringLiteral(" Redo %1 ")), QStringLiteral("Redo"));
    EXPECT_TRUE(f.undoLabel().isEmpty());
    EXPECT_EQ(f.executableState(), -1);
    EXPECT_EQ(f.undoStore(), nullptr);
    EXPECT_EQ(f.editorId(), 0);
    f.notifyEditor(); // no editor: nothing

    EXPECT_TRUE(f.setActivities(QZOVEditorFunction::MousePressActivity));
    // The answer tells whether the set changed; setting the same activities again gives false.
    EXPECT_FALSE(f.setActivities(QZOVEditorFunction::MousePressActivity));
    f.setActivity(true, QZOVEditorFunction::DropActivity | QZOVEditorFunction::KeyPressActivity);
    EXPECT_TRUE(f.isDropActive());
    EXPECT_TRUE(f.isKeyPressActive());
    f.setActivity(false, QZOVEditorFunction::MousePressActivity);
    EXPECT_FALSE(f.isMousePressActive());
    EXPECT_EQ(f.activities(), 0x210);

    QZOVEditor editor;
    editor.addFunction(&f);
    EXPECT_EQ(f.undoStore(), editor.undoStore());
    EXPECT_EQ(f.redoStore(), editor.redoStore());
    EXPECT_NE(editor.undoStore(), editor.redoStore());
    // f lives on the stack and the editor is destroyed before it, so it must leave first or the
    // editor would delete it as a child.
    editor.removeFunction(&f);
}

TEST_F(EditorTest, FunctionsLeavingDuringAWalkOrDeletedWhileRegistered)
{
    QZOVEditor editor;
    std::vector<LoggingFunction *> f = make(editor, 3);
    // The first function's answer removes and deletes the third.
    f[0]->onInstall = [&](QWidget *, bool) { delete f[2]; };
    QSignalSpy changed(&editor, &QZOVEditor::functionChanged);
    log.lines.clear();
    editor.installActions(nullptr, false);
    // The walk has to cope with the list shrinking under it: f3 was deleted during the call to f1
    // and must not be called.
    EXPECT_EQ(log.lines, QStringList({"f1:install", "f2:install"}));
    // The deleted function left its editor first.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed.at(0).at(1).toBool());
    EXPECT_EQ(editor.functions().size(), 2);
    // The lambda still refers to the deleted f[2]; running it again would delete that function
    // twice.
    f[0]->onInstall = nullptr;
    delete f[1];
    EXPECT_EQ(editor.functions(), QList<QZOVEditorFunction *>({f[0]}));
}

TEST_F(EditorTest, ShortcutChangesReachEveryFunction)
{
    TestServices services;
    QZOVEditorServices::setInstance(&services);
    {
        QZOVEditor editor;
        make(editor, 2);
        log.lines.clear();
        emit services.registry.prefsChanged();
        EXPECT_EQ(log.lines, QStringList({"f1:shortcuts", "f2:shortcuts"}));
    }
    // Without an instance the static getters answer with their defaults, 5 and 200.
    QZOVEditorServices::setInstance(nullptr);
    EXPECT_EQ(QZOVEditorServices::currentPointSnapDistance(), 5);
    EXPECT_EQ(QZOVEditorServices::currentZoomRate(), 200);
    // Values that cannot work fall back to the defaults.
    services.snap = -3;
    services.rate = 100;
    QZOVEditorServices::setInstance(&services);
    EXPECT_EQ(QZOVEditorServices::currentPointSnapDistance(), 5);
    EXPECT_EQ(QZOVEditorServices::currentZoomRate(), 200);
    // services is a local object, so the static pointer must not outlive this test.
    QZOVEditorServices::setInstance(nullptr);
}

#include "test_editor.moc"
