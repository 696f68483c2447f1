/*
 * Checks copying, cutting and pasting of glyphs between two fonts held in memory. GlyphFont is
 * both the file node and the font interface, and its GlyphList works on the same vector through a
 * pointer, so a change made by one is seen by the other. Copying puts shape numbers on the
 * clipboard, and pasting inserts them without a usable glyph id until setGid() assigns one. Shapes
 * therefore show where a glyph came from, while ids show which place it took. A sink collects the
 * warnings printed on the way.
 */
#include "qzovffcharset.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfflist.h"
#include "qzovffselection.h"
#include "qzovglyphcopy.h"
#include "qzovmessage.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include <climits>
#include <vector>

namespace {

// One glyph of a fixture font: its glyph id and a shape number that travels
// with it through the clipboard.
struct Glyph {
    uint32_t gid;
    int shape;
};

// The glyph list of a fixture font: items copy as their shape numbers under
// the list's path, and note the file's attributes at the moment of a copy.
class GlyphList : public QZOVffList
{
public:
    GlyphList(QZOVffNode *parent, std::vector<Glyph> *glyphs) : QZOVffList(parent, "glyphs"), glyphs(glyphs)
    {
        // Removing, copying and growing are all enabled, because the functions under test insert
        // and delete glyphs through this list.
        setEditFlags(EditRemove | EditCopy | EditGrow);
        setCount(uint32_t(glyphs->size()));
    }
    // The glyphs are already in memory, so loading an item only checks its index.
    bool loadItem(uint32_t n) override { return n < glyphs->size(); }
    void storeItem() override {}
    bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last) override
    {
        // Recorded during the copy itself, because the attributes are changed for its duration and
        // restored afterwards; a later look would miss the change.
        if (auto *file = qobject_cast<QZOVffFile *>(fileNode()))
            attributesAtCopy.append(file->attributes());
        std::vector<int> shapes;
        // The last index is inclusive, and the range is cut at the end of the list. A range that
        // starts beyond the end produces an empty block and the result false.
        for (uint32_t i = first; i <= last && i < glyphs->size(); ++i)
            shapes.push_back((*glyphs)[i].shape);
        clip->setBlock(shapes.data(), int(shapes.size() * sizeof(int)), nodePath().constData());
        return !shapes.empty();
    }
    bool pasteFromClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override
    {
        const char *data = nullptr;
        int size = 0;
        clip->lastBlock(&data, &size);
        // A selected range means inserting before its first item; without one the glyphs go to the
        // end. The position is limited to the list size, so a selection beyond the end also
        // appends.
        size_t at = sel.hasRange() ? size_t(sel.first()) : glyphs->size();
        at = std::min(at, glyphs->size());
        for (int k = 0; k < size / int(sizeof(int)); ++k) {
            // The block is plain bytes, so each number is copied out rather than read through an
            // int pointer, which would require suitable alignment.
            int shape = 0;
            memcpy(&shape, data + k * sizeof(int), sizeof(int));
            // Glyph ids are not part of the block, so a new glyph gets UINT_MAX as a placeholder.
            // Adding k to the position keeps the clipboard order: two shapes pasted at 5 land at 5
            // and 6.
            glyphs->insert(glyphs->begin() + long(at + size_t(k)), Glyph{UINT_MAX, shape});
        }
        // The node's count has to follow the vector after every insertion or removal, because the
        // two are stored separately.
        setCount(uint32_t(glyphs->size()));
        return true;
    }
    bool removeRange(uint32_t first, uint32_t last) override
    {
        if (first >= glyphs->size())
            return false;
        // The check above guarantees a non-empty list, so size - 1 cannot wrap around. The range
        // is inclusive while erase() expects an end one past the last item, hence the + 1 below.
        last = std::min<uint32_t>(last, uint32_t(glyphs->size()) - 1);
        glyphs->erase(glyphs->begin() + first, glyphs->begin() + last + 1);
        setCount(uint32_t(glyphs->size()));
        return true;
    }
    std::vector<Glyph> *glyphs;
    QList<QByteArray> attributesAtCopy;
};

// A font of one member whose glyph list is the list above.
class GlyphFont : public QZOVffFile, public QZOVffFont
{
public:
    // The vector is initialised before the body runs, which matters because the GlyphList
    // constructor reads its size at once.
    explicit GlyphFont(std::vector<Glyph> list) : QZOVffFile(QStringLiteral("/fonts/glyphs.otf"), 3), glyphs(std::move(list))
    {
        setFileKind(11);
        setLoaded(true);
        glyphList = new GlyphList(this, &glyphs);
    }
    int glyphCount(int fontIndex) override { return fontIndex == 0 ? int(glyphs.size()) : 0; }
    int charIndex(ZOVGid g, int fontIndex) override
    {
        // Compared in 64 bits, so an id that is unset or a name, with number -1, matches no glyph,
        // not even one that still has the placeholder UINT_MAX.
        for (size_t i = 0; fontIndex == 0 && i < glyphs.size(); ++i)
            if (int64_t(glyphs[i].gid) == g.number())
                return int(i);
        return -1;
    }
    ZOVGid gid(int charIndex, int fontIndex) override
    {
        return fontIndex == 0 && charIndex >= 0 && size_t(charIndex) < glyphs.size()
                   ? ZOVGid(glyphs[size_t(charIndex)].gid)
                   : ZOVGid();
    }
    QZOVffXNode glyphListNode(int fontIndex) override
    {
        return fontIndex == 0 ? QZOVffXNode(glyphList) : QZOVffXNode();
    }
    bool setGid(int fontIndex, int charIndex, const ZOVGid &g) override
    {
        // Only font index 0 exists. A negative number means the id is a name or unset and cannot
        // be stored in the 32-bit field.
        if (fontIndex != 0 || charIndex < 0 || size_t(charIndex) >= glyphs.size() || g.number() < 0)
            return false;
        glyphs[size_t(charIndex)].gid = uint32_t(g.number());
        return true;
    }
    int shapeOf(uint32_t g)
    {
        const int ci = charIndex(ZOVGid(g), 0);
        return ci < 0 ? -1 : glyphs[size_t(ci)].shape;
    }

    std::vector<Glyph> glyphs;
    GlyphList *glyphList = nullptr;
};

// Glyph ids 0 .. n-1 with shapes base + id.
std::vector<Glyph> glyphRun(int n, int base)
{
    std::vector<Glyph> out;
    for (int i = 0; i < n; ++i)
        out.push_back({uint32_t(i), base + i});
    return out;
}

class Warnings : public QZOVMessageSink
{
public:
    // The current sink is remembered before this object replaces it, and the destructor puts it
    // back. Objects of this class must therefore end in reverse order of creation, as local
    // variables do.
    Warnings() : previous(messageSink()) { setMessageSink(this); }
    ~Warnings() override { setMessageSink(previous); }
    // Notes of the changed file are not the copy's.
    void message(const QString &text, bool) override
    {
        if (!text.startsWith(QStringLiteral("[NOTE]")))
            lines.append(text);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    QStringList lines;
    QZOVMessageSink *previous;
};

QList<ZOVGid> gids(std::initializer_list<uint32_t> numbers)
{
    QList<ZOVGid> out;
    for (uint32_t n : numbers)
        out.append(ZOVGid(n));
    return out;
}

TEST(GlyphCopy, AMissingSourceGlyphPacksNothingCutsNothingAndKeepsTheAttributes)
{
    GlyphFont font(glyphRun(10, 100));
    font.addAttribute("keep");
    const QZOVffXNode ref(&font);
    QZOVClipboard clip;
    // An old block is present so that the failed copy has to clear the clipboard, not merely leave
    // it alone.
    clip.setBlock("x", 1, "stale");
    const QString missing = QStringLiteral("gid (   99 = 0x00000063) missing in source font");
    EXPECT_EQ(copyGlyphs(clip, gids({1, 99, 2}), ref, 0, 0), missing);
    // Nothing of the glyph before the missing one is packed.
    EXPECT_TRUE(clip.isEmpty());
    EXPECT_EQ(cutGlyphs(clip, gids({1, 99, 2}), ref, 0, 0), missing);
    // The cut fails before removing anything: glyphs 1 and 2 exist, but the missing 99 keeps them
    // both in the font.
    EXPECT_EQ(font.glyphs.size(), 10u);
    EXPECT_EQ(font.attributes(), QByteArray("keep"));

    // The hints travel only with mode 1; the file's attributes come back.
    struct Case {
        int mode;
        bool withoutHints;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const Case &c : cases) {
        font.glyphList->attributesAtCopy.clear();
        EXPECT_EQ(copyGlyphs(clip, gids({1, 2}), ref, 0, c.mode), QString()) << c.mode;
        // Two glyphs give two recorded copies, so each glyph is copied by its own call even though
        // 1 and 2 are neighbours.
        ASSERT_EQ(font.glyphList->attributesAtCopy.size(), 2) << c.mode;
        EXPECT_EQ(font.glyphList->attributesAtCopy[0].contains("uglnohints"), c.withoutHints) << c.mode;
        EXPECT_FALSE(font.glyphList->attributesAtCopy[0].contains("keep")) << c.mode;
        EXPECT_STREQ(clip.lastName(), GlyphListClipName);
        EXPECT_EQ(font.attributes(), QByteArray("keep")) << c.mode;
    }

    // A cut copies, then removes.
    EXPECT_EQ(cutGlyphs(clip, gids({3, 4}), ref, 0, 1), QString());
    EXPECT_EQ(font.glyphs.size(), 8u);
    // Ids are stored with the glyphs and don't depend on position. After 3 and 4 are gone, glyph 5
    // has moved from index 5 to 3 but still has shape 105.
    EXPECT_EQ(font.charIndex(ZOVGid(3u), 0), -1);
    EXPECT_EQ(font.shapeOf(5), 105);

    EXPECT_EQ(copyGlyphs(clip, gids({1}), QZOVffXNode(), 0, 0), QStringLiteral("missing source font interface"));
    EXPECT_EQ(copyGlyphs(clip, gids({1}), ref, 3, 0), QStringLiteral("missing source glyph list"));
}

TEST(GlyphCopy, PastingPairsSourceAndTargetAndCountsWhatIsLeft)
{
    GlyphFont source(glyphRun(10, 100)), target(glyphRun(10, 500));
    const QZOVffXNode from(&source), to(&target);
    QZOVClipboard three;
    ASSERT_EQ(copyGlyphs(three, gids({1, 2, 3}), from, 0, 1), QString());
    // Created after the copy, so that it collects only what pasting prints.
    Warnings warnings;
    // Sources 1, 2 and 3 go to targets 5, 6 and 7 in order. Targets 8 and 9 get no source, keep
    // shapes 508 and 509, and are counted in the warning.
    EXPECT_EQ(pasteGlyphs(three, gids({5, 6, 7, 8, 9}), to, 0), QString());
    EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("[WARNING] 2 target glyphs left unchanged.")});
    // Each target glyph keeps its id and takes the shape of its source.
    const int wanted[] = {101, 102, 103, 508, 509};
    for (uint32_t g = 5; g <= 9; ++g)
        EXPECT_EQ(target.shapeOf(g), wanted[g - 5]) << g;
    // The count stays at ten because each pasted glyph replaces its target instead of being added
    // beside it.
    EXPECT_EQ(target.glyphs.size(), 10u);

    warnings.lines.clear();
    // A target glyph id the font lacks skips its pair.
    EXPECT_EQ(pasteGlyphs(three, gids({0, 77}), to, 0), QString());
    EXPECT_EQ(target.shapeOf(0), 101);
    EXPECT_EQ(warnings.lines, QStringList{QStringLiteral("[WARNING] 1 source glyphs left to paste.")});

    struct Bad {
        QZOVClipboard clip;
        QZOVffXNode to;
        int fontIndex;
        const char *error;
    } bad[] = {
        {QZOVClipboard(), to, 0, "no source glyphs to paste"},
        {three, QZOVffXNode(), 0, "missing target font interface"},
        {three, to, 2, "missing target glyph list"},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(pasteGlyphs(b.clip, gids({5}), b.to, b.fontIndex), QString::fromLatin1(b.error)) << b.error;
}

TEST(GlyphCopy, OneGlyphOntoAnotherAtTheEndOrOntoItself)
{
    GlyphFont source(glyphRun(5, 100)), target(glyphRun(5, 500));
    source.addAttribute("keep");
    const QZOVffFontInfo from(&source, 0), to(&target, 0);
    // Source and target are the same glyph in the same font. This must succeed and leave the
    // number of glyphs as it was.
    EXPECT_EQ(copyGlyph(from, ZOVGid(2u), from, ZOVGid(2u)), QString());
    EXPECT_EQ(source.glyphs.size(), 5u);
    EXPECT_EQ(copyGlyph(to, ZOVGid(3u), from, ZOVGid(1u)), QString());
    EXPECT_EQ(target.shapeOf(3), 101);
    EXPECT_EQ(target.glyphs.size(), 5u);
    // A glyph id the target lacks is appended under that id.
    EXPECT_EQ(copyGlyph(to, ZOVGid(40u), from, ZOVGid(4u)), QString());
    EXPECT_EQ(target.glyphs.size(), 6u);
    EXPECT_EQ(target.shapeOf(40), 104);
    // Copying changes the source file's attributes for a while, so they are checked again after
    // several copies in a row.
    EXPECT_EQ(source.attributes(), QByteArray("keep"));

    // An unset target id and an empty target font give the same error. A source id that the font
    // lacks is reported as a missing source, even though the target is fine.
    struct Bad {
        QZOVffFontInfo target;
        ZOVGid targetGid, sourceGid;
        const char *error;
    } bad[] = {
        {to, ZOVGid(), ZOVGid(1u), "missing target"},
        {QZOVffFontInfo(), ZOVGid(1u), ZOVGid(1u), "missing target"},
        {to, ZOVGid(1u), ZOVGid(99u), "missing source"},
    };
    for (const Bad &b : bad)
        EXPECT_EQ(copyGlyph(b.target, b.targetGid, from, b.sourceGid), QString::fromLatin1(b.error)) << b.error;
}

} // namespace
