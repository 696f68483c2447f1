// Feeds any bytes to the font file node the way a user works on a file from
// anywhere: open, browse every node, dump, take glyphs, change every table,
// save elsewhere and open the saved file again; and to the metric exports'
// kerning pairs and ZFM file.
#include "fontfilefuzz.h"

#include "dachar.h"
#include "dafile.h"
#include "dapack.h"
#include "fontnamesplit.h"
#include "os2ranges.h"
#include "chunkchar.h"
#include "hintchar.h"
#include "layoutglyphstring.h"
#include "metricskern.h"
#include "metricszfm.h"
#include "sfntcmap.h"
#include "sfntkern.h"
#include "sfntname.h"
#include "sfntos2.h"
#include "sfntnum.h"
#include "ttcfile.h"
#include "chatable.h"
#include "fuzzplace.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfilefactory.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotftabnode.h"
#include "qzovffebdtnodes.h"
#include "qzovffgpospair.h"
#include "qzovffgpossingle.h"
#include "qzovffgsubsubst.h"
#include "qzovfflayoutlists.h"
#include "qzovffxnode.h"
#include "qzovsettings.h"
#include "qzovlookupengine.h"
#include "qzovffuglnode.h"
#include "qzovglyphimage.h"
#include "qzovffxnode.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovlayouttablereport.h"
#include "qzovoutline.h"
#include "readtable.h"
#include "rwbcharacter.h"
#include "rwbconvert.h"
#include "rwbserial.h"
#include "smffile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <set>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Per font, the glyph pass takes at most this many glyphs and the whole
// input at most this many outline points, so that a large font (or one
// whose glyphs hold many points) stays inside the run's time limit.
constexpr int kGlyphsPerFont = 16;
constexpr long kPointBudget = 40000;

void markLoadedChanged(QZOVffNode *node)
{
    node->setChanged(node->nodePath());
    for (QZOVffNode *c : node->childNodes(QZOVffNode::ChildrenIfLoaded))
        markLoadedChanged(c);
}

// The input's last three bytes as a number, which picks the glyphs, the
// pixel size and the kinds of outline and image: a mutation of the end of a
// font reaches glyphs and paths the first glyphs would never take.
unsigned tailNumber(const uint8_t *data, size_t size)
{
    unsigned n = 0;
    for (size_t i = size > 3 ? size - 3 : 0; i < size; ++i)
        n = n << 8 | data[i];
    return n;
}

// Every glyph of a small font; of a larger one kGlyphsPerFont spread over
// it from a start the input's last bytes choose, so that every glyph can be
// reached.
std::vector<int> pickedGlyphs(int count, unsigned choice)
{
    std::vector<int> out;
    if (count <= 0)
        return out;
    const int taken = std::min(count, kGlyphsPerFont);
    const int step = std::max(1, count / taken);
    const int start = int(choice % unsigned(count));
    for (int k = 0; k < taken; ++k)
        out.push_back(int((int64_t(start) + int64_t(k) * step) % count));
    return out;
}

// The fonts of a file the entry works on: the one of a single font, the
// first two of a collection.
int fuzzedFonts(QZOVffFont *font)
{
    const int count = font->fontCount();
    return count < 0 ? 1 : std::min(count, 2);
}

// The picked glyphs of each font as the glyph editor takes them: metrics,
// outline (read from the font or its source as the input chooses, converted
// to every other format, and its painting copy), the outline at a pixel size
// as the glyph list takes it, image of a kind and at a pixel size the input
// chooses; the first outline and the first image are written back
// unchanged, so the save rebuilds them.
void fuzzGlyphs(QZOVffFont *font, unsigned choice)
{
    long points = 0;
    const int pixels = 8 + int(choice >> 16) % 17;
    // Rendered; a strike of 'EBLC', else of 'bloc', else rendered; a strike
    // of 'bloc', else rendered. Gray or not, hinted or not.
    const unsigned kinds[] = {0, 0x10001, 0x20001};
    const unsigned imageFlags = kinds[(choice >> 8) % 3] | (choice & 0x6);
    for (int f = 0; f < fuzzedFonts(font); ++f) {
        bool outlineSet = false, imageSet = false;
        for (int g : pickedGlyphs(font->glyphCount(f), choice)) {
            if (points > kPointBudget)
                return;
            double m[8];
            font->glyphMetrics(f, g, &m[0], &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7]);
            std::unique_ptr<QZOVOutline> outline(font->outline(f, g, 0, 0, 1.0, 1.0, choice & 0x8));
            if (outline && outline->rwbCharacter()) {
                points += outline->pointCount();
                for (int format : {RWB_FORMAT_ZR, RWB_FORMAT_BE, RWB_FORMAT_QQ}) {
                    RwbCharacter *copy = rwb_clone(outline->rwbCharacter());
                    rwb_convert(copy, rwb_get_unit(copy, 1000), format);
                    rwb_delete(&copy);
                }
                outline->bezierCharacter();
                if (!outlineSet)
                    outlineSet = font->setOutline(f, g, outline.get());
            }
            std::unique_ptr<QZOVOutline> small(font->outline(f, g, 24, 16, 1.0, -1.0, 0));
            if (small)
                small->bezierCharacter();
            std::unique_ptr<QZOVGlyphImage> image(font->image(f, g, pixels, pixels, imageFlags));
            if (image && !imageSet)
                imageSet = font->setImage(f, g, image.get());
        }
    }
}

// Each strike's first glyphs of both table pairs as the bitmap editor
// shows them, and the first image written back into its strike through the
// font interface, as a pixel toggle does.
void fuzzStrikes(QZOVffOTF *file, unsigned choice)
{
    const bool writeBack = choice & 0x100000;
    for (int f = 0; f < fuzzedFonts(file); ++f) {
        QZOVffOTFMainNode *font = file->fontNode(f);
        bool written = false;
        for (int kind : {3, 5}) {
            QZOVffEBLCNode *location = QZOVffOTF::bitmapLocationNode(font, kind);
            if (!location)
                continue;
            QZOVffXNode sizes(location);
            sizes.setChildPath("bitmapSizeTable");
            for (int n = 0, count = std::min(sizes.itemCount(), 8); n < count; ++n) {
                const int ppemX = sizes.itemIntValue(n, "ppemX"), ppemY = sizes.itemIntValue(n, "ppemY");
                const QZOVffXNode strike = sizes.childXNode(n, "strike");
                for (int e = 0, entries = std::min(strike.itemCount(), 3); e < entries; ++e) {
                    const int gid = strike.itemIntValue(e, "GID");
                    std::unique_ptr<QZOVGlyphImage> image(
                        file->image(f, gid, ppemX, ppemY, kind == 5 ? 0x20000 : 0x10000));
                    if (!image || written || !writeBack)
                        continue;
                    image->togglePixel(QPoint(0, 0));
                    file->clearAttributes();
                    file->addAttribute(kind == 5 ? "EBBdat" : "EBEbdt");
                    written = file->setImage(f, gid, image.get());
                    file->clearAttributes();
                }
            }
        }
    }
}

// The table nodes of the fuzzed fonts of a file, each converted to its
// record; the names of those that converted, per font.
std::vector<std::set<QByteArray>> decodeTables(QZOVffOTF *file, int fonts)
{
    std::vector<std::set<QByteArray>> decoded;
    for (int n = 0; n < fonts; ++n) {
        decoded.emplace_back();
        QZOVffOTFMainNode *font = file->fontNode(n);
        if (!font)
            continue;
        for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded)) {
            auto *table = qobject_cast<QZOVffOTFTabNode *>(c);
            if (!table)
                continue;
            table->ensureLoaded();
            if (table->record() && table->status() != 2)
                decoded.back().insert(table->name());
        }
    }
    return decoded;
}

// The text listing of each fuzzed font (title block and directory) and of
// every one of its table nodes, into one file that each listing truncates.
void listEveryTable(QZOVffOTF *file, int fonts)
{
    const QString listing = fuzzPath(QStringLiteral("listing.txt"));
    for (int n = 0; n < fonts; ++n) {
        QZOVffOTFMainNode *font = file->fontNode(n);
        if (!font)
            continue;
        font->dumpText(listing);
        for (QZOVffNode *c : font->childNodes(QZOVffNode::ChildrenLoad | QZOVffNode::ChildrenIfLoaded))
            if (auto *table = qobject_cast<QZOVffOTFTabNode *>(c))
                table->dumpText(listing);
    }
    QFile::remove(listing);
}

// Lookups per table that the layout pass applies.
constexpr int kLookupsPerTable = 200;

// Up to four glyphs that the first subtable of the lookup names (a covered
// glyph, a pair, a ligature's components), so that the kernels reach their
// matching paths and not only their misses.
std::vector<int> seedGlyphs(const QZOVffXNode &lookupList, int lookup, bool gsub, int type)
{
    std::vector<int> out;
    const QZOVffXNode subTables = lookupList.childXNode(lookup, "SubTable");
    if (subTables.itemCount() == 0)
        return out;
    if (gsub && type == 1) {
        auto *n = qobject_cast<QZOVffGSUBLut1GIDSUBList *>(subTables.itemChild(0, "Substitution"));
        if (n && n->list() && n->list()->entries && n->list()->count)
            out.push_back(n->list()->entries[0].glyph);
    } else if (gsub && type == 2) {
        auto *n = qobject_cast<QZOVffGSUBLut2GIDMULList *>(subTables.itemChild(0, "Substitution"));
        if (n && n->list()->glyphs && n->list()->count)
            out.push_back(n->list()->glyphs[n->list()->count - 1]);
    } else if (gsub) {
        auto *n = qobject_cast<QZOVffGSUBLut4LigatureList *>(subTables.itemChild(0, "Substitution"));
        if (n && n->list() && n->list()->entries && n->list()->count && n->list()->entries[0].components)
            for (uint16_t j = 0; j < n->list()->entries[0].CompCount && j < 4; ++j)
                out.push_back(n->list()->entries[0].components[j]);
    } else if (type == 1) {
        auto *n = qobject_cast<QZOVffGPOSLut1GIDValueList *>(subTables.itemChild(0, "Positioning/GIDValues"));
        if (n && n->record() && n->record()->entries && n->record()->count)
            out.push_back(n->record()->entries[0].glyph);
    } else if (subTables.itemIntValue(0, "PosFormat") == 1) {
        auto *n = qobject_cast<QZOVffGPOSLut2Fmt1PairList *>(subTables.itemChild(0, "Positioning/GIDPairValues"));
        if (n && n->record() && n->record()->entries && n->record()->count)
            out = {n->record()->entries[0].first, n->record()->entries[0].second};
    } else {
        auto *n = qobject_cast<QZOVffLayoutIndexList *>(subTables.itemChild(0, "Positioning/Coverage"));
        if (n && n->record() && n->record()->glyphs && n->record()->count)
            out.push_back(n->record()->glyphs[0]);
    }
    return out;
}

// Each GSUB single, multiple and ligature lookup and each GPOS single and
// pair lookup of the fuzzed fonts applied at every position of a four-glyph
// string, as a contextual rule's records apply them: the seed glyphs from the
// position on, the others picked by the input's last bytes.
void fuzzLayout(QZOVffOTF *file, int fonts, unsigned choice)
{
    for (int n = 0; n < fonts; ++n) {
        QZOVffOTFMainNode *font = file->fontNode(n);
        if (!font)
            continue;
        const int glyphs = file->glyphCount(n);
        for (const char *table : {"GSUB", "GPOS"}) {
            const bool gsub = table[2] == 'U';
            QZOVffXNode lookupList;
            lookupList.setPath(file, (font->nodePath() + "/" + table + "/LookupList").constData());
            const int count = std::min(lookupList.itemCount(), kLookupsPerTable);
            for (int l = 0; l < count; ++l) {
                const int type = lookupList.itemIntValue(l, "LookupType");
                if (!(type == 1 || type == 2 || (gsub && type == 4)))
                    continue;
                const std::vector<int> seed = seedGlyphs(lookupList, l, gsub, type);
                for (int p = 0; p < 4; ++p) {
                    LayoutGlyphString *s = LayoutGlyphStringNew();
                    LayoutGlyphStringSetLength(s, 4);
                    for (int k = 0; k < 4; ++k)
                        LayoutGlyphStringSetGid(s, k, glyphs > 0 ? int((choice >> (3 * k)) % unsigned(glyphs)) : k);
                    for (size_t k = 0; k < seed.size() && p + int(k) < 4; ++k)
                        LayoutGlyphStringSetGid(s, p + int(k), seed[k]);
                    ApplyLookup(lookupList, l, s, p);
                    LayoutGlyphStringFree(&s);
                }
            }
        }
    }
}

// The contexts of every contextual lookup, as the contextual view steps
// through them: each class rule of a class-based subtable and each
// coverage-based subtable, its input made of the first glyph each position
// admits, its records applied through the engine.
void fuzzContexts(QZOVffOTF *file, int fonts)
{
    constexpr int kContextsPerLookup = 64;
    for (int n = 0; n < fonts; ++n) {
        QZOVffOTFMainNode *font = file->fontNode(n);
        if (!font)
            continue;
        for (const char *table : {"GSUB", "GPOS"}) {
            const bool gsub = table[2] == 'U';
            const char *part = gsub ? "Substitution" : "Positioning";
            const char *formatKey = gsub ? "SubstFormat" : "PosFormat";
            QZOVffXNode lookupList;
            lookupList.setPath(file, (font->nodePath() + "/" + table + "/LookupList").constData());
            const int count = std::min(lookupList.itemCount(), kLookupsPerTable);
            for (int l = 0; l < count; ++l) {
                const int type = lookupList.itemIntValue(l, "LookupType");
                const bool chaining = type == (gsub ? 6 : 8);
                if (!chaining && type != (gsub ? 5 : 7))
                    continue;
                const QZOVffXNode subTables = lookupList.childXNode(l, "SubTable");
                int contexts = 0;
                for (int st = 0; st < subTables.itemCount() && contexts < kContextsPerLookup; ++st) {
                    const QZOVffXNode body = subTables.childXNode(st, part);
                    const int format = subTables.itemIntValue(st, formatKey);
                    const int rules = format == 2 ? body.childXNode("ClassRules").itemCount() : format == 3;
                    for (int r = 0; r < rules && contexts < kContextsPerLookup; ++r, ++contexts) {
                        GlyphChoiceTable input;
                        QZOVffXNode rule = body;
                        if (format == 2) {
                            const char *ruleKey = chaining ? "ChainContextRule" : "ContextRule";
                            rule = body.childXNode("ClassRules").childXNode(r, ruleKey);
                            classSequenceGlyphs(input, rule.childXNode("Input"), body.childXNode("InputClassDef"),
                                                body.childXNode("Coverage"), false);
                        } else {
                            coverageSequenceGlyphs(input, rule.childXNode("Input"), false);
                        }
                        LayoutGlyphString *s = LayoutGlyphStringNew();
                        LayoutGlyphStringSetLength(s, int32_t(input.size()));
                        for (size_t i = 0; i < input.size(); ++i)
                            LayoutGlyphStringSetGid(s, int32_t(i), input[i].empty() ? -1 : input[i].front());
                        ApplyLookupRecordArray(lookupList, rule.childXNode("Lookup"), s, 0);
                        LayoutGlyphStringFree(&s);
                    }
                }
            }
        }
    }
}

// Every table that converted is marked changed, so that the save runs its
// encoder on what its decoder made of the input. Not 'loca', 'EBDT' and
// 'bdat', which the encoders of 'glyf', 'EBLC' and 'bloc' write, nor tables
// without a codec, which no edit reaches.
void markDecodedChanged(QZOVffOTF *file, const std::vector<std::set<QByteArray>> &decoded)
{
    for (int n = 0; n < int(decoded.size()); ++n)
        if (QZOVffOTFMainNode *font = file->fontNode(n))
            for (const QByteArray &name : decoded[size_t(n)]) {
                QZOVffNode *table = font->child(name.constData());
                // The layout tables, 'GDEF' and the programs build on the
                // class of tables without a codec: only that class itself.
                if (table && !qobject_cast<QZOVffUGLLocaNode *>(table) && !qobject_cast<QZOVffEBDTNode *>(table)
                    && table->metaObject() != &QZOVffOTFExtTable::staticMetaObject)
                    table->setChanged(table->nodePath());
            }
}

// The saved file opened again: FuzzSaved when every table that converted
// before the save converts again.
FuzzOutcome reopen(const QString &path, const std::vector<std::set<QByteArray>> &before)
{
    auto *file = qobject_cast<QZOVffOTF *>(createFileNode(path));
    if (!file)
        return FuzzNotReopened;
    const std::vector<std::set<QByteArray>> after = decodeTables(file, int(before.size()));
    delete file;
    for (size_t n = 0; n < before.size(); ++n)
        for (const QByteArray &name : before[n])
            if (!after[n].count(name))
                return FuzzNotReopened;
    return FuzzSaved;
}

// ---- The layout table report of every lookup of both tables, with the
// first script, language system and feature named, as the viewer's Report
// page writes it.
void reportEveryLookup(QZOVffOTF *file, int fonts)
{
    for (int n = 0; n < fonts; ++n) {
        QZOVffOTFMainNode *font = file->fontNode(n);
        if (!font)
            continue;
        const QZOVffXNode fontRef(font);
        for (const char *tag : {"GSUB", "GPOS"}) {
            const QByteArray t(tag);
            const QZOVffXNode scripts = fontRef.childXNode((t + "/ScriptList").constData());
            const QZOVffXNode features = fontRef.childXNode((t + "/FeatureList").constData());
            const QZOVffXNode lookups = fontRef.childXNode((t + "/LookupList").constData());
            const QZOVffXNode langSys = scripts.childXNode(0, "LangSysList");
            for (int l = 0, count = lookups.itemCount(); l < count; ++l) {
                QString html;
                layoutTableReport(html, tag, fontRef, scripts, features, lookups, langSys, 0, 0, l, l % 3 - 1);
            }
        }
    }
}

// The range computation (correcting) on the font's preferred Unicode
// subtable, and the file names of its PostScript names.
void fuzzRangesAndNames(SfntFont *font)
{
    SfntTableEntry *entry = nullptr;
    Os2Record *os2 = nullptr;
    if (SfntFindTable(font, SfntStringToTag("OS/2"), &entry) && entry->data)
        SfntExtIntOs2(entry->data, entry->length, &os2);
    CmapTable *cmap = nullptr;
    if (SfntFindTable(font, SfntStringToTag("cmap"), &entry) && entry->data &&
        SfntExtIntCmap(entry->data, &cmap, entry->length) > 8001)
        SfntFreeCmap(&cmap);
    const int best = cmap ? SfntCmapFindBestUnicodeSubtable(cmap) : -1;
    if (best >= 0 && SfntCmapIsUnicodeSubtable(cmap, best)) {
        Os2Record record = os2 ? *os2 : Os2Record{};
        std::vector<UnicodeRangeRow> rows(UnicodeRangeTable, UnicodeRangeTable + UnicodeRangeTableRows);
        int32_t totals[64], found[64];
        uint16_t changed = 0;
        OS2CheckRanges("fuzz", &record, &cmap->subtables[best].mappings, 1, &changed, totals, found, rows.data(),
                       int(rows.size()));
    }
    SfntFreeCmap(&cmap);
    SfntFreeOs2(&os2);
    NameTable *names = nullptr;
    if (SfntFindTable(font, SfntStringToTag("name"), &entry) && entry->data &&
        SfntExtIntName(entry->data, entry->length, &names) == 0 && names) {
        for (int n = NameTableFindRecord(names, 0, -1, -1, -1, 6); n >= 0;
             n = NameTableFindRecord(names, n + 1, -1, -1, -1, 6)) {
            const NameRecord &r = names->records[n];
            // The bytes as they are, cut as the ZFM export's buffer cuts them.
            std::string text(reinterpret_cast<const char *>(r.string), r.string ? r.length : 0);
            text = text.substr(0, std::min(text.find('\0'), size_t(FontNameBufferSize - 1)));
            char split[FontNameBufferSize], styled[FontNameBufferSize];
            FontNameSplit(split, text.c_str());
            FontNameWithStyle(text.c_str(), styled, r.length & 0x7F);
        }
    }
    SfntFreeName(&names);
}

// The metric exports' services on the fonts of the file read by the sfnt
// library (the first two of a collection): the kerning pairs of GPOS and of
// 'kern', the ZFM file and the range computation, their notices sent nowhere.
void fuzzMetricExports(const QString &input, bool collection)
{
    const QByteArray path = QFile::encodeName(input);
    const QByteArray zfm = QFile::encodeName(fuzzPath(QStringLiteral("output.zfm")));
    SfntFont *single = nullptr;
    TTCFont *ttc = nullptr;
    std::vector<SfntFont *> fonts;
    if (collection) {
        if (TTCRead(&ttc, path.constData()) == 0 && ttc && ttc->header)
            for (uint32_t i = 0; i < ttc->header->numFonts && i < 2; ++i)
                if (ttc->header->fonts[i])
                    fonts.push_back(ttc->header->fonts[i]);
    } else {
        SfntRead(&single, path.constData());
        if (single)
            fonts.push_back(single);
    }
    fflush(stdout);
    fflush(stderr);
    const int out = dup(1), err = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    for (SfntFont *font : fonts) {
        KerningPairList list;
        kern_list_init(&list);
        get_kern_values_from_gpos(font, &list, nullptr);
        SfntTableEntry *entry = nullptr;
        KernTable *kern = nullptr;
        if (SfntFindTable(font, SfntStringToTag("kern"), &entry) && entry->data
            && SfntExtIntKern(entry->data, entry->length, &kern) != 0)
            SfntFreeKern(&kern);
        get_kern_values_from_kern(kern, &list);
        SfntFreeKern(&kern);
        kern_list_free(&list);
        QFile::remove(QString::fromLocal8Bit(zfm));
        int status = 0;
        const int cff = SfntFindTable(font, SfntStringToTag("CFF "), &entry);
        ttf2zfm(cff, path.constData(), font, zfm.constData(), &status);
        fuzzRangesAndNames(font);
    }
    fflush(stdout);
    fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(null);
    close(out);
    close(err);
    QFile::remove(QString::fromLocal8Bit(zfm));
    if (ttc)
        TTCClose(&ttc);
    SfntClose(&single);
}

} // namespace

FuzzOutcome fuzzFontFile(const uint8_t *data, size_t size)
{
    FuzzQuiet quiet;
    FuzzOutcome outcome = FuzzNotOpened;
    const bool collection = size >= 4 && memcmp(data, "ttcf", 4) == 0;
    const QString input = fuzzPath(collection ? QStringLiteral("input.ttc") : QStringLiteral("input.ttf"));
    const QString output = fuzzPath(collection ? QStringLiteral("output.ttc") : QStringLiteral("output.ttf"));
    {
        QFile f(input);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    QFile::remove(output);
    fuzzMetricExports(input, collection);
    QZOVffFile *file = createFileNode(input);
    auto *fonts = qobject_cast<QZOVffOTF *>(file);
    if (!fonts) {
        delete file;
        return outcome;
    }
    QString xml;
    QTextStream out(&xml);
    fonts->dumpXml(out, -1);
    out.flush();
    listEveryTable(fonts, fuzzedFonts(fonts));
    fuzzGlyphs(fonts, tailNumber(data, size));
    fuzzStrikes(fonts, tailNumber(data, size));
    const std::vector<std::set<QByteArray>> decoded = decodeTables(fonts, fuzzedFonts(fonts));
    fuzzLayout(fonts, fuzzedFonts(fonts), tailNumber(data, size));
    fuzzContexts(fonts, fuzzedFonts(fonts));
    reportEveryLookup(fonts, fuzzedFonts(fonts));
    // The checker's glyph statistics, over every glyph of the fonts.
    for (int n = 0; n < fuzzedFonts(fonts); ++n) {
        int32_t maxima[25];
        int32_t sources[25];
        QZOVffOTF::instructionMaxima(fonts->fontNode(n), maxima, sources);
    }
    markLoadedChanged(fonts);
    markDecodedChanged(fonts, decoded);
    fonts->setFilePath(output);
    // The save rebuilds every glyph through the autohinter, unless the
    // input's top tail bit asks for a plain save.
    QZOVSettings::setValue(QStringLiteral("/tool/gedt/func/autohint/flags"),
                           (tailNumber(data, size) & 0x800000) ? 0x3 : 0x13);
    fonts->storeChildren();
    const bool saved = !fonts->storeFailed() && QFile::exists(output);
    delete fonts;
    return saved ? reopen(output, decoded) : FuzzSaveFailed;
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
    const QByteArray path = QFile::encodeName(fuzzPath(QStringLiteral("input.zr")));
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
    const QString name = fuzzPath(QStringLiteral("input.qj"));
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
