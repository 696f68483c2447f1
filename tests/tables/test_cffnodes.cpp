// The CFF dictionary nodes below "CFF /FontInfo": their children in a
// name-keyed and a CID-keyed font, the values they show (as fontTools reads
// them), edits stored into the repository's copy of the top dictionary, bad
// values refused, and fonts whose dictionaries are empty or damaged.
#include "cffcharstrings.h"
#include "cffbuild.h"
#include "nodefixtures.h"
#include "qzovclipboard.h"
#include "qzovffcffglyphlists.h"
#include "qzovffcffnodes.h"
#include "qzovffotfmainnode.h"
#include "qzovffotf.h"
#include "qzovffuglnode.h"
#include "qzovffvalue.h"
#include "realfonts.h"
#include "sharedfontfiles.h"
#include "uglrepository.h"

#include <QFile>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// A collection that may not be installed, so each use is guarded: tables of cases pass over its
// rows and tests built on it alone are skipped. Member 1, the one most cases open, is the font
// whose CIDFontName reads NotoSansCJKjp-Regular.
const char *kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// Lists the names in node order, so callers comparing against a vector check order as well as
// presence. A null node gives an empty list, which makes a path that was not found show up as a
// mismatch instead of a crash.
std::vector<std::string> childNames(QZOVffNode *node)
{
    std::vector<std::string> names;
    if (!node)
        return names;
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
        names.push_back(c->name().toStdString());
    return names;
}

// A font opened for writing, with the path of its 'CFF ' node.
struct OpenFont {
    std::unique_ptr<QZOVffOTF> file;
    QByteArray cff;

    // The member counts from 0 while collection paths count from 1: member 1 of a .ttc gives
    // "/TTC/OTF2/CFF ". For a single font the member plays no part in the path. The trailing blank
    // belongs to the four-character table tag and has to stay. Output printed while opening is
    // captured and dropped here, so a test's own capture starts with its edits.
    OpenFont(const char *path, int member)
    {
        StdoutCapture quiet;
        file = std::make_unique<QZOVffOTF>(QString::fromLatin1(path), 3);
        // Collection members are "/TTC/OTF1" on, a single font "/OTF".
        cff = QByteArray(path).endsWith(".ttc") ? "/TTC/OTF" + QByteArray::number(member + 1) + "/CFF "
                                                : QByteArray("/OTF/CFF ");
        quiet.take();
    }
    // Takes a path without a leading slash, relative to the table: "FontInfo/XUID" becomes
    // "/OTF/CFF /FontInfo/XUID". A "#n" in the path picks a list item, and looking it up makes
    // that item the current one of its list, which stores the item that was current before.
    QZOVffNode *node(const char *relative) { return file->findNode(cff + "/" + relative); }
    // The table node must exist and be a QZOVffUGLNode, since the cast result is used without a
    // check.
    UGLRepository *repository() { return qobject_cast<QZOVffUGLNode *>(file->findNode(cff))->repository(); }
    // The dictionary edits end up in. Comparing against it, and not against the nodes, shows
    // whether a store really took place.
    CffTopDict *info() { return cffFontInfoOfRepository(repository()); }
};

bool haveCjk()
{
    return QFile::exists(QString::fromLatin1(kCjk));
}

// Checks a shown value: numbers as numbers (a real is compared at single
// precision), everything else as text.
void expectShown(QZOVffNode *node, const std::string &expected, const std::string &where)
{
    auto *value = qobject_cast<QZOVffValue *>(node);
    ASSERT_NE(value, nullptr) << where;
    // Value type 18 is compared as a float on both sides, because the node holds a double:
    // "0.039625" parsed by strtof and the node's value narrowed to float meet at the same
    // single-precision number, while their texts or doubles could differ in the last digits.
    if (value->valueType() == 18)
        EXPECT_EQ(float(value->floatValue()), std::strtof(expected.c_str(), nullptr)) << where;
    else
        EXPECT_EQ(value->text().toStdString(), expected) << where;
}

} // namespace

TEST(CffDictNodes, FontInfoChildrenFollowTheKindOfFont)
{
    const std::vector<std::string> t1 = {"version",       "Notice",          "Copyright",      "FontName",
                                         "FullName",      "FamilyName",      "Weight",         "isFixedPitch",
                                         "ItalicAngle",   "UnderlinePosition", "UnderlineThickness", "UniqueID",
                                         "FontBBox.left", "FontBBox.bottom", "FontBBox.right", "FontBBox.top",
                                         "StrokeWidth",   "FSType",          "PaintType",      "XUID",
                                         "FontMatrix",    "Private"};
    const std::vector<std::string> cid = {
        "version",        "Notice",         "Copyright",          "CIDFontName",   "FullName",
        "FamilyName",     "Weight",         "isFixedPitch",       "ItalicAngle",   "UnderlinePosition",
        "UnderlineThickness", "UniqueID",   "FontBBox.left",      "FontBBox.bottom", "FontBBox.right",
        "FontBBox.top",   "StrokeWidth",    "FSType",             "Registry",      "Ordering",
        "Supplement",     "CIDFontVersion", "CIDFontRevision",    "CIDCount",      "UIDBase",
        "XUID",           "FDArray"};
    const std::vector<std::string> priv = {"BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues",
                                           "BlueScale",  "BlueShift",  "BlueFuzz",    "StdHW",
                                           "StdVW",      "StemSnapH",  "StemSnapV",   "ForceBold",
                                           "LanguageGroup", "ExpansionFactor", "initialRandomSeed"};
    // The damaged-dictionary test further down expects the same totals, 22 and 27, for sound
    // fonts. A child added to either list has to be counted there too.
    ASSERT_EQ(t1.size(), 22u);
    ASSERT_EQ(cid.size(), 27u);
    struct Case {
        const char *font;
        int member;
        bool isCid;
        const std::vector<std::string> *children;
        const char *privatePath;
    };
    // The CID path goes through item 17, the last of the 18 font dictionaries, so the Private
    // check also covers the upper end of the array. A name-keyed font has its Private directly
    // below FontInfo.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, false, &t1, "FontInfo/Private"},
        {kCjk, 1, true, &cid, "FontInfo/FDArray#17/Private"},
    };
    for (const Case &c : cases) {
        // A font that is not installed drops its row without failing the test.
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        OpenFont f(c.font, c.member);
        QZOVffNode *info = f.node("FontInfo");
        ASSERT_NE(info, nullptr) << c.font;
        // The two casts are checked as opposites, so a node that passed for both classes, or for
        // neither, would fail one of the lines.
        EXPECT_EQ(qobject_cast<QZOVffCffCIDFontInfoStruct *>(info) != nullptr, c.isCid) << c.font;
        EXPECT_EQ(qobject_cast<QZOVffCffT1FontInfoStruct *>(info) != nullptr, !c.isCid) << c.font;
        EXPECT_EQ(childNames(info), *c.children) << c.font;
        EXPECT_EQ(childNames(f.node(c.privatePath)), priv) << c.font;
        if (c.isCid) {
            auto *fds = qobject_cast<QZOVffCffFDArray *>(f.node("FontInfo/FDArray"));
            ASSERT_NE(fds, nullptr);
            // Items run from 0 to 17, which matches the range quoted when a glyph's iFD is set to
            // 18 in the glyph list tests.
            EXPECT_EQ(fds->count(), 18u);
            // A font dictionary of a CID-keyed font shows just four children. FontName, PaintType,
            // FontMatrix and Private sit here because they differ per dictionary; the name-keyed
            // layout has the same four directly in FontInfo.
            EXPECT_EQ(childNames(f.node("FontInfo/FDArray#0")),
                      (std::vector<std::string>{"FontName", "PaintType", "FontMatrix", "Private"}));
            EXPECT_TRUE(f.node("FontInfo/CIDCount")->isReadOnly());
            EXPECT_FALSE(f.node("FontInfo/UIDBase")->isReadOnly());
        }
        // The arrays keep their number of elements; neither font has a
        // matrix of its own (the default applies), so neither shows one.
        auto *matrix = qobject_cast<QZOVffList *>(f.node(c.isCid ? "FontInfo/FDArray#0/FontMatrix" : "FontInfo/FontMatrix"));
        ASSERT_NE(matrix, nullptr);
        EXPECT_EQ(matrix->count(), 0u);
        EXPECT_EQ(matrix->editFlags(), 0);
        auto *blues = qobject_cast<QZOVffList *>(f.node((std::string(c.privatePath) + "/BlueValues").c_str()));
        ASSERT_NE(blues, nullptr);
        // Six entries in FreeSerif make index 5 the last one, the item whose value 674 the next
        // test reads. The CID count of 4 is that of font dictionary 17, as the path says.
        EXPECT_EQ(blues->count(), c.isCid ? 4u : 6u);
        EXPECT_EQ(blues->editFlags(), 0);
        // A fixed length does not mean fixed contents: elements cannot be added or removed, yet
        // the value inside an element stays editable, which the edit tests depend on.
        EXPECT_FALSE(blues->findValueChild("Value")->isReadOnly());
    }
}

TEST(CffDictNodes, ValuesAreThoseFontToolsReads)
{
    struct Case {
        const char *font;
        int member;
        const char *path;
        std::string shown;
    };
    // fontTools 4.38: TTFont(...)['CFF '].cff, its fontNames, top DICT,
    // FDArray and Private DICTs.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, "FontInfo/version", "0412.2263"},
        {kFreeSerif, 0, "FontInfo/FullName", "FreeSerif"},
        {kFreeSerif, 0, "FontInfo/Weight", "Book"},
        {kFreeSerif, 0, "FontInfo/FontName", "FreeSerif"},
        {kFreeSerif, 0, "FontInfo/Copyright", ""},
        {kFreeSerif, 0, "FontInfo/FontBBox.left", "-879"},
        {kFreeSerif, 0, "FontInfo/FontBBox.top", "936"},
        {kFreeSerif, 0, "FontInfo/UnderlinePosition", "-100"},
        {kFreeSerif, 0, "FontInfo/FSType", "0"},
        {kFreeSerif, 0, "FontInfo/Private/BlueScale", "0.039625"},
        {kFreeSerif, 0, "FontInfo/Private/StdVW", "102"},
        {kFreeSerif, 0, "FontInfo/Private/BlueValues#5/Value", "674"},
        {kFreeSerif, 0, "FontInfo/Private/OtherBlues#0/Value", "-218"},
        {kFreeSerif, 0, "FontInfo/Private/StemSnapV#2/Value", "92"},
        {kCjk, 1, "FontInfo/CIDFontName", "NotoSansCJKjp-Regular"},
        {kCjk, 1, "FontInfo/FullName", "Noto Sans CJK JP Regular"},
        {kCjk, 1, "FontInfo/Registry", "Adobe"},
        {kCjk, 1, "FontInfo/Ordering", "Identity"},
        {kCjk, 1, "FontInfo/Supplement", "0"},
        {kCjk, 1, "FontInfo/CIDCount", "65535"},
        {kCjk, 1, "FontInfo/CIDFontVersion", "2.00399995"},
        {kCjk, 1, "FontInfo/UnderlinePosition", "-150"},
        {kCjk, 1, "FontInfo/FontBBox.right", "2928"},
        {kCjk, 1, "FontInfo/FDArray#3/FontName", "NotoSansCJKjp-Regular-Dingbats"},
        {kCjk, 1, "FontInfo/FDArray#3/Private/BlueValues#2/Value", "1900"},
        {kCjk, 1, "FontInfo/FDArray#3/Private/StemSnapH#1/Value", "40"},
        {kCjk, 1, "FontInfo/FDArray#3/Private/LanguageGroup", "1"},
        {kCjk, 1, "FontInfo/FDArray#0/Private/StdVW", "85"},
    };
    // Keyed by font and member, so two members of one collection would be opened apart. Rows of
    // the same font share one open file, and the current item of a list carries over from row to
    // row.
    std::map<std::pair<std::string, int>, std::unique_ptr<OpenFont>> fonts;
    for (const Case &c : cases) {
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        // Indexing the map inserts an empty pointer the first time a font is met; the test below
        // it then opens the file once.
        auto &f = fonts[{c.font, c.member}];
        if (!f)
            f = std::make_unique<OpenFont>(c.font, c.member);
        expectShown(f->node(c.path), c.shown, c.path);
    }
    // Absent arrays have no elements, and selecting one leaves no current item.
    OpenFont serif(kFreeSerif, 0);
    auto *xuid = qobject_cast<QZOVffList *>(serif.node("FontInfo/XUID"));
    ASSERT_NE(xuid, nullptr);
    EXPECT_EQ(xuid->count(), 0u);
    EXPECT_FALSE(xuid->selectItem(0));
    EXPECT_EQ(xuid->currentIndex(), -1);
}

TEST(CffDictNodes, EditsReachTheTopDictionaryCopy)
{
    struct Case {
        const char *font;
        int member;
        const char *path;
        const char *text;
        // Called after the store with the repository's dictionary. It answers whether the edit
        // arrived, and in some rows also whether a neighbouring dictionary was left alone.
        std::function<bool(CffTopDict *)> reached;
    };
    // Returns font dictionary n, without a range check. A name-keyed font has its one dictionary
    // at index 0, which is why FreeSerif's FontName, PaintType and Private edits are looked for in
    // fd(d, 0) although their nodes are children of FontInfo.
    auto fd = [](CffTopDict *d, int n) { return static_cast<CffFontDict *>(cffArrayItems(&d->FDArray.cnt, 1)) + n; };
    // A string missing from the dictionary is a null pointer, so that is ruled out before strcmp.
    auto same = [](const char *s, const char *t) { return s && std::strcmp(s, t) == 0; };
    // The reals are compared with == on purpose. Values such as -600.5, -12.25 and 70.5 are exact
    // in binary, and 0.0396251f carries the suffix because the stored float would not equal the
    // double 0.0396251. The rows for FDArray items 3 and 4 also look at the dictionary before
    // theirs, since an edit stored under a wrong index would otherwise go unnoticed.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, "FontInfo/FullName", "Free Serif Edited",
         [&](CffTopDict *d) { return same(d->FullName.ptr, "Free Serif Edited"); }},
        {kFreeSerif, 0, "FontInfo/FontName", "FreeSerifEdited",
         [&](CffTopDict *d) { return same(fd(d, 0)->FontName.ptr, "FreeSerifEdited"); }},
        {kFreeSerif, 0, "FontInfo/PaintType", "2", [&](CffTopDict *d) { return fd(d, 0)->PaintType == 2; }},
        {kFreeSerif, 0, "FontInfo/isFixedPitch", "1", [](CffTopDict *d) { return d->isFixedPitch == 1; }},
        {kFreeSerif, 0, "FontInfo/UniqueID", "-2000000000", [](CffTopDict *d) { return d->UniqueID == -2000000000; }},
        {kFreeSerif, 0, "FontInfo/FontBBox.bottom", "-600.5", [](CffTopDict *d) { return d->FontBBox[1] == -600.5f; }},
        {kFreeSerif, 0, "FontInfo/ItalicAngle", "-12.25", [](CffTopDict *d) { return d->ItalicAngle == -12.25f; }},
        // A real is held as a double and narrowed when stored.
        {kFreeSerif, 0, "FontInfo/Private/BlueScale", "0.0396251",
         [&](CffTopDict *d) { return fd(d, 0)->Private.BlueScale == 0.0396251f; }},
        {kFreeSerif, 0, "FontInfo/Private/BlueValues#2/Value", "448",
         [&](CffTopDict *d) { return fd(d, 0)->Private.BlueValues.array[2] == 448.0f; }},
        {kFreeSerif, 0, "FontInfo/Private/ForceBold", "1", [&](CffTopDict *d) { return fd(d, 0)->Private.ForceBold == 1; }},
        // FSType lives in the PostScript string.
        {kFreeSerif, 0, "FontInfo/FSType", "4",
         [](CffTopDict *d) { return d->PostScript.ptr && std::strstr(d->PostScript.ptr, "/FSType 4 def"); }},
        {kCjk, 1, "FontInfo/CIDFontName", "NotoSansCJKjp-Edited",
         [&](CffTopDict *d) { return same(d->cid.CIDFontName.ptr, "NotoSansCJKjp-Edited"); }},
        {kCjk, 1, "FontInfo/Supplement", "6", [](CffTopDict *d) { return d->cid.Supplement == 6; }},
        {kCjk, 1, "FontInfo/CIDFontVersion", "2.5", [](CffTopDict *d) { return d->cid.CIDFontVersion == 2.5f; }},
        {kCjk, 1, "FontInfo/FDArray#3/FontName", "Dingbats-Edited",
         [&](CffTopDict *d) { return same(fd(d, 3)->FontName.ptr, "Dingbats-Edited") && !same(fd(d, 2)->FontName.ptr, "Dingbats-Edited"); }},
        {kCjk, 1, "FontInfo/FDArray#4/Private/BlueValues#1/Value", "-7",
         [&](CffTopDict *d) { return fd(d, 4)->Private.BlueValues.array[1] == -7.0f && fd(d, 3)->Private.BlueValues.array[1] != -7.0f; }},
        {kCjk, 1, "FontInfo/FDArray#5/Private/StdHW", "70.5",
         [&](CffTopDict *d) { return fd(d, 5)->Private.StdHW == 70.5f; }},
    };
    // Each case edits fields of its own, so one open font serves them all.
    std::map<std::string, std::unique_ptr<OpenFont>> fonts;
    for (const Case &c : cases) {
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        // Keyed by the font path alone. This holds as long as the rows of one font name the same
        // member; a row with a second member would be given the file opened for the first.
        auto &open = fonts[c.font];
        if (!open)
            open = std::make_unique<OpenFont>(c.font, c.member);
        OpenFont &f = *open;
        StdoutCapture out;
        f.file->setValueText((f.cff + "/" + c.path).constData(), QString::fromLatin1(c.text), true);
        // The table's store, as a save runs it, reaches the dictionaries.
        f.file->findNode(f.cff)->storeChildren();
        const std::string posted = out.take();
        EXPECT_EQ(posted.find("[ERROR]"), std::string::npos) << c.path << posted;
        EXPECT_TRUE(c.reached(f.info())) << c.path << " = " << c.text;
    }
    // Typing in the value already shown must change nothing. 0.039625 is parsed to a double and
    // narrowed on storing, and has to give back the very float 0.039625f. The store starts at
    // FontInfo here, one level below the table.
    OpenFont serif(kFreeSerif, 0);
    serif.file->setValueText((serif.cff + "/FontInfo/Private/BlueScale").constData(), QStringLiteral("0.039625"), true);
    serif.node("FontInfo")->storeChildren();
    EXPECT_EQ(fd(serif.info(), 0)->Private.BlueScale, 0.039625f);
}

TEST(CffDictNodes, SelectingAnotherFontDictStoresTheCurrentOne)
{
    if (!haveCjk())
        GTEST_SKIP() << kCjk;
    OpenFont f(kCjk, 1);
    StdoutCapture out;
    // Two edits at different depths of item 1, a string of the dictionary itself and an array
    // element inside its Private, so that storing the item has to reach its nested nodes as well.
    f.file->setValueText((f.cff + "/FontInfo/FDArray#1/FontName").constData(), QStringLiteral("One"), true);
    f.file->setValueText((f.cff + "/FontInfo/FDArray#1/Private/BlueValues#0/Value").constData(), QStringLiteral("-20"),
                         true);
    // Item 2 is selected without any store of the table.
    ASSERT_NE(f.node("FontInfo/FDArray#2/Private/StdVW"), nullptr);
    // Fetched after the switch, so the checks read the array as the store left it.
    auto *fds = static_cast<CffFontDict *>(cffArrayItems(&f.info()->FDArray.cnt, 1));
    EXPECT_STREQ(fds[1].FontName.ptr, "One");
    EXPECT_EQ(fds[1].Private.BlueValues.array[0], -20.0f);
    // Item 2 still has its own name, so the pending text "One" went to index 1 and not to the item
    // being selected.
    EXPECT_STREQ(fds[2].FontName.ptr, "NotoSansCJKjp-Regular-Bopomofo");
    // Item 2's Private DICT shows font dictionary 2 again, not 1.
    expectShown(f.node("FontInfo/FDArray#2/Private/BlueValues#0/Value"),
                std::to_string(int(fds[2].Private.BlueValues.array[0])), "FD 2 BlueValues");
    EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos);
}

TEST(CffDictNodes, BadValuesAreRefusedAndKeepTheirValue)
{
    struct Case {
        const char *path;
        const char *text;
        const char *message; // with %1 for the node's path
    };
    // The numeric rows sit just outside what the field can hold: 2147483648 is one more than the
    // largest 32-bit signed integer, and 1e39 fits a double but exceeds the largest float, about
    // 3.4e38. "0x" is a prefix with no digits after it and counts as a format error, not as zero.
    const std::vector<Case> cases = {
        {"FontInfo/isFixedPitch", "yes", "[ERROR] Node \"%1\" invalid integer number format \"yes\"."},
        {"FontInfo/UniqueID", "2147483648", "[ERROR] Node \"%1\" value 2147483648 out of range (-2147483648 - 2147483647)."},
        {"FontInfo/ItalicAngle", "steep", "[ERROR] Node \"%1\" invalid floating point number format \"steep\"."},
        {"FontInfo/Private/BlueScale", "1e39", "[ERROR] Node \"%1\" floating point value 1e+39 out of range."},
        {"FontInfo/Private/BlueValues#1/Value", "0x", "[ERROR] Node \"%1\" invalid floating point number format \"0x\"."},
        {"FontInfo/Private/StemSnapH#0/Value", "", "[ERROR] Node \"%1\" invalid floating point number format \"\"."},
    };
    OpenFont f(kFreeSerif, 0);
    for (const Case &c : cases) {
        auto *value = qobject_cast<QZOVffValue *>(f.node(c.path));
        ASSERT_NE(value, nullptr) << c.path;
        // Taken before the edit, so the test needs no list of original values. One open font
        // serves the whole table because a refused edit leaves it as it was.
        const QString before = value->text();
        StdoutCapture out;
        f.file->setValueText((f.cff + "/" + c.path).constData(), QString::fromLatin1(c.text), true);
        // The message names the node by its full path, so %1 is filled from the node itself.
        // Searching for the text, instead of comparing the whole output, allows other lines around
        // it.
        const std::string expected =
            QString::fromLatin1(c.message).arg(QString::fromLatin1(value->nodePath())).toStdString();
        const std::string printed = out.take();
        EXPECT_NE(printed.find(expected), std::string::npos) << c.path << "\n" << printed << "\nwanted " << expected;
        EXPECT_EQ(value->text(), before) << c.path;
    }
    // Nothing refused reaches the copy.
    f.node("FontInfo")->storeChildren();
    // These are the values from the font file. Storing everything after the refusals shows that no
    // rejected text was kept back in a node to be written later.
    CffTopDict *d = f.info();
    auto *fd0 = static_cast<CffFontDict *>(cffArrayItems(&d->FDArray.cnt, 1));
    EXPECT_EQ(d->isFixedPitch, 0);
    EXPECT_EQ(fd0->Private.BlueScale, 0.039625f);
    EXPECT_EQ(fd0->Private.StemSnapH.array[0], 30.0f);
}

namespace {

// A repository over CFF bytes built here, and "FontInfo" over it below a
// stand-in file node.
struct FixtureFont {
    UGLRepository *repository = nullptr;
    SfntStatus status = 0;
    TestRoot root;
    QZOVffOTFTabStruct *info = nullptr;

    explicit FixtureFont(const Bytes &bytes, bool cid)
    {
        status = uglExtIntCff(bytes.data(), uint32_t(bytes.size()), &repository);
        // The node class follows the caller's flag and not the bytes, so the flag must agree with
        // the font that was built.
        if (cid)
            info = new QZOVffCffCIDFontInfoStruct(repository, &root, 0);
        else
            info = new QZOVffCffT1FontInfoStruct(repository, &root, 0);
    }
    // The node goes first, while the repository it was built on and the root above it still exist.
    // The root, a member, is destroyed after this body has run.
    ~FixtureFont()
    {
        delete info;
        uglDeleteCff(&repository);
    }
};

} // namespace

TEST(CffDictNodes, StringsAbsentFromTheFontShowEmptyAndAreStoredEmpty)
{
    cfftest::FontSpec spec;
    FixtureFont f(cfftest::buildFont(spec).bytes, false);
    ASSERT_EQ(f.status, 0);
    CffTopDict *d = cffFontInfoOfRepository(f.repository);
    ASSERT_NE(d, nullptr);
    // Establishes the starting point: an absent string is a null pointer in the dictionary, not an
    // empty one. The checks after the store depend on this difference.
    ASSERT_EQ(d->Notice.ptr, nullptr);
    // A PostScript string with FSType among other entries.
    d->PostScript.ptr = static_cast<char *>(std::malloc(64));
    std::strcpy(d->PostScript.ptr, "/FSType 8 def /OrigFontType /TrueType def");
    expectShown(f.info->findNode("Notice"), "", "Notice");
    expectShown(f.info->findNode("FSType"), "8", "FSType");
    EXPECT_EQ(f.info->findNode("XUID")->childCount(), 1);
    StdoutCapture out;
    // Edits one number inside a longer PostScript string. The last check wants "/FSType 8 def" to
    // become "/FSType 0 def" with the OrigFontType entry after it unchanged, so the string may not
    // be rebuilt from FSType alone.
    f.info->setValueText("FSType", QStringLiteral("0"), true);
    f.info->storeChildren();
    EXPECT_EQ(out.take().find("[ERROR]"), std::string::npos);
    // Notice was not edited, yet the store writes it: the empty text the node shows becomes an
    // allocated empty string where the pointer was null.
    ASSERT_NE(d->Notice.ptr, nullptr);
    EXPECT_STREQ(d->Notice.ptr, "");
    EXPECT_STREQ(d->PostScript.ptr, "/FSType 0 def /OrigFontType /TrueType def");
}

TEST(CffDictNodes, DamagedOrMissingDictionariesGiveNoChildren)
{
    using cfftest::Built;
    using cfftest::FontSpec;
    FontSpec plain;
    plain.glyphs = {"endchar", "endchar"};
    FontSpec cid = plain;
    // A copy of the plain font, with the same two glyphs but two font dictionaries, numbered 0 and
    // 1.
    cid.cid = true;
    cid.fdCount = 2;
    struct Case {
        const char *what;
        FontSpec spec;
        std::function<void(Built &)> damage;
        // One number sets three expectations. Zero means that loading reports an error, that the
        // node has no children and that it has no record; any other count means the opposite of
        // each.
        size_t children;
    };
    // Each damage hits one structure. Byte 255 is reserved in DICT data. The patch at topDictAt +
    // 18 makes the Private offset equal to the file size, so the dictionary would start just past
    // the last byte. Cutting at topDictAt + 3 leaves three bytes from there. FDSelect is given 2
    // where 0 and 1 are the dictionaries present.
    const std::vector<Case> cases = {
        {"sound name-keyed font", plain, [](Built &) {}, 22},
        {"sound CID-keyed font", cid, [](Built &) {}, 27},
        {"reserved DICT byte", plain, [](Built &b) { b.bytes[b.topDictAt] = 255; }, 0},
        {"Private DICT past the end", plain,
         [](Built &b) { patch32(b.bytes, b.topDictAt + 18, uint32_t(b.bytes.size())); }, 0},
        {"top DICT cut short", plain, [](Built &b) { b.bytes.resize(b.topDictAt + 3); }, 0},
        {"FDSelect naming a missing FD", cid, [](Built &b) { b.bytes[b.fdSelectAt + 2] = 2; }, 0},
    };
    for (const Case &c : cases) {
        // Built afresh for each row because the damage is done to these bytes, and done before the
        // fixture is constructed, as its constructor is what parses them.
        Built b = cfftest::buildFont(c.spec);
        c.damage(b);
        FixtureFont f(b.bytes, c.spec.cid);
        EXPECT_EQ(f.status != 0, c.children == 0) << c.what;
        EXPECT_EQ(childNames(f.info).size(), c.children) << c.what;
        EXPECT_EQ(f.info->record() != nullptr, c.children != 0) << c.what;
        // Storing a node without a record does nothing.
        f.info->storeChildren();
        // Limited to the sound CID font: a damaged one has no FDArray child to look up. The count
        // has to equal the fdCount the font was built with.
        if (c.spec.cid && c.children) {
            auto *fds = qobject_cast<QZOVffCffFDArray *>(f.info->findNode("FDArray"));
            ASSERT_NE(fds, nullptr);
            EXPECT_EQ(fds->count(), 2u) << c.what;
        }
    }
    // A repository whose target is not a CFF font.
    const uint8_t loca[4] = {0, 0, 0, 0};
    UGLRepository *glyf = nullptr;
    // Here loading succeeds and a repository exists, unlike in the damaged rows. It is the kind of
    // repository that leaves the node without children and record.
    ASSERT_EQ(uglExtIntGlyfData(nullptr, 0, loca, 4, 0, 1000, &glyf), 0);
    TestRoot root;
    auto *info = new QZOVffCffT1FontInfoStruct(glyf, &root, 0);
    EXPECT_TRUE(childNames(info).empty());
    EXPECT_EQ(info->record(), nullptr);
    delete info;
    // Released with uglDelete, not uglDeleteCff as in the fixture, because this repository was not
    // made from a CFF font. The node over it has been deleted by then.
    uglDelete(&glyf);
}

// ---- glyph and encoding lists

namespace {

// Names the children of the list's current item, so an item must have been selected before. The
// list may not be null.
std::vector<std::string> itemChildren(QZOVffList *list)
{
    std::vector<std::string> names;
    for (QZOVffNode *c : list->childNodes(QZOVffNode::ChildrenAlways))
        names.push_back(c->name().toStdString());
    return names;
}

} // namespace

TEST(CffGlyphLists, GlyphItemsShowNameFdAdvanceAndBox)
{
    struct Case {
        const char *font;
        int member;
        int glyph;
        const char *id;
        int fd; // -1: a name-keyed font, no "iFD"
        int advance, left, bottom, right, top;
    };
    // fontTools 4.38: glyph order, hmtx, FDSelect and BoundsPen over the
    // glyph set.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, 0, ".notdef", -1, 600, 34, -71, 566, 750},
        {kFreeSerif, 0, 5, "numbersign", -1, 500, 5, 0, 496, 662},
        {kFreeSerif, 0, 36, "B", -1, 631, 15, 0, 591, 662},
        {kFreeSerif, 0, 500, "uni0233", -1, 471, 5, -218, 466, 584},
        {kCjk, 1, 0, "CID0", 5, 1000, 100, -120, 900, 880},
        {kCjk, 1, 100, "CID100", 14, 555, 26, 0, 529, 713},
        {kCjk, 1, 30000, "CID30000", 12, 1000, 51, -75, 946, 846},
    };
    // Keyed by path, since each font appears with one member here. Nothing is edited, so the rows
    // can share the open file.
    std::map<std::string, std::unique_ptr<OpenFont>> fonts;
    for (const Case &c : cases) {
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        auto &f = fonts[c.font];
        if (!f)
            f = std::make_unique<OpenFont>(c.font, c.member);
        auto *list = qobject_cast<QZOVffCffGlyphInfoList *>(f->node("GlyphInfo"));
        ASSERT_NE(list, nullptr) << c.font;
        EXPECT_EQ(list->isCid(), c.fd >= 0);
        EXPECT_EQ(list->count(), uglGetGlyphCount(f->repository()));
        // Dropping the last four characters removes the table tag: "/TTC/OTF2/CFF " leaves
        // "/TTC/OTF2/", and the appended path reads that member's own maxp table. The glyph count
        // is thus checked against a source outside the CFF data.
        EXPECT_EQ(int(list->count()), f->file->intValue((f->cff.left(f->cff.size() - 4) + "maxp/Struct/numGlyphs").constData()));
        // The values read below are those of the current item, so a failed selection ends the test
        // instead of comparing another glyph's numbers.
        ASSERT_TRUE(list->selectItem(c.glyph)) << c.glyph;
        const std::vector<std::string> t1 = {"id", "hAdv", "left", "bottom", "right", "top"};
        const std::vector<std::string> cid = {"id", "iFD", "hAdv", "left", "bottom", "right", "top"};
        EXPECT_EQ(itemChildren(list), c.fd >= 0 ? cid : t1);
        const std::string where = std::string(c.font) + " glyph " + std::to_string(c.glyph);
        EXPECT_EQ(list->valueText("id").toStdString(), c.id) << where;
        if (c.fd >= 0)
            EXPECT_EQ(list->intValue("iFD"), c.fd) << where;
        // The order must match the names in the next line, as both arrays are walked with one
        // index.
        const int numbers[5] = {c.advance, c.left, c.bottom, c.right, c.top};
        const char *names[5] = {"hAdv", "left", "bottom", "right", "top"};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(list->intValue(names[k]), numbers[k]) << where << " " << names[k];
            // Advance and box can be looked at but not typed over; of the children, the name is
            // checked to be editable below.
            EXPECT_TRUE(list->findValueChild(names[k])->isReadOnly()) << names[k];
        }
        EXPECT_FALSE(list->findValueChild("id")->isReadOnly());
        // The encoding is a name-keyed font's only.
        EXPECT_EQ(f->node("Encoding") != nullptr, c.fd < 0) << c.font;
    }
}

TEST(CffGlyphLists, EncodingHas256ItemsNamingTheGlyphOfEachCode)
{
    OpenFont f(kFreeSerif, 0);
    auto *encoding = qobject_cast<QZOVffCffEncodingList *>(f.node("Encoding"));
    ASSERT_NE(encoding, nullptr);
    EXPECT_EQ(encoding->count(), 256u);
    EXPECT_EQ(encoding->editFlags(), 0);
    // FreeSerif's encoding is StandardEncoding (fontTools).
    const std::vector<std::pair<int, const char *>> codes = {
        {0, ".notdef"}, {31, ".notdef"}, {32, "space"}, {65, "A"}, {97, "a"}, {200, "dieresis"}, {255, ".notdef"}};
    // Codes with no glyph are items too and show .notdef, as 31 and 255 do, so the list has no
    // gaps. The name is read-only in this list; it is changed through GlyphInfo, as the next test
    // does.
    for (const auto &[code, name] : codes) {
        ASSERT_TRUE(encoding->selectItem(code));
        EXPECT_EQ(encoding->valueText("id").toStdString(), name) << code;
        EXPECT_TRUE(encoding->findValueChild("id")->isReadOnly());
    }
    // Codes end at 255, so the first index past the list must be refused.
    EXPECT_FALSE(encoding->selectItem(256));
}

TEST(CffGlyphLists, GlyphNameEditReachesTheRepositoryAndIsReportedAtEncodingFirst)
{
    OpenFont f(kFreeSerif, 0);
    QZOVffOTFMainNode *font = f.file->fontNode(0);
    // Confirms the old name first. It also means the font node has already been asked for this
    // glyph, so the later check for "Bee" would catch a name remembered from this call.
    ASSERT_STREQ(font->glyphName(36), "B");
    StdoutCapture out;
    f.file->setValueText((f.cff + "/GlyphInfo#36/id").constData(), QStringLiteral("Bee"), true);
    const std::string posted = out.take();
    // No store or reselection needed: the name is in the repository now.
    const char *name = nullptr;
    // Results that are not wanted are passed as null; here just the name is asked for.
    uglGetGlyphInfo(f.repository(), 36, nullptr, nullptr, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    EXPECT_STREQ(name, "Bee");
    EXPECT_STREQ(font->glyphName(36), "Bee");
    // The encoding shows the new name at code 66.
    EXPECT_EQ(f.file->valueText((f.cff + "/Encoding#66/id").constData()), QStringLiteral("Bee"));
    // The edit is announced at two nodes. Both messages are located in the captured text and their
    // offsets compared, since the order of the announcements is part of what is tested.
    const size_t atEncoding = posted.find("has been changed at \"/OTF/CFF /Encoding\"");
    const size_t atId = posted.find("has been changed at \"/OTF/CFF /GlyphInfo#36/id\"");
    ASSERT_NE(atEncoding, std::string::npos) << posted;
    ASSERT_NE(atId, std::string::npos) << posted;
    EXPECT_LT(atEncoding, atId);
}

TEST(CffGlyphLists, NameEditsOfBothKindsOfFontReachTheRepository)
{
    struct Case {
        const char *font;
        int member;
        int glyph;
        const char *name;
        int cid; // what the repository reads from the new name, -1 none
    };
    // A CID-keyed glyph's name carries its CID: a new name is a new CID.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, 36, "Bee", -1},
        {kFreeSerif, 0, 0, "notdef.alt", -1},
        // Noto's CIDs run 0 to 65534.
        {kCjk, 1, 100, "CID65535", 65535},
    };
    for (const Case &c : cases) {
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        // Opened anew for each row, so the two FreeSerif edits cannot influence one another.
        OpenFont f(c.font, c.member);
        const QByteArray path = f.cff + "/GlyphInfo#" + QByteArray::number(c.glyph) + "/id";
        StdoutCapture out;
        f.file->setValueText(path.constData(), QString::fromLatin1(c.name), true);
        const std::string posted = out.take();
        EXPECT_EQ(posted.find("[ERROR]"), std::string::npos) << path.constData() << posted;
        const char *name = nullptr;
        // Starts at a value that is neither a CID nor the -1 expected for name-keyed fonts, so a
        // call that left it untouched would be noticed.
        int cid = -2;
        uglGetGlyphInfo(f.repository(), c.glyph, nullptr, nullptr, &name, &cid, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
        EXPECT_STREQ(name, c.name) << path.constData();
        EXPECT_EQ(cid, c.cid) << path.constData();
        // The third place to agree, after the node and the repository: the font node, addressed by
        // the zero-based member, must give out the new name.
        EXPECT_STREQ(f.file->fontNode(c.member)->glyphName(c.glyph), c.name) << path.constData();
    }
}

TEST(CffGlyphLists, BadNamesAndFdIndicesAreRefused)
{
    struct Case {
        const char *font;
        int member;
        int glyph;
        const char *child;
        const char *text;
        const char *message; // %1 the child's path
        const char *kept;
    };
    // Three rules meet here. A name must be unused in the font. In a CID-keyed font it must be CID
    // and a number up to 65535 without leading zeros, so CID012 fails although 12 is in range. An
    // FD index is checked for its format, where "-1" already fails, then against 0 to 255, then
    // against the dictionaries present: 256 and 18 give different ranges in their messages.
    const std::vector<Case> cases = {
        {kFreeSerif, 0, 36, "id", "numbersign", "[ERROR] Node \"%1\" glyph name \"numbersign\" is already used by glyph 5.", "B"},
        {kFreeSerif, 0, 36, "id", ".notdef", "[ERROR] Node \"%1\" glyph name \".notdef\" is already used by glyph 0.", "B"},
        {kCjk, 1, 100, "id", "CID7", "[ERROR] Node \"%1\" glyph name \"CID7\" is already used by glyph 7.", "CID100"},
        // A CID-keyed glyph's name must carry its CID.
        {kCjk, 1, 100, "id", "uni4E00", "[ERROR] Node \"%1\" glyph name \"uni4E00\" of a CID-keyed font is not CID0 to CID65535.", "CID100"},
        {kCjk, 1, 100, "id", "CID65536", "[ERROR] Node \"%1\" glyph name \"CID65536\" of a CID-keyed font is not CID0 to CID65535.", "CID100"},
        {kCjk, 1, 100, "id", "CID012", "[ERROR] Node \"%1\" glyph name \"CID012\" of a CID-keyed font is not CID0 to CID65535.", "CID100"},
        {kCjk, 1, 100, "iFD", "256", "[ERROR] Node \"%1\" value 256 out of range (0 - 255).", "14"},
        {kCjk, 1, 100, "iFD", "-1", "[ERROR] Node \"%1\" invalid integer number format \"-1\".", "14"},
        {kCjk, 1, 100, "iFD", "two", "[ERROR] Node \"%1\" invalid integer number format \"two\".", "14"},
        // The font has 18 font dictionaries.
        {kCjk, 1, 100, "iFD", "18", "[ERROR] Node \"%1\" value 18 out of range (0 - 17).", "14"},
    };
    // The rows share one open file per font, which works because a refused edit must leave the
    // font unchanged for the row after it.
    std::map<std::string, std::unique_ptr<OpenFont>> fonts;
    for (const Case &c : cases) {
        if (!QFile::exists(QString::fromLatin1(c.font)))
            continue;
        auto &f = fonts[c.font];
        if (!f)
            f = std::make_unique<OpenFont>(c.font, c.member);
        const QByteArray path = f->cff + "/GlyphInfo#" + QByteArray::number(c.glyph) + "/" + c.child;
        StdoutCapture out;
        f->file->setValueText(path.constData(), QString::fromLatin1(c.text), true);
        const std::string posted = out.take();
        const std::string expected = QString::fromLatin1(c.message).arg(QString::fromLatin1(path)).toStdString();
        EXPECT_NE(posted.find(expected), std::string::npos) << posted << "\nwanted " << expected;
        EXPECT_EQ(f->file->valueText(path.constData()).toStdString(), c.kept) << path.constData();
        // The repository is asked directly, because the node could show the old text again after a
        // wrong value had been stored. The name matters for the id rows and the dictionary index
        // for the iFD rows.
        const char *name = nullptr;
        int fd = -1;
        uglGetGlyphInfo(f->repository(), c.glyph, nullptr, nullptr, &name, nullptr, &fd, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
        EXPECT_STREQ(name, c.child == std::string("id") ? c.kept : name);
        if (c.child == std::string("iFD"))
            EXPECT_EQ(fd, 14);
    }
}

TEST(CffGlyphLists, FdIndexEditReachesTheRepository)
{
    if (!haveCjk())
        GTEST_SKIP() << kCjk;
    OpenFont f(kCjk, 1);
    StdoutCapture out;
    f.file->setValueText((f.cff + "/GlyphInfo#100/iFD").constData(), QStringLiteral("3"), true);
    const std::string printed = out.take();
    // Looks for errors reported by a node, a narrower search than the plain "[ERROR]" used in
    // other tests.
    EXPECT_EQ(printed.find("[ERROR] Node"), std::string::npos) << printed;
    const UGLGlyph *g = uglGetGlyph(f.repository(), 100);
    ASSERT_NE(g, nullptr);
    // The index is now held by the glyph itself. An unedited glyph has -1 in this field, as the
    // test after this one shows.
    EXPECT_EQ(g->fd, 3);
    int fd = -1;
    uglGetGlyphInfo(f.repository(), 100, nullptr, nullptr, nullptr, nullptr, &fd, nullptr, nullptr, nullptr, nullptr,
                    nullptr);
    EXPECT_EQ(fd, 3);
    // Shown again after another glyph was current.
    EXPECT_EQ(f.file->intValue((f.cff + "/GlyphInfo#101/iFD").constData()), 14);
    EXPECT_EQ(f.file->intValue((f.cff + "/GlyphInfo#100/iFD").constData()), 3);
}

TEST(CffGlyphLists, ItemsLeftUnchangedGiveTheGlyphsNothingOfTheirOwn)
{
    // Selecting an item stores the one before; a glyph nobody edited keeps
    // taking its name and FD from its source, so a walk over a CJK font's
    // items stays linear.
    struct Case {
        const char *font;
        int member;
        const char *newName;
    };
    // The new names obey the rules of their font: CID65535 is allowed and unused in the
    // collection's member, while a name-keyed font takes free text. The temporary vector lives for
    // the whole loop, so the bindings stay valid.
    for (const auto &[font, member, newName] : std::vector<Case>{{kFreeSerif, 0, "edited39"}, {kCjk, 1, "CID65535"}}) {
        if (!QFile::exists(QString::fromLatin1(font)))
            continue;
        OpenFont f(font, member);
        auto *list = qobject_cast<QZOVffCffGlyphInfoList *>(f.node("GlyphInfo"));
        ASSERT_NE(list, nullptr);
        for (int g = 0; g < 40; ++g)
            ASSERT_TRUE(list->selectItem(g)) << g;
        // Selecting item g stores item g - 1, which covers 0 to 38. Item 39 has no successor, so
        // it is stored explicitly; otherwise the last glyph would be checked without having been
        // through a store.
        list->storeIfLoaded();
        for (int g = 0; g < 40; ++g) {
            const UGLGlyph *glyph = uglGetGlyph(f.repository(), g);
            ASSERT_NE(glyph, nullptr);
            // A null name and an fd of -1 mark a glyph that has nothing of its own. Storing an
            // item must therefore compare with what the source gives and not write the shown text
            // back.
            EXPECT_EQ(glyph->name, nullptr) << font << " glyph " << g;
            EXPECT_EQ(glyph->fd, -1) << font << " glyph " << g;
        }
        // An edit still gives its glyph a name of its own.
        StdoutCapture quiet;
        f.file->setValueText((f.cff + "/GlyphInfo#39/id").constData(), QString::fromLatin1(newName), true);
        EXPECT_STREQ(uglGetGlyph(f.repository(), 39)->name, newName) << quiet.take();
    }
}

TEST(CffGlyphLists, PasteAcceptsGlyphListsOfBothKinds)
{
    struct Case {
        const char *lastName;
        bool writable;
        bool accepted;
    };
    // The clipboard is judged by the path its block came from. A whole glyph list is accepted, CFF
    // or glyf and from any font, but not one item of it ("List#3"), not another table's list and
    // not the encoding. A target that cannot be written refuses even a good source.
    const std::vector<Case> cases = {
        {"/OTF/CFF /GlyphInfo", true, true},
        {"/TTC/OTF2/CFF /GlyphInfo", true, true},
        {"/OTF/glyf/List", true, true},
        {"/OTF/glyf/List", false, false},
        {"/OTF/glyf/List#3", true, false},
        {"/OTF/hmtx/List", true, false},
        {"/OTF/CFF /Encoding", true, false},
        {"", true, false},
    };
    for (const Case &c : cases) {
        // A new file for each row, because a row may take away the list's write access.
        OpenFont f(kFreeSerif, 0);
        auto *list = qobject_cast<QZOVffCffGlyphInfoList *>(f.node("GlyphInfo"));
        ASSERT_NE(list, nullptr);
        if (!c.writable)
            list->setAccessFlags(QZOVffNode::AccessRead);
        QZOVClipboard clip;
        // With an empty name no block is set, so that row tests a clipboard that holds nothing. In
        // the other rows the content stays the same one byte and just the path varies.
        if (*c.lastName)
            clip.setBlock("x", 1, c.lastName, 0);
        EXPECT_EQ(list->canPasteClipboard(&clip, QZOVffSelection()), c.accepted) << c.lastName;
    }
}

TEST(CffGlyphLists, FixupTakesTheRepositorysCountAndEmptyListsDoNotGrow)
{
    cfftest::FontSpec spec;
    spec.glyphs.assign(10, "endchar");
    UGLRepository *r = nullptr;
    const Bytes bytes = cfftest::buildFont(spec).bytes;
    ASSERT_EQ(uglExtIntCff(bytes.data(), uint32_t(bytes.size()), &r), 0);
    TestRoot root;
    auto *list = new QZOVffCffT1GlyphInfoList(r, &root, 0);
    EXPECT_EQ(list->count(), 10u);
    ASSERT_TRUE(list->selectItem(5));
    // First and last are both included, so glyphs 3 and 4 go and 8 of the 10 remain. The list is
    // not told about it.
    ASSERT_EQ(uglRemoveGlyphs(r, 3, 4), 0);
    // With 0 the list keeps its old count of 10 although the repository has 8 glyphs. With 1 it
    // takes over the count and drops its current item, which was 5.
    list->fixup(0);
    EXPECT_EQ(list->count(), 10u);
    list->fixup(1);
    EXPECT_EQ(list->count(), 8u);
    EXPECT_EQ(list->currentIndex(), -1);
    // Without a repository there are no items, and growing adds none.
    TestRoot other;
    auto *empty = new QZOVffCffT1GlyphInfoList(nullptr, &other, 0);
    EXPECT_EQ(empty->count(), 0u);
    StdoutCapture quiet;
    empty->growSelection(QZOVffSelection(), 1, true);
    EXPECT_EQ(empty->count(), 0u);
    auto *encoding = new QZOVffCffEncodingList(nullptr, &other, 0);
    EXPECT_EQ(encoding->count(), 0u);
    // The nodes go before the repository and before the roots, which last until the end of the
    // test.
    delete list;
    delete empty;
    delete encoding;
    uglDeleteCff(&r);
}

namespace {

// The table node's side, written down call by call.
std::vector<std::string> tableCalls;

// The callbacks are matched to the operations by position, so their order must follow the struct's
// members. They report success but touch neither repository nor clipboard; a test sees what was
// asked for, with the glyph ranges in the text.
const QZOVffCffGlyphTableOps recordingOps = {
    [](QZOVffNode *) {
        tableCalls.push_back("metrics");
        return true;
    },
    [](QZOVffNode *, int first, int last) {
        tableCalls.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
        return true;
    },
    [](QZOVffNode *, QZOVClipboard *, int first, int last) {
        tableCalls.push_back("copy " + std::to_string(first) + "-" + std::to_string(last));
        return true;
    },
    [](QZOVffNode *, QZOVClipboard *, const QZOVffSelection &sel) {
        tableCalls.push_back("paste at " + std::to_string(sel.first()));
        return true;
    },
    [](QZOVffNode *) {
        tableCalls.push_back("create");
        return true;
    },
    [](QZOVffNode *, int n) {
        tableCalls.push_back("fixup " + std::to_string(n));
        return true;
    },
};

} // namespace

TEST(CffGlyphLists, RangeEditsGoToTheTableNode)
{
    // Set before the font is opened, since a "metrics" call is already expected by the time the
    // list has been found and its flags read.
    cffSetGlyphTableOps(&recordingOps);
    tableCalls.clear();
    {
        OpenFont f(kFreeSerif, 0);
        auto *list = qobject_cast<QZOVffCffGlyphInfoList *>(f.node("GlyphInfo"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->editFlags(), QZOVffNode::EditRemove | QZOVffNode::EditCopy | QZOVffNode::EditGrow);
        EXPECT_EQ(tableCalls, std::vector<std::string>{"metrics"});
        // Drops that first call, so the comparison below holds just the calls of the three edits.
        tableCalls.clear();
        const QByteArray path = list->basePath();
        StdoutCapture quiet;
        QZOVClipboard clip;
        // The selection gives first and last item, both included: 3 and 4 reach the table as "copy
        // 3-4".
        const bool copied = f.file->copySelection(&clip, QZOVffSelection(path, 3, 4));
        f.file->removeSelection(QZOVffSelection(path, 3, 4), 1, true);
        // The recorded copy put nothing on the clipboard, so a block is set by hand. Its path is
        // one the list accepts for pasting.
        clip.setBlock("x", 1, "/OTF/glyf/List", 0);
        // A last index of -1 stands for the one item 7, as the expected "remove 7-7" shows. That
        // inner removal is followed by "fixup 0" and the paste by "fixup 1", so a paste over a
        // selection passes 1 once, at its end.
        f.file->pasteClipboard(&clip, QZOVffSelection(path, 7, -1), 1, true);
        const std::string posted = quiet.take();
        EXPECT_TRUE(copied) << posted;
        // A paste over a selected item removes that item first.
        const std::vector<std::string> expected = {"copy 3-4", "remove 3-4", "fixup 1", "remove 7-7",
                                                   "fixup 0",  "paste at 7", "fixup 1"};
        EXPECT_EQ(tableCalls, expected) << posted;
        // The count follows the repository, which the recording side left alone.
        EXPECT_EQ(list->count(), uglGetGlyphCount(f.repository()));
    }
    // The operations are global to the program. They are taken out again after the block has
    // closed the font, so the callbacks stay in place while its nodes exist and later tests do not
    // record.
    cffSetGlyphTableOps(nullptr);
}

// A table read from the file is read where it lies: the collection's fonts,
// which share one table of megabytes, share its bytes rather than each
// holding a copy.
TEST(CffGlyphLists, TablesOfTheFileAreReadInPlace)
{
    if (!haveCjk())
        GTEST_SKIP() << kCjk;
    OpenFont first(kCjk, 0);
    StdoutCapture quiet;
    // Both members are looked up in one open file; two separately opened files would have no bytes
    // in common to compare.
    auto *one = first.file->findNode("/TTC/OTF1/CFF ");
    auto *two = first.file->findNode("/TTC/OTF2/CFF ");
    ASSERT_TRUE(one && two);
    UGLRepository *a = qobject_cast<QZOVffUGLNode *>(one)->repository();
    UGLRepository *b = qobject_cast<QZOVffUGLNode *>(two)->repository();
    ASSERT_TRUE(a && b);
    // The source handle has no type of its own, so the cast is right only because both
    // repositories were loaded from CFF tables.
    auto *sa = static_cast<UGLCffSource *>(a->sources[0].handle);
    auto *sb = static_cast<UGLCffSource *>(b->sources[0].handle);
    EXPECT_TRUE(sa->borrowed);
    // Compares addresses, not contents: two copies of the table would be equal byte for byte and
    // still fail here.
    EXPECT_EQ(sa->bytes, sb->bytes);
    quiet.take();
}
