// TrueType glyphs edited through the character function and saved are
// written as they were drawn: fontTools finds the moved point moved and every
// other point, flag and implied point as read; a glyph whose points did not
// move keeps its bytes less its instructions; ots-sanitize and FreeType read
// the saved files.
#include "glyphfixtures.h"
#include "fontcopies.h"
#include "qzovfffunccharedit.h"
#include "qzovoutlineselection.h"
#include "sfntnum.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
const char *kUming = "/usr/share/fonts/truetype/arphic/uming.ttc";

// The output of a python script run by /usr/bin/python3 on the arguments,
// its errors included.
std::string pythonOutput(const char *script, const QStringList &args)
{
    QTemporaryDir dir;
    const QString scriptPath = dir.filePath(QStringLiteral("script.py"));
    QFile f(scriptPath);
    if (!f.open(QIODevice::WriteOnly))
        return "no script";
    f.write(script);
    f.close();
    QString cmd = QStringLiteral("/usr/bin/python3 '%1'").arg(scriptPath);
    for (const QString &arg : args)
        cmd += QStringLiteral(" '%1'").arg(arg);
    cmd += QStringLiteral(" 2>&1");
    std::string out;
    if (FILE *pipe = popen(QFile::encodeName(cmd).constData(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe))
            out += line;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// The glyph ids of count simple glyphs with points, spread evenly over the
// font, as FreeType reads them.
std::vector<unsigned> simpleGlyphs(const char *path, unsigned count)
{
    std::vector<unsigned> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, path, 0, &face) == 0) {
        std::vector<unsigned> all;
        for (unsigned gid = 0; gid < unsigned(face->num_glyphs); ++gid)
            if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) == 0
                && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0)
                all.push_back(gid);
        for (unsigned k = 0; k < count && k < all.size(); ++k)
            out.push_back(all[size_t(k) * all.size() / count]);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

// How many glyphs of the file's first font FreeType loads, of how many.
std::pair<long, long> freeTypeLoads(const QString &path)
{
    std::pair<long, long> out{0, -1};
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    if (FT_New_Face(lib, QFile::encodeName(path).constData(), 0, &face) == 0) {
        out.second = face->num_glyphs;
        for (long gid = 0; gid < face->num_glyphs; ++gid)
            if (FT_Load_Glyph(face, FT_UInt(gid), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                ++out.first;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

using Points = std::vector<std::pair<long, long>>;

// FreeType's unscaled points of a glyph, placed as it places them (by the
// bearing less the x minimum of the glyph's header).
Points freeTypePoints(FT_Face face, unsigned gid)
{
    Points out;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_RECURSE) == 0)
        for (int i = 0; i < face->glyph->outline.n_points; ++i)
            out.emplace_back(face->glyph->outline.points[i].x, face->glyph->outline.points[i].y);
    return out;
}

// FreeType on the job's glyphs (the lines of kVerdict below) in both files:
// a glyph whose point moved has that point moved by (dx, dy) and every other
// point where it was; a glyph whose advance grew has all its points where
// they were. "ok" and the number of glyphs, or the first faults.
std::string freeTypeVerdict(const QString &before, const QString &after, const QString &jobs)
{
    FT_Library lib = nullptr;
    FT_Face a = nullptr, b = nullptr;
    std::string faults;
    int checked = 0;
    if (FT_Init_FreeType(&lib) != 0)
        return "no FreeType";
    if (FT_New_Face(lib, QFile::encodeName(before).constData(), 0, &a) == 0
        && FT_New_Face(lib, QFile::encodeName(after).constData(), 0, &b) == 0) {
        for (const QString &line : jobs.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            const unsigned gid = f[0].toUInt();
            const long dx = f.size() == 5 ? f[3].toLong() : 0, dy = f.size() == 5 ? f[4].toLong() : 0;
            const Points pa = freeTypePoints(a, gid), pb = freeTypePoints(b, gid);
            int moved = 0;
            bool ok = pa.size() == pb.size() && !pa.empty();
            for (size_t i = 0; ok && i < pa.size(); ++i)
                if (pa[i] != pb[i]) {
                    ++moved;
                    ok = pb[i] == std::make_pair(pa[i].first + dx, pa[i].second + dy);
                }
            if (!ok || moved != (f.size() == 5 ? 1 : 0)) {
                if (faults.size() < 400)
                    faults += std::to_string(gid) + ": " + std::to_string(pa.size()) + " points, " +
                              std::to_string(moved) + " moved; ";
            } else {
                ++checked;
            }
        }
    }
    if (b)
        FT_Done_Face(b);
    if (a)
        FT_Done_Face(a);
    FT_Done_FreeType(lib);
    return faults.empty() ? "ok " + std::to_string(checked) : faults;
}

// The index in a record of an on-curve point the glyph holds as a point of
// its own (not a closing repeat, not the midpoint of two control points),
// the pick-th of them in turn; -1 when there is none.
int onCurvePoint(const RwbCharacter *rec, unsigned pick)
{
    const int n = rwb_get_point_count(rec);
    std::vector<int> candidates;
    for (int first = 0, last = 0; first < n; first = last + 1) {
        last = first;
        while (last + 1 < n && rec->types[last + 1] != RWB_FIRST)
            ++last;
        // The closing repeat tells whether the first point is on-curve.
        const auto control = [&](int i) { return rec->types[i == first ? last : i] == RWB_CURVE; };
        for (int i = first; i < last; ++i) {
            const bool between = i > first && control(i - 1) && control(i + 1)
                                 && 2 * rec->x[i] == rec->x[i - 1] + rec->x[i + 1]
                                 && 2 * rec->y[i] == rec->y[i - 1] + rec->y[i + 1];
            if (!control(i) && !between)
                candidates.push_back(i);
        }
    }
    return candidates.empty() ? -1 : candidates[pick % candidates.size()];
}

// fontTools on the font as read and as saved. Each line "gid x y dx dy" of
// the job names a glyph whose point at (x, y) was moved by (dx, dy): exactly
// that point changed, with the same count, flags and contour ends elsewhere,
// the same advance, and its bearing as far from its x minimum as it was.
// Each line "gid" names a glyph whose advance grew by 10: its bytes are those
// read less the instructions. Every glyph not named keeps its bytes, but a
// composite over a moved glyph, which takes the box of its points. Prints
// "ok" and the number of glyphs named, or the first faults.
const char *kVerdict = R"(
import sys, struct
from fontTools.ttLib import TTFont
a = TTFont(sys.argv[1], fontNumber=0, lazy=True)
b = TTFont(sys.argv[2], fontNumber=0, lazy=True)
jobs = {}
for line in open(sys.argv[3]):
    p = line.split()
    if p:
        jobs[int(p[0])] = tuple(map(int, p[1:])) if len(p) == 5 else None
def raw(f):
    data, loca = f.reader['glyf'], f['loca']
    return lambda g: data[loca[g]:loca[g + 1]]
ra, rb = raw(a), raw(b)
def stripped(d):
    # the glyph's data without instructions and padding, padded to even length
    n = struct.unpack('>h', d[:2])[0]
    at = 10 + 2 * n
    points = struct.unpack('>H', d[at - 2:at])[0] + 1
    k = struct.unpack('>H', d[at:at + 2])[0]
    end, i, size = at + 2 + k, 0, 0
    while i < points:
        f = d[end]; end += 1
        run = 1
        if f & 8:
            run += d[end]; end += 1
        size += run * ((1 if f & 2 else 0 if f & 16 else 2) + (1 if f & 4 else 0 if f & 32 else 2))
        i += run
    out = d[:at] + b'\0\0' + d[at + 2 + k:end + size]
    return out + b'\0' if len(out) % 2 else out
order = a.getGlyphOrder()
ga, gb = a['glyf'], b['glyf']
faults = []
for g in range(len(order)):
    name = order[g]
    if g not in jobs:
        da, db = ra(g), rb(g)
        if da != db:
            # a composite over an edited glyph: its box alone, as fontTools computes it
            c = gb[name]
            if len(da) == len(db) > 10 and da[:2] == db[:2] and da[10:] == db[10:] and c.isComposite():
                stored = (c.xMin, c.yMin, c.xMax, c.yMax)
                c.recalcBounds(gb)
                if stored != (c.xMin, c.yMin, c.xMax, c.yMax):
                    faults.append('%d: composite box %s' % (g, stored))
            else:
                faults.append('%d: bytes of a glyph not edited' % g)
        continue
    x, y = ga[name], gb[name]
    wa, la = a['hmtx'][name]
    wb, lb = b['hmtx'][name]
    if jobs[g] is None:
        if rb(g) != stripped(ra(g)):
            faults.append('%d: bytes after an advance edit' % g)
        if (wb, lb) != (wa + 10, la):
            faults.append('%d: hmtx %s %s' % (g, (wa, la), (wb, lb)))
        continue
    ca, cb = list(x.getCoordinates(ga)[0]), list(y.getCoordinates(gb)[0])
    if len(ca) != len(cb) or list(x.flags) != list(y.flags) or x.endPtsOfContours != y.endPtsOfContours:
        faults.append('%d: points %d then %d' % (g, len(ca), len(cb)))
        continue
    diff = [i for i in range(len(ca)) if ca[i] != cb[i]]
    old, by = jobs[g][:2], jobs[g][2:]
    if len(diff) != 1 or tuple(ca[diff[0]]) != old or tuple(cb[diff[0]]) != (old[0] + by[0], old[1] + by[1]):
        faults.append('%d: changed %s' % (g, [(ca[i], cb[i]) for i in diff][:3]))
    x.recalcBounds(ga)
    y.recalcBounds(gb)
    if wb != wa or lb - y.xMin != la - x.xMin:
        faults.append('%d: hmtx %s %s xMin %d %d' % (g, (wa, la), (wb, lb), x.xMin, y.xMin))
print('\n'.join(faults[:8]) if faults else 'ok %d' % len(jobs))
)";

// The leftmost on-curve point of a record, or -1.
int leftmostPoint(const RwbCharacter *rec)
{
    int best = -1;
    for (int i = 0, n = rwb_get_point_count(rec); i < n; ++i)
        if ((rec->types[i] == RWB_CORNER || rec->types[i] == RWB_TANGENT) && (best < 0 || rec->x[i] < rec->x[best]))
            best = i;
    return best;
}

enum class Edit { Point, LeftmostPoint, Advance };

struct TrueTypeSaveTest : GlyphSceneTest {
    // Edits each glyph through the character function, as a tool does, and
    // saves the font; the job lines for the verdict.
    QString editAndSave(const QString &path, const std::vector<unsigned> &glyphs, Edit kind)
    {
        font = std::make_unique<QZOVffOTF>(path);
        auto *edit = new QZOVffFuncCharEdit(item, scene.get());
        QString jobs;
        for (unsigned gid : glyphs) {
            item->beginUpdate();
            item->setFontInfo(font.get(), 0);
            item->setCharInfo(gid);
            item->finishUpdate();
            if (!item->outline()) {
                ADD_FAILURE() << "glyph " << gid << " not loaded";
                continue;
            }
            const RwbCharacter *rec = item->outline()->rwbCharacter();
            const int p = kind == Edit::Point           ? onCurvePoint(rec, gid)
                          : kind == Edit::LeftmostPoint ? leftmostPoint(rec)
                                                        : 0;
            if (p < 0)
                continue;
            // The leftmost point goes further left: the glyph's x minimum moves.
            const int dx = kind == Edit::LeftmostPoint ? -7 : 7, dy = -3;
            EditTool tool(item, scene.get());
            tool.setUndoLabel(kind == Edit::Advance ? QStringLiteral("Character Metrics")
                                                    : QStringLiteral("shift point"));
            tool.edit = [&](QZOVOutline *o) {
                QZOVOutline *copy = o->clone();
                if (kind == Edit::Advance) {
                    copy->setMetrics(copy->advanceWidth() + 10, copy->leftSideBearing(), copy->verticalAdvance(),
                                     copy->topSideBearing());
                } else {
                    copy->selection().reset();
                    copy->selection().setMode(QZOVOutlineSelection::Points);
                    copy->selection().addRange(p, p);
                    copy->shiftSelected(QTransform::fromTranslate(dx, dy), 0);
                }
                return copy;
            };
            const long x = std::lround(rec->x[p]), y = std::lround(rec->y[p]);
            tool.execute();
            jobs += kind == Edit::Advance ? QStringLiteral("%1\n").arg(gid)
                                          : QStringLiteral("%1 %2 %3 %4 %5\n").arg(gid).arg(x).arg(y).arg(dx).arg(dy);
        }
        messages.lines.clear();
        edit->saveFont();
        EXPECT_EQ(messages.errors(), 0) << messages.lines.join('\n').toStdString();
        EXPECT_FALSE(font->storeFailed());
        delete edit;
        scene->editor()->undoStore()->clear();
        item->beginUpdate();
        item->setFontInfo(nullptr, 0);
        item->finishUpdate();
        font.reset();
        return jobs;
    }
    // The verdict of fontTools on an edited copy.
    std::string verdict(const QTemporaryDir &dir, const char *source, const QString &path, const QString &jobs)
    {
        const QString jobFile = dir.filePath(QStringLiteral("jobs.txt"));
        QFile f(jobFile);
        if (!f.open(QIODevice::WriteOnly))
            return "no job file";
        f.write(jobs.toUtf8());
        f.close();
        return pythonOutput(kVerdict, {QString::fromLatin1(source), path, jobFile});
    }
};

} // namespace

// 200 glyphs of each font, each edited once, in one saved file per font and
// kind of edit.
TEST_F(TrueTypeSaveTest, EditedGlyphsKeepEveryPointNotMoved)
{
    const char *fonts[] = {kDejaVuSans, kLiberationSans, kUming};
    for (const char *source : fonts) {
        SCOPED_TRACE(source);
        if (!QFile::exists(QString::fromLatin1(source)))
            GTEST_SKIP() << source << " is not installed";
        const std::vector<unsigned> glyphs = simpleGlyphs(source, 200);
        ASSERT_EQ(glyphs.size(), 200u);
        const std::pair<long, long> loads = freeTypeLoads(QString::fromLatin1(source));
        for (const Edit kind : {Edit::Point, Edit::Advance}) {
            SCOPED_TRACE(kind == Edit::Point ? "point moved" : "advance edited");
            QTemporaryDir dir;
            const QString path = copyInto(dir, source);
            const QString jobs = editAndSave(path, glyphs, kind);
            const std::string ok = "ok " + std::to_string(jobs.count('\n'));
            EXPECT_EQ(verdict(dir, source, path, jobs), ok);
            EXPECT_EQ(freeTypeVerdict(QString::fromLatin1(source), path, jobs), ok);
            EXPECT_EQ(freeTypeLoads(path), loads);
            EXPECT_TRUE(otsAccepts(path));
        }
    }
}

// A glyph whose bearing in 'hmtx' is one unit more than its x minimum: its
// points stay where they are, and the bearing keeps its unit over the x
// minimum, also when an edit moves the x minimum.
TEST_F(TrueTypeSaveTest, BearingApartFromTheLeftEdgeStaysApart)
{
    const unsigned gid = glyphOfCode(kDejaVuSans, 'A');
    QByteArray hmtx = tableOf(QString::fromLatin1(kDejaVuSans), SfntStringToTag("hmtx"));
    const QByteArray hhea = tableOf(QString::fromLatin1(kDejaVuSans), SfntStringToTag("hhea"));
    ASSERT_GE(hhea.size(), 36);
    const unsigned metrics = (uint8_t(hhea[34]) << 8) | uint8_t(hhea[35]);
    ASSERT_LT(gid, metrics);
    const int at = int(4 * gid + 2);
    const int lsb = int16_t((uint8_t(hmtx[at]) << 8) | uint8_t(hmtx[at + 1])) + 1;
    hmtx[at] = char(uint16_t(lsb) >> 8);
    hmtx[at + 1] = char(lsb & 0xFF);
    for (const Edit kind : {Edit::Point, Edit::LeftmostPoint, Edit::Advance}) {
        SCOPED_TRACE(int(kind));
        QTemporaryDir dir;
        const QString crafted = fontWithTable(dir, kDejaVuSans, "crafted.ttf", SfntStringToTag("hmtx"), hmtx);
        const QString path = dir.filePath(QStringLiteral("saved.ttf"));
        ASSERT_TRUE(QFile::copy(crafted, path));
        const QString jobs = editAndSave(path, {gid}, kind);
        ASSERT_FALSE(jobs.isEmpty());
        EXPECT_EQ(verdict(dir, QFile::encodeName(crafted).constData(), path, jobs), "ok 1");
        EXPECT_EQ(freeTypeVerdict(crafted, path, jobs), "ok 1");
        EXPECT_TRUE(otsAccepts(path));
    }
}
