// The character function over a real glyph: version lifetimes, undo labels,
// the point edits as single steps, selection modes and picking.
#include "glyphfixtures.h"
#include "zovalloc.h"
#include "qzovglyphimage.h"
#include "qzovglyphundostore.h"
#include "qzovoutlineselection.h"

#include <gtest/gtest.h>

#include <QTransform>

namespace {

// Runs an EditTool over one glyph of a loaded font and checks what a run leaves behind. A test
// puts a callback in tool->edit, execute() hands it the glyph's outline, and the outcome is read
// from the undo and redo version counts, a comparison with an earlier copy of the glyph record,
// and the posted messages. The scene, item, tool and message list are shared fixture state. The
// tool is bound to one item and scene, so a test that replaces the scene has to fetch the item and
// build the tool again before it loads a glyph.
struct CharFunctionTest : GlyphSceneTest {
    EditTool *tool = nullptr;
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        tool = new EditTool(item, scene.get());
        tool->setUndoLabel(QStringLiteral("nudge"));
    }
    uint32_t gid() const { return item->gid(); }
    // The count is for the glyph the item shows at the time of the call, so switching glyphs also
    // switches which versions are counted.
    int undos() const { return scene->editor()->undoStore()->versionCount(gid()); }
    int redos() const { return scene->editor()->redoStore()->versionCount(gid()); }
    // A copy of the outline with its first point moved right by dx units
    // (the whole outline moved with its bearing would be the same glyph).
    static QZOVOutline *moved(QZOVOutline *o, float dx)
    {
        // The edit works on a clone and leaves the outline it was given untouched. The clone is
        // returned as a raw pointer for the receiver to take over.
        QZOVOutline *copy = o->clone();
        // Any selection the clone starts with is dropped, otherwise other points could move along
        // with the first.
        copy->selection().reset();
        copy->selection().setMode(QZOVOutlineSelection::Points);
        // Both ends of the range are 0, which selects the first point alone.
        copy->selection().addRange(0, 0);
        copy->shiftSelected(QTransform::fromTranslate(double(dx), 0), 0);
        return copy;
    }
    bool sameAs(const RecordCopy &r) const
    {
        // An item without an outline counts as different rather than being dereferenced, and a
        // compare result of 0 means the records are equal.
        return item->outline() && rwb_compare(item->outline()->rwbCharacter(), r.rec, 0) == 0;
    }
};

} // namespace

TEST_F(CharFunctionTest, VersionLifetimes)
{
    // Expected state after the steps have run on a freshly loaded glyph. The version counts and
    // the two flags are checked apart because they can disagree: after a revert there are two undo
    // versions, yet the outline is the original and the glyph is not modified.
    struct Case {
        const char *name;
        std::function<void(CharFunctionTest &)> steps;
        int undos, redos;
        bool original; // the outline is the font's again
        bool modified;
        int errors;
    };
    const Case cases[] = {
        {"null edit leaves everything",
         [](CharFunctionTest &t) {
             // A null result means there is no new outline, so the run must leave both stores at
             // 0.
             t.tool->edit = [](QZOVOutline *) { return nullptr; };
             t.tool->execute();
         },
         0, 0, true, false, 0},
        {"an edit pushes one version",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
         },
         1, 0, false, true, 0},
        {"undo to the original version reverts the glyph",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             // The single version moves across, taking the counts from 1 and 0 to 0 and 1.
             t.tool->undo();
         },
         0, 1, true, false, 0},
        {"an edit after undo drops the redo versions",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             t.tool->undo();
             // The same edit runs again from the undone state. The counts go from 0 and 1 to 1 and
             // 0, because a new step makes the undone one unreachable.
             t.tool->execute();
         },
         1, 0, false, true, 0},
        {"a null edit after undo keeps the redo versions",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             t.tool->undo();
             // Swapping in a null edit after the undo shows that starting a run does not drop the
             // redo version; it takes an actual change to do that.
             t.tool->edit = [](QZOVOutline *) { return nullptr; };
             t.tool->execute();
         },
         0, 1, true, false, 0},
        {"redo brings the edit back",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             t.tool->undo();
             t.tool->redo();
         },
         1, 0, false, true, 0},
        {"undo of another format is refused and said",
         [](CharFunctionTest &t) {
             // A version holding a cubic outline over this quadratic glyph.
             QZOVOutline *o = t.item->outline();
             // The quadratic glyph's own points are reused as they are. What matters for the case
             // is that the block is stored under another format name than the glyph's.
             std::unique_ptr<QZOVOutline> cubic(new QZOVBezierOutline(
                 o->pointCount(), o->xArray(), o->yArray(), o->pointTypes(), nullptr, o->advanceWidth(),
                 o->leftSideBearing(), o->verticalAdvance(), o->topSideBearing(), o->unitSize()));
             unsigned size = 0;
             // With a null buffer the call only reports the needed size, so the block can be
             // allocated before the second call fills it.
             cubic->writeData(nullptr, &size);
             std::vector<char> block(size);
             cubic->writeData(block.data(), &size);
             // The version goes straight into the store, past the tool, since the tool's own edits
             // would not put a foreign format there.
             QZOVClipboard *v = t.scene->editor()->undoStore()->newVersion(t.gid());
             v->setText(QStringLiteral("foreign"));
             v->setBlock(block.data(), int(size), cubic->formatName());
             // The refused version stays where it is: one undo version, no redo version, one error
             // posted and the glyph unchanged.
             t.tool->undo();
         },
         1, 0, true, false, 1},
        {"a failed edit in place is put back and leaves no step",
         [](CharFunctionTest &t) {
             // This edit changes the outline it was given and returns that same pointer, so there
             // is no untouched original to fall back on as there is with a clone.
             t.tool->edit = [&t](QZOVOutline *o) {
                 o->selection().reset();
                 o->selection().setMode(QZOVOutlineSelection::Points);
                 o->selection().addRange(0, 0);
                 o->shiftSelected(QTransform::fromTranslate(45, 0), 0);
                 // The failure has to be reported from inside the edit, because the non-null
                 // result alone would look like a success.
                 t.tool->editFailed();
                 return o;
             };
             t.tool->execute();
             // What the font holds, not only what the item shows.
             t.item->beginUpdate();
             // Setting the same glyph again reloads it from the font, so a change that had slipped
             // into the font would show up in the comparison.
             t.item->setCharInfo(t.item->gid());
             t.item->finishUpdate();
         },
         0, 0, true, false, 0},
        {"a failed edit in place after an edit keeps that edit's step",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             t.tool->edit = [&t](QZOVOutline *o) {
                 o->translate(500, 0);
                 // If this failed run had pushed a step, the undo below would take back that one
                 // and leave one undo version. Expecting 0 and 1 proves that just the first edit
                 // was recorded.
                 t.tool->editFailed();
                 return o;
             };
             t.tool->execute();
             t.tool->undo();
         },
         0, 1, true, false, 0},
        {"undo without versions changes nothing",
         [](CharFunctionTest &t) { t.tool->undo(); },
         0, 0, true, false, 0},
        {"revert to saved is one more step",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             t.tool->undo();
             t.tool->redo();
             // The history reads 1 after the edit, 0 after the undo, 1 after the redo and 2 after
             // the revert. Reverting adds a version instead of removing any, so it can itself be
             // undone.
             t.tool->revertCharacter();
         },
         2, 0, true, false, 0},
        {"reset drops every version",
         [](CharFunctionTest &t) {
             t.tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
             t.tool->execute();
             // Two runs and one undo leave a version on both sides, so the reset has something to
             // drop from each store.
             t.tool->execute();
             t.tool->undo();
             t.tool->resetCharacter();
         },
         0, 0, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene gives each case empty stores. Replacing it destroys the old scene, so the
        // item and the tool are renewed before anything uses them.
        scene = std::make_unique<QZOVffCharacterScene>();
        item = scene->characterItem();
        tool = new EditTool(item, scene.get());
        tool->setUndoLabel(QStringLiteral("nudge"));
        load(kDejaVuSans, 'g');
        // The copy is taken before the steps, since they may change the record the font holds.
        RecordCopy original(record());
        ASSERT_TRUE(original.rec);
        // Messages posted while loading are cleared so that the error count belongs to the steps
        // alone.
        messages.lines.clear();
        c.steps(*this);
        EXPECT_EQ(undos(), c.undos);
        EXPECT_EQ(redos(), c.redos);
        EXPECT_EQ(sameAs(original), c.original);
        EXPECT_EQ(tool->isModified(), c.modified);
        EXPECT_EQ(messages.errors(), c.errors) << messages.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CharFunctionTest, VersionsStayWithTheirGlyph)
{
    load(kDejaVuSans, 'g');
    // The id is kept in a local because item->gid() follows the item to the next glyph.
    const unsigned g = item->gid();
    tool->edit = [](QZOVOutline *o) { return moved(o, 30); };
    tool->execute();
    RecordCopy edited(record());
    item->beginUpdate();
    item->setCharInfo(glyphOfCode(kDejaVuSans, 'o'));
    item->finishUpdate();
    EXPECT_FALSE(tool->canUndo());
    // The same edit now gives "o" a version of its own, so the drop that follows has something to
    // remove.
    tool->execute();
    tool->dropUndo(true); // all of "o", none of "g"
    EXPECT_FALSE(tool->canUndo());
    item->beginUpdate();
    item->setCharInfo(g);
    item->finishUpdate();
    EXPECT_TRUE(tool->canUndo());
    // The edit itself survived the trip to another glyph and back, not just its undo version.
    EXPECT_TRUE(sameAs(edited));
}

TEST_F(CharFunctionTest, UndoTextsNameTheNewestStep)
{
    load(kDejaVuSans, 'g');
    const QString format = QStringLiteral("Undo %1");
    // With no version to name, the placeholder and the space before it vanish, so "Undo %1" gives
    // "Undo".
    EXPECT_EQ(tool->undoText(format), QStringLiteral("Undo"));
    QZOVOutline *o = item->outline();
    ASSERT_GT(o->pointCount(), 0);
    // The first point, one em-hundredth up: it stays the nearest one.
    const QPointF p = item->mapToScene(item->paintMapping().toDevice(QPointF(o->xArray()[0], o->yArray()[0] + 20)));
    ASSERT_TRUE(tool->shiftPoint(p, 0));
    // The point edit brings its own label; the "nudge" set in SetUp does not show here.
    EXPECT_EQ(tool->undoText(format), QStringLiteral("Undo shift point"));
    EXPECT_EQ(tool->redoText(QStringLiteral("Redo %1")), QStringLiteral("Redo"));
    tool->undo();
    EXPECT_EQ(tool->redoText(QStringLiteral("Redo %1")), QStringLiteral("Redo shift point"));
}

// A point edit that fails or changes nothing is no step: nothing pushed, the
// redo versions kept, the library's error posted once.
TEST_F(CharFunctionTest, FailedPointEditsCommitNothing)
{
    // The edit reports whether it committed something, and all of these must answer false. The
    // code picks the glyph: the space has an outline but no points, while "g" has points but
    // nothing selected.
    struct Case {
        const char *name;
        unsigned long code;
        std::function<bool(CharFunctionTest &)> edit;
        int errors;
    };
    const Case cases[] = {
        {"shift in a glyph without points", ' ',
         [](CharFunctionTest &t) { return t.tool->shiftPoint(QPointF(0.3, 0.3), 0); }, 1},
        {"delete in a glyph without points", ' ',
         [](CharFunctionTest &t) { return t.tool->deletePoint(QPointF(0.3, 0.3)); }, 1},
        {"remove an empty selection", 'g',
         [](CharFunctionTest &t) {
             // The call has no result to pass on, so false is returned to fit the shared check.
             t.tool->removeSelected();
             return false;
         },
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scene = std::make_unique<QZOVffCharacterScene>();
        item = scene->characterItem();
        tool = new EditTool(item, scene.get());
        tool->setUndoLabel(QStringLiteral("widen"));
        load(kDejaVuSans, c.code);
        ASSERT_TRUE(item->outline());
        // One step undone leaves one redo version.
        tool->edit = [](QZOVOutline *o) {
            // A change of metrics also works for the space, where moved() would have no first
            // point to shift.
            QZOVOutline *copy = o->clone();
            copy->setMetrics(o->advanceWidth() + 40, o->leftSideBearing(), o->verticalAdvance(),
                             o->topSideBearing());
            return copy;
        };
        tool->execute();
        tool->undo();
        // The redo version is the precondition: without it the later check that redo versions are
        // kept would prove nothing.
        ASSERT_EQ(redos(), 1);
        RecordCopy before(record());
        messages.lines.clear();
        EXPECT_FALSE(c.edit(*this));
        EXPECT_EQ(undos(), 0);
        EXPECT_EQ(redos(), 1);
        EXPECT_TRUE(sameAs(before));
        EXPECT_EQ(messages.errors(), c.errors) << messages.lines.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(CharFunctionTest, SelectionModesAndTheirRanges)
{
    // Without an outline the mode is 0.
    EXPECT_EQ(tool->selectionMode(), 0);
    // Mode 0 lies inside 0..4, and the missing selection is not held against it although one is
    // asked for. A range starting at 1 excludes it.
    EXPECT_TRUE(tool->isSelectionModeValid(0, 4, true));
    EXPECT_FALSE(tool->isSelectionModeValid(1, 4, false));
    EXPECT_FALSE(tool->setSelectionMode(2, true));
    load(kDejaVuSans, 'g');
    // The mode must lie within minimum..maximum, and with need set something must also be
    // selected. Mode 2 in 1..4 fails with need and no selection, but passes once need is off or
    // the points are selected.
    struct Case {
        int mode;
        bool selected;
        int minimum, maximum;
        bool need;
        bool valid;
    };
    const Case cases[] = {
        {2, false, 1, 4, true, false}, {2, false, 1, 4, false, true}, {2, true, 1, 4, true, true},
        {1, false, 2, 4, false, false}, {4, true, 1, 3, true, false}, {1, false, 0, 4, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.minimum << ".." << c.maximum);
        tool->setSelectionMode(c.mode, true);
        if (c.selected)
            tool->selectAllPoints();
        else
            tool->deselectAllPoints();
        EXPECT_EQ(tool->isSelectionModeValid(c.minimum, c.maximum, c.need), c.valid);
    }
    tool->deselectAllPoints();
    tool->setSelectionMode(1, true);
    // Mode 1 is below 2..3 and is raised to 2. The result tells whether the mode changed, so the
    // same call returns false the second time.
    EXPECT_TRUE(tool->clampSelectionMode(2, 3, true));
    EXPECT_EQ(tool->selectionMode(), 2);
    EXPECT_FALSE(tool->clampSelectionMode(2, 3, true));
    // Enforcing with select all: level 4 and every point.
    EXPECT_TRUE(tool->enforceSelectionMode(4, 4, true));
    EXPECT_EQ(tool->selectionMode(), 4);
    EXPECT_TRUE(item->outline()->isAllSelected());
    // Mode 4 with every point selected already meets the request, so there is nothing left to
    // change.
    EXPECT_FALSE(tool->enforceSelectionMode(4, 4, true));
}

TEST_F(CharFunctionTest, PickingAndGlyphUnits)
{
    load(kDejaVuSans, 'g');
    QZOVOutline *o = item->outline();
    const int n = o->pointCount();
    // Index 2 is read below, so the glyph needs at least three points.
    ASSERT_GT(n, 3);
    const QPointF glyphPoint(o->xArray()[2], o->yArray()[2]);
    const QPointF scenePoint = item->mapToScene(item->paintMapping().toDevice(glyphPoint));
    // Glyph units go to item coordinates, to the scene and back again; the tolerance allows for
    // rounding in the floating-point transforms.
    const QPointF back = tool->sceneToCharacter(scenePoint);
    EXPECT_NEAR(back.x(), glyphPoint.x(), 1e-6);
    EXPECT_NEAR(back.y(), glyphPoint.y(), 1e-6);
    // One em per scene unit, y up.
    const QPointF up = tool->sceneToCharacter(scenePoint + QPointF(0.5, 0.25));
    // The em is 2048 units, so half a scene unit is 1024 and a quarter is 512. A positive scene
    // offset gives a positive glyph offset on both axes.
    EXPECT_NEAR(up.x() - glyphPoint.x(), 1024, 1e-6);
    EXPECT_NEAR(up.y() - glyphPoint.y(), 512, 1e-6);
    // With a null first argument the given tolerance comes back unchanged.
    EXPECT_EQ(tool->pickTolerance(nullptr, 0), 0);
    EXPECT_EQ(tool->pickTolerance(nullptr, 7), 7);
}

TEST_F(CharFunctionTest, ItemChangesReportTheEmOnce)
{
    struct EmProbe : EditTool {
        using EditTool::EditTool;
        // Pairs of the old and new em size, in the order they were reported.
        std::vector<std::pair<double, double>> changes;
        void emSizeChanged(double a, double b) override { changes.emplace_back(a, b); }
    };
    auto *probe = new EmProbe(item, scene.get());
    int signals_ = 0;
    QObject::connect(probe, &QZOVffCharacterFunction::characterChanged, [&](QZOVffCharacterItem *) { ++signals_; });
    load(kDejaVuSans, 'g');
    load(kDejaVuSans, 'o');
    // Two glyphs of the same font are loaded but the em changes just once, from 0 to 2048. The
    // character signal and the update count still rise with both loads.
    ASSERT_EQ(probe->changes.size(), 1u);
    EXPECT_EQ(probe->changes[0], std::make_pair(0.0, 2048.0));
    EXPECT_EQ(probe->unitsPerEm(), 2048);
    EXPECT_EQ(signals_, 2);
    EXPECT_EQ(probe->updates, 2);
}

// The font refuses the outline (its store runs out of memory): the glyph
// stays as the font has it and the run is no step.
TEST_F(CharFunctionTest, AnOutlineTheFontRefusesIsNoStep)
{
    load(kFreeSerif, 'g');
    ASSERT_TRUE(item->outline());
    RecordCopy original(record());
    // Allocations fail from the edited copy on, until the first error is posted.
    tool->edit = [](QZOVOutline *o) {
        // The copy is made before failures are switched on, so it is the font's store that runs
        // out of memory and not the edit.
        QZOVOutline *copy = moved(o, 30);
        zovSetAllocFailAfter(0);
        return copy;
    };
    // The hook lifts the failure at the first error line, so the work after the refusal can
    // allocate again.
    messages.seen = [](const QString &line) {
        if (line.startsWith(QLatin1String("[ERROR] ")))
            zovSetAllocFailAfter(-1);
    };
    tool->execute();
    // Lifted here as well in case no error was posted, otherwise the checks below would run
    // without memory.
    zovSetAllocFailAfter(-1);
    messages.seen = nullptr;
    EXPECT_TRUE(sameAs(original));
    EXPECT_EQ(undos(), 0);
    EXPECT_FALSE(tool->isModified());
    EXPECT_GE(messages.errors(), 1);
    EXPECT_NE(item->outline(), nullptr);
}

TEST_F(CharFunctionTest, BitmapEditsBracketOneUpdate)
{
    struct AreaProbe : QZOVGraphicsEditorFunction {
        using QZOVGraphicsEditorFunction::QZOVGraphicsEditorFunction;
        int changes = 0;
        void itemChanged(QGraphicsItem *, const QRectF &) override { ++changes; }
    };
    load(kDejaVuSans, 'g');
    // The probe is added after loading, so the load is not among the changes it counts.
    auto *probe = new AreaProbe(scene.get());
    EXPECT_FALSE(tool->bitmapForEdit(nullptr));
    QZOVGlyphImage *image = nullptr;
    ASSERT_TRUE(tool->bitmapForEdit(&image));
    EXPECT_EQ(probe->changes, 0);
    // Taking the bitmap opens an update that holds back the notice, and this call closes it. A
    // null image ends the edit without a new bitmap, giving one notice and no version.
    tool->setBitmap(nullptr);
    EXPECT_EQ(probe->changes, 1);
    EXPECT_EQ(undos(), 0);
}
