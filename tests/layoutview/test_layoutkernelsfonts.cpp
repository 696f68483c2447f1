// The ligature and pair adjustment kernels on the lists that the layout
// nodes of real fonts keep, against hb-shape with that feature alone on.
#include "layoutglyphstring.h"
#include "nodefixtures.h"
#include "qzovffgpospair.h"
#include "qzovffgsubsubst.h"
#include "qzovfflayoutlists.h"
#include "qzovffotf.h"
#include "qzovffxnode.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The tests need both files installed at these paths. The glyph ids written out at the ends of the
// tests, such as 5044, belong to the DejaVuSans file alone.
const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char *kFreeSerifOtf = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// fontTools' reading: "S script feature lookup..." for the default language
// systems of the scripts that the default shaper serves, "M gid codepoint"
// (the lowest code point of each glyph of the best cmap) and "K gid" for
// the glyphs of mark class.
const char *kReading = R"PY(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
for tag, feature in (('GSUB', 'liga'), ('GPOS', 'kern')):
    t = f[tag].table
    for sr in t.ScriptList.ScriptRecord:
        ls = sr.Script.DefaultLangSys
        if sr.ScriptTag not in ('latn', 'cyrl', 'grek') or ls is None:
            continue
        for i in ls.FeatureIndex:
            fr = t.FeatureList.FeatureRecord[i]
            if fr.FeatureTag == feature:
                print('S', sr.ScriptTag, feature, *fr.Feature.LookupListIndex)
best = {}
for cp, name in f.getBestCmap().items():
    g = f.getGlyphID(name)
    if g not in best or cp < best[g]:
        best[g] = cp
for g, cp in sorted(best.items()):
    print('M', g, cp)
if 'GDEF' in f and f['GDEF'].table.GlyphClassDef:
    for name, c in f['GDEF'].table.GlyphClassDef.classDefs.items():
        if c == 3:
            print('K', f.getGlyphID(name))
)PY";

// What the tests need from fontTools' side: which lookups a script's feature runs, and which
// character to type to get a glyph.
struct Reading {
    struct Script {
        std::string tag, feature;
        std::vector<int> lookups;
    };
    std::vector<Script> scripts;
    std::map<int, uint32_t> codepoint; // mapped glyphs that are no marks
};

// Runs the script above and parses its lines by their first word. If Python or fontTools fails,
// the output is empty and so is the reading; the tests notice through their minimum numbers of
// tested cases.
Reading readFont(const char *path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kReading), QString::fromLatin1(path)});
    python.waitForFinished(120000);
    Reading r;
    // The K lines come after the M lines, so marks are gathered first and erased from the map once
    // all lines are read.
    std::set<int> marks;
    std::istringstream in(python.readAllStandardOutput().toStdString());
    std::string kind;
    while (in >> kind) {
        std::string rest;
        // Takes the whole line before reading its fields. An S line has any number of lookups, and
        // reading them straight from the output would run on into the next line.
        std::getline(in, rest);
        std::istringstream fields(rest);
        if (kind == "S") {
            Reading::Script s;
            fields >> s.tag >> s.feature;
            // Ends when the line has no more numbers, so "S latn liga 3 5" gives the lookups 3 and
            // 5, in the order of the feature.
            for (int l; fields >> l;)
                s.lookups.push_back(l);
            r.scripts.push_back(s);
        } else if (kind == "M") {
            int g = 0;
            uint32_t cp = 0;
            fields >> g >> cp;
            // Controls and invisible characters the shaper hides.
            if (cp > 0x20 && !(cp >= 0x7F && cp <= 0xA0) && cp != 0xAD)
                r.codepoint[g] = cp;
        } else if (kind == "K") {
            int g = 0;
            fields >> g;
            marks.insert(g);
        }
    }
    for (int g : marks)
        r.codepoint.erase(g);
    return r;
}

// Goes through QString, which stores a code point above 0xFFFF as two units; the conversion to
// UTF-8 joins them again into one sequence of four bytes.
std::string utf8(uint32_t cp)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(&cp), 1).toStdString();
}

// Turns off the features that would otherwise change glyphs or positions by themselves, so that
// two runs differ by the one feature under test. A feature passed to shapeLines has to be in this
// list.
const char *kAllOff = "-ccmp,-locl,-rvrn,-calt,-clig,-rlig,-rclt,-liga,-kern,-mark,-mkmk,-curs,-dist,-abvm,-blwm";

// One hb-shape line per text, with only feature on (none when empty).
std::vector<std::string> shapeLines(const char *font, const std::string &script, const std::vector<std::string> &texts,
                                    const std::string &feature, bool positions)
{
    // The directory and the text file in it are removed when the function returns, after hb-shape
    // has finished.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texts.txt"));
    {
        // The inner scope closes the file and so flushes it. Without that hb-shape could start on
        // a file that is still partly in the buffer.
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        for (const std::string &t : texts)
            out.write((t + "\n").c_str());
    }
    std::string features = kAllOff;
    // Drops the minus sign: "-liga" becomes "liga" and the rest stays off. For a feature missing
    // from kAllOff, find gives npos and replace throws.
    if (!feature.empty())
        features.replace(features.find("-" + feature), feature.size() + 1, feature);
    // Numeric glyph ids and no cluster numbers keep each item down to the glyph and its position,
    // the form that parseShaped reads and shownGlyphs writes.
    QStringList args{QStringLiteral("--no-clusters"), QStringLiteral("--no-glyph-names"),
                     QStringLiteral("--script=") + QString::fromStdString(script),
                     QStringLiteral("--features=") + QString::fromStdString(features),
                     QStringLiteral("--text-file=") + file, QString::fromLatin1(font)};
    if (!positions)
        args.prepend(QStringLiteral("--no-positions"));
    QProcess hb;
    hb.start(QStringLiteral("/usr/bin/hb-shape"), args);
    hb.waitForFinished(300000);
    // Line i answers text i. Nothing else ties the two together, so callers check that the numbers
    // agree before they index. A text must not contain a line break, which holds because readFont
    // keeps no control characters.
    std::vector<std::string> out;
    std::istringstream in(hb.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Fields that a shaped item leaves out stay 0, which is also what their absence means in
// hb-shape's output.
struct ShapedGlyph {
    int glyph = 0, x = 0, y = 0, advance = 0;
};

// "[g@x,y+a|...]" or "[g|...]".
std::vector<ShapedGlyph> parseShaped(const std::string &line)
{
    std::vector<ShapedGlyph> out;
    // Cuts off the brackets. A line too short to have both gives no glyphs instead of a length
    // that wraps around.
    std::string body = line.size() >= 2 ? line.substr(1, line.size() - 2) : "";
    std::istringstream in(body);
    for (std::string item; std::getline(in, item, '|');) {
        ShapedGlyph g;
        // The number ends at the first "@" or "+", so the glyph reads the same with and without a
        // position. "[36+1270|57+1401]" gives glyph 36 with advance 1270 and glyph 57 with advance
        // 1401.
        std::sscanf(item.c_str(), "%d", &g.glyph);
        if (const char *at = std::strchr(item.c_str(), '@'))
            std::sscanf(at, "@%d,%d", &g.x, &g.y);
        if (const char *plus = std::strchr(item.c_str(), '+'))
            std::sscanf(plus, "+%d", &g.advance);
        out.push_back(g);
    }
    return out;
}

// Writes glyphs the way hb-shape prints them, so results can be compared as text. The offset
// appears when x or y is not 0, the advance whenever positions are asked for: glyph 5 with y = -3
// and advance 10 reads "5@0,-3+10".
std::string shownGlyphs(const std::vector<ShapedGlyph> &glyphs, bool positions)
{
    std::string out = "[";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const ShapedGlyph &g = glyphs[i];
        out += (i ? "|" : "") + std::to_string(g.glyph);
        if (positions && (g.x || g.y))
            out += "@" + std::to_string(g.x) + "," + std::to_string(g.y);
        if (positions)
            out += "+" + std::to_string(g.advance);
    }
    return out + "]";
}

// Owns one glyph string for the length of a scope. It cannot be copied, since two destructors
// would then free the same string.
struct StringPtr {
    LayoutGlyphString *s = LayoutGlyphStringNew();
    StringPtr() = default;
    StringPtr(const StringPtr &) = delete;
    StringPtr &operator=(const StringPtr &) = delete;
    ~StringPtr() { LayoutGlyphStringFree(&s); }
};

// Sets the positions to zero as well, so that what is read back after a kernel has run is the
// kernel's adjustment alone.
void fill(LayoutGlyphString *s, const std::vector<int> &glyphs)
{
    LayoutGlyphStringSetLength(s, int32_t(glyphs.size()));
    for (size_t i = 0; i < glyphs.size(); ++i) {
        LayoutGlyphStringSetGid(s, int32_t(i), glyphs[i]);
        LayoutGlyphStringSetPos(s, int32_t(i), 0, 0, 0, 0);
    }
}

// Copies of a node's lists: selecting another lookup of the list frees the
// lists the nodes of the one before built.
struct OwnedLigatures {
    // The entries point into these vectors and the list points to the entries, so the object has
    // to live as long as anyone uses its list.
    std::vector<std::vector<uint16_t>> components;
    std::vector<GSUBLut4Ligature> entries;
    GSUBLut4LigatureList list{0, nullptr};
};

struct OwnedCoverage {
    std::vector<uint16_t> glyphs;
    CoverageIndexList list{0, nullptr};
};

// Each class keeps its glyphs in its own object, and lists repeats their records side by side,
// because the kernel wants one array indexed by class. The records still point into classes.
struct OwnedClasses {
    std::vector<std::unique_ptr<OwnedCoverage>> classes;
    std::vector<CoverageIndexList> lists;
    CoverageIndexListList list{0, nullptr};
};

std::unique_ptr<OwnedLigatures> copyLigatures(const GSUBLut4LigatureList &from)
{
    auto out = std::make_unique<OwnedLigatures>();
    for (uint32_t i = 0; from.entries && i < from.count; ++i) {
        const GSUBLut4Ligature &lig = from.entries[i];
        // A null component pointer gives an empty range, whatever count the entry claims.
        out->components.emplace_back(lig.components, lig.components + (lig.components ? lig.CompCount : 0));
    }
    // The pointers are taken in a second pass, when the outer vector has stopped growing. The
    // count comes from the copied vector, so it always fits the data behind it.
    for (uint32_t i = 0; from.entries && i < from.count; ++i)
        out->entries.push_back({from.entries[i].LigGlyph, uint16_t(out->components[i].size()),
                                out->components[i].data()});
    out->list = {uint32_t(out->entries.size()), out->entries.data()};
    return out;
}

std::unique_ptr<OwnedCoverage> copyCoverage(const CoverageIndexList &from)
{
    auto out = std::make_unique<OwnedCoverage>();
    // A record without an array is copied as an empty list, and the count below is that of the
    // copy and not the one the record states.
    out->glyphs.assign(from.glyphs, from.glyphs + (from.glyphs ? from.count : 0));
    out->list = {uint16_t(out->glyphs.size()), out->glyphs.data()};
    return out;
}

std::unique_ptr<OwnedClasses> copyClasses(const CoverageIndexListList &from)
{
    auto out = std::make_unique<OwnedClasses>();
    // Empty classes are copied too. The place in the list is the class number, so leaving one out
    // would shift all the classes after it.
    for (uint32_t c = 0; from.lists && c < from.count; ++c) {
        out->classes.push_back(copyCoverage(from.lists[c]));
        out->lists.push_back(out->classes.back()->list);
    }
    // Set after the loop, since adding to lists can move its array.
    out->list = {uint32_t(out->lists.size()), out->lists.data()};
    return out;
}

// Collects the ligatures of one lookup, one list per subtable in the order of the table. A
// subtable whose node is of another type, or has no list, is left out. The copy is made at once,
// because the next lookup that is selected frees the node's list.
std::vector<std::unique_ptr<OwnedLigatures>> ligatureLists(const QZOVffXNode &lookupList, int lookup)
{
    std::vector<std::unique_ptr<OwnedLigatures>> out;
    const QZOVffXNode subTables = lookupList.childXNode(lookup, "SubTable");
    for (int s = 0; s < subTables.itemCount(); ++s)
        if (auto *node = qobject_cast<QZOVffGSUBLut4LigatureList *>(subTables.itemChild(s, "Substitution")))
            if (node->list())
                out.push_back(copyLigatures(*node->list()));
    return out;
}

// Each lookup over the whole string, position by position, its first
// applying subtable at each, as a shaper runs a lookup without flags.
using LigatureLookups = std::vector<std::vector<std::unique_ptr<OwnedLigatures>>>;

// Reads the length again at every step, because a ligature shortens the string: "ffi" goes from
// three glyphs to one. A result of -1 means that the subtable did not apply. Otherwise the break
// leaves the subtables of this lookup and the walk goes on at the next position, so a new ligature
// glyph is tried again only by later lookups.
void applyLigatures(const LigatureLookups &lookups, LayoutGlyphString *s)
{
    for (const auto &subtables : lookups)
        for (int32_t at = 0; at < int32_t(LayoutGlyphStringLength(s)); ++at)
            for (const auto &owned : subtables)
                if (LayoutApplyLigatureSubstitution(&owned->list, s, at) != -1)
                    break;
}

// One pair subtable in the form the kernel takes. With glyph pairs the coverage and both class
// lists stay null; with class pairs all three point to the owned copies. The pointer to the pairs
// refers to a member of the same object, so the object must not move, which is why it is kept in a
// unique_ptr.
struct PairSubtable {
    const CoverageIndexList *coverage = nullptr;
    const CoverageIndexListList *classDef1 = nullptr, *classDef2 = nullptr;
    const GPOSLut2PairList *pairs = nullptr;
    std::unique_ptr<OwnedCoverage> ownedCoverage;
    std::unique_ptr<OwnedClasses> owned1, owned2;
    std::vector<GPOSLut2Pair> ownedPairs;
    GPOSLut2PairList ownedList{0, 0, 0, nullptr};

    void setPairs(const GPOSLut2PairList *from)
    {
        // A node without a record leaves pairs null, and kernPairs then skips the subtable.
        if (!from)
            return;
        ownedPairs.assign(from->entries, from->entries + (from->entries ? from->count : 0));
        // The value formats travel with the entries, since they say which fields of the values
        // count.
        ownedList = {uint32_t(ownedPairs.size()), from->ValueFormat1, from->ValueFormat2, ownedPairs.data()};
        pairs = &ownedList;
    }
};

std::vector<std::unique_ptr<PairSubtable>> pairSubtables(const QZOVffXNode &lookupList, int lookup)
{
    std::vector<std::unique_ptr<PairSubtable>> out;
    const QZOVffXNode subTables = lookupList.childXNode(lookup, "SubTable");
    for (int s = 0; s < subTables.itemCount(); ++s) {
        auto p = std::make_unique<PairSubtable>();
        // Format 1 names glyph pairs directly and needs only the list. Any other format is read as
        // class pairs.
        if (subTables.itemIntValue(s, "PosFormat") == 1) {
            if (auto *n = qobject_cast<QZOVffGPOSLut2Fmt1PairList *>(subTables.itemChild(s, "Positioning/GIDPairValues")))
                p->setPairs(n->record());
        } else {
            auto *coverage = qobject_cast<QZOVffLayoutIndexList *>(subTables.itemChild(s, "Positioning/Coverage"));
            auto *class1 = qobject_cast<QZOVffLayoutIndexListList *>(subTables.itemChild(s, "Positioning/ClassDef1"));
            auto *class2 = qobject_cast<QZOVffLayoutIndexListList *>(subTables.itemChild(s, "Positioning/ClassDef2"));
            auto *pairs = qobject_cast<QZOVffGPOSLut2Fmt2PairList *>(subTables.itemChild(s, "Positioning/ClassPairValues"));
            // The class form is taken as a whole or not at all: a pair list without its classes
            // would have its class numbers mistaken for glyph ids.
            if (coverage && coverage->record() && class1 && class1->record() && class2 && class2->record() && pairs) {
                p->ownedCoverage = copyCoverage(*coverage->record());
                p->coverage = &p->ownedCoverage->list;
                p->owned1 = copyClasses(*class1->record());
                p->classDef1 = &p->owned1->list;
                p->owned2 = copyClasses(*class2->record());
                p->classDef2 = &p->owned2->list;
                p->setPairs(pairs->record());
            }
        }
        // Added even if nothing could be read, so an index here is still the index of the
        // subtable.
        out.push_back(std::move(p));
    }
    return out;
}

// A mapped glyph of the list that the coverage (when given) holds.
int mappedGlyphOf(const CoverageIndexList &list, const CoverageIndexList *coverage, const Reading &reading)
{
    // The first match in list order is taken. It must have a code point, because the pair has to
    // be typed as text for hb-shape.
    for (uint32_t i = 0; list.glyphs && i < list.count; ++i)
        if (reading.codepoint.count(list.glyphs[i]) &&
            (!coverage || LayoutCoverageIndex(coverage, list.glyphs[i]) >= 0))
            return list.glyphs[i];
    return -1;
}

// The glyph pairs the subtables name: every glyph pair of format 1, one
// mapped representative of each class pair (classes 1 and up) of format 2.
std::vector<std::pair<int, int>> kernPairs(const std::vector<std::unique_ptr<PairSubtable>> &subtables,
                                           const Reading &reading)
{
    std::vector<std::pair<int, int>> out;
    for (const auto &owned : subtables) {
        const PairSubtable &p = *owned;
        // For class pairs one glyph on each side is enough, since glyphs of the same class share
        // the same values.
        for (uint32_t i = 0; p.pairs && p.pairs->entries && i < p.pairs->count; ++i) {
            const GPOSLut2Pair &e = p.pairs->entries[i];
            int a = e.first, b = e.second;
            // The presence of the first class list tells that first and second are class numbers
            // and not glyph ids.
            if (p.classDef1) {
                // Class 0 holds the glyphs that no class names, so it has no list to pick a
                // representative from. Numbers beyond the lists are skipped before they are used
                // as an index.
                if (!p.classDef2 || e.first == 0 || e.second == 0 || e.first >= p.classDef1->count ||
                    e.second >= p.classDef2->count)
                    continue;
                // The coverage limits the first glyph alone; the second may be any mapped glyph of
                // its class.
                a = mappedGlyphOf(p.classDef1->lists[e.first], p.coverage, reading);
                b = mappedGlyphOf(p.classDef2->lists[e.second], nullptr, reading);
            }
            // This also drops the -1 of a class without a usable glyph, which is no key of the
            // map.
            if (reading.codepoint.count(a) && reading.codepoint.count(b))
                out.emplace_back(a, b);
        }
    }
    return out;
}

} // namespace

TEST(LayoutKernelsFonts, LigaturesGiveHarfBuzzGlyphs)
{
    for (const char *path : {kDejaVuSans, kFreeSerifOtf}) {
        SCOPED_TRACE(path);
        const Reading reading = readFont(path);
        QZOVffOTF file(QString::fromLatin1(path));
        QZOVffXNode lookupList;
        lookupList.setPath(&file, "/OTF/GSUB/LookupList");
        size_t tested = 0;
        for (const Reading::Script &script : reading.scripts) {
            if (script.feature != "liga")
                continue;
            // All lookups of the feature are copied before any text is run, since they act on the
            // string one after another, each on the result of the one before.
            LigatureLookups lookups;
            for (int l : script.lookups)
                lookups.push_back(ligatureLists(lookupList, l));
            std::vector<std::string> texts;
            std::vector<std::vector<int>> inputs;
            for (const auto &subtables : lookups)
                for (const auto &owned : subtables)
                    for (const GSUBLut4Ligature &lig : owned->entries) {
                        // Spells the ligature's own components as text, so each case is a sequence
                        // that the font has a ligature for.
                        std::string text;
                        std::vector<int> input;
                        // The limit is in UTF-8 bytes and cuts very long ligatures short. Text and
                        // input grow together, so a cut case still compares the same glyphs on
                        // both sides.
                        for (uint16_t j = 0; j < lig.CompCount && text.size() < 100; ++j) {
                            const auto it = reading.codepoint.find(lig.components[j]);
                            if (it == reading.codepoint.end()) {
                                // One component that cannot be typed spoils the whole case, and
                                // the empty text keeps it out of both lists.
                                text.clear();
                                break;
                            }
                            text += utf8(it->second);
                            input.push_back(lig.components[j]);
                        }
                        if (!text.empty()) {
                            texts.push_back(text);
                            inputs.push_back(input);
                        }
                    }
            // The run without the feature shows what the text looks like before the lookup, the
            // one with it is the result to match.
            const std::vector<std::string> plain = shapeLines(path, script.tag, texts, "", false);
            const std::vector<std::string> ligated = shapeLines(path, script.tag, texts, "liga", false);
            ASSERT_EQ(plain.size(), texts.size());
            ASSERT_EQ(ligated.size(), texts.size());
            for (size_t t = 0; t < texts.size(); ++t) {
                std::vector<ShapedGlyph> start(inputs[t].size());
                for (size_t j = 0; j < inputs[t].size(); ++j)
                    start[j].glyph = inputs[t][j];
                // The kernel starts from the component glyphs, so hb-shape must start from the
                // same ones. If a character gave another glyph, a later difference would say
                // nothing about the ligatures.
                ASSERT_EQ(plain[t], shownGlyphs(start, false)) << texts[t];
                StringPtr s;
                fill(s.s, inputs[t]);
                applyLigatures(lookups, s.s);
                std::vector<ShapedGlyph> ours;
                for (uint32_t i = 0; i < LayoutGlyphStringLength(s.s); ++i)
                    ours.push_back({LayoutGlyphStringGetGid(s.s, int32_t(i))});
                // Compares the whole string and not just its first glyph, so a ligature that
                // removes too many or too few glyphs fails as well.
                EXPECT_EQ(shownGlyphs(ours, false), ligated[t]) << script.tag << " " << texts[t];
                ++tested;
            }
        }
        // If the reading or the lists came back empty, the loops would pass without testing
        // anything. This minimum turns that into a failure.
        EXPECT_GE(tested, 5u);
        std::printf("%s: %zu ligatures\n", path, tested);
    }
    // The case the ligature order decides: "ffi" is one glyph in DejaVuSans.
    EXPECT_EQ(shapeLines(kDejaVuSans, "latn", {"ffi"}, "liga", false), std::vector<std::string>{"[5044]"});
}

TEST(LayoutKernelsFonts, KernPairsAddWhatHarfBuzzAdds)
{
    for (const char *path : {kDejaVuSans, kFreeSerifOtf}) {
        SCOPED_TRACE(path);
        const Reading reading = readFont(path);
        QZOVffOTF file(QString::fromLatin1(path));
        QZOVffXNode lookupList;
        lookupList.setPath(&file, "/OTF/GPOS/LookupList");
        size_t tested = 0;
        for (const Reading::Script &script : reading.scripts) {
            if (script.feature != "kern")
                continue;
            // Lookups and pairs are gathered for the whole script first. hb-shape then runs twice
            // per script on one file of texts instead of twice per pair.
            std::vector<std::vector<std::unique_ptr<PairSubtable>>> lookups;
            std::vector<std::pair<int, int>> pairs;
            for (int l : script.lookups) {
                lookups.push_back(pairSubtables(lookupList, l));
                for (const auto &p : kernPairs(lookups.back(), reading))
                    pairs.push_back(p);
            }
            std::vector<std::string> texts;
            // Both glyphs have a code point, because kernPairs keeps no other pairs, so at() does
            // not throw.
            for (const auto &p : pairs)
                texts.push_back(utf8(reading.codepoint.at(p.first)) + utf8(reading.codepoint.at(p.second)));
            const std::vector<std::string> plain = shapeLines(path, script.tag, texts, "", true);
            const std::vector<std::string> kerned = shapeLines(path, script.tag, texts, "kern", true);
            ASSERT_EQ(plain.size(), texts.size());
            ASSERT_EQ(kerned.size(), texts.size());
            for (size_t t = 0; t < texts.size(); ++t) {
                // The unkerned line supplies the natural advances, to which the kernel's
                // adjustments are added below. The asserts make sure that the two characters gave
                // exactly the two glyphs of the pair.
                std::vector<ShapedGlyph> glyphs = parseShaped(plain[t]);
                ASSERT_EQ(glyphs.size(), 2u) << texts[t];
                ASSERT_EQ(glyphs[0].glyph, pairs[t].first) << texts[t];
                ASSERT_EQ(glyphs[1].glyph, pairs[t].second) << texts[t];
                StringPtr s;
                fill(s.s, {pairs[t].first, pairs[t].second});
                // In each lookup the first subtable that returns something other than 0 ends the
                // search, and the next lookup still runs. Adjustments from several lookups add up
                // in the same string.
                for (const auto &subtables : lookups)
                    for (const auto &p : subtables)
                        if (LayoutApplyPairAdjustment(p->coverage, p->classDef1, p->classDef2, p->pairs, s.s, 0) != 0)
                            break;
                // Both glyphs are read, since a pair can carry values for the second one too. The
                // vertical advance is not compared, so null is passed for it.
                for (int i = 0; i < 2; ++i) {
                    int16_t x = 0, y = 0, advance = 0;
                    LayoutGlyphStringGetPos(s.s, i, &x, &y, &advance, nullptr);
                    glyphs[i].x += x;
                    glyphs[i].y += y;
                    glyphs[i].advance += advance;
                }
                EXPECT_EQ(shownGlyphs(glyphs, true), kerned[t]) << script.tag << " " << texts[t];
                ++tested;
            }
        }
        // Guards against an empty run, like the minimum in the ligature test.
        EXPECT_GT(tested, 100u);
        std::printf("%s: %zu pairs\n", path, tested);
    }
    // The two lines pin down one known case: kerning takes 1401 - 1270 = 131 units from the
    // advance of glyph 36 and leaves glyph 57 as it was.
    EXPECT_EQ(shapeLines(kDejaVuSans, "latn", {"AV"}, "", true), std::vector<std::string>{"[36+1401|57+1401]"});
    EXPECT_EQ(shapeLines(kDejaVuSans, "latn", {"AV"}, "kern", true), std::vector<std::string>{"[36+1270|57+1401]"});
}
