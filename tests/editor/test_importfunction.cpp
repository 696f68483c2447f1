// The glyph import of the File menu: an SVG drawing's contours added to the
// glyph as one undo step, its metrics scaled to the glyph's body when the
// user takes them, the refusals and failures it reports, and the EPS
// import's dialog.
#include "glyphfixtures.h"
#include "qzovcharimportdialog.h"
#include "qzovepsimportdialog.h"
#include "qzovffexportfunctions.h"
#include "qzovsettings.h"
// The interpreter's records name a field after the toolkit's keyword macro.
#pragma push_macro("slots")
#undef slots
#include "pseps.h"
#pragma pop_macro("slots")

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next modal dialog as soon as it is up.
struct ModalAnswer {
    QTimer timer;
    // act is called with the active modal widget at a tick of the timer and returns true once it
    // has answered; false keeps the timer running, so a widget of another kind is passed over
    // until the expected one is up. The ticks arrive in the event loop that the modal dialog
    // itself runs, so the object must be made before the call that opens the dialog and must
    // outlive that call.
    explicit ModalAnswer(std::function<bool(QWidget *)> act)
    {
        timer.setInterval(5);
        // The connection ends with its sender, the timer member, so the captured this cannot be
        // used after the object is gone. If no dialog comes up, the destructor simply ends the
        // polling.
        QObject::connect(&timer, &QTimer::timeout, [this, act] {
            if (QWidget *w = QApplication::activeModalWidget(); w && act(w))
                timer.stop();
        });
        timer.start();
    }
};

// The metrics question: 0 cancel, 1 keep the glyph's, 2 take the drawing's.
std::function<bool(QWidget *)> metricsAnswer(int answer)
{
    // The answer is captured by value, since the returned function runs long after this call has
    // ended.
    return [answer](QWidget *w) {
        auto *d = qobject_cast<QZOVCharImportDialog *>(w);
        if (!d)
            return false;
        // Only answer 1 touches a radio button. Answer 2 accepts the dialog as it opens and so
        // relies on the drawing's metrics being the preselected choice.
        if (answer == 1)
            d->ui()->m_keep_original_metrics_radio_button->click();
        // Any answer but 0 presses Ok. The click comes last because it ends the dialog, and true
        // then tells ModalAnswer to stop.
        d->ui()->m_button_box->button(answer ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        return true;
    };
}

// A square of 200 units from (100, 0) to (300, 200) in a body of 1000, with an advance of 500. It
// has four corners, but the tests count five points because the closing Z adds the start point
// once more.
const char *kSquare = "<svg xmlns=\"http://www.w3.org/2000/svg\"><font-face units-per-em=\"1000\"/>"
                      "<font horiz-adv-x=\"500\"/><glyph vert-adv-y=\"1000\"/>"
                      "<path d=\"M100 0 L100 200 L300 200 L300 0 Z\"/></svg>";

} // namespace

// Puts a function in place of the file dialog and answers it from two fields. A test sets
// answerName and answerFilter before it calls importCharacter(); an empty answerName plays a
// cancelled dialog.
struct ImportTest : GlyphSceneTest {
    QTemporaryDir dir;
    QString answerName, answerFilter;
    // The folder the import proposed to the file dialog, one entry for each time the dialog was
    // asked for, in order.
    QStringList directories;
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        // The function holds a pointer to this fixture, so TearDown() has to take it out again.
        setImportFileDialog([this](QWidget *, const QString &caption, const QString &directory, const QString &filters,
                                   QString *selected) {
            EXPECT_EQ(caption, QStringLiteral("Select file to import"));
            EXPECT_EQ(filters, QZOVffFuncImport::epsFilter() + ";;" + QZOVffFuncImport::svgFilter());
            directories << directory;
            // With an empty answerFilter the selected filter stays what the import passed in.
            if (!answerFilter.isEmpty())
                *selected = answerFilter;
            return answerName;
        });
    }
    void TearDown() override
    {
        // Replaces the function that points to this fixture before the fixture is destroyed; a
        // later import would otherwise call into a dead object.
        setImportFileDialog({});
        GlyphSceneTest::TearDown();
    }
    // Writes a file into the temporary folder and returns its full path. The QFile is closed by
    // its destructor on return, so the bytes are on disk before an import reads them. The length
    // comes from the QByteArray, so text with zero bytes in it is written whole.
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // What the import posted, without the font's notes on what it read and
    // what changed.
    QStringList importLines() const
    {
        // The lines that stay keep their order, so a test can join them and compare the whole text
        // at once.
        QStringList out;
        for (const QString &l : messages.lines)
            if (!l.startsWith(QStringLiteral("[NOTE] Extern to intern")) && !l.contains(QStringLiteral("has been changed at")))
                out << l;
        return out;
    }
};

TEST_F(ImportTest, SvgDrawingsJoinTheGlyph)
{
    QZOVffFuncImport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    QZOVOutline *before = item->outline();
    ASSERT_TRUE(before);
    // Count and width are kept as plain numbers because every case below loads the glyph again;
    // the pointer itself is not used after this.
    const int points = before->pointCount();
    const double width = before->advanceWidth();
    const QString svg = QZOVffFuncImport::svgFilter();
    const QString square = write("square.svg", kSquare);
    const QString empty = write("empty.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    struct Case {
        const char *name;
        QString file;
        int answer; // of the metrics question; -1 none asked
        // The complete text importLines() must give, lines joined by newlines; empty means the
        // import has to be silent.
        QString message;
        int added; // points added to the glyph
        double width; // the glyph's advance width after
        bool undo; // one undo step "import SVG"
    };
    // Two rows traced: the square with its own metrics gives an advance of 500 * 2.048 = 1024 and
    // 5 more points. In the arc row the arc segment is dropped while the segments around it stay,
    // so M, two L and the closing Z make 4 points.
    const Case cases[] = {
        // 1000 units into a body of 2048: the metrics grow by 2.048.
        {"the drawing's metrics", square, 2, {}, 5, 500 * 2.048, true},
        {"the glyph's metrics", square, 1, {}, 5, width, true},
        {"metrics question cancelled", square, 0, "[NOTE] Character import canceled by user.", 0, width, false},
        {"empty drawing kept out", empty, 1, "[NOTE] Refused to import empty outline from file \"" + empty + "\".", 0,
         width, false},
        {"empty drawing with its metrics", empty, 2, {}, 0, 1000 * 2.048, true},
        {"mixed segments", write("mixed.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 Q1 1 2 0 C3 3 4 4 5 0\"/></svg>"),
         -1, "[ERROR] Cannot import mixed path types in SVG file \"" + dir.filePath("mixed.svg") + "\".", 0, width, false},
        {"arc left out", write("arc.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L100 0 A5 5 0 0 1 200 0 L200 100 Z\"/></svg>"),
         1, "[WARNING] Left out some unknown path elements in SVG file \"" + dir.filePath("arc.svg") + "\": arc.", 4, width,
         true},
        {"broken SVG", write("bad.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0\""), -1,
         "[ERROR] rwb_import_svg() failed with error code 1014.", 0, width, false},
        {"no file", dir.filePath("missing.svg"), -1, "[ERROR] rwb_import_svg() failed with error code 1011.", 0, width,
         false},
        {"file dialog cancelled", QString(), -1, "[NOTE] Character import canceled by user.", 0, width, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: a fresh glyph first, then an empty undo list so that canUndo() speaks
        // for this import alone, and the messages cleared last so that nothing posted by the first
        // two steps is counted.
        load(kDejaVuSans, 'o');
        fn.dropUndo(true);
        messages.lines.clear();
        answerName = c.file;
        answerFilter = svg;
        // Declared outside the if so that it lives until the import has returned. Rows with -1 get
        // no answerer at all: should a question come up there after all, nothing would close it
        // and the test would hang instead of passing.
        std::unique_ptr<ModalAnswer> answer;
        if (c.answer >= 0)
            answer = std::make_unique<ModalAnswer>(metricsAnswer(c.answer));
        fn.importCharacter();
        EXPECT_EQ(importLines().join(QLatin1Char(10)).toStdString(), c.message.toStdString());
        ASSERT_TRUE(item->outline());
        // Refused and failed rows have 0 added points and the old width, so these two checks also
        // show that such an import leaves the glyph as it was.
        EXPECT_EQ(item->outline()->pointCount(), points + c.added);
        EXPECT_NEAR(item->outline()->advanceWidth(), c.width, 1e-3);
        EXPECT_EQ(fn.canUndo(), c.undo);
        if (c.undo) {
            // The pattern "%1" alone makes undoText() return the bare label.
            EXPECT_EQ(fn.undoText(QStringLiteral("%1")), QStringLiteral("import SVG"));
            // The undo is checked within the same case, since the load of the next case would hide
            // points left behind.
            fn.undo();
            EXPECT_EQ(item->outline()->pointCount(), points);
        }
    }
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/filter/charimport")).toString(), svg);
    // The last case cancelled the file dialog, so this also shows that a cancelled dialog does not
    // overwrite the remembered folder.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/svg")).toString(), dir.path());
    // The second import opened in the folder of the first.
    ASSERT_GE(directories.size(), 2);
    EXPECT_EQ(directories[1], dir.path());
}

// Follows the points of the square into the glyph. The glyph's metrics are kept here, yet the
// points must still be scaled from the drawing's body to the glyph's: 100 becomes 204.8, 200
// becomes 409.6 and 300 becomes 614.4.
TEST_F(ImportTest, ImportedSquareLandsOnTheGlyphsCoordinates)
{
    QZOVffFuncImport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    const int points = item->outline()->pointCount();
    answerName = write("square.svg", kSquare);
    answerFilter = QZOVffFuncImport::svgFilter();
    ModalAnswer answer(metricsAnswer(1));
    fn.importCharacter();
    QZOVOutline *o = item->outline();
    // An assertion that ends the test, because the loops below index the new points on the
    // strength of this count.
    ASSERT_EQ(o->pointCount(), points + 5);
    // The drawing's 1000 units become the glyph's 2048.
    std::vector<std::pair<float, float>> got;
    // Imported points are appended behind the glyph's own, so they start at the old count.
    for (int i = points; i < o->pointCount(); ++i)
        got.push_back({o->xArray()[i], o->yArray()[i]});
    // Sorted by x and then y, so the check does not depend on where the contour starts or which
    // way it runs.
    std::sort(got.begin(), got.end());
    const float a = 100 * 2.048f, b = 300 * 2.048f, h = 200 * 2.048f;
    // The corner (a, 0) stands here twice: once as the start point and once as the point that
    // closes the contour.
    const std::vector<std::pair<float, float>> want = {{a, 0}, {a, 0}, {a, h}, {b, 0}, {b, h}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // The stored x is turned into the glyph's coordinate by glyphX() first, while y is
        // compared as stored. Half a unit of tolerance leaves room for rounding to whole units,
        // such as 204.8 to 205.
        EXPECT_NEAR(o->glyphX(got[i].first), want[i].first, 0.5) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 0.5) << i;
    }
}

// Runs the EPS import through its dialog with and without a factor. Unlike the SVG test it loads
// the glyph once, so the imported points and undo steps pile up from case to case and each case
// counts from its own starting value.
TEST_F(ImportTest, EpsDrawingsJoinTheGlyph)
{
    QZOVffFuncImport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    const QString square = write("a.eps", "%!PS-Adobe-2.0 EPSF-3.0\n30 40 moveto 130 40 lineto 130 90 lineto closepath fill\n");
    // A program that never ends by itself; the step budget set below is what makes the import
    // return with an error.
    const QString endless = write("loop.eps", "%!PS-Adobe-2.0 EPSF-3.0\n{} loop\n");
    struct Case {
        const char *name;
        QString file;
        bool scale;
        // Typed into the dialog only when scale is set. Text that is no number has to give the
        // factor 1.
        QString factorText;
        bool accept;
        QString message;
        // What the dialog must print about the factor, or null when it is not confirmed or never
        // reached; null also skips the check of the box.
        const char *factorLine;
        int added;
    } const cases[] = {
        {"keep original size", square, false, {}, true, {}, "fact=1.000000", 4},
        {"factor 0.5", square, true, QStringLiteral("0.5"), true, {}, "fact=0.500000", 4},
        {"unparsable factor", square, true, QStringLiteral("abc"), true, {}, "fact=1.000000", 4},
        {"cancelled", square, false, {}, false, QStringLiteral("[NOTE] EPS import canceled by user."), nullptr, 0},
        {"an endless drawing", endless, false, {}, true,
         QStringLiteral("[ERROR] rwb_import_eps() failed with error code 1003."), nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.lines.clear();
        answerName = c.file;
        answerFilter = QZOVffFuncImport::epsFilter();
        const int before = item->outline()->pointCount();
        QString box;
        // Captures c and box by reference; both are declared before the answerer and so outlive
        // it.
        ModalAnswer answer([&](QWidget *w) {
            auto *d = qobject_cast<EpsImportDialog *>(w);
            if (!d)
                return false;
            // The fields are read before a button is clicked, while the dialog is still up.
            box = d->m_xmin_edit->text() + " " + d->m_ymin_edit->text() + " " + d->m_xmax_edit->text();
            if (c.scale) {
                // The radio button comes first, as the factor field is disabled until scaling is
                // chosen, and the text has to be in place before Ok.
                d->m_scale_radio->click();
                d->m_scale_edit->setText(c.factorText);
            }
            d->buttonBox->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return true;
        });
        // Only the endless program gets a limit. The budget is set through a free function and is
        // not tied to this import, so it is put back to 0 right after the call.
        if (c.file == endless)
            PS_EPS_Set_Step_Budget(100000);
        // The factor is checked through what the dialog prints to standard output. Google Test
        // allows one capture at a time, so each must be ended by GetCapturedStdout() before the
        // next case starts another.
        testing::internal::CaptureStdout();
        fn.importCharacter();
        const std::string out = testing::internal::GetCapturedStdout();
        PS_EPS_Set_Step_Budget(0);
        EXPECT_EQ(importLines().join('\n'), c.message);
        // This holds for the cancelled and the failed case too: the undo list is not emptied
        // between cases, so the label of the last successful import must still be on top.
        EXPECT_EQ(fn.undoLabel(), QStringLiteral("import EPS"));
        if (c.factorLine) {
            EXPECT_NE(out.find(std::string("EpsImportDialog::confirmImport() -> ") + c.factorLine), std::string::npos)
                << out;
            // The box starts at the origin, in hundredths of a millimetre.
            EXPECT_EQ(box, QStringLiteral("0 0 3527.78"));
        }
        QZOVOutline *o = item->outline();
        EXPECT_EQ(o->pointCount() - before, c.added);
        // The drawing is 50 points high: 1763.89 hundredths of a millimetre times the factor, in the
        // glyph's whole units.
        if (c.added) {
            // Starts below any possible point, and the loop looks at the new points only, since
            // the glyph's own might reach higher.
            float top = -1e9f;
            for (int i = before; i < o->pointCount(); ++i)
                top = std::max(top, o->yArray()[i]);
            // With the factor 0.5 the expected top is 881.94. The comparison with std::string
            // needs a factorLine that is not null, which holds because the rows that add points
            // all name one.
            EXPECT_NEAR(top, 50 * 35.27778 * (c.factorLine == std::string("fact=0.500000") ? 0.5 : 1.0), 0.5);
        }
    }
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/directory/eps")).toString(), dir.path());
    // Called once behind the loop, after the last import of the test has run.
    PS_EPS_Free_Environment();
}

TEST_F(ImportTest, TheFileDecidesTheImport)
{
    // Whatever the filter, an SVG file goes to the SVG import and a PostScript file to the EPS
    // import; a file of neither kind, and an EPS file that paints nothing, import nothing and say
    // why; an EPS file whose program raised an error says which and where.
    QZOVffFuncImport fn(item, scene.get());
    const QString eps = QZOVffFuncImport::epsFilter(), svg = QZOVffFuncImport::svgFilter();
    const QString square = write("square.svg", kSquare);
    const QString triangle = write("a.eps", "%!PS-Adobe-3.0 EPSF-3.0\n30 40 moveto 130 40 lineto 130 90 lineto closepath fill\n");
    // The unknown operator comes after the path is closed and before the fill. The fill still has
    // to run, so the 4 points arrive together with the warning.
    const QString undefined = write("undefined.eps", "%!PS-Adobe-3.0 EPSF-3.0\n30 40 moveto 130 40 lineto 130 90 lineto "
                                                     "closepath\nsetfillpattern fill\n");
    // What a file of ghostscript's eps2write asks first: a decoding filter over the file itself.
    const QString filtered = write("filtered.eps", "%!PS-Adobe-3.0 EPSF-3.0\n"
                                                   "currentfile 0 (%%EOF) /SubFileDecode filter cvx exec\n");
    const QString blank = write("blank.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n0 0 moveto\n");
    const QString text = write("notes.svg", "just some notes\n");
    // The length is given because the bytes contain zeros, at the first of which a plain C string
    // would end. The name ends in .eps, as the text file's ends in .svg, so the refusals show that
    // the content counts and not the ending.
    const QString png = write("picture.eps", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    struct Case {
        const char *name;
        QString file;
        QString filter;
        QStringList messages;
        int added;
        // Null also demands that canUndo() is false, so a refused file must not leave an empty
        // undo step.
        const char *undo; // the undo label after, none when nothing was imported
    } const cases[] = {
        {"SVG under the EPS filter", square, eps,
         {"[NOTE] File \"" + square + "\" is an SVG drawing: read by the SVG import."}, 5, "import SVG"},
        {"EPS under the SVG filter", triangle, svg,
         {"[NOTE] File \"" + triangle + "\" is an EPS drawing: read by the EPS import."}, 4, "import EPS"},
        {"an error before the fill", undefined, eps,
         {"[WARNING] The program of EPS file \"" + undefined +
          "\" raised the PostScript error undefined in setfillpattern: the drawing may be incomplete."},
         4, "import EPS"},
        {"an operator missing", filtered, eps,
         {"[ERROR] Nothing imported from EPS file \"" + filtered +
          "\": its program painted nothing and raised the PostScript error undefined in filter and 1 more."},
         0, nullptr},
        {"nothing painted", blank, svg,
         {"[NOTE] File \"" + blank + "\" is an EPS drawing: read by the EPS import.",
          "[ERROR] Nothing imported from EPS file \"" + blank + "\": its program painted nothing."},
         0, nullptr},
        {"text", text, svg, {"[ERROR] File \"" + text + "\" is neither an EPS nor an SVG drawing: nothing imported."}, 0,
         nullptr},
        {"an image", png, eps, {"[ERROR] File \"" + png + "\" is neither an EPS nor an SVG drawing: nothing imported."}, 0,
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(kDejaVuSans, 'o');
        // Without this the step of an earlier case would make canUndo() true for a file that was
        // refused.
        fn.dropUndo(true);
        messages.lines.clear();
        answerName = c.file;
        answerFilter = c.filter;
        const int before = item->outline()->pointCount();
        // Whichever question comes up is answered: the drawing's metrics, the box as it is.
        ModalAnswer answer([](QWidget *w) {
            if (auto *d = qobject_cast<EpsImportDialog *>(w)) {
                d->buttonBox->button(QDialogButtonBox::Ok)->click();
                return true;
            }
            // For a widget that is neither dialog this returns false, and the timer tries again.
            // The refused files open no dialog at all, and the answerer then ends unused with the
            // case.
            return metricsAnswer(2)(w);
        });
        testing::internal::CaptureStdout();
        fn.importCharacter();
        // Ends the capture and drops the text; this test judges by messages, points and undo
        // alone.
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(importLines().join('\n').toStdString(), c.messages.join('\n').toStdString());
        EXPECT_EQ(item->outline()->pointCount() - before, c.added);
        EXPECT_EQ(fn.canUndo(), c.undo != nullptr);
        if (c.undo)
            EXPECT_EQ(fn.undoText(QStringLiteral("%1")), QString::fromLatin1(c.undo));
    }
    // The next dialog offers the filter of the file last read.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/filter/charimport")).toString(), eps);
    PS_EPS_Free_Environment();
}

// Calls the dialog directly, without an import, and checks what it shows, what it returns and what
// it writes to the factor.
TEST_F(ImportTest, EpsDialogShowsTheBoxAndGivesTheFactor)
{
    struct Case {
        const char *name;
        bool scale;
        QString factorText;
        bool accept;
        bool accepted;
        double factor;
    } const cases[] = {
        {"keep original size", false, {}, true, true, 1.0},
        {"scale by 0.5", true, QStringLiteral("0.5"), true, true, 0.5},
        {"unreadable factor", true, QStringLiteral("abc"), true, true, 1.0},
        {"cancelled", true, QStringLiteral("0.5"), false, false, 2.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList shown;
        // Both start with the opposite of the expected value, so the checks below fail if the
        // dialog was never looked at.
        bool metricsHidden = false, scaleEnabledBefore = true;
        ModalAnswer answer([&](QWidget *w) {
            auto *d = qobject_cast<EpsImportDialog *>(w);
            if (!d)
                return false;
            shown = {d->windowTitle(), d->m_bbox_groupbox->title(), d->m_xmin_edit->text(), d->m_ymax_edit->text(),
                     d->m_scale_edit->text()};
            metricsHidden = d->m_charmetrics_groupbox->isHidden();
            scaleEnabledBefore = d->m_scale_edit->isEnabled();
            if (c.scale) {
                d->m_scale_radio->click();
                d->m_scale_edit->setText(c.factorText);
            }
            d->buttonBox->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            return true;
        });
        // A value that no accepted row expects. After a cancel it must still be 2.0, which shows
        // that the dialog leaves the caller's factor alone.
        double factor = 2.0;
        EXPECT_EQ(execEpsImportDialog(-10, 20, 300.5f, 400, 1, 2, 3, 4, 5, 6, &factor), c.accepted);
        EXPECT_DOUBLE_EQ(factor, c.factor);
        // The list stays empty if the dialog never came up; stopping here keeps the indexing below
        // within bounds.
        ASSERT_EQ(shown.size(), 5);
        EXPECT_EQ(shown[0], QStringLiteral("EPS Import"));
        EXPECT_EQ(shown[1], QStringLiteral("EPS Bounding Box in Font Units [1/100 mm]"));
        EXPECT_EQ(shown[2], QStringLiteral("-10"));
        EXPECT_EQ(shown[3], QStringLiteral("400"));
        EXPECT_EQ(shown[4], QStringLiteral("2"));
        EXPECT_TRUE(metricsHidden);
        EXPECT_FALSE(scaleEnabledBefore);
    }
}

TEST_F(ImportTest, MetricsFollowTheRatioOfTheBodies)
{
    // A drawing of 15 times the glyph's body (2048 units): its metrics and
    // points shrink by 15.
    QZOVffFuncImport fn(item, scene.get());
    load(kDejaVuSans, 'o');
    const int points = item->outline()->pointCount();
    // The ratio is 30720 / 2048 = 15, so the advance of 15000 becomes 1000 and the side of 4500 -
    // 1500 = 3000 becomes 200.
    answerName = write("big.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><font-face units-per-em=\"30720\"/>"
                                  "<font horiz-adv-x=\"15000\"/><glyph vert-adv-y=\"30720\"/>"
                                  "<path d=\"M1500 0 L1500 3000 L4500 3000 L4500 0 Z\"/></svg>");
    answerFilter = QZOVffFuncImport::svgFilter();
    ModalAnswer answer(metricsAnswer(2));
    fn.importCharacter();
    QZOVOutline *o = item->outline();
    ASSERT_TRUE(o);
    EXPECT_EQ(importLines().join(QLatin1Char(10)).toStdString(), "");
    EXPECT_NEAR(o->advanceWidth(), 1000, 1e-3);
    ASSERT_EQ(o->pointCount(), points + 5);
    float xmin = 1e9f, xmax = -1e9f;
    for (int i = points; i < o->pointCount(); ++i) {
        xmin = std::min(xmin, o->xArray()[i]);
        xmax = std::max(xmax, o->xArray()[i]);
    }
    // Only the width is compared. The stored x values are not passed through glyphX() here, and a
    // shift common to all of them drops out of the difference.
    EXPECT_NEAR(xmax - xmin, 200, 0.5);
}
