// Feeds bytes to the glyph editor's save path: a glyph of a font file
// edited through the character function and saved as the editor saves it.
#include "glypheditfuzz.h"

#include "fuzzplace.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovfilefactory.h"
#include "qzovoutline.h"

#include <QFile>
#include <QPointF>
#include <cstring>
#include <memory>

namespace {

// Reads the byte as two's complement: 0x7F gives 127, 0x80 gives -128, 0xFF gives -1.
int16_t signedByte(uint8_t b)
{
    return int16_t(int8_t(b));
}

// The caller owns the result. A node of another type is deleted here and null returned.
QZOVffOTF *openFonts(const QString &path)
{
    QZOVffFile *file = createFileNode(path);
    auto *fonts = qobject_cast<QZOVffOTF *>(file);
    if (!fonts)
        delete file;
    return fonts;
}

// The metrics edit as the metrics function makes it: one undo step through
// the edit-outline protocol.
void editMetrics(QZOVffCharacterFunction *edit, double advanceChange)
{
    QZOVOutline *live = edit->prepareEditOutline(QStringLiteral("metrics"));
    if (!live)
        return;
    QZOVOutline *copy = live->clone();
    // Half of the change goes to the left bearing: a change of 10 widens the advance by 10 and
    // moves the bearing by 5.
    if (copy)
        copy->setMetrics(live->advanceWidth() + advanceChange, live->leftSideBearing() + advanceChange / 2,
                         live->verticalAdvance(), live->topSideBearing());
    // Runs even when the clone failed, so a prepare that gave an outline is followed by a commit.
    edit->commitEditOutline(copy);
}

} // namespace

// The leading control bytes steer the edit and the rest is the font: c[0..1] pick the glyph,
// c[2..3] the point, c[4] and c[5] its move, c[6] holds the flags and c[7] the advance change. The
// outcome is set to the failure of the next stage before that stage runs, so an early return
// reports how far the run came.
GlyphEditReport fuzzGlyphEdit(const uint8_t *data, size_t size)
{
    FuzzQuiet quiet;
    GlyphEditReport report;
    if (size < kGlyphEditControl + 12)
        return report;
    const uint8_t *c = data;
    const uint8_t *bytes = data + kGlyphEditControl;
    const size_t length = size - kGlyphEditControl;
    const bool collection = memcmp(bytes, "ttcf", 4) == 0;
    const QString input = fuzzPath(collection ? QStringLiteral("edit.ttc") : QStringLiteral("edit.ttf"));
    report.saved = fuzzPath(collection ? QStringLiteral("edited.ttc") : QStringLiteral("edited.ttf"));
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return report;
        f.write(reinterpret_cast<const char *>(bytes), qint64(length));
    }
    // The name is the same in each run, so an earlier result must go before the existence check
    // after the save can mean anything.
    QFile::remove(report.saved);
    std::unique_ptr<QZOVffOTF> file(openFonts(input));
    if (!file)
        return report;
    report.outcome = EditNoGlyph;
    report.font = (c[6] & EditSecondFont) && file->fontCount() > 1 ? 1 : 0;
    const int glyphs = file->glyphCount(report.font);
    if (glyphs <= 0)
        return report;
    // The modulo keeps the index in range: bytes 1 and 4 make 260, which among 100 glyphs selects
    // glyph 60.
    report.glyph = ((c[0] << 8) | c[1]) % glyphs;
    bool loaded = false, saved = false;
    {
        // The scene lives in its own block because its item is given the raw file pointer; it must
        // be gone before the file is reset.
        QZOVffCharacterScene scene;
        QZOVffCharacterItem *item = scene.characterItem();
        auto *edit = new QZOVffCharacterFunction(item, &scene);
        item->beginUpdate();
        item->setFontInfo(file.get(), report.font);
        item->setCharInfo(unsigned(report.glyph));
        item->finishUpdate();
        if (QZOVOutline *o = item->outline()) {
            loaded = true;
            report.advanceBefore = o->advanceWidth();
            if (const int points = o->pointCount(); points > 0) {
                const int p = ((c[2] << 8) | c[3]) % points;
                // The target lies -512 to 508 units from the point's current place on each axis.
                report.targetX = double(o->xArray()[p]) + 4 * signedByte(c[4]);
                report.targetY = double(o->yArray()[p]) + 4 * signedByte(c[5]);
                const QPointF at(report.targetX, report.targetY);
                // The target is in outline coordinates, so it passes through the paint mapping and
                // then the item's transform to reach the scene.
                report.shifted =
                    edit->shiftPoint(item->mapToScene(item->paintMapping().toDevice(at)), c[6] & EditOntoOutline ? 1 : 0);
            }
            if (c[6] & EditUndo)
                edit->undo();
            if (c[6] & EditRedo)
                edit->redo();
            if (c[6] & EditMetrics)
                editMetrics(edit, signedByte(c[7]));
            if (QZOVOutline *now = item->outline())
                report.advanceSaved = now->advanceWidth();
            // Redirects the save to the second path, leaving the input file as written.
            file->setFilePath(report.saved);
            edit->saveCharacter(false);
            saved = !file->storeFailed() && QFile::exists(report.saved);
        }
        // Deleted while the item and scene it was built on still exist.
        delete edit;
    }
    file.reset();
    if (!loaded)
        return report;
    if (!saved) {
        report.outcome = EditNotSaved;
        return report;
    }
    report.outcome = EditNotReopened;
    file.reset(openFonts(report.saved));
    // A changed glyph count counts as not reopened, since the index might then name another glyph.
    if (!file || file->glyphCount(report.font) != glyphs)
        return report;
    double m[8];
    std::unique_ptr<QZOVOutline> again(file->outline(report.font, report.glyph, 0, 0, 1.0, 1.0, 0));
    if (again && file->glyphMetrics(report.font, report.glyph, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7])) {
        report.advanceReopened = again->advanceWidth();
        report.outcome = EditSaved;
    }
    return report;
}

#ifdef KYV_EDIT_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzGlyphEdit(data, size);
    return 0;
}
#endif
