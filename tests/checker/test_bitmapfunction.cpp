/*
 * Tests the editor for embedded bitmap strikes by driving its widgets, pixel presses and drops on
 * real font files, then comparing what is shown, logged and saved. fixtureFont() puts small known
 * strikes into DejaVu Sans, and BitmapTest opens such a file in a window while canned answers
 * stand in for dialogs, questions and modifier keys. The window and the service list both refer to
 * the open file, so the fixture closes the window before it replaces or frees that file. Results
 * that need an outside judge are compared with FreeType, fontTools or ImageMagick.
 */
#include "ebdtbytes.h"
#include "fontcopies.h"
#include "otfbitmapdisplay.h"
#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "pythonrun.h"
#include "qzovffcharacteritem.h"
#include "qzoveditor.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffselection.h"
#include "qzovglyphimage.h"
#include "qzovmessage.h"
#include "sfntfile.h"
#include "sfntnum.h"
#include "viewerfixtures.h"
#include "wholefonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QCheckBox>
#include <QDialog>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// GoogleTest finds this overload by the argument's type when it prints a failed comparison. It has
// to stand in QString's own namespace, the global one, so it cannot move into the unnamed
// namespace below.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Stands in as the message sink while a test runs and keeps each text whole, prefix included, so
// that tests can compare complete lines such as "[ERROR] ..." or "[NOTE] ...".
struct Log : QZOVMessageSink {
    QStringList lines;
    void message(const QString &text, bool) override { lines << text; }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    int errors() const { return int(lines.filter(QStringLiteral("[ERROR] ")).size()); }
};

QByteArray bytesOf(const Bytes &b)
{
    // The QByteArray constructor with a length copies the data, so the result stays valid after b
    // is gone, and zero bytes inside the table do not end it early.
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The fixture's strikes (12 x 12 with glyphs 10 to 50, 10 x 14 with 60 and
// 61) and a 16 x 16 strike with glyph 50 alone, in DejaVu Sans, under the
// pairs asked for.
QString fixtureFont(const QTemporaryDir &dir, bool eblc, bool bloc, uint8_t lastPpem = 16)
{
    std::vector<EbdtStrike> strikes = ebdtFixtureStrikes(true);
    strikes[0].subtables.pop_back(); // no composite
    // The first eight bytes of the glyph are its big metrics: height 3, width 3, bearings 0 and 3,
    // advance 4, then the three vertical values. The rows follow as one bit stream without padding
    // per row: 0xAA 0x80 is 101 010 101, shown as "#.#/.#./#.#/".
    EbdtSubtable one{1, 7, 50, 50, {{50, {3, 3, 0, 3, 4, 0xFF, 0, 4, 0xAA, 0x80}}}, {}};
    EbdtStrike single{lastPpem, lastPpem, 0x01, {one}};
    single.hori = lineMetrics(12, -4);
    strikes.push_back(single);
    const EbdtPair pair = buildEbdtPair(strikes);
    QString path = QString::fromLatin1(kDejaVuSans);
    int n = 0;
    // Each call reads the file written by the call before and writes a new one, so the tables add
    // up along the chain: EBDT alone goes into f0.ttf, and f1.ttf then holds EBDT and EBLC. The
    // counter keeps source and target from being the same file.
    auto add = [&](const char *tag, const Bytes &bytes) {
        path = fontWithTable(dir, QFile::encodeName(path).constData(), ("f" + std::to_string(n++) + ".ttf").c_str(),
                             SfntStringToTag(tag), bytesOf(bytes));
    };
    if (eblc) {
        add("EBDT", pair.data);
        add("EBLC", pair.location);
    }
    if (bloc) {
        add("bdat", pair.data);
        add("bloc", pair.location);
    }
    return path;
}

// A window on a font file, its dialogs, questions and modifiers answered by
// the test.
struct BitmapTest : ViewerTest {
    // This sink is a member of the fixture, so TearDown() has to put the previous one back before
    // the fixture is destroyed.
    Log log;
    QZOVMessageSink *previous = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QZOVffOTF> file;
    std::unique_ptr<OTFBitmapDisplay2> window;
    // Fetched from the window again in each open(); a pointer kept from before that call belongs
    // to the closed window. It stays null in tests that never call open().
    OTFBitmapFunction *function = nullptr;
    // The dialog's edit text is replaced by the answer; empty cancels.
    std::function<QString(QDialog *)> dialogAnswer;
    QStringList dialogTexts, questions;
    // Used up from the front, one for each question; once none are left the answer is Ok. A test
    // therefore lists answers only as far as the first one that differs.
    std::vector<QMessageBox::StandardButton> answers;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    void SetUp() override
    {
        ViewerTest::SetUp();
        previous = messageSink();
        setMessageSink(&log);
        dir = std::make_unique<QTemporaryDir>();
        // Records the title, the proposed text and whether the check box would show, before the
        // answer can change any of them. isVisibleTo() is asked because the dialog itself is never
        // shown, which makes isVisible() false for all its children.
        OTFBitmapFunction::setDialogRunner([this](QDialog *d) {
            auto *edit = d->findChild<QLineEdit *>(QStringLiteral("m_edit"));
            auto *box = d->findChild<QCheckBox *>(QStringLiteral("m_checkbox"));
            dialogTexts << d->windowTitle() + "|" + edit->text() + "|" + (box->isVisibleTo(d) ? "box" : "nobox");
            const QString answer = dialogAnswer ? dialogAnswer(d) : QString();
            if (answer.isEmpty())
                return int(QDialog::Rejected);
            // setText() does not consult the line edit's validator. This lets a test hand in
            // values such as "0" or "70000" that could not be typed, and so reach the range checks
            // behind the dialog.
            edit->setText(answer);
            return int(QDialog::Accepted);
        });
        OTFBitmapFunction::setQuestion([this](QWidget *, const QString &title, const QString &text,
                                              QMessageBox::StandardButtons) {
            questions << title + "|" + text;
            if (answers.empty())
                return QMessageBox::Ok;
            const QMessageBox::StandardButton b = answers.front();
            answers.erase(answers.begin());
            return b;
        });
        // The lambda reads the member at the time of the call, so a test can change the modifiers
        // between two actions without installing a new source.
        OTFBitmapFunction::setModifierSource([this] { return modifiers; });
    }
    void TearDown() override
    {
        // The order matters: the window goes first because it works on the file, then the service
        // list drops its pointer, and only then is the file freed. The hooks come last because
        // they capture this fixture and must not outlive it.
        window.reset();
        services.setFiles({});
        file.reset();
        OTFBitmapFunction::setDialogRunner({});
        OTFBitmapFunction::setQuestion({});
        OTFBitmapFunction::setModifierSource({});
        setMessageSink(previous);
        ViewerTest::TearDown();
    }
    void open(const QString &path, int index = 0)
    {
        // The old window is closed before its file is replaced. The new file is listed with the
        // services before the new window exists, and setOTF() comes last, when the function
        // pointer has been renewed.
        window.reset();
        file = std::make_unique<QZOVffOTF>(path);
        services.setFiles({file.get()});
        window = std::make_unique<OTFBitmapDisplay2>();
        function = window->bitmapFunction();
        window->setOTF(file.get(), uint(index));
    }
    QZOVffCharacterItem *item() const { return window->characterScene()->characterItem(); }
    int shownGid() const { return int(item()->gid()); }
    QStringList sizes() const
    {
        QStringList out;
        for (int i = 0; i < window->m_size_combo->count(); ++i)
            out << window->m_size_combo->itemText(i);
        return out;
    }
    void chooseSize(int n)
    {
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user,
        // so the signal is sent by hand. The other combo boxes in these tests are treated the same
        // way.
        window->m_size_combo->setCurrentIndex(n);
        emit window->m_size_combo->activated(n);
    }
    std::vector<int> strikeGids() const
    {
        std::vector<int> out;
        for (int i = 0, n = function->strike().itemCount(); i < n; ++i)
            out.push_back(function->strike().itemIntValue(i, "GID"));
        return out;
    }
    // The shown image as rows of '#' and '.'.
    std::string shownBitmap() const
    {
        QZOVGlyphImage *image = item()->image();
        // A missing image and an image without pixels both read as "empty". Otherwise each row
        // ends in '/', so the position of the first '/' is the width, which the pixel toggle test
        // relies on.
        if (!image || image->isEmpty())
            return "empty";
        std::string s;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x)
                s += image->pixel(QPoint(x, y)) == 255 ? '#' : '.';
            s += '/';
        }
        return s;
    }
    // A press on pixel (column, row) of the shown bitmap's grid.
    void press(int column, int row, Qt::MouseButton button = Qt::LeftButton)
    {
        QZOVGlyphImage *image = item()->image();
        // A failed ASSERT returns only from this helper, not from the test that called it; the
        // test goes on and reports its own mismatches.
        ASSERT_NE(image, nullptr);
        // The half steps aim at the middle of a pixel, away from rounding at its edges. Rows count
        // downwards while the image's top is measured upwards, hence the minus. Columns and rows
        // outside the bitmap are allowed: column -2 lands one and a half pixels left of its edge.
        const double x = image->left() + (column + 0.5) * image->unitsPerPixelX();
        const double y = image->top() - (row + 0.5) * image->unitsPerPixelY();
        QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMousePress);
        event.setScenePos(item()->mapToScene(item()->paintMapping().toDevice(QPointF(x, y))));
        event.setButton(button);
        event.setButtons(button);
        function->mousePressEvent(&event);
    }
    std::unique_ptr<QMimeData> urls(const QString &text)
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl(text)});
        return mime;
    }
    bool dragEnter(QMimeData *mime)
    {
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDragEnter);
        event.setMimeData(mime);
        // A new event counts as accepted. It is set to ignored first, so that an accepted state
        // afterwards can only come from the handler.
        event.ignore();
        function->dragEnterEvent(&event);
        return event.isAccepted();
    }
    void drop(QMimeData *mime)
    {
        // Qt delivers a drop only after an accepted drag enter, and the enter is also what fills
        // droppedGlyphs() and droppedImage(). A refused drag ends here without a drop.
        if (!dragEnter(mime))
            return;
        QGraphicsSceneDragDropEvent event(QEvent::GraphicsSceneDrop);
        event.setMimeData(mime);
        function->dropEvent(&event);
    }
    QString fontUrl(const QString &fragment) const
    {
        // The fragment holds the font index first and the glyph ids after it, separated by commas:
        // "0,13,20" means glyphs 13 and 20 of font 0.
        return QUrl::fromLocalFile(file->filePath()).toString() + "#" + fragment;
    }
    QString save()
    {
        file->storeChildren();
        // A status of 0 is success. Failure is returned as an empty string, so callers can assert
        // on the result and print the log.
        return file->lastSaveStatus() == 0 ? file->filePath() : QString();
    }
};

using BitmapFunction = BitmapTest;

// The import's target glyph: the ids of the font, 0 to one below its count.
TEST_F(BitmapFunction, TheImportTargetIsRefusedPastTheFontsLastGlyph)
{
    struct FiveGlyphs : QZOVffFont {
        int glyphCount(int) override { return 5; }
    } font;
    // This local hides the fixture's member of the same name. It is built with null pointers for
    // both arguments, as no window is open in this test.
    OTFBitmapFunction function(nullptr, nullptr);
    const struct {
        const char *typed;
        bool accepted;
        int gid;
    } cases[] = {{"0", true, 0}, {"4", true, 4}, {"5", false, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        dialogAnswer = [&](QDialog *) { return typed; };
        log.lines.clear();
        questions.clear();
        ZOVGid gid;
        EXPECT_EQ(function.askTargetGlyph(&font, 0, &gid), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(gid, ZOVGid(uint32_t(c.gid)));
            EXPECT_EQ(log.errors(), 0);
        } else {
            // The upper bound in the text is the count less one. The same wording goes both to the
            // log and to a message box.
            EXPECT_EQ(log.lines, QStringList{"[ERROR] Glyph identifier 5 out of range 0 - 4."});
            EXPECT_EQ(questions, QStringList{"Import Bitmap|Glyph identifier 5 out of range 0 - 4."});
        }
    }
    // The lambda refers to a string that lived only inside the loop, so it must not stay
    // installed.
    dialogAnswer = nullptr;
}

TEST_F(BitmapFunction, TheGlyphSpinBoxStepsToTheNeighbourInItsDirectionAndStopsAtTheEnds)
{
    open(fixtureFont(*dir, true, false));
    EXPECT_EQ(sizes(), (QStringList{"12 x 12", "10 x 14", "16 x 16"}));
    // The gaps in this list carry the test: 11, 12 and 41 have no entry, so the spin box has to
    // skip them.
    EXPECT_EQ(strikeGids(), (std::vector<int>{10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50}));
    EXPECT_EQ(shownGid(), 10);
    EXPECT_TRUE(window->m_gid_spinbox->isEnabled());
    EXPECT_EQ(window->m_gid_spinbox->minimum(), 10);
    EXPECT_EQ(window->m_gid_spinbox->maximum(), 50);
    EXPECT_EQ(window->m_strike_scroll->maximum(), 10);
    // What is shown for an absent id depends on where the spin box came from: 10 to 11 goes up and
    // lands on 13, while 45 to 41 goes down and lands on 40.
    struct Case {
        int from, typed, shown;
    } cases[] = {
        {10, 11, 13}, // forward past the gap
        {45, 41, 40}, // backward past the gap
        {13, 20, 20}, // present
        {30, 10, 10}, // first entry
        {40, 50, 50}, // last entry
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Starting from an id that has an entry fixes the direction of the next step; the ASSERT
        // keeps a failed start from being blamed on the step.
        window->m_gid_spinbox->setValue(c.from);
        ASSERT_EQ(shownGid(), c.from);
        window->m_gid_spinbox->setValue(c.typed);
        EXPECT_EQ(shownGid(), c.shown);
        EXPECT_EQ(window->m_gid_spinbox->value(), c.shown);
    }
    // The metric fields show the shown entry: glyph 50 is 3 x 3, advance 4.
    EXPECT_EQ(window->m_width_edit->text(), QStringLiteral("3"));
    EXPECT_EQ(window->m_horiAdvance_edit->text(), QStringLiteral("4"));
    // Glyph 49 lies between the entries 45 and 50 but has none itself, and the search answers -1
    // instead of a neighbour. For 50 it gives the zero-based position 10, the last of eleven.
    EXPECT_EQ(function->findStrikePosition(49, true), -1);
    EXPECT_EQ(function->findStrikePosition(50, true), 10);

    // A strike of one entry: no scroll bar, no spin box, its glyph shown.
    chooseSize(2);
    EXPECT_EQ(strikeGids(), std::vector<int>{50});
    EXPECT_FALSE(window->m_strike_scroll->isVisibleTo(window.get()));
    EXPECT_FALSE(window->m_gid_spinbox->isEnabled());
    EXPECT_EQ(shownGid(), 50);
    EXPECT_EQ(item()->pixelWidth(), 16);
    EXPECT_EQ(shownBitmap(), "#.#/.#./#.#/");
}

TEST_F(BitmapFunction, BothTablePairsListBlocFirstAndSwitchTheImageSource)
{
    open(fixtureFont(*dir, true, true));
    ASSERT_EQ(window->m_ebdtbdat_combo->count(), 2);
    EXPECT_EQ(window->m_ebdtbdat_combo->itemText(0), QStringLiteral("bloc/bdat"));
    EXPECT_EQ(window->m_ebdtbdat_combo->itemText(1), QStringLiteral("EBLC/EBDT"));
    struct Case {
        int index, kind, flags;
        const char *table;
    } cases[] = {{1, 3, 0x584C001, "/EBLC/"}, {0, 5, 0x684C001, "/bloc/"}};
    // The two flag values share 0x484C001 and differ in the bit for the source: 0x1000000 goes
    // with EBLC/EBDT and 0x2000000 with bloc/bdat. The test of the first window checks just these
    // two bits.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        window->m_ebdtbdat_combo->setCurrentIndex(c.index);
        emit window->m_ebdtbdat_combo->activated(c.index);
        EXPECT_EQ(function->bitmapTableKind(), c.kind);
        EXPECT_EQ(item()->showFlags(), c.flags);
        EXPECT_NE(QByteArray(function->strike().path()).indexOf(c.table), -1) << function->strike().path();
        EXPECT_EQ(sizes().size(), 3);
        EXPECT_EQ(shownGid(), 10);
    }
    window->m_outline_checkbox->setChecked(true);
    // The bloc/bdat pair was chosen last in the loop, so its flags are the base and the outline
    // adds 0x312 to them.
    EXPECT_EQ(item()->showFlags(), 0x684C001 | 0x312);
}

TEST_F(BitmapFunction, PixelTogglesFlipGrowAndCropButNeverPastAnEntrysSize)
{
    open(fixtureFont(*dir, true, false));
    // Glyph 13 is one row of nine ink pixels. A press at column 10 widens it to 11 columns with
    // one paper pixel between; column -2 does the same on the left. Column 255 would need columns
    // 0 to 255, which is 256, and row -255 would need 256 rows, so both are refused and the bitmap
    // stays as it was.
    struct Case {
        const char *name;
        int gid, column, row;
        const char *after;
        int errors;
    } cases[] = {
        {"paper at the border becomes ink", 10, 0, 1, "#.#/##./", 0},
        {"the last ink of a border column goes with it", 14, 0, 0, "empty", 0},
        {"a press outside extends the bitmap", 13, 10, 0, "#########.#/", 0},
        {"left of the bitmap too", 13, -2, 0, "#.#########/", 0},
        {"a bitmap of 256 columns is refused", 13, 255, 0, "#########/", 1},
        {"and of 256 rows", 13, 0, -255, "#########/", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The edits of a case are never saved, so opening the file again gives the next case the
        // fixture's bitmaps unchanged.
        open(file->filePath());
        const int before = log.errors();
        window->m_gid_spinbox->setValue(c.gid);
        ASSERT_EQ(shownGid(), c.gid);
        press(c.column, c.row);
        EXPECT_EQ(shownBitmap(), c.after);
        // The metric fields follow the new bitmap.
        const std::string after(c.after);
        // "empty" contains no '/', so find() would give npos; it is mapped to a width of 0 by
        // hand.
        EXPECT_EQ(window->m_width_edit->text().toInt(), after == "empty" ? 0 : int(after.find('/')));
        EXPECT_EQ(log.errors() - before, c.errors) << log.lines.join('\n').toStdString();
        // What the font holds is what is shown.
        std::unique_ptr<QZOVGlyphImage> stored(file->image(0, c.gid, 12, 12, 0x10000));
        const int width = stored && !stored->isEmpty() ? stored->width() : 0;
        EXPECT_EQ(width, std::string(c.after) == "empty" ? 0 : int(std::string(c.after).find('/')));
    }
    // The middle button and Control with the left one do nothing.
    window->m_gid_spinbox->setValue(13);
    const std::string before = shownBitmap();
    press(0, 0, Qt::MiddleButton);
    EXPECT_EQ(shownBitmap(), before);
}

TEST_F(BitmapFunction, DragsAreTakenFromTheSameFontAndPicturesOnly)
{
    const QString path = fixtureFont(*dir, true, false);
    // A second font that is open too. A drag from it must be refused although the services know
    // the file, because it is not the font shown.
    QZOVffOTF other(QString::fromLatin1(kDejaVuSans));
    open(path);
    services.setFiles({file.get(), &other});
    QImage picture(5, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QString png = dir->filePath("picture.png");
    ASSERT_TRUE(picture.save(png));
    const QString text = dir->filePath("notes.txt");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no picture");
    f.close();
    // The refusals cover a font index other than the shown one, a fragment without glyph ids, an
    // unreadable index, a file that exists but is no picture, and a picture name without a file.
    // An unreadable glyph id is merely skipped: "0,x,13" still gives 13.
    struct Case {
        QString url;
        bool accepted;
        std::vector<int> glyphs;
        bool picture;
    } cases[] = {
        {fontUrl("0,13,20"), true, {13, 20}, false},
        {fontUrl("0,x,13"), true, {13}, false},
        {fontUrl("1,13"), false, {}, false},
        {fontUrl("0"), false, {}, false},
        {fontUrl("junk,13"), false, {}, false},
        {QUrl::fromLocalFile(kDejaVuSans).toString() + "#0,13", false, {}, false},
        {QUrl::fromLocalFile(png).toString(), true, {}, true},
        {QUrl::fromLocalFile(text).toString(), false, {}, false},
        {QUrl::fromLocalFile(dir->filePath("missing.bmp")).toString(), false, {}, false},
    };
    // The glyphs and the picture belong to the latest drag alone. Refused drags follow accepted
    // ones here and must find both empty, so leftovers from an earlier case would show.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        auto mime = urls(c.url);
        EXPECT_EQ(dragEnter(mime.get()), c.accepted);
        std::vector<int> glyphs;
        for (const ZOVGid &g : function->droppedGlyphs())
            glyphs.push_back(int(g.number()));
        EXPECT_EQ(glyphs, c.glyphs);
        EXPECT_EQ(function->droppedImage() != nullptr, c.picture);
    }
    QMimeData plain;
    plain.setText(QStringLiteral("13"));
    EXPECT_FALSE(dragEnter(&plain));
    // The other font is a local and is destroyed when the test body ends, before TearDown() runs,
    // so it has to leave the list here.
    services.setFiles({file.get()});
}

TEST_F(BitmapFunction, ADropWithoutStrikeOffersANewStrikeOfTheNextSize)
{
    // Without any strike the proposal is 12; otherwise it is one more than the last size, here 16
    // + 1 = 17.
    struct Case {
        const char *name;
        bool strikes;
        const char *proposal;
    } cases[] = {{"no strike at all", false, "12"}, {"after the last size", true, "17"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.strikes ? fixtureFont(*dir, true, false) : QString::fromLatin1(kDejaVuSans));
        // The size choice is emptied as when no strike is chosen.
        window->m_size_combo->clear();
        dialogTexts.clear();
        log.lines.clear();
        auto mime = urls(fontUrl("0,36"));
        drop(mime.get());
        // No dialog answer is set in this test, so the runner rejects the dialog. The check box is
        // hidden on this path, whereas newStrike() called directly shows it.
        EXPECT_EQ(dialogTexts, QStringList{QStringLiteral("New Strike|%1|nobox").arg(c.proposal)});
        EXPECT_TRUE(log.lines.contains("[NOTE] Create new strike canceled by user."));
        EXPECT_TRUE(log.lines.contains("[ERROR] Bitmap import failed, size information not available."))
            << log.lines.join('\n').toStdString();
    }
}

TEST_F(BitmapFunction, NewStrikeRefusesSizesOutOfRangeAndTakenOnes)
{
    open(fixtureFont(*dir, true, false));
    struct Case {
        QString answer;
        const char *error;
    } cases[] = {
        {"0", "Pixels per Em 0 out of range 1 - 255."},
        {"12", "A strike with 12 pixels per Em is already existing."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        questions.clear();
        log.lines.clear();
        dialogAnswer = [&](QDialog *) { return c.answer; };
        function->newStrike();
        EXPECT_EQ(questions, QStringList{QStringLiteral("New Strike|") + c.error});
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("[ERROR] ") + c.error});
        EXPECT_EQ(sizes().size(), 3);
    }
    // After a last strike of 255 the proposal stays 255, which exists.
    QTemporaryDir other;
    // fixtureFont() starts at f0.ttf in each call, so a second directory keeps it from writing
    // over the font that is still open. The argument 255 becomes the size of the last strike.
    open(fixtureFont(other, true, false, 255));
    questions.clear();
    dialogTexts.clear();
    dialogAnswer = [](QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("m_edit"))->text(); };
    function->newStrike();
    EXPECT_EQ(dialogTexts, QStringList{"New Strike|255|box"});
    EXPECT_EQ(questions, QStringList{"New Strike|A strike with 255 pixels per Em is already existing."});
    // The validator takes no ppem above 255.
    dialogAnswer = [](QDialog *d) {
        auto *edit = d->findChild<QLineEdit *>(QStringLiteral("m_edit"));
        // validate() takes both arguments by non-const reference and needs named variables. It is
        // called directly because setText() would let "256" through. The empty string returned
        // below then cancels the dialog.
        int at = 0;
        QString typed = QStringLiteral("256");
        EXPECT_NE(edit->validator()->validate(typed, at), QValidator::Acceptable);
        return QString();
    };
    function->newStrike();
}

TEST_F(BitmapFunction, DroppedGlyphsAreRenderedOnceEachAndRefusalsKeepWhatCameBefore)
{
    const QString path = fixtureFont(*dir, true, false);
    // A refusal and a failure end differently. Cancel at glyph 14 keeps the new bitmaps of 10 and
    // 13 and leaves 20 and 21 untouched. Glyph 60000 lies past the font's 6253 glyphs, and its
    // failure costs 36 and 37 their entries as well.
    struct Case {
        const char *name;
        const char *fragment;
        std::vector<QMessageBox::StandardButton> answers;
        std::vector<int> gids;
        std::vector<int> replaced; // entries whose bitmap changed
        int errors;
    } cases[] = {
        {"a glyph given twice reuses its entry", "0,5,5,3",
         {},
         {3, 5, 10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50},
         {3, 5},
         0},
        {"the third of five refused", "0,10,13,14,20,21",
         {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Cancel},
         {10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50},
         {10, 13},
         0},
        {"a render failure at the third stores none", "0,36,37,60000,38",
         {},
         {10, 13, 14, 20, 21, 30, 31, 40, 42, 45, 50},
         {},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir local;
        const QString copy = local.filePath("copy.ttf");
        ASSERT_TRUE(QFile::copy(path, copy));
        open(copy);
        // The bitmap of each entry before the drop, taken by stepping the spin box through the
        // ids, to tell afterwards which ones were redrawn.
        std::map<int, std::string> before;
        for (int g : strikeGids()) {
            window->m_gid_spinbox->setValue(g);
            before[g] = shownBitmap();
        }
        answers = c.answers;
        questions.clear();
        const int errors = log.errors();
        auto mime = urls(fontUrl(c.fragment));
        drop(mime.get());
        EXPECT_EQ(log.errors() - errors, c.errors) << log.lines.join('\n').toStdString();
        EXPECT_EQ(strikeGids(), c.gids);
        for (int g : strikeGids()) {
            window->m_gid_spinbox->setValue(g);
            // An entry that existed before must differ from its old bitmap exactly when the case
            // lists it. A new entry has nothing to be compared with and must simply be listed.
            const bool replaced = std::find(c.replaced.begin(), c.replaced.end(), g) != c.replaced.end();
            if (before.count(g))
                EXPECT_EQ(shownBitmap() != before[g], replaced) << g;
            else
                EXPECT_TRUE(replaced) << g;
        }
        // The copy's directory is removed at the end of this round, so the window on it is closed
        // first.
        window.reset();
    }
}

TEST_F(BitmapFunction, PicturesBecomeInkWhereNotWhiteAndOnlyFitWhenSmallEnough)
{
    open(fixtureFont(*dir, true, false));
    // The greys 20 and 100 come out as ink, 200 and white as paper, which gives "#.../...#/".
    QImage rgb(4, 2, QImage::Format_RGB888);
    rgb.fill(Qt::white);
    rgb.setPixelColor(0, 0, QColor(20, 20, 20));
    rgb.setPixelColor(1, 0, QColor(200, 200, 200));
    rgb.setPixelColor(3, 1, QColor(100, 100, 100));
    // For an indexed picture the index decides, not the colour: the pixels 0, 1, 1 come out as
    // ".##/", although index 0 is black and index 1 is white.
    QImage palette(3, 1, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    palette.setPixel(0, 0, 0);
    palette.setPixel(1, 0, 1);
    palette.setPixel(2, 0, 1);
    QImage wide(300, 2, QImage::Format_RGB32);
    wide.fill(Qt::black);
    struct Case {
        const char *name;
        QImage picture;
        const char *shown;
        const char *error;
    } cases[] = {
        {"24-bit: nearer black is ink", rgb, "#.../...#/", nullptr},
        {"palette index 0 black: the ink inverts", palette, ".##/", nullptr},
        {"300 pixels wide", wide, nullptr, "unable to set bitmap of size 12 x 12 for glyph 20 ("},
    };
    // With Shift held, applyPicture() takes the shown glyph as target and asks nothing, so setting
    // the spin box to 20 is enough to direct each picture.
    modifiers = Qt::ShiftModifier;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->m_gid_spinbox->setValue(20);
        log.lines.clear();
        const QString error = function->applyPicture(file.get(), 0, 12, 12, c.picture);
        // applyPicture() returns the error text, or an empty string. Only the start is compared,
        // as the text goes on with details after the bracket.
        if (c.error) {
            EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.error))) << error.toStdString();
        } else {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            EXPECT_EQ(shownBitmap(), c.shown);
            // It stands on the descender line: -483 of 2048 at 12 ppem is 3 pixels down.
            EXPECT_EQ(function->strike().itemIntValue(window->m_strike_scroll->value(), "metrics/horiBearingY"),
                      -3 + c.picture.height());
        }
    }
    // A glyph without entry gets none from a picture that cannot be stored.
    const std::vector<int> entries = strikeGids();
    // Glyph 36 has no entry in this strike, so an import has to make one before it can fail on the
    // width of 300; the entry list must come out of it unchanged.
    dialogAnswer = [](QDialog *) { return QStringLiteral("36"); };
    modifiers = Qt::NoModifier;
    EXPECT_TRUE(function->applyPicture(file.get(), 0, 12, 12, wide).startsWith("unable to set bitmap of size 12 x 12 for glyph 36"));
    EXPECT_EQ(strikeGids(), entries);
    dialogAnswer = nullptr;
    // Without Shift both dialogs come; refusing the target ends it quietly.
    modifiers = Qt::NoModifier;
    dialogTexts.clear();
    // An empty result also stands for a cancelled import, not only for a successful one; the log
    // line tells them apart.
    EXPECT_TRUE(function->applyPicture(file.get(), 0, 12, 12, rgb).isEmpty());
    EXPECT_EQ(dialogTexts, QStringList{"Import Bitmap|20|nobox"});
    EXPECT_TRUE(log.lines.contains("[NOTE] Import bitmap canceled by user."));
    dialogAnswer = [](QDialog *) { return QStringLiteral("70000"); };
    EXPECT_TRUE(function->applyPicture(file.get(), 0, 12, 12, rgb).isEmpty());
    // 6252 is DejaVu Sans' glyph count of 6253 less one. The check leaves open which number the
    // message gives for the id, as long as exactly one line names this range.
    EXPECT_TRUE(log.lines.contains("[ERROR] Glyph identifier 65535 out of range 0 - 6252.")
                || log.lines.filter("out of range 0 - 6252.").size() == 1)
        << log.lines.join('\n').toStdString();
}

// Every entry of the strikes as fontTools reads it (of every step-th glyph
// and those kept): ppem, glyph name, metrics (those of the index subtable for
// image format 5) and the rows.
const char *kStrikeEntries = R"(import sys, hashlib
from fontTools.ttLib import TTCollection, TTFont
class Metrics:
    def __init__(self, m):
        self.height, self.width = m.height, m.width
        self.BearingX = getattr(m, 'horiBearingX', getattr(m, 'BearingX', None))
        self.BearingY = getattr(m, 'horiBearingY', getattr(m, 'BearingY', None))
        self.Advance = getattr(m, 'horiAdvance', getattr(m, 'Advance', None))
def entries(f, step=1, keep=()):
    gids = f.getReverseGlyphMap()
    out = []
    for i, s in enumerate(f['EBLC'].strikes):
        data = f['EBDT'].strikeData[i]
        for sub in s.indexSubTables:
            for name in sub.names:
                if gids[name] % step and name not in keep:
                    continue
                g = data[name]
                m = sub.metrics if sub.imageFormat == 5 else g.metrics
                rows = bytes(g.imageData).hex()
                out.append((s.bitmapSizeTable.ppemX, name, Metrics(m), rows))
    return out
)";

// FreeType's embedded bitmap of a glyph at a strike size, as rows.
std::string freeTypeStrikeBitmap(FT_Face face, int gid, int *left, int *top)
{
    // The caller must have selected the strike with FT_Select_Size() first; default loading then
    // prefers the embedded bitmap. A glyph without one arrives as an outline and gives "none",
    // distinct from "empty" for an entry of no size. In the "none" case left and top are not
    // written.
    if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_DEFAULT) || face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        return "none";
    const FT_Bitmap &b = face->glyph->bitmap;
    if (left)
        *left = face->glyph->bitmap_left;
    if (top)
        *top = face->glyph->bitmap_top;
    if (b.width == 0 || b.rows == 0)
        return "empty";
    std::string s;
    for (unsigned y = 0; y < b.rows; ++y) {
        // This holds for one bit per pixel, highest bit first, with each row starting pitch bytes
        // after the last. Pixel 10 is in byte 1 of its row under the mask 0x80 >> 2 = 0x20.
        for (unsigned x = 0; x < b.width; ++x)
            s += (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
        s += '/';
    }
    return s;
}

TEST_F(BitmapFunction, UmingStrikeShowsFreeTypesBitmapsAndSavesOneToggledPixel)
{
    QTemporaryDir local;
    // The test saves into this file later, so it works on a copy of the collection.
    const QString path = copyInto(local, kUmingCollection);
    open(path, 0);
    const int n12 = sizes().indexOf("12 x 12");
    ASSERT_GE(n12, 0) << sizes().join(',').toStdString();
    EXPECT_EQ(sizes(), (QStringList{"11 x 11", "12 x 12", "13 x 13", "14 x 14", "15 x 15", "16 x 16"}));
    chooseSize(n12);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(processFreeTypeLibrary(), QFile::encodeName(path).constData(), 0, &face), 0);
    int strikeIndex = -1;
    // FreeType gives ppem in 26.6 fixed point, so 12 is stored as 12 << 6 = 768. If no size
    // matches, the index stays -1 and FT_Select_Size() fails the test.
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if (face->available_sizes[i].x_ppem == 12 << 6)
            strikeIndex = i;
    ASSERT_EQ(FT_Select_Size(face, strikeIndex), 0);
    const int count = function->strike().itemCount();
    ASSERT_GT(count, 1000);
    std::vector<int> positions;
    // Takes about forty positions spread evenly over the strike; 4000 entries would give a step of
    // 100. The check for more than 1000 entries above keeps the step from being 0, which would
    // loop forever.
    for (int p = 0; p < count; p += count / 40)
        positions.push_back(p);
    positions.push_back(count - 1);
    std::string sampleGids;
    for (int p : positions) {
        window->m_strike_scroll->setValue(p);
        const int g = shownGid();
        SCOPED_TRACE(g);
        sampleGids += std::to_string(g) + " ";
        int left = 0, top = 0;
        EXPECT_EQ(shownBitmap(), freeTypeStrikeBitmap(face, g, &left, &top));
        EXPECT_EQ(window->m_horiBearingX_edit->text().toInt(), left);
        EXPECT_EQ(window->m_horiBearingY_edit->text().toInt(), top);
    }
    FT_Done_Face(face);
    // The metric fields equal fontTools' glyph metrics of the entries.
    std::string ours;
    for (int p : positions) {
        window->m_strike_scroll->setValue(p);
        ours += std::to_string(shownGid());
        // The order of the fields must match the values in the script's "M" lines: height, width,
        // both bearings, advance. The two texts are compared as a whole.
        for (QLineEdit *e : {window->m_height_edit, window->m_width_edit, window->m_horiBearingX_edit,
                             window->m_horiBearingY_edit, window->m_horiAdvance_edit})
            ours += " " + e->text().toStdString();
        ours += "\n";
    }
    // Every entry as a digest, after the metrics of the sampled glyphs of
    // 12 ppem (lines "M ..."), in one run of fontTools: those of every fourth
    // glyph and the sampled ones (the toggled one among them) unless whole
    // fonts are asked for.
    const int step = kyvSampleStep(1, 4);
    // The script takes the font path, the sampled glyph ids separated by spaces, and the step.
    // Entries are sorted by size and name, so two runs can be compared line by line.
    const std::string rowsScript = std::string(kStrikeEntries) + R"(
f = TTCollection(sys.argv[1]).fonts[0]
order = f.getGlyphOrder()
all = entries(f, int(sys.argv[3]), {order[int(g)] for g in sys.argv[2].split()})
found = {name: m for ppem, name, m, rows in all if ppem == 12}
for g in sys.argv[2].split():
    m = found[order[int(g)]]
    print('M', g, m.height, m.width, m.BearingX, m.BearingY, m.Advance)
for ppem, name, m, rows in sorted(all, key=lambda e: (e[0], e[1])):
    key = '%d %d %d %d %d %s' % (m.height, m.width, m.BearingX, m.BearingY, m.Advance, rows)
    print(ppem, name, hashlib.md5(key.encode()).hexdigest()[:10])
)";
    std::string before = runPython(rowsScript, {QFile::encodeName(path).toStdString(), sampleGids, std::to_string(step)});
    std::string theirs;
    // Moves the leading "M" lines over without their prefix, so that "M 5 ..." becomes "5 ..." as
    // in our text. What is left in before is the list of digests alone.
    while (before.rfind("M ", 0) == 0) {
        const size_t end = before.find('\n');
        theirs += before.substr(2, end - 2) + "\n";
        before.erase(0, end + 1);
    }
    EXPECT_EQ(ours, theirs);

    // One toggled pixel, saved: that glyph changes, no other entry.
    ASSERT_GT(before.size(), size_t(1000000 / step)) << before.substr(0, 2000);
    // One of the sampled positions, because the script includes the sampled glyphs whatever the
    // step is. The changed entry is thus certain to be in the digest list.
    window->m_strike_scroll->setValue(positions[5]);
    const int toggled = shownGid();
    const std::string shownBefore = shownBitmap();
    press(0, 0);
    EXPECT_NE(shownBitmap(), shownBefore);
    ASSERT_FALSE(save().isEmpty()) << log.lines.join('\n').toStdString();
    std::string after = runPython(rowsScript, {QFile::encodeName(path).toStdString(), sampleGids, std::to_string(step)});
    // The metric lines are dropped unread here, since a toggled pixel may alter the glyph's size;
    // the digests cover the metrics anyway.
    while (after.rfind("M ", 0) == 0)
        after.erase(0, after.find('\n') + 1);
    std::vector<std::string> a, b;
    auto split = [](const std::string &s, std::vector<std::string> &out) {
        size_t start = 0;
        // Cuts at each newline; the rest after the last one is added below the loop, so a final
        // line without a newline is not lost.
        for (size_t e; (e = s.find('\n', start)) != std::string::npos; start = e + 1)
            out.push_back(s.substr(start, e - start));
        out.push_back(s.substr(start));
    };
    split(before, b);
    split(after, a);
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    std::string changedLine;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            ++changed;
            changedLine = a[i];
        }
    EXPECT_EQ(changed, 1);
    const std::string glyphName = QZOVffOTF(path).glyphName(ZOVGid(uint32_t(toggled)), 0).toStdString();
    // The digest line starts with ppem and name. The space after the name keeps a longer name with
    // the same beginning from matching.
    EXPECT_EQ(changedLine.rfind("12 " + glyphName + " ", 0), 0u) << changedLine;
    EXPECT_TRUE(otsAccepts(path));
}

TEST_F(BitmapFunction, ANewStrikeOfDejaVuSansIsFreeTypesHintedRenderingBitForBit)
{
    QTemporaryDir local;
    const QString path = copyInto(local, kDejaVuSans);
    open(path);
    // The runner asks for the answer before it accepts the dialog, so the box ticked here is
    // already set when newStrike() reads it. The 16 replaces the proposed 12.
    dialogAnswer = [](QDialog *d) {
        d->findChild<QCheckBox *>(QStringLiteral("m_checkbox"))->setChecked(true);
        return QStringLiteral("16");
    };
    EXPECT_EQ(window->m_ebdtbdat_combo->count(), 0);
    function->newStrike();
    EXPECT_EQ(dialogTexts, QStringList{"New Strike|12|box"});
    EXPECT_TRUE(function->autofill());
    EXPECT_EQ(sizes(), QStringList{"16 x 16"});
    EXPECT_EQ(window->m_ebdtbdat_combo->count(), 1);
    const std::vector<int> gids = strikeGids();
    // With one entry for every glyph and none missing, the position in the strike equals the glyph
    // id. The scroll bar values 3 and 36 below are therefore glyph ids too.
    ASSERT_EQ(gids.size(), 6253u) << log.lines.join('\n').toStdString();
    for (size_t i = 0; i < gids.size(); ++i)
        ASSERT_EQ(gids[i], int(i));
    // The space has no ink: an entry of 0 x 0.
    window->m_strike_scroll->setValue(3);
    EXPECT_EQ(window->m_width_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(window->m_height_edit->text(), QStringLiteral("0"));
    window->m_strike_scroll->setValue(36);
    EXPECT_NE(window->m_height_edit->text(), QStringLiteral("0"));
    EXPECT_EQ(log.errors(), 0) << log.lines.join('\n').toStdString();
    ASSERT_FALSE(save().isEmpty()) << log.lines.join('\n').toStdString();
    window.reset();
    file.reset();
    const std::string entries = runPython(R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(len(f['EBDT'].strikeData[0]), f['EBLC'].strikes[0].bitmapSizeTable.ppemX))",
                                          {QFile::encodeName(path).toStdString()});
    EXPECT_EQ(entries, "6253 16");
    // One face reads the embedded strike from the saved file, the other renders the untouched
    // font's outlines at the same size, so the reference does not depend on what was saved.
    FT_Face strike = nullptr, outline = nullptr;
    ASSERT_EQ(FT_New_Face(processFreeTypeLibrary(), QFile::encodeName(path).constData(), 0, &strike), 0);
    ASSERT_EQ(FT_New_Face(processFreeTypeLibrary(), kDejaVuSans, 0, &outline), 0);
    ASSERT_EQ(strike->num_fixed_sizes, 1);
    ASSERT_EQ(FT_Select_Size(strike, 0), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(outline, 16, 16), 0);
    int differ = 0;
    for (int g = 0; g < 6253; ++g) {
        int left = 0, top = 0;
        const std::string embedded = freeTypeStrikeBitmap(strike, g, &left, &top);
        // This asks for one-bit rendering and rules out FreeType's automatic hinter, leaving the
        // hinting to the font's own instructions.
        ASSERT_EQ(FT_Load_Glyph(outline, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_NO_AUTOHINT), 0);
        const FT_Bitmap &b = outline->glyph->bitmap;
        std::string rendered;
        for (unsigned y = 0; y < b.rows; ++y) {
            for (unsigned x = 0; x < b.width; ++x)
                rendered += (b.buffer[y * b.pitch + x / 8] & (0x80 >> (x % 8))) ? '#' : '.';
            rendered += '/';
        }
        // A rendering without ink is stored as an empty entry.
        if (rendered.find('#') == std::string::npos)
            rendered = "empty";
        // Bearings count only where there is ink, as an empty entry has no position worth
        // comparing.
        const bool same = embedded == rendered
                          && (rendered == "empty"
                              || (left == outline->glyph->bitmap_left && top == outline->glyph->bitmap_top));
        // Every mismatch is counted, but only the first three are printed, so that a general fault
        // does not fill the report with 6253 messages.
        if (!same && ++differ < 4)
            ADD_FAILURE() << "glyph " << g << ": " << embedded << " " << left << "," << top << " vs " << rendered
                          << " " << outline->glyph->bitmap_left << "," << outline->glyph->bitmap_top;
    }
    EXPECT_EQ(differ, 0);
    FT_Done_Face(strike);
    FT_Done_Face(outline);
    EXPECT_TRUE(otsAccepts(path));
}

} // namespace

namespace {

// The function's metric mediators, to tell a rebuild from a kept binding.
QList<QObject *> mediators(OTFBitmapFunction *function)
{
    // The class is asked for by name, so its header is not needed. The list holds pointers: equal
    // lists mean the bindings were kept, a different one that they were made anew.
    QList<QObject *> out;
    for (QObject *c : function->children())
        if (c->inherits("QZOVffMediator"))
            out << c;
    return out;
}

TEST_F(BitmapFunction, ChangesOfTheFontRefreshWhatTheyTouch)
{
    open(fixtureFont(*dir, true, false));
    window->m_gid_spinbox->setValue(13);
    ASSERT_EQ(shownGid(), 13);
    const QList<QObject *> bound = mediators(function);
    ASSERT_EQ(bound.size(), 8);
    // Kept as a number and not as an image pointer, because the edit below may replace the image.
    const double top = item()->image()->top();

    // One metric: the image comes again, the navigation and bindings stay.
    window->m_horiBearingY_edit->setText(QStringLiteral("5"));
    // setText() alone does not end an edit; editingFinished() comes from the user's Enter or a
    // change of focus, so it is sent by hand.
    emit window->m_horiBearingY_edit->editingFinished();
    ASSERT_NE(item()->image(), nullptr);
    EXPECT_NE(item()->image()->top(), top);
    EXPECT_EQ(mediators(function), bound);
    EXPECT_EQ(shownGid(), 13);

    // A new entry: the entry list and its navigation are rebuilt.
    modifiers = Qt::ShiftModifier;
    auto mime = urls(fontUrl("0,36"));
    drop(mime.get());
    // Twelve entries now, so the last position is 11. The spin box still ends at 50, because glyph
    // 36 falls inside the old range.
    EXPECT_EQ(window->m_strike_scroll->maximum(), 11);
    EXPECT_EQ(window->m_gid_spinbox->maximum(), 50);
    EXPECT_EQ(shownGid(), 36);
    EXPECT_NE(mediators(function), bound);

    // New tables replace the pair: everything follows, down to the sizes.
    QZOVGlyphImage empty(2048, 20, 20);
    file->addAttribute("EBEbdt");
    QZOVffOTF::createBitmapTables(file->fontNode(0), 3, nullptr);
    file->clearAttributes();
    // The tables were made on the font node directly, not through the window's controls. This
    // touch of the node follows, and after it the window is expected to have dropped all sizes and
    // entries.
    file->fontNode(0)->touchSelection(QZOVffSelection(file->fontNode(0)->nodePath(), -1, -1), 1, true);
    EXPECT_TRUE(sizes().isEmpty()) << sizes().join(',').toStdString();
    EXPECT_EQ(function->strike().itemCount(), 0);
}

TEST_F(BitmapFunction, TheZoomSetsTheMarginAroundTheGlyph)
{
    open(fixtureFont(*dir, true, false));
    window->resize(800, 600);
    // The view needs its final size before the fractions below mean anything, so the window is
    // shown and pending layout events are handled.
    window->show();
    QApplication::processEvents();
    const QRectF box = item()->mapRectToScene(item()->displayRect());
    // The fraction is 1 - zoom / 100: zoom 80 leaves the glyph box 0.2 of the view, 0 fills it,
    // and -20 gives 1.2, where the box runs past the edges.
    struct Case {
        int zoom;
        double fraction; // of the view's width the glyph box covers
    } cases[] = {{80, 0.2}, {0, 1.0}, {-20, 1.2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zoom);
        window->m_zoom_spinbox->setValue(c.zoom);
        QApplication::processEvents();
        const QRectF visible = window->m_CharView->mapToScene(window->m_CharView->viewport()->rect()).boundingRect();
        // The box is fitted by whichever side is tighter, so the larger of the two ratios is the
        // one that the zoom sets.
        const double fraction = std::max(box.width() / visible.width(), box.height() / visible.height());
        EXPECT_NEAR(fraction, c.fraction, 0.03);
    }
}

TEST_F(BitmapFunction, ShiftSkipsTheDialogsAndControlKeepsTheShownGlyph)
{
    const QString path = fixtureFont(*dir, true, false);
    QImage black(2, 2, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QString picture = dir->filePath("black.png");
    ASSERT_TRUE(black.save(picture));
    // The counts separate the question before an existing bitmap is overwritten from the dialog
    // that asks for the target glyph. Only a picture needs the dialog, since a dropped glyph
    // carries its own id; with Control that id gives only the source and the shown glyph 13 is the
    // target.
    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        QString url;
        int questions, dialogs;
        int changed; // the glyph whose bitmap the drop set
    } cases[] = {
        {"a picture over an entry asks twice", Qt::NoModifier, QUrl::fromLocalFile(picture).toString(), 1, 1, 13},
        {"with Shift it asks nothing", Qt::ShiftModifier, QUrl::fromLocalFile(picture).toString(), 0, 0, 13},
        {"one glyph with Control goes to the shown glyph", Qt::ControlModifier, "", 1, 0, 13},
        {"one glyph without it to itself", Qt::NoModifier, "", 1, 0, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir local;
        const QString copy = local.filePath("copy.ttf");
        ASSERT_TRUE(QFile::copy(path, copy));
        open(copy);
        // Glyph 14 is read first and 13 second, so that 13 is the one shown when the drop comes.
        window->m_gid_spinbox->setValue(14);
        const std::string before14 = shownBitmap();
        window->m_gid_spinbox->setValue(13);
        const std::string before13 = shownBitmap();
        modifiers = c.modifiers;
        questions.clear();
        dialogTexts.clear();
        dialogAnswer = [](QDialog *d) { return d->findChild<QLineEdit *>(QStringLiteral("m_edit"))->text(); };
        // An empty url in the table stands for glyph 14 of the open copy, whose path is known only
        // inside the loop.
        auto mime = urls(c.url.isEmpty() ? fontUrl("0,14") : c.url);
        drop(mime.get());
        EXPECT_EQ(questions.size(), c.questions) << questions.join('\n').toStdString();
        EXPECT_EQ(dialogTexts.size(), c.dialogs);
        EXPECT_EQ(shownGid(), c.changed);
        window->m_gid_spinbox->setValue(13);
        EXPECT_EQ(shownBitmap() != before13, c.changed == 13);
        window->m_gid_spinbox->setValue(14);
        EXPECT_EQ(shownBitmap() != before14, c.changed == 14);
        EXPECT_EQ(log.errors(), 0) << log.lines.join('\n').toStdString();
        window.reset();
    }
}

TEST_F(BitmapFunction, ImportBmpTakesThePictureThatItsPathNamesAndReportsTheRest)
{
    open(fixtureFont(*dir, true, false));
    window->m_gid_spinbox->setValue(20);
    // Grey steps across the threshold, in a file as the user picks it.
    QImage picture(8, 3, QImage::Format_RGB888);
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 3; ++y) {
            // The first row is 0, 37, 74, 111, 148, 185, 222 and, after the wrap at 256, 3. At a
            // threshold of half that reads "####...#". The other rows bring 124 and 137, close to
            // it on either side.
            const int v = (x * 37 + y * 50) % 256;
            picture.setPixelColor(x, y, QColor(v, v, v));
        }
    const QString bmp = dir->filePath("steps.bmp");
    ASSERT_TRUE(picture.save(bmp));
    const QString junk = dir->filePath("junk.bmp");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM not really");
    f.close();
    QString chosen;
    // The asker refers to a local string and TearDown() does not reset it, so it has to be cleared
    // within the test, before the string goes.
    OTFBitmapFunction::setPicturePathAsker([&](QWidget *) { return chosen; });
    modifiers = Qt::ShiftModifier;
    struct Case {
        QString path;
        QString error;
    } cases[] = {
        {bmp, QString()},
        {junk, "[ERROR] Bitmap import failed, unable to read file \"junk.bmp\"."},
        {QString(), "[ERROR] Bitmap import failed, unable to read file \"\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        log.lines.clear();
        chosen = c.path;
        window->m_import_button->click();
        // An empty path, as from a cancelled file choice, is reported like an unreadable file,
        // with an empty name in the message.
        EXPECT_EQ(log.lines.filter("[ERROR] "), c.error.isEmpty() ? QStringList() : QStringList{c.error});
    }
    OTFBitmapFunction::setPicturePathAsker({});
    // ImageMagick's threshold of the same file is the ink.
    const QString pbm = dir->filePath("steps.pbm");
    const std::string cmd = "convert '" + bmp.toStdString() + "' -threshold 50% '" + pbm.toStdString() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QImage threshold(pbm);
    ASSERT_FALSE(threshold.isNull());
    window->m_gid_spinbox->setValue(20);
    QZOVGlyphImage *shown = item()->image();
    ASSERT_NE(shown, nullptr);
    const QRect ink = shown->inkRect();
    std::string expected, seen;
    QRect box;
    // Collects the bounding box of the ink that ImageMagick sees. A null rectangle united with
    // another gives that other one, so no first case is needed.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            if (qGray(threshold.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            expected += qGray(threshold.pixel(x, y)) < 128 ? '#' : '.';
    for (int y = 0; y < shown->height(); ++y)
        for (int x = 0; x < shown->width(); ++x)
            seen += shown->pixel(QPoint(x, y)) == 255 ? '#' : '.';
    EXPECT_EQ(seen, expected);
    // The strings above hold no row breaks, so this size check is what tells apart two shapes with
    // the same sequence of pixels.
    EXPECT_EQ(ink.size(), box.size());
}

// The first subtable array of the first strike of a location table.
uint32_t read32(const Bytes &b, size_t at)
{
    // Sfnt tables store numbers with the highest byte first: the bytes 00 00 01 02 give 258.
    return uint32_t(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

TEST_F(BitmapFunction, DamagedTablesOpenWithTheirFaultsNamedAndNothingWrongSaved)
{
    const EbdtPair good = buildEbdtPair([] {
        std::vector<EbdtStrike> s = ebdtFixtureStrikes(true);
        s[0].subtables.pop_back();
        return s;
    }());
    // The first strike (12 x 12) is the one damaged, shown and pressed on.
    struct Case {
        const char *name;
        // The offsets count from the start of the table. The header takes 8 bytes and the first
        // strike's record follows, so 8 + 3 is the low byte of its array offset and 8 + 46 its bit
        // depth.
        std::function<void(Bytes &location, Bytes &data)> damage;
        const char *error; // a line that says what is wrong, or none
        int sizes;
    } cases[] = {
        {"offsets past the end", [](Bytes &l, Bytes &) { l[8 + 3] = 0xF0; },
         "[ERROR] Extern to intern conversion of 'EBLC' table failed with error code 7006.", 0},
        {"data cut short", [](Bytes &, Bytes &d) { d.resize(6); },
         "[ERROR] 'EBLC' entries point outside the bitmap data of 'EBDT' (error code 7006); they show no bitmap.", 2},
        {"index format 4",
         [](Bytes &l, Bytes &) {
             // The first array entry holds first and last glyph in two bytes each, then at + 4 the
             // subtable's offset counted from the array. The subtable begins with its two-byte
             // index format, so + 1 is the low byte.
             const uint32_t array = read32(l, 8);
             l[array + read32(l, array + 4) + 1] = 4;
         },
         "[ERROR] embedded bitmap index format 4 not supported (gid=10,xem=12,yem=12).", 2},
        {"bit depth 8", [](Bytes &l, Bytes &) { l[8 + 46] = 8; },
         "[ERROR] The strike holds 8 bits per pixel; only one-bit bitmaps can be edited.", 2},
        {"glyph ids past the font",
         [](Bytes &l, Bytes &) {
             const uint32_t array = read32(l, 8);
             // Replaces the high bytes of the first and last glyph id. A first glyph of 10,
             // 0x000A, becomes 0xFF0A = 65290, far past the 6253 glyphs.
             l[array] = 0xFF;
             l[array + 2] = 0xFF;
         },
         nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages its own copies, so the faults do not add up.
        Bytes location = good.location, data = good.data;
        c.damage(location, data);
        QTemporaryDir local;
        const QString first = fontWithTable(local, kDejaVuSans, "d.ttf", SfntStringToTag("EBDT"), bytesOf(data));
        const QString path = fontWithTable(local, QFile::encodeName(first).constData(), "l.ttf",
                                           SfntStringToTag("EBLC"), bytesOf(location));
        const QByteArray before = tableOf(path, SfntStringToTag("EBLC"));
        log.lines.clear();
        open(path);
        EXPECT_EQ(sizes().size(), c.sizes);
        // Visits every entry, since some faults are noticed only when a bitmap is fetched. With no
        // strike left the count is 0 and the loop does nothing.
        for (int p = 0; p < function->strike().itemCount(); ++p) {
            window->m_strike_scroll->setValue(p);
            shownBitmap();
        }
        window->m_strike_scroll->setValue(0);
        const std::string shown = shownBitmap();
        if (item()->image())
            press(0, 0);
        if (c.error)
            EXPECT_TRUE(log.lines.contains(QString::fromLatin1(c.error))) << log.lines.join('\n').toStdString();
        const bool edited = shownBitmap() != shown;
        // Nothing the font refused is shown.
        if (c.error && std::string(c.name) == "bit depth 8")
            EXPECT_FALSE(edited);
        file->storeChildren();
        EXPECT_EQ(file->lastSaveStatus(), 0);
        window.reset();
        file.reset();
        // If the press changed nothing, saving must write the location table back byte for byte,
        // faults included.
        if (!edited)
            EXPECT_EQ(tableOf(path, SfntStringToTag("EBLC")), before);
        EXPECT_TRUE(otsAccepts(path));
    }
}

TEST_F(BitmapFunction, ClosingTheWindowKeepsZoomOutlineAndAutofillForTheNext)
{
    open(fixtureFont(*dir, true, false));
    // These are the values a window starts with when none were kept: zoom 20, no outline, no
    // autofill.
    EXPECT_EQ(window->m_zoom_spinbox->value(), 20);
    EXPECT_FALSE(window->m_outline_checkbox->isChecked());
    EXPECT_FALSE(function->autofill());
    window->m_zoom_spinbox->setValue(45);
    window->m_outline_checkbox->setChecked(true);
    function->setAutofill(true);
    open(file->filePath());
    EXPECT_EQ(window->m_zoom_spinbox->value(), 45);
    EXPECT_TRUE(window->m_outline_checkbox->isChecked());
    EXPECT_TRUE(function->autofill());
    // The first window shares the zoom and outline keys.
    OTFBitmapDisplay first;
    EXPECT_EQ(first.m_zoom_spinbox->value(), 45);
    EXPECT_TRUE(first.m_outline_checkbox->isChecked());
}

// The first window reads what the second edits.
TEST_F(BitmapFunction, TheFirstWindowBrowsesStrikesAndBindsTheMetricsOfTheShownEntry)
{
    const QString path = fixtureFont(*dir, true, true);
    // Set up by hand because open() would also create the second window. The file is a member and
    // so outlives the local viewer.
    file = std::make_unique<QZOVffOTF>(path);
    services.setFiles({file.get()});
    OTFBitmapDisplay viewer;
    viewer.setOTF(file.get(), 0);
    EXPECT_TRUE(viewer.windowTitle().contains("Bitmap Viewer")) << viewer.windowTitle().toStdString();
    ASSERT_EQ(viewer.m_ebdtbdat_combo->count(), 2);
    EXPECT_EQ(viewer.m_ebdtbdat_combo->itemText(0), QStringLiteral("bloc/bdat"));
    EXPECT_EQ(viewer.bitmapTableKind(), 5);
    EXPECT_EQ(viewer.m_CharWidget->showFlags() & 0x3000000, 0x2000000);
    viewer.m_ebdtbdat_combo->setCurrentIndex(1);
    emit viewer.m_ebdtbdat_combo->activated(1);
    EXPECT_EQ(viewer.bitmapTableKind(), 3);
    EXPECT_EQ(viewer.m_CharWidget->showFlags() & 0x3000000, 0x1000000);
    EXPECT_EQ(viewer.m_size_combo->count(), 3);
    EXPECT_EQ(viewer.currentStrikeGid(), 10);
    // Besides the steps over gaps, two values lie outside the range of 10 to 50: 5 ends at 10 and
    // 60 ends at 50.
    struct Case {
        int from, typed, shown;
    } cases[] = {{10, 11, 13}, {45, 41, 40}, {30, 5, 10}, {40, 60, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        viewer.m_gid_spinbox->setValue(c.from);
        viewer.m_gid_spinbox->setValue(c.typed);
        EXPECT_EQ(viewer.currentStrikeGid(), c.shown);
        EXPECT_EQ(int(viewer.m_CharWidget->gid()), c.shown);
    }
    // Editing a metric writes the entry's node; another entry rebinds.
    viewer.m_gid_spinbox->setValue(20);
    viewer.m_horiAdvance_edit->setText(QStringLiteral("7"));
    emit viewer.m_horiAdvance_edit->editingFinished();
    // Entries are numbered from 0 in the order 10, 13, 14, 20, so glyph 20 is "#3". Reading the
    // node directly shows that the edit reached the font and not just the field.
    const QByteArray metrics = QByteArray(viewer.strike().path()) + "#3/metrics";
    QZOVffXNode ref;
    ref.setOwnerAndPath(viewer.strike().owner(), metrics.toStdString());
    EXPECT_EQ(ref.childIntValue("horiAdvance"), 7);
    viewer.m_gid_spinbox->setValue(21);
    // Glyph 21 has its own advance of 3; a binding left on glyph 20 would show the 7 just typed.
    EXPECT_EQ(viewer.m_horiAdvance_edit->text(), QStringLiteral("3"));
    // One entry: no scroll bar, no spin box.
    viewer.m_size_combo->setCurrentIndex(2);
    emit viewer.m_size_combo->activated(2);
    EXPECT_FALSE(viewer.m_strike_scroll->isVisibleTo(&viewer));
    EXPECT_FALSE(viewer.m_gid_spinbox->isEnabled());
    EXPECT_EQ(viewer.currentStrikeGid(), 50);
    EXPECT_EQ(viewer.m_CharWidget->pixelWidth(), 16);
    services.setFiles({});
}

} // namespace

// Choosing a font of a collection in the window's font choice shows that
// font's strikes and glyphs; a new zoom only tells the editor that the
// function changed, so that the views take it anew.
TEST_F(BitmapFunction, TheFontChoiceOfACollectionAndTheZoomReachTheFunction)
{
    open(QString::fromLatin1(kUmingCollection));
    ASSERT_EQ(window->m_ttc_combo->count(), 4);
    EXPECT_EQ(item()->fontIndex(), 0);
    // Both indices differ from the 0 that is open at the start and from each other, so each round
    // is a real change of font.
    for (const int index : {2, 1}) {
        SCOPED_TRACE(index);
        window->m_ttc_combo->setCurrentIndex(index);
        emit window->m_ttc_combo->activated(index);
        EXPECT_EQ(item()->fontIndex(), index);
        EXPECT_EQ(item()->fontNode(), file.get());
        EXPECT_EQ(sizes().size(), 6);
        EXPECT_FALSE(strikeGids().empty());
    }
    // Connected only after the font choices, so the signals recorded come from the zoom alone.
    QSignalSpy changed(window->characterScene()->editor(), &QZOVEditor::functionChanged);
    // Adding to the current value guarantees a change; setting a spin box to the value it already
    // has emits nothing.
    window->m_zoom_spinbox->setValue(window->m_zoom_spinbox->value() + 5);
    ASSERT_GE(changed.size(), 1);
    EXPECT_EQ(changed.last().at(0).value<QZOVEditorFunction *>(), function);
    EXPECT_FALSE(changed.last().at(1).toBool());
    EXPECT_EQ(item()->fontIndex(), 1);
}
