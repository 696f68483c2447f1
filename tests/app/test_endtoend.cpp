// The program as a user meets it: started with two fonts, the glyph grid of
// each opened from the Tools menu, a glyph taken into the glyph editor with
// Shift and a double click, one point dragged with the mouse in Quick Mode,
// the font saved from the File menu; then outside readers check the saved
// files.
#include "ftglyphs.h"
#include "otffontdisplay.h"
#include "pivraapplication.h"
#include "qzovapplication.h"
#include "pivracharactermainwindow.h"
#include "pivramain.h"
#include "pivramainwindow.h"
#include "qzovffbrowser.h"
#include "qzovffbrowserwidget.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharwidget.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffunccharedit.h"
#include "qzovffeditwindows.h"
#include "qzovfffont.h"
#include "qzovfffontwidget.h"
#include "qzovffotf.h"
#include "qzovglyphundostore.h"
#include "qzovoutline.h"
#include "rwbcharacter.h"
#include "testpaths.h"
#include "wholefonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

struct Font {
    const char *source;
    const char *copy;
    const char *glyph; // the letter edited, by its code
    int code;
    double unitsPerEm;
};

const Font kFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVuSans.ttf", "I", 0x49, 2048},
    {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", "FreeSerif.otf", "I", 0x49, 1000},
};

// How far the point moves: 2 % of an em to the right.
constexpr double kShiftEm = 0.02;

std::string run(const QString &program, const QStringList &args, int *status)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAll().toStdString();
}

// With KYV_SHOT_DIR set (a run under an X server), the screen is kept there.
void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("KYV_SHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    window->raise();
    window->activateWindow();
    (void)QTest::qWaitForWindowExposed(window);
    QCoreApplication::processEvents();
    int status = 0;
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + name},
        &status);
}

template <class T> T *newestTopLevel()
{
    T *found = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            found = t;
    return found;
}

struct EditReport {
    bool viewerShown = false;
    bool editorShown = false;
    uint32_t gid = 0;
    // The drag: undo versions it left, and the shift it asked for in font
    // units (the mouse moves by whole pixels).
    int undoVersions = 0;
    bool undoEnabled = false;
    QPointF expected;
    bool changedBeforeSave = false;
    bool saved = false;
    // What the application's clipboard ring holds after the editor's copy.
    std::string ringEntry;
    int ringEntries = 0;
};

QAction *menuAction(QMainWindow *window, const QString &menu, const QString &text)
{
    for (QAction *top : window->menuBar()->actions())
        if (top->menu() && top->text() == menu)
            for (QAction *a : top->menu()->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

// Everything a user does with one font, in the running program.
void editOneGlyph(PivraMainWindow *main, const Font &f, const QString &path, EditReport *report)
{
    QZOVffFile *file = nullptr;
    for (QZOVffFile *candidate : main->fileNodes())
        if (candidate->filePath() == path)
            file = candidate;
    ASSERT_NE(file, nullptr);
    QZOVffDrawWindow *window = main->browser()->drawWindowOf(file);
    ASSERT_NE(window, nullptr);
    window->setNodeSelected("/");
    window->setFocus();
    main->toolAction(PivraMainWindow::FontViewer)->trigger();
    OTFFontDisplay *viewer = newestTopLevel<OTFFontDisplay>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->file(), file);
    report->viewerShown = viewer->isVisible();

    // The Unicode order, narrowed to the one letter.
    auto *font = qobject_cast<QZOVffOTF *>(file);
    viewer->m_code_combo->setCurrentIndex(font->unicodeKey(0) + 1);
    QLineEdit *range = viewer->m_coderange_combo->lineEdit();
    QTest::keyClicks(range, QStringLiteral("0x%1").arg(f.code, 0, 16));
    QTest::keyClick(range, Qt::Key_Return);
    ASSERT_EQ(viewer->fontWidget()->entryCount(), 1u);
    screenshot(viewer, QStringLiteral("fontviewer-%1.png").arg(QString::fromLatin1(f.copy)));

    QZOVffCharWidget *cell = viewer->fontWidget()->cell(0);
    ASSERT_NE(cell, nullptr);
    QTest::mouseDClick(cell, Qt::LeftButton, Qt::ShiftModifier, cell->rect().center());
    PivraCharacterMainWindow *editor = newestTopLevel<PivraCharacterMainWindow>();
    ASSERT_NE(editor, nullptr);
    report->editorShown = editor->isVisible();
    QZOVffCharacterItem *item = editor->characterItem();
    report->gid = item->gid();
    QZOVOutline *outline = item->outline();
    ASSERT_NE(outline, nullptr);

    // The whole glyph is in sight when the editor opens.
    auto *view = qobject_cast<QGraphicsView *>(editor->centralWidget());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    const QRect box = view->mapFromScene(item->mapToScene(item->glyphBoxRect())).boundingRect();
    EXPECT_TRUE(view->viewport()->rect().contains(box)) << "glyph box " << box.x() << ',' << box.y() << ' '
                                                          << box.width() << 'x' << box.height();

    // Quick Mode on, as a click on its menu entry turns it on.
    QAction *quick = menuAction(editor, QStringLiteral("&Tools"), QStringLiteral("Quick Mode"));
    ASSERT_NE(quick, nullptr);
    quick->trigger();
    ASSERT_TRUE(quick->isChecked());

    // The point farthest right is dragged right by a fiftieth of an em.
    QZOVffFuncCharEdit *edit = nullptr;
    for (QZOVEditorFunction *fn : editor->characterScene()->editor()->functions())
        if (auto *e = qobject_cast<QZOVffFuncCharEdit *>(fn))
            edit = e;
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->action(QZOVffFuncCharEdit::UndoAction)->isEnabled());
    const RwbCharacter *rec = outline->rwbCharacter();
    int far = -1;
    for (int i = 0; i < rec->pointCount; ++i)
        if (far < 0 || rec->x[i] > rec->x[far])
            far = i;
    ASSERT_GE(far, 0);
    const QPointF point(rec->x[far], rec->y[far]);
    auto toView = [&](QPointF glyph) { return view->mapFromScene(item->mapToScene(item->paintMapping().toDevice(glyph))); };
    auto toGlyph = [&](QPoint at) { return item->paintMapping().fromDevice(item->mapFromScene(view->mapToScene(at))); };
    const QPoint press = toView(point);
    const QPoint release = toView(point + QPointF(kShiftEm * f.unitsPerEm, 0));
    const QPoint drag(release.x(), press.y());
    ASSERT_GT(drag.x(), press.x() + 2) << "the drag spans pixels";
    QWidget *viewport = view->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(viewport, (press + drag) / 2);
    QTest::mouseMove(viewport, drag);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, drag);
    // Where the mouse left the point, in font units: pixels are whole.
    report->expected = toGlyph(drag) - point;
    report->undoVersions = editor->characterScene()->editor()->undoStore()->versionCount(item->gid());
    report->undoEnabled = edit->action(QZOVffFuncCharEdit::UndoAction)->isEnabled();
    screenshot(editor, QStringLiteral("glypheditor-%1.png").arg(QString::fromLatin1(f.copy)));

    // Saved as a user saves: File > Save.
    QAction *save = menuAction(editor, QStringLiteral("&File"), QStringLiteral("&Save"));
    ASSERT_NE(save, nullptr);
    report->changedBeforeSave = file->isChanged();
    save->trigger();
    report->saved = !file->isChanged();

    // The editor's copy lands in the ring the browser and clipboard window use.
    QZOVApplication *app = QZOVApplication::instance();
    const int before = app->clipboardCount();
    edit->copyToClipboard();
    const char *name = app->currentClipboard().lastName();
    report->ringEntry = name ? name : "";
    report->ringEntries = app->clipboardCount() - before;
    editor->close();
    viewer->close();
}

} // namespace

TEST(EndToEnd, TwoFontsEachGetOneGlyphEditedAndSavedWhileEveryOtherGlyphStays)
{
    QTemporaryDir dir, config;
    ASSERT_TRUE(dir.isValid() && config.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    std::vector<std::string> args{"pivra"};
    QStringList copies;
    for (const Font &f : kFonts) {
        const QString copy = dir.filePath(QString::fromLatin1(f.copy));
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(f.source), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        copies << copy;
        args.push_back(copy.toStdString());
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    EditReport reports[std::size(kFonts)];
    // A font left unsaved would be asked about at the end; the test says no
    // and counts the question as a failure.
    int closeQuestions = 0;
    QZOVffQuestion previous = setFileCloseQuestion(
        [&](QWidget *, const QString &, const QString &, QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            ++closeQuestions;
            return QMessageBox::No;
        });
    pivraSetStartedHook([&](PivraApplication *app) {
        auto *main = qobject_cast<PivraMainWindow *>(app->mainWindow());
        if (main)
            for (size_t i = 0; i < std::size(kFonts); ++i)
                editOneGlyph(main, kFonts[i], copies[int(i)], &reports[i]);
        QTimer::singleShot(0, app, &QCoreApplication::quit);
    });
    testing::internal::CaptureStdout();
    const int rc = pivraMain(int(argv.size()) - 1, argv.data());
    const std::string out = testing::internal::GetCapturedStdout();
    pivraSetStartedHook(nullptr);
    setFileCloseQuestion(previous);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(closeQuestions, 0);
    EXPECT_EQ(out.find("[ERROR]"), std::string::npos) << out;

    for (size_t i = 0; i < std::size(kFonts); ++i) {
        const Font &f = kFonts[i];
        const EditReport &r = reports[i];
        SCOPED_TRACE(f.copy);
        EXPECT_TRUE(r.viewerShown);
        EXPECT_TRUE(r.editorShown);
        EXPECT_EQ(r.undoVersions, 1) << "one drag, one undo version";
        EXPECT_TRUE(r.undoEnabled);
        EXPECT_TRUE(r.changedBeforeSave);
        EXPECT_TRUE(r.saved);
        EXPECT_FALSE(r.ringEntry.empty()) << "the outline reached the application's ring";
        EXPECT_LE(r.ringEntries, 1);
        const QString saved = copies[int(i)];

        // fontTools: only the edited glyph changed, by one point moved right
        // (every fourth glyph and the edited one unless whole fonts are asked
        // for; FreeType compares every glyph below).
        int status = 0;
        const std::string diff = run(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral(KYV_TEST_DATA "/outlinediff.py"), QString::fromLatin1(f.source),
                                      saved, QString::fromLatin1(f.glyph), QString::number(kyvSampleStep(1, 4))},
                                     &status);
        ASSERT_EQ(status, 0) << diff;
        EXPECT_NE(diff.find(std::string("changed ") + f.glyph + "\n"), std::string::npos) << diff;
        int count = 0;
        double dx = 0, dy = 0;
        const size_t at = diff.find("moved ");
        ASSERT_NE(at, std::string::npos) << diff;
        ASSERT_EQ(sscanf(diff.c_str() + at, "moved %d %lf %lf", &count, &dx, &dy), 3) << diff;
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 2);
        // Saved coordinates are whole units.
        EXPECT_NEAR(dx, r.expected.x(), 1.0) << diff;
        EXPECT_NEAR(dy, r.expected.y(), 1.0) << diff;
        // A pixel is less than 0.01 em at the editor's scale.
        EXPECT_NEAR(dx, kShiftEm * f.unitsPerEm, 0.01 * f.unitsPerEm) << diff;

        // FreeType: the same glyph count, every other glyph's points equal.
        std::vector<std::vector<long>> before, after;
        auto collect = [](std::vector<std::vector<long>> &into) {
            return [&into](int gid, const FT_Outline &o) {
                into.resize(size_t(gid) + 1);
                for (int k = 0; k < o.n_points; ++k) {
                    into[size_t(gid)].push_back(o.points[k].x);
                    into[size_t(gid)].push_back(o.points[k].y);
                    into[size_t(gid)].push_back(o.tags[k] & 3);
                }
            };
        };
        ASSERT_TRUE(forEachGlyphOutline(f.source, 1 << 20, collect(before)));
        ASSERT_TRUE(forEachGlyphOutline(saved.toStdString(), 1 << 20, collect(after)));
        ASSERT_EQ(before.size(), after.size());
        // Composites drawn with the edited glyph change with it.
        std::set<size_t> users;
        const size_t listed = diff.find("users ");
        ASSERT_NE(listed, std::string::npos) << diff;
        for (const QString &n : QString::fromStdString(diff.substr(listed + 6, diff.find('\n', listed) - listed - 6))
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts))
            users.insert(size_t(n.toUInt()));
        std::vector<size_t> differing;
        for (size_t gid = 0; gid < before.size(); ++gid)
            if (before[gid] != after[gid] && !users.count(gid))
                differing.push_back(gid);
        EXPECT_EQ(differing, std::vector<size_t>{size_t(r.gid)});

        // The OpenType sanitiser passes the saved font.
        const std::string ots = run(QStringLiteral("ots-sanitize"), {saved}, &status);
        EXPECT_EQ(status, 0) << ots;
    }
}
