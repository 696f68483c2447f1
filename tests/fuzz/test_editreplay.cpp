// Every input the glyph edit fuzzer was seeded with or crashed on runs
// through its entry again; the seeds' saved fonts are read by fontTools.
#include "glypheditfuzz.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> keptEditInputs(const char *sub)
{
    std::vector<std::string> out;
    QDir dir(QStringLiteral(KYV_FUZZ_INPUTS "/edit/") + QLatin1String(sub));
    for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
        if (!f.fileName().startsWith(QLatin1Char('.')))
            out.push_back(f.absoluteFilePath().toStdString());
    return out;
}

QByteArray bytesOf(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

GlyphEditReport run(const QByteArray &bytes)
{
    return fuzzGlyphEdit(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// fontTools' advance width of a glyph, and the distance (|dx| + |dy|) from a
// position to the nearest point of its outline, components drawn in place.
const char *const kGlyphReading = R"PY(
import sys
from fontTools.ttLib import TTFont
from fontTools.pens.recordingPen import DecomposingRecordingPen
f = TTFont(sys.argv[1], fontNumber=int(sys.argv[2]))
name = f.getGlyphOrder()[int(sys.argv[3])]
glyphs = f.getGlyphSet()
pen = DecomposingRecordingPen(glyphs)
glyphs[name].draw(pen)
x, y = float(sys.argv[4]), float(sys.argv[5])
near = min((abs(px - x) + abs(py - y) for _, args in pen.value for px, py in args), default=1e9)
print(f['hmtx'][name][0], near)
)PY";

struct Reading {
    int advance = -1;
    double distance = -1;
};

Reading readGlyph(const QString &path, int font, int glyph, double x, double y)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kGlyphReading), path, QString::number(font),
                  QString::number(glyph), QString::number(x), QString::number(y)});
    python.waitForFinished(60000);
    Reading r;
    const QStringList words = QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char(' '));
    if (words.size() == 2) {
        r.advance = words[0].toInt();
        r.distance = words[1].trimmed().toDouble();
    }
    return r;
}

} // namespace

// Each seed's edit as its control bytes ask, checked in the saved font: the
// point where the shift put it unless an undo took the shift back (a redo
// puts it there again), and the advance width and left side bearing changed
// by the metrics edit.
TEST(EditReplay, SeedsSaveTheirEditAsFontToolsReadsIt)
{
    const std::vector<std::string> seeds = keptEditInputs("seeds");
    EXPECT_GE(seeds.size(), 4u);
    for (const std::string &path : seeds) {
        SCOPED_TRACE(path);
        const QByteArray bytes = bytesOf(path);
        ASSERT_GT(size_t(bytes.size()), kGlyphEditControl);
        const auto *c = reinterpret_cast<const uint8_t *>(bytes.constData());
        const GlyphEditReport r = run(bytes);
        ASSERT_EQ(r.outcome, EditSaved);
        ASSERT_TRUE(r.shifted);
        // Where the point stood before the shift: a point of the font read.
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("input"));
        QFile in(input);
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(bytes.mid(int(kGlyphEditControl)));
        in.close();
        const double fromX = r.targetX - 4 * int8_t(c[4]), fromY = r.targetY - 4 * int8_t(c[5]);
        const Reading before = readGlyph(input, r.font, r.glyph, fromX, fromY);
        EXPECT_EQ(before.distance, 0);
        EXPECT_EQ(before.advance, std::lround(r.advanceBefore));
        // The metrics edit moves the outline with its left side bearing.
        const int change = (c[6] & EditMetrics) ? int8_t(c[7]) : 0;
        const Reading after = readGlyph(r.saved, r.font, r.glyph, r.targetX + change / 2.0, r.targetY);
        const bool kept = !(c[6] & EditUndo) || (c[6] & EditRedo);
        if (kept)
            EXPECT_LE(after.distance, 1.0);
        else
            EXPECT_GT(after.distance, 1.0);
        EXPECT_EQ(after.advance, std::lround(r.advanceBefore) + change);
        EXPECT_DOUBLE_EQ(r.advanceReopened, r.advanceSaved);
    }
}

TEST(EditReplay, RegressionsRunWithoutAFault)
{
    for (const std::string &path : keptEditInputs("regressions"))
        run(bytesOf(path));
}

// Control bytes alone, or a font that does not open, stop before any edit.
TEST(EditReplay, InputsWithoutAFontEditNothing)
{
    const QByteArray control("\0\1\0\2\10\10\7\5", 8);
    for (const QByteArray &bytes : {QByteArray(), control, control + QByteArray(64, 'x')})
        EXPECT_EQ(run(bytes).outcome, EditNotOpened);
}
