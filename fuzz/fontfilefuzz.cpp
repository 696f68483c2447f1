// Feeds any bytes to the font file node the way a user works on a file from
// anywhere: open, browse every node, dump, change everything, save elsewhere.
#include "fontfilefuzz.h"

#include "dachar.h"
#include "dafile.h"
#include "dapack.h"
#include "chunkchar.h"
#include "hintchar.h"
#include "chatable.h"
#include "qzovapplication.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfilefactory.h"
#include "qzovglyphimage.h"
#include "qzovoutline.h"
#include "readtable.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbserial.h"
#include "smffile.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int fuzzArgc = 1;
char fuzzArg0[] = "pivra";
char *fuzzArgv[] = {fuzzArg0, nullptr};

struct FuzzPlace {
    QTemporaryDir dir;
    QString input(bool collection) const
    {
        return dir.filePath(collection ? QStringLiteral("input.ttc") : QStringLiteral("input.ttf"));
    }
    QString output(bool collection) const
    {
        return dir.filePath(collection ? QStringLiteral("output.ttc") : QStringLiteral("output.ttf"));
    }
};

// Both live as long as the process: libFuzzer never returns from its loop.
FuzzPlace *fuzzPlace()
{
    static FuzzPlace *place = nullptr;
    if (!place) {
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QZOVApplication(fuzzArgc, fuzzArgv);
        }
        place = new FuzzPlace;
        // Never the settings of whoever runs the fuzzer.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, place->dir.filePath(QStringLiteral("config")));
    }
    return place;
}

void markLoadedChanged(QZOVffNode *node)
{
    node->setChanged(node->nodePath());
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenIfLoaded))
        markLoadedChanged(c);
}

// The first glyphs of each font as the glyph editor takes them: metrics,
// outline (converted to every other format, and its painting copy), the
// outline at a pixel size as the glyph list takes it, image; the first
// glyph's outline and image are written back unchanged, so the save
// rebuilds them.
void fuzzGlyphs(QZOVffFont *font)
{
    const int fonts = std::min(font->fontCount(), 2);
    for (int f = 0; f < fonts; ++f) {
        const int glyphs = std::min(font->glyphCount(f), 24);
        for (int g = 0; g < glyphs; ++g) {
            double m[8];
            font->glyphMetrics(f, g, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
            std::unique_ptr<QZOVOutline> outline(font->outline(f, g, 0, 0, 1.0, 1.0, 0));
            if (outline && outline->rwbCharacter()) {
                for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ}) {
                    RwbCharacter *copy = rwb_clone(outline->rwbCharacter());
                    rwb_convert(copy, rwb_get_unit(copy, 1000), format);
                    rwb_delete(&copy);
                }
                outline->bezierCharacter();
                if (g == 0)
                    font->setOutline(f, g, outline.get());
            }
            std::unique_ptr<QZOVOutline> small(font->outline(f, g, 24, 16, 1.0, -1.0, 0));
            if (small)
                small->bezierCharacter();
            std::unique_ptr<QZOVGlyphImage> image(font->image(f, g, 16, 16, 0));
            if (image && g == 0)
                font->setImage(f, g, image.get());
        }
    }
}

} // namespace

FuzzOutcome fuzzFontFile(const uint8_t *data, size_t size)
{
    FuzzOutcome outcome = FuzzNotOpened;
    FuzzPlace *place = fuzzPlace();
    int level = 0;
    QZOVApplication *app = QZOVApplication::instance();
    if (app) {
        level = app->messageLevel();
        app->setMessageLevel(0);
    }
    const bool collection = size >= 4 && memcmp(data, "ttcf", 4) == 0;
    const QString input = place->input(collection), output = place->output(collection);
    {
        QFile f(input);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(output);
    if (QZOVffFile *file = createFileNode(input)) {
        QString xml;
        QTextStream out(&xml);
        file->dumpXml(out, -1);
        out.flush();
        if (auto *font = dynamic_cast<QZOVffFont *>(file))
            fuzzGlyphs(font);
        markLoadedChanged(file);
        file->setFilePath(output);
        file->storeChildren();
        outcome = file->storeFailed() || !QFile::exists(output) ? FuzzSaveFailed : FuzzSaved;
        delete file;
    }
    if (app)
        app->setMessageLevel(level);
    return outcome;
}

bool fuzzOutlineRecords(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const unsigned total = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : unsigned(size);
    RwbCharacter *rec = rwb_new();
    bool same = rec != nullptr;
    const int count = rwb_serial_count(bytes, total);
    for (int ordinal = 0; same && ordinal < count; ++ordinal) {
        unsigned end = total;
        if (rwb_deserialize_at(rec, 0, ordinal, bytes, &end) != 0)
            continue;
        unsigned length = 0;
        rwb_serialize(rec, 1, nullptr, &length);
        QByteArray again(int(length), '\0');
        same = length <= end && rwb_serialize(rec, 1, again.data(), &length) == 0
            && memcmp(again.constData(), bytes + end - length, length) == 0;
        rwb_serial_number(rwb_get_number(rec), bytes, total);
    }
    rwb_delete(&rec);
    return same;
}

bool fuzzDirectAccessFile(const uint8_t *data, size_t size)
{
    const QByteArray path = QFile::encodeName(fuzzPlace()->dir.filePath(QStringLiteral("input.zr")));
    {
        QFile f(QString::fromLocal8Bit(path));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    static std::vector<int16_t> header(300000), a(6000), b(70000), types(30000);
    static std::vector<float> h(ZR_HEADER_FLOATS), x(30000), y(30000);
    bool opened = false;
    for (char asked : {' ', 'b'}) {
        int mode = 1, slot = 99, st = 0, capacity = int(header.size());
        char kind = asked;
        if (zrfile_control(&mode, &slot, path.constData(), header.data(), &capacity, &kind, &st) == 0) {
            opened = true;
            int number = -1, acap = int(a.size()), bcap = int(b.size());
            for (int steps = 0; steps < 50; ++steps) {
                int np = int(types.size());
                if (zrchar_io("NEXT", &slot, &number, &kind, "ZR", header.data(), &capacity, h.data(), a.data(),
                              &acap, b.data(), &bcap, types.data(), x.data(), y.data(), &np, &st)
                    == ZR_NOT_FOUND)
                    break;
            }
            if (number >= 0) {
                int np = int(h[7]) > 0 && int(h[7]) <= int(types.size()) ? int(h[7]) : 0;
                h[7] = float(np);
                zrchar_io("OVER", &slot, &number, &kind, "ZR", header.data(), &capacity, h.data(), a.data(), &acap,
                          b.data(), &bcap, types.data(), x.data(), y.data(), &np, &st);
            }
            mode = 3;
            zrfile_control(&mode, &slot, path.constData(), header.data(), &capacity, &kind, &st);
        }
        mode = 5;
        zrfile_control(&mode, &slot, path.constData(), header.data(), &capacity, &kind, &st);
        zr_slot_clear(slot);
    }
    return opened;
}

// The same bytes as a chunked outline font file, opened read-only and for
// update (in memory): every character is read as a hinted glyph and as
// record arrays, and the update is written back.
static void fuzzChunkFile(const uint8_t *data, size_t size)
{
    const QString name = fuzzPlace()->dir.filePath(QStringLiteral("input.qj"));
    const QByteArray path = QFile::encodeName(name);
    std::vector<float> header(100), x(4096), y(4096);
    std::vector<int16_t> contours(6 * 512 + 2), types(4096);
    for (int mode : {4, 1}) {
        QFile out(name);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        out.write(reinterpret_cast<const char *>(data), qint64(size));
        out.close();
        QjFontFile *file = nullptr;
        uint32_t memory = mode == 1 ? 300000 : 0;
        int status = 0;
        qjfile_control(mode, &file, path.constData(), &memory, &status);
        if (!file)
            continue;
        HintGlyph *glyph = hint_glyph_new(0, 0);
        uint32_t number = 0;
        for (int n = 0; glyph && n < 64 && qj_hint_glyph_io(2, file, glyph, &number) != QJ_NO_CHAR; ++n) {
            uint32_t same = number;
            qjchar_io(1, file, &same, header.data(), contours.data(), int32_t(contours.size()), types.data(),
                      x.data(), y.data(), int32_t(x.size()), &status);
        }
        if (glyph) {
            hint_glyph_free(glyph);
            std::free(glyph);
        }
        if (mode == 1)
            qjfile_control(3, &file, nullptr, nullptr, &status);
        qjfile_control(6, &file, nullptr, nullptr, &status);
    }
}

// The input as a text table, a character layout file and both SMF files.
bool fuzzTextTables(const uint8_t *data, size_t size)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("input.txt")));
    QFile file(QString::fromLocal8Bit(path));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        return false;
    file.close();
    TextTable *table = nullptr;
    const bool read = readtable(&table, path.constData(), ",;\t") == 0;
    free_table(&table);
    ChaTable cha{};
    chatab_read(path.constData(), &cha);
    for (int c = 0; c < chatab_columns(&cha); ++c)
        chatab_column_max(&cha, chatab_column_type_at(&cha, c));
    chatab_free(&cha);
    SmfFont *smf = smf_open(path.constData(), path.constData());
    for (int32_t i = 0; smf && i < smf->elementCount; ++i) {
        int status = 0;
        SmfElement *element = smf_get_element(smf, smf->elements[i].number, &status);
        smf_element_free(&element);
    }
    smf_close(&smf);
    return read;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzFontFile(data, size);
    fuzzOutlineRecords(data, size);
    fuzzDirectAccessFile(data, size);
    fuzzChunkFile(data, size);
    fuzzTextTables(data, size);
    return 0;
}
