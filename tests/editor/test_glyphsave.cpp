// One point of a real glyph moved through the edit-outline protocol and the
// font saved: fontTools and FreeType find the moved point and every other
// glyph as it was, and ots-sanitize accepts the file.
#include "glyphfixtures.h"
#include "fontcopies.h"
#include "qzovfffunccharedit.h"
#include "qzovoutlineselection.h"
#include "wholefonts.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// The trimmed output (with its errors) of a python script run by
// /usr/bin/python3 on the arguments; "no script" when it cannot be written.
QString pythonOutput(const char *script, const QStringList &args)
{
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("script.py"));
    QFile f(scriptPath);
    if (!f.open(QIODevice::WriteOnly))
        return QStringLiteral("no script");
    f.write(script);
    f.close();
    QString cmd = QStringLiteral("/usr/bin/python3 '%1'").arg(scriptPath);
    for (const QString &arg : args)
        cmd += QStringLiteral(" '%1'").arg(arg);
    cmd += QStringLiteral(" 2>&1");
    QString out;
    if (FILE *pipe = popen(QFile::encodeName(cmd).constData(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe))
            out += QString::fromUtf8(line);
        pclose(pipe);
    }
    return out.trimmed();
}

using Points = std::vector<std::pair<long, long>>;

// FreeType's unscaled points of every glyph, composites unresolved so that
// they do not follow the edited glyph.
std::map<int, Points> freeTypePoints(const QString &path, int *loaded)
{
    std::map<int, Points> out;
    *loaded = 0;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        for (int gid = 0; gid < int(face->num_glyphs); ++gid) {
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) != 0)
                continue;
            ++*loaded;
            const FT_Outline &o = face->glyph->outline;
            Points &p = out[gid];
            for (int i = 0; i < o.n_points; ++i)
                p.emplace_back(o.points[i].x, o.points[i].y);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// fontTools' pen recording of every glyph of both files (components as
// references; every step-th glyph and the edited one unless whole fonts are
// asked for): the glyphs whose drawing or advance differ, then "moved" when
// the edited glyph has the point at (x1, y1) in place of (x0, y0) and kept
// its advance.
QString fontToolsVerdict(const QString &before, const QString &after, int gid, long x0, long y0, long x1, long y1)
{
    static const char *script = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import RecordingPen
a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])
gid, old, new = int(sys.argv[3]), (float(sys.argv[4]), float(sys.argv[5])), (float(sys.argv[6]), float(sys.argv[7]))
ga, gb = a.getGlyphSet(), b.getGlyphSet()
order = a.getGlyphOrder()
if order != b.getGlyphOrder():
    print('order'); sys.exit()
def rec(gs, n):
    p = RecordingPen(); gs[n].draw(p)
    return [(op, (args[0], tuple(args[1])) if op == 'addComponent' else tuple(q if q is None else (float(q[0]), float(q[1])) for q in args))
            for op, args in p.value]
changed, verdict = [], 'unmoved'
for i, n in enumerate(order):
    if i % int(sys.argv[8]) and i != gid:
        continue
    ra, rb = rec(ga, n), rec(gb, n)
    if ra != rb or ga[n].width != gb[n].width:
        changed.append(i)
    if i == gid:
        pa = {p for op, args in ra if op != 'addComponent' for p in args}
        pb = {p for op, args in rb if op != 'addComponent' for p in args}
        if old in pa and new in pb and old not in pb and ga[n].width == gb[n].width:
            verdict = 'moved'
print('changed', *changed, verdict)
)";
    return pythonOutput(script, {before, after, QString::number(gid), QString::number(x0), QString::number(y0),
                                 QString::number(x1), QString::number(y1), QString::number(kyvSampleStep(1, 4))});
}

struct GlyphSaveTest : GlyphSceneTest {};

} // namespace

TEST_F(GlyphSaveTest, MovedPointSavedAndEverythingElseKept)
{
    struct Case {
        const char *source;
        unsigned long code;
    };
    const Case cases[] = {{kDejaVuSans, 'R'}, {kFreeSerif, 'R'}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        QTemporaryDir dir;
        const QString path = copyInto(dir, c.source);
        font = std::make_unique<QZOVffOTF>(path);
        auto *edit = new QZOVffFuncCharEdit(item, scene.get());
        const unsigned gid = glyphOfCode(c.source, c.code);
        item->beginUpdate();
        item->setFontInfo(font.get(), 0);
        item->setCharInfo(gid);
        item->finishUpdate();
        ASSERT_TRUE(item->outline());
        int loaded = 0;
        const std::map<int, Points> before = freeTypePoints(QString::fromLatin1(c.source), &loaded);
        const Points &mine = before.at(int(gid));
        ASSERT_FALSE(mine.empty());
        // The record's first point is FreeType's first point of the glyph.
        const long x0 = mine[0].first, y0 = mine[0].second, dx = 37, dy = -23;
        ASSERT_NEAR(item->outline()->xArray()[0], x0, 0.5);
        ASSERT_NEAR(item->outline()->yArray()[0], y0, 0.5);
        EditTool tool(item, scene.get());
        tool.setUndoLabel(QStringLiteral("shift point"));
        tool.edit = [&](QZOVOutline *o) {
            // As the shift tool does it: the selected point moved by a translation.
            QZOVOutline *copy = o->clone();
            copy->selection().reset();
            copy->selection().setMode(QZOVOutlineSelection::Points);
            copy->selection().addRange(0, 0);
            copy->shiftSelected(QTransform::fromTranslate(double(dx), double(dy)), 0);
            return copy;
        };
        tool.execute();
        ASSERT_EQ(scene->editor()->undoStore()->versionCount(gid), 1);
        messages.lines.clear();
        edit->saveFont();
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join('\n').toStdString();
        EXPECT_FALSE(font->storeFailed());

        EXPECT_EQ(fontToolsVerdict(QString::fromLatin1(c.source), path, int(gid), x0, y0, x0 + dx, y0 + dy)
                      .toStdString(),
                  QStringLiteral("changed %1 moved").arg(gid).toStdString());
        int loadedAfter = 0;
        const std::map<int, Points> after = freeTypePoints(path, &loadedAfter);
        EXPECT_EQ(loadedAfter, loaded);
        for (const auto &[g, points] : before) {
            if (g == int(gid))
                continue;
            ASSERT_TRUE(after.count(g)) << g;
            EXPECT_EQ(after.at(g), points) << "glyph " << g;
        }
        const Points &saved = after.at(int(gid));
        EXPECT_NE(std::find(saved.begin(), saved.end(), std::make_pair(x0 + dx, y0 + dy)), saved.end());
        EXPECT_EQ(std::find(saved.begin(), saved.end(), std::make_pair(x0, y0)), saved.end());
        EXPECT_TRUE(otsAccepts(path));
        delete edit;
        scene->editor()->undoStore()->removeGlyph(gid);
        item->beginUpdate();
        item->setFontInfo(nullptr, 0);
        item->finishUpdate();
        font.reset();
    }
}

namespace {

// fontTools on two collections: per member (the first, every step-th and
// the last), the glyphs whose charstring bytes differ (at most a few), then
// per table tag how many distinct table offsets the members use, before and
// after.
QString collectionVerdict(const QString &before, const QString &after, int step)
{
    static const char *script = R"(
import sys
from fontTools.ttLib import TTCollection
a, b = TTCollection(sys.argv[1], lazy=True), TTCollection(sys.argv[2], lazy=True)
step = int(sys.argv[3])
out = []
for i, (fa, fb) in enumerate(zip(a.fonts, b.fonts)):
    if i % step and i != len(a.fonts) - 1:
        continue
    ia = fa['CFF '].cff.topDictIndex[0].CharStrings.charStringsIndex
    ib = fb['CFF '].cff.topDictIndex[0].CharStrings.charStringsIndex
    diff = [g for g in range(len(ia)) if g >= len(ib) or ia[g].bytecode != ib[g].bytecode][:4]
    out.append('member %d %d glyphs differ %s' % (i, len(ib), ','.join(map(str, diff)) or '-'))
def shared(c):
    tags = {}
    for f in c.fonts:
        for tag, entry in f.reader.tables.items():
            tags.setdefault(tag, set()).add(entry.offset)
    return {t: len(o) for t, o in tags.items()}
sa, sb = shared(a), shared(b)
for t in sorted(set(sa) | set(sb)):
    if sa.get(t) != sb.get(t):
        out.append('%s shared by %s then %s' % (t.strip(), sa.get(t), sb.get(t)))
print('\n'.join(out))
)";
    return pythonOutput(script, {before, after, QString::number(step)});
}

} // namespace

// A glyph of the first member of a CID-keyed collection moved and the font
// saved: only that glyph's charstring is new, the other members keep their
// shared tables, and FreeType draws the point moved.
TEST_F(GlyphSaveTest, CollectionEditKeepsOtherProgramsAndSharing)
{
    const char *source = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!QFile::exists(QString::fromLatin1(source)))
        GTEST_SKIP() << "the collection is not installed";
    QTemporaryDir dir;
    const QString path = copyInto(dir, source);
    font = std::make_unique<QZOVffOTF>(path);
    auto *edit = new QZOVffFuncCharEdit(item, scene.get());
    const unsigned gid = glyphOfCode(source, 0x6C38); // a CJK ideograph
    ASSERT_GT(gid, 0u);
    item->beginUpdate();
    item->setFontInfo(font.get(), 0);
    item->setCharInfo(gid);
    item->finishUpdate();
    ASSERT_TRUE(item->outline());
    int loaded = 0;
    const std::map<int, Points> before = freeTypePoints(QString::fromLatin1(source), &loaded);
    const long x0 = before.at(int(gid)).at(0).first, y0 = before.at(int(gid)).at(0).second;
    EditTool tool(item, scene.get());
    tool.setUndoLabel(QStringLiteral("shift point"));
    tool.edit = [&](QZOVOutline *o) {
        QZOVOutline *copy = o->clone();
        copy->selection().reset();
        copy->selection().setMode(QZOVOutlineSelection::Points);
        copy->selection().addRange(0, 0);
        copy->shiftSelected(QTransform::fromTranslate(11, 7), 0);
        return copy;
    };
    tool.execute();
    messages.lines.clear();
    edit->saveFont();
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join('\n').toStdString();
    EXPECT_FALSE(font->storeFailed());
    delete edit;
    scene->editor()->undoStore()->removeGlyph(gid);
    item->beginUpdate();
    item->setFontInfo(nullptr, 0);
    item->finishUpdate();
    font.reset();

    // The other members share one 'CFF ' (the last line says so): every
    // fourth and the last stand for them unless whole fonts are asked for.
    const QString verdict = collectionVerdict(QString::fromLatin1(source), path, kyvSampleStep(1, 4));
    const QStringList lines = verdict.split('\n');
    ASSERT_GE(lines.size(), 2) << verdict.toStdString();
    EXPECT_EQ(lines[0].toStdString(), QStringLiteral("member 0 65535 glyphs differ %1").arg(gid).toStdString());
    for (int i = 1; i < lines.size() - 1; ++i)
        EXPECT_TRUE(lines[i].endsWith(QStringLiteral("glyphs differ -"))) << lines[i].toStdString();
    // The first member's 'CFF ' is its own now; every other table is as
    // shared as it was.
    EXPECT_EQ(lines.back().toStdString(), "CFF shared by 1 then 2");
    int loadedAfter = 0;
    const std::map<int, Points> after = freeTypePoints(path, &loadedAfter);
    EXPECT_EQ(loadedAfter, loaded);
    const Points &saved = after.at(int(gid));
    EXPECT_NE(std::find(saved.begin(), saved.end(), std::make_pair(x0 + 11, y0 + 7)), saved.end());
    for (const int g : {0, 1, 100, 30000, 65534})
        EXPECT_EQ(after.at(g), before.at(g)) << "glyph " << g;
    EXPECT_TRUE(otsAccepts(path));
}
