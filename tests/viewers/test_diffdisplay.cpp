/*
 * Opens writable copies of real fonts, binds the table comparator window to one of them and reads
 * back its tabs, combos, cell texts and colours. The fixture owns the open files, while the shared
 * services.files list holds plain pointers to them; its open and close change both and announce
 * the list through setFiles, which the windows follow. The bound font has the first column, the
 * other fonts follow in file order and the description comes last. Some tests change the list or
 * destroy a file by hand, to look at the window between the two steps.
 */
#include "viewerfixtures.h"
#include "difffixtures.h"
#include "fontcopies.h"
#include "fonttoolsxml.h"
#include "nodefixtures.h"
#include "otfdiffdisplay.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "qzovsettings.h"
#include "realfonts.h"

#include <QBrush>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

#include <memory>
#include <string>

namespace {

const uint32_t tagName = 0x6E616D65;

// The comparator over real fonts: the font dictionary for the tab and row
// texts, a folder of writable copies, and the files the test keeps open.
struct DiffDisplayTest : ViewerTest {
    std::unique_ptr<QZOVffOTFNodeDict> dict;
    QZOVffNodeDictionary *previous = nullptr;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QZOVffOTF>> opened;

    void SetUp() override
    {
        ViewerTest::SetUp();
        dict = std::make_unique<QZOVffOTFNodeDict>();
        previous = nodeDictionary;
        nodeDictionary = dict.get();
    }
    void TearDown() override
    {
        // Order matters: the list drops its pointers before the files are destroyed, the files go
        // while their dictionary is still installed, and nodeDictionary is set back before the
        // dictionary it pointed to is deleted.
        services.files.clear();
        opened.clear();
        nodeDictionary = previous;
        dict.reset();
        ViewerTest::TearDown();
    }

    QString copyOf(const char *source, const char *name) { return writableCopy(dir, source, name); }
    // A copy of LiberationMono without the table.
    QString withoutTable(uint32_t tag, const char *name)
    {
        // The table is removed from the font in memory and the result written under a new path, so
        // the source font stays as it is. A read or write error fails the test but does not end
        // this function.
        SfntFont *font = nullptr;
        EXPECT_EQ(SfntRead(&font, kLiberationMono), 0);
        SfntRemoveTable(font, tag);
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_EQ(SfntWrite(font, QFile::encodeName(path).constData()), 0);
        SfntClose(&font);
        return path;
    }
    // hhea's bytes make a valid 'vhea' of the same layout.
    QString withVhea(const char *name)
    {
        return fontWithTable(dir, kLiberationMono, name, tagVhea,
                             tableOf(QString::fromLatin1(kLiberationMono), tagHhea));
    }
    // Opens the files in this order and tells the windows.
    QList<QZOVffOTF *> open(const QStringList &paths)
    {
        QList<QZOVffOTF *> files;
        for (const QString &path : paths) {
            opened.push_back(std::make_unique<QZOVffOTF>(path));
            // The pointer stays good when opened grows, because the vector moves the unique_ptr
            // and not the file.
            files << opened.back().get();
        }
        // New files go after those already open, and setFiles runs once for the batch. Just the
        // new ones are returned.
        QList<QZOVffFile *> all = services.files;
        for (QZOVffOTF *f : files)
            all << f;
        services.setFiles(all);
        return files;
    }
    // Closes a file as the application does: gone, then the list changes.
    void close(QZOVffOTF *file)
    {
        // Taken out of the list before the object goes, so the list holds no pointer to a
        // destroyed file. The last line passes the list to setFiles as it now stands, to announce
        // the removal.
        services.files.removeAll(file);
        for (auto it = opened.begin(); it != opened.end(); ++it)
            if (it->get() == file) {
                opened.erase(it);
                break;
            }
        services.setFiles(services.files);
    }
};

// The colours of every compared column of one row, as letters.
std::string rowColours(const QAbstractItemModel &model, int row)
{
    std::string out;
    // Stops before the last column, which holds descriptions: three fonts make four columns and
    // three letters.
    for (int c = 0; c + 1 < model.columnCount(); ++c)
        out += colour(model, row, c);
    return out;
}

// Finds the row by its header text and returns -1 if the table shows no such field; the tests
// check for that before they use the row.
int rowOf(const QAbstractItemModel &model, const char *name)
{
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.headerData(r, Qt::Vertical).toString() == QLatin1String(name))
            return r;
    return -1;
}

// Reads the field from font 0 of the file through a node reference of its own, so it shows the
// value in the node independently of the comparator's model.
QString headText(QZOVffOTF *file, const char *field)
{
    QZOVffXNode ref(QZOVffOTF::fontNodeOf(file, 0));
    ref.setChildPath((std::string("head/Struct/") + field).c_str());
    return ref.valueText();
}

// The file combo's entries as file names.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

TEST_F(DiffDisplayTest, EightTablesAreTabsAndOneFontGivesOneColumnBesideTheDescriptions)
{
    QZOVffOTF *only = open({copyOf(kLiberationMono, "a.ttf")}).first();
    OTFDiffDisplay display;
    EXPECT_EQ(display.displayName(), QStringLiteral("Table Comparator"));
    EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV Table Comparator"));
    ASSERT_EQ(display.m_table_tabbar->count(), OTFDiffDisplay::kTableCount);
    // A set drops duplicates, so its size equals the tab count just when no two tabs share a text.
    QSet<QString> texts;
    for (int i = 0; i < display.m_table_tabbar->count(); ++i) {
        EXPECT_FALSE(display.m_table_tabbar->tabText(i).isEmpty()) << i;
        texts.insert(display.m_table_tabbar->tabText(i));
    }
    EXPECT_EQ(texts.size(), OTFDiffDisplay::kTableCount) << "each tab names its own table";
    EXPECT_EQ(display.model().nodeCount(), 0) << "nothing is compared before a font is bound";
    EXPECT_EQ(OTFDiffDisplay::tablePath(-1), nullptr);
    EXPECT_EQ(OTFDiffDisplay::tablePath(8), nullptr);

    display.setOTF(only, 0);
    EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV Table Comparator - ") + only->filePath());
    QAbstractItemModel *model = display.m_diff_table->model();
    ASSERT_EQ(model, &display.model());
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    EXPECT_GT(model->rowCount(), 10);
    EXPECT_GE(rowOf(*model, "unitsPerEm"), 0);
    // A single font has no font to choose.
    EXPECT_TRUE(display.m_font_combo->isHidden());
    EXPECT_TRUE(display.m_font_label->isHidden());
    EXPECT_EQ(comboTexts(display.m_file_combo), QStringList{QStringLiteral("a.ttf")});
}

TEST_F(DiffDisplayTest, ColumnsAreColouredByEqualityWithTheBoundFontPerTable)
{
    const QList<QZOVffOTF *> files = open({copyOf(kLiberationMono, "mono.ttf"), withVhea("vhea.ttf"),
                                           copyOf(kFreeSerif, "serif.otf")});
    QZOVffOTF *mono = files[0], *vertical = files[1], *serif = files[2];
    // The letters follow the column order, which changes with the bound font: bound to vertical,
    // the columns are vertical, mono, serif. H marks a font without the record. In the third row
    // the bound font itself has no 'vhea', so the middle font has nothing to be compared with and
    // gets the plain window colour.
    struct Case {
        const char *what;
        QZOVffOTF *bound;
        int tab;
        const char *row;
        // One letter per column: the bound font, then the other open fonts.
        const char *colours;
    } cases[] = {
        {"equal 'head' fields", mono, 0, "magicNumber", "BGG"},
        {"the same font's copy, another font's units", mono, 0, "unitsPerEm", "BGR"},
        {"'vhea' missing in the first and last", mono, 2, "ascender", "HWH"},
        {"'vhea' missing in the others", vertical, 2, "ascender", "BHH"},
        {"'CFF ' only in the last", serif, 6, "FullName", "BHH"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OTFDiffDisplay display;
        display.setOTF(c.bound, 0);
        display.m_table_tabbar->setCurrentIndex(c.tab);
        const QAbstractItemModel &model = *display.m_diff_table->model();
        ASSERT_EQ(display.model().nodeCount(), 3);
        EXPECT_EQ(display.model().comparedNode(0)->owner(), c.bound);
        const int row = rowOf(model, c.row);
        ASSERT_GE(row, 0) << c.row;
        EXPECT_EQ(rowColours(model, row), c.colours);
    }
    // With TrueType fonts only, no compared font has the record: no rows.
    close(serif);
    OTFDiffDisplay display;
    display.setOTF(mono, 0);
    display.m_table_tabbar->setCurrentIndex(6);
    // Both fonts stay in the comparison although neither has the record; it is the rows that
    // vanish.
    EXPECT_EQ(display.model().nodeCount(), 2);
    EXPECT_EQ(display.m_diff_table->model()->rowCount(), 0);
}

TEST_F(DiffDisplayTest, AValueEditedInPlaceReachesTheNodeTurnsRedAndIsSaved)
{
    const QList<QZOVffOTF *> files = open({copyOf(kLiberationMono, "a.ttf"), copyOf(kLiberationMono, "b.ttf")});
    QZOVffOTF *a = files[0], *b = files[1];
    const QString before = headText(b, "fontRevision");
    OTFDiffDisplay display;
    display.setOTF(a, 0);
    display.show();
    display.m_table_tabbar->setCurrentIndex(0);
    QAbstractItemModel &model = *display.m_diff_table->model();
    const int revision = rowOf(model, "fontRevision");
    ASSERT_GE(revision, 0);
    // Two copies of one file start out equal in each field, so a later red cell can come from the
    // edit alone.
    for (int r = 0; r < model.rowCount(); ++r)
        ASSERT_EQ(colour(model, r, 1), 'G') << r;

    // Typed into the cell's own editor and confirmed with Return.
    const QModelIndex cell = model.index(revision, 1);
    display.m_diff_table->setCurrentIndex(cell);
    display.m_diff_table->edit(cell);
    auto *editor = display.m_diff_table->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_NE(editor->validator(), nullptr) << "the node's validator checks the text";
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3.5"));
    // A line edit with a validator acts on Return just when its text is acceptable.
    ASSERT_TRUE(editor->hasAcceptableInput());
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits through a queued call.
    QCoreApplication::processEvents();

    EXPECT_NE(headText(b, "fontRevision"), before);
    EXPECT_EQ(headText(a, "fontRevision"), before) << "only the edited column's font changes";
    EXPECT_TRUE(b->isChanged());
    EXPECT_EQ(model.data(cell).toString(), headText(b, "fontRevision"));
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(colour(model, r, 1), r == revision ? 'R' : 'G') << r;
    EXPECT_EQ(colour(model, revision, 0), 'B') << "the first column never changes colour";

    // Read-only description cells take no edit.
    EXPECT_EQ(model.flags(model.index(revision, 2)), Qt::NoItemFlags);

    const QString path = b->filePath();
    b->storeChildren();
    ASSERT_EQ(b->lastSaveStatus(), 0);
    const std::string xml = fontToolsTableXml(path.toStdString(), "head");
    // 3.5 is exact in the 16.16 fixed point of this field, 0x00038000, so the saved value reads
    // back without rounding.
    EXPECT_NE(xml.find("<fontRevision value=\"3.5\"/>"), std::string::npos) << xml;
    EXPECT_TRUE(otsAccepts(path));
}

TEST_F(DiffDisplayTest, ACollectionBoundAtOneFontShowsItFirstAndTheCombosRebind)
{
    const QList<QZOVffOTF *> files =
        open({copyOf(kLiberationMono, "a.ttf"), QString::fromLatin1(kUmingCollection)});
    QZOVffOTF *a = files[0], *ttc = files[1];
    OTFDiffDisplay display;
    display.setOTF(ttc, 1);
    // Spells the column order as a file letter and font index per column, so c1 is font 1 of the
    // collection.
    const auto order = [&] {
        QStringList out;
        for (int i = 0; i < display.model().nodeCount(); ++i) {
            const QZOVffXNode *node = display.model().comparedNode(i);
            out << QString(QLatin1Char(node->owner() == a ? 'a' : 'c')) +
                       QString::number(QZOVffOTF::fontIndexOf(node->node()));
        }
        return out.join(QLatin1Char(' '));
    };
    // The bound font moves to the front and is left out of its usual place: after a0 the
    // collection goes on with c0, c2, c3.
    EXPECT_EQ(order(), QStringLiteral("c1 a0 c0 c2 c3"));
    EXPECT_EQ(display.m_file_combo->currentText(), QStringLiteral("uming.ttc"));
    EXPECT_TRUE(display.m_font_combo->isVisibleTo(&display));
    EXPECT_TRUE(display.m_font_combo->isEnabled());
    EXPECT_EQ(display.m_font_combo->count(), 4);
    EXPECT_EQ(display.m_font_combo->currentIndex(), 1);

    // Choosing a file binds its font 0, even when another font of it was bound before: the last
    // row ends at c0, not at the c2 chosen in the first.
    struct Case {
        const char *what;
        QComboBox *combo;
        int entry;
        QZOVffOTF *file;
        int fontIndex;
        const char *order;
    } cases[] = {
        {"another font of the collection", display.m_font_combo, 2, ttc, 2, "c2 a0 c0 c1 c3"},
        {"another file", display.m_file_combo, 0, a, 0, "a0 c0 c1 c2 c3"},
        {"back to the collection, at its first font", display.m_file_combo, 1, ttc, 0, "c0 a0 c1 c2 c3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it after setting the entry.
        c.combo->setCurrentIndex(c.entry);
        emit c.combo->activated(c.entry);
        EXPECT_EQ(display.file(), c.file);
        EXPECT_EQ(int(display.fontIndex()), c.fontIndex);
        EXPECT_EQ(order(), QLatin1String(c.order));
        EXPECT_EQ(display.m_file_combo->currentText(), QFileInfo(c.file->filePath()).fileName());
        // The suffix follows what the file reports, so the check holds whether or not the
        // collection can be written.
        EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV Table Comparator - ") + c.file->filePath() +
                                             (c.file->isReadOnly() ? QStringLiteral(" (read only)") : QString()));
    }
}

TEST_F(DiffDisplayTest, TheFileComboNamesItsFileAfterTheListOfOpenFilesChanged)
{
    const QList<QZOVffOTF *> files = open({copyOf(kLiberationMono, "a.ttf"), copyOf(kLiberationMono, "b.ttf"),
                                           copyOf(kDejaVuSans, "c.ttf")});
    QZOVffOTF *a = files[0], *b = files[1], *c = files[2];
    OTFDiffDisplay display;
    display.setOTF(a, 0);
    ASSERT_EQ(comboTexts(display.m_file_combo), (QStringList{"a.ttf", "b.ttf", "c.ttf"}));

    // The list changes before the combo hears of it: entry 1 is still 'b',
    // though position 1 of the list is now 'a'.
    services.files = {c, a, b};
    // Looked up by position in the list this would bind a; the entry has to carry the identity of
    // its file.
    emit display.m_file_combo->activated(1);
    EXPECT_EQ(display.file(), b);
    EXPECT_EQ(display.model().comparedNode(0)->owner(), b);

    // An entry whose file has closed since names no file: nothing changes.
    const int entryOfC = display.m_file_combo->findText(QStringLiteral("c.ttf"));
    ASSERT_GE(entryOfC, 0);
    // c leaves the list and is then destroyed without a call of setFiles, so the combo still
    // offers an entry for it. The window must notice that without touching the destroyed object.
    services.files = {a, b};
    opened.erase(opened.begin() + 2);
    emit display.m_file_combo->activated(entryOfC);
    EXPECT_EQ(display.file(), b);
    services.setFiles(services.files);
    EXPECT_EQ(comboTexts(display.m_file_combo), (QStringList{"a.ttf", "b.ttf"}));
    EXPECT_EQ(display.m_file_combo->currentText(), QStringLiteral("b.ttf"));
}

TEST_F(DiffDisplayTest, FilesOpenedAndClosedWhileShownAreFollowedAndTheBoundFileClosesTheWindow)
{
    QZOVffOTF *a = open({copyOf(kLiberationMono, "a.ttf")}).first();
    OTFDiffDisplay display;
    display.setOTF(a, 0);
    display.show();
    ASSERT_EQ(display.model().nodeCount(), 1);

    QZOVffOTF *b = open({copyOf(kDejaVuSans, "b.ttf")}).first();
    QZOVffOTF *c = open({copyOf(kLiberationMono, "c.ttf")}).first();
    EXPECT_EQ(display.model().nodeCount(), 3);
    EXPECT_EQ(comboTexts(display.m_file_combo), (QStringList{"a.ttf", "b.ttf", "c.ttf"}));
    EXPECT_EQ(display.m_file_combo->currentText(), QStringLiteral("a.ttf"));

    // The file goes first, the list's news comes after it.
    const int unitsPerEm = rowOf(*display.m_diff_table->model(), "unitsPerEm");
    ASSERT_GE(unitsPerEm, 0);
    // Position 1 is b, by order of opening. This is the reverse of the fixture's close: the object
    // is destroyed while services.files still points to it, so the column must go with the file
    // itself and not wait for the list.
    opened.erase(opened.begin() + 1);
    EXPECT_EQ(display.model().nodeCount(), 2) << "the closed file's column went with it";
    EXPECT_EQ(rowColours(*display.m_diff_table->model(), unitsPerEm), "BG");
    // b dangles by now and is compared as an address, nothing more.
    services.files.removeAll(b);
    services.setFiles(services.files);
    EXPECT_EQ(comboTexts(display.m_file_combo), (QStringList{"a.ttf", "c.ttf"}));

    // Closing the bound file closes the window and leaves nothing compared.
    close(a);
    EXPECT_FALSE(display.isVisible());
    EXPECT_EQ(display.model().nodeCount(), 0);
    EXPECT_EQ(display.file(), nullptr);
    EXPECT_EQ(comboTexts(display.m_file_combo), QStringList{"c.ttf"});
    // Changing the tab with no file bound must not bring columns back.
    display.m_table_tabbar->setCurrentIndex(3);
    EXPECT_EQ(display.model().nodeCount(), 0);
    (void)c;
}

TEST_F(DiffDisplayTest, FontsWithoutNamesOrWithADamagedRecordAreComparedWithoutHarm)
{
    StdoutCapture out;
    const QString noName = withoutTable(tagName, "noname.ttf");
    // The explicit length is needed because the data begins with a zero byte, at which a plain C
    // string would end. Three bytes are too few for the fields of the record.
    const QString shortVhea =
        fontWithTable(dir, kLiberationMono, "shortvhea.ttf", tagVhea, QByteArray("\x00\x01\x10", 3));
    const QList<QZOVffOTF *> files = open({noName, shortVhea, copyOf(kLiberationMono, "mono.ttf")});
    struct Case {
        const char *what;
        int bound;
    } cases[] = {{"bound to the font without 'name'", 0}, {"bound to the font with a short 'vhea'", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OTFDiffDisplay display;
        display.setOTF(files[c.bound], 0);
        // The combo takes file names, so a font without a 'name' table is listed like the others.
        EXPECT_EQ(comboTexts(display.m_file_combo), (QStringList{"noname.ttf", "shortvhea.ttf", "mono.ttf"}));
        for (int tab = 0; tab < OTFDiffDisplay::kTableCount; ++tab) {
            display.m_table_tabbar->setCurrentIndex(tab);
            QAbstractItemModel &model = *display.m_diff_table->model();
            EXPECT_EQ(display.model().nodeCount(), 3) << tab;
            // The values are dropped: the check is that reading the text and background of each
            // cell, those of the damaged record included, runs through.
            for (int r = 0; r < model.rowCount(); ++r)
                for (int col = 0; col < model.columnCount(); ++col) {
                    model.data(model.index(r, col));
                    model.data(model.index(r, col), Qt::BackgroundRole);
                }
        }
        display.m_table_tabbar->setCurrentIndex(0);
        const int units = rowOf(*display.m_diff_table->model(), "unitsPerEm");
        ASSERT_GE(units, 0);
        EXPECT_EQ(rowColours(*display.m_diff_table->model(), units), "BGG");
    }
}

TEST_F(DiffDisplayTest, TheLastTabIsRestoredWhenTheWindowIsMadeAgain)
{
    QZOVffOTF *a = open({copyOf(kLiberationMono, "a.ttf")}).first();
    {
        // The block destroys the first window before the second is made, so the tab can reach the
        // second one through the stored settings.
        OTFDiffDisplay display;
        display.setOTF(a, 0);
        display.m_table_tabbar->setCurrentIndex(4);
        display.writeSettings();
    }
    // The default -1 tells a missing setting from tab 0.
    EXPECT_EQ(QZOVSettings::value(QStringLiteral("/display/otfdiff/itable"), -1).toInt(), 4);
    OTFDiffDisplay again;
    EXPECT_EQ(again.m_table_tabbar->currentIndex(), 4);
    again.setOTF(a, 0);
    // Takes the last two parts of the node path. Tab 4 compares 'maxp', so the restored tab also
    // decides what is compared, not just which tab looks selected.
    EXPECT_EQ(QString::fromLatin1(again.model().comparedNode(0)->path()).section(QLatin1Char('/'), -2),
              QStringLiteral("maxp/Struct"));
}
