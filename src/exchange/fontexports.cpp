/*
 * Writes one font of an open file out as AFM text, a semicolon-separated glyph table, a variation
 * sequence list, an outline font file or ZFM metrics. Each export looks the font up through its
 * node, writes into the temporary file of an ExportTarget and commits that to the target path as
 * its last step. The three text exports go through TextExport: openError() has to be checked
 * before out() is used, and finish() does the commit. The two others hand the temporary path to a
 * library writer and commit themselves. An empty string means success throughout, other text is
 * the message for the user.
 */
#include "fontexports.h"

#include "exporttarget.h"
#include "metricskern.h"
#include "metricszfm.h"
#include "qzovffkernnodes.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovffxnode.h"
#include "qzovviewerservices.h"
#include "rwsfontfile.h"
#include "uclist.h"
#include "uglrepository.h"
#include "uglrws.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringConverter>
#include <QTextStream>
#include <cmath>
#include <vector>

namespace {

// These are free functions with no class of their own to translate for, so the texts are looked up
// under "QObject".
QString tr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

QString noWriteAccess(const QString &path)
{
    return tr("no write access to file \"%1\"").arg(path);
}

QString writeError(const QString &path)
{
    return tr("error writing file \"%1\"").arg(path);
}

// Rounding half away from zero.
double roundAway(double x)
{
    // Half a unit is added away from zero and the fraction cut off: 2.5 becomes 3, -2.5 becomes
    // -3, -2.4 goes over -2.9 to -2.
    return x >= 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
}

// Gives the fewest digits that still read back as the same double, with a point in any locale:
// 500.0 becomes "500", -12.5 stays "-12.5".
QString g(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// A text of several lines (a copyright often is) as one: AFM readers take
// each line for a key of its own.
QString oneLine(QString text)
{
    // The pair goes first, so that a CR LF turns into one space; the loop below would make two of
    // it.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (QChar &c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2028) || c == QChar(0x2029)
            || c == QChar(0x0B) || c == QChar(0x0C) || c == QChar(0x85))
            c = QLatin1Char(' ');
    return text;
}

QString latin1Only(QString text)
{
    // Works on UTF-16 units, so a character beyond U+FFFF, which takes two of them, comes out as
    // two question marks.
    for (QChar &c : text)
        if (c.unicode() > 0xFF)
            c = QLatin1Char('?');
    return text;
}

// A text file written through the locale's encoding into the temporary file
// of its target; finish() puts it in place.
class TextExport
{
public:
    explicit TextExport(const QString &path) : m_path(path), m_target(path)
    {
        // Both early returns leave m_open false, which is how openError() learns of the failure; a
        // constructor has no result to give.
        if (m_target.temporaryPath().isEmpty())
            return;
        m_file.setFileName(m_target.temporaryPath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return;
        m_stream.setDevice(&m_file);
        m_stream.setEncoding(QStringConverter::System);
        m_open = true;
    }
    // Empty when the file could not be opened.
    QString openError() const { return m_open ? QString() : noWriteAccess(m_path); }
    QTextStream &out() { return m_stream; }
    // The flush comes first because the stream holds text back, and its status means little before
    // that. The file's state is read before close() and once more after it, since closing can
    // still write and fail. commit() stands last in the condition, so it runs only when everything
    // before it went well, and on a closed file.
    QString finish()
    {
        m_stream.flush();
        const bool written = m_stream.status() == QTextStream::Ok && m_file.error() == QFileDevice::NoError;
        m_file.close();
        if (!written || m_file.error() != QFileDevice::NoError || !m_target.commit())
            return writeError(m_path);
        return QString();
    }

private:
    QString m_path;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // stream goes before the file it writes to, and the file is closed before its target goes.
    ExportTarget m_target;
    QFile m_file;
    QTextStream m_stream;
    bool m_open = false;
};

QString applicationName()
{
    return QZOVViewerServices::currentApplicationName();
}

QString dateText()
{
    return QDateTime::currentDateTime().toString(Qt::TextDate);
}

// Ties the C list to a scope, so that the early returns of exportAfmFile() free it too.
struct KernPairs {
    KerningPairList list;
    KernPairs() { kern_list_init(&list); }
    ~KernPairs() { kern_list_free(&list); }
};

} // namespace

// Metrics, names and kerning are all collected before the output is opened, so a kerning table
// that cannot be read ends the export before a temporary file is written. With kerningFromGpos the
// pairs come from 'GPOS', otherwise from the 'kern' table.
QString exportAfmFile(const QZOVffXNode &node, int fontIndex, const QString &path, bool kerningFromGpos)
{
    QZOVffOTF *file = QZOVffOTF::fileOf(node.owner());
    if (!file)
        return tr("missing OTF file format node");
    QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(file, fontIndex);
    if (!fontNode)
        return tr("missing OTF main node");
    QZOVffFont *font = file;

    const int glyphCount = font->glyphCount(fontIndex);
    double unitsPerEm = 0, xMin = 0, yMin = 0, xMax = 0, yMax = 0, ascender = 0, descender = 0;
    font->fontMetrics(fontIndex, &unitsPerEm, &xMin, &yMin, &xMax, &yMax, &ascender, &descender, nullptr, nullptr,
                      nullptr, nullptr, nullptr);
    // AFM metrics are in thousandths of an em. The box and the ascender and descender are rounded
    // outward, so the scaled box still encloses the outlines: at 2048 units per em, xMin -100
    // becomes -48.83 and then -49, xMax 1200 becomes 585.94 and then 586. An em size of zero or
    // less leaves all values as they are, which also avoids the division by zero.
    double scale = 1.0;
    const bool scaled = unitsPerEm > 0 && unitsPerEm != 1000;
    if (scaled) {
        scale = 1000.0 / unitsPerEm;
        xMin = std::floor(xMin * scale);
        yMin = std::floor(yMin * scale);
        xMax = std::ceil(xMax * scale);
        yMax = std::ceil(yMax * scale);
        ascender = std::ceil(ascender * scale);
        descender = std::floor(descender * scale);
    }
    // Each flag tells whether the font has the value at all; a key whose flag stays false is left
    // out of the file instead of being written as 0.
    bool hasAngle = false, hasPosition = false, hasThickness = false, hasPitch = false;
    const double angle = font->italicAngle(fontIndex, &hasAngle);
    const double position = font->underlinePosition(fontIndex, &hasPosition) * scale;
    const double thickness = font->underlineThickness(fontIndex, &hasThickness) * scale;
    const bool fixedPitch = font->isFixedPitch(fontIndex, &hasPitch);

    // Only slots 4 and 6 carry a character, 'x' and 'H', and only these two results are read
    // later, as XHeight and CapHeight. They are written without the scale factor, unlike the other
    // metrics.
    const int codes[11] = {0, 0, 0, 0, 'x', 0, 'H', 0, 0, 0, 0};
    const int gids[11] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float guides[11] = {};
    font->autohintingGuidelines(fontIndex, 1000, 0, codes, gids, guides);

    QString info[8];
    for (int kind = 0; kind < 8; ++kind)
        info[kind] = oneLine(font->nameString(fontIndex, kind, nullptr));

    KernPairs pairs;
    // A font without a 'kern' node is no error here: no pairs are read, and the kerning section is
    // left out further down.
    if (kerningFromGpos) {
        const int status = get_kern_values_from_gpos(fontNode->sfntFont(), &pairs.list, nullptr);
        if (status)
            return tr("get_kern_values_from_gpos() failed with error code %1").arg(status);
    } else if (auto *kern = dynamic_cast<QZOVffKernNode *>(fontNode->findNode("kern"))) {
        kern->childCount();
        const int status = get_kern_values_from_kern(static_cast<const KernTable *>(kern->record()), &pairs.list);
        if (status)
            return tr("get_kern_values_from_kern() failed with error code %1").arg(status);
    }

    TextExport afm(path);
    if (!afm.openError().isEmpty())
        return afm.openError();
    QTextStream &out = afm.out();
    out << "StartFontMetrics 3.0\n";
    out << QStringLiteral("Comment Copyright %1\nComment Creator: %2\nComment Creation Date: %3\n")
               .arg(latin1Only(info[7]), applicationName(), dateText());
    if (scaled)
        out << QStringLiteral("Comment Original metrics scaled by factor 1000/%1\n").arg(g(unitsPerEm));
    out << "FontName " << info[0] << '\n';
    out << "FullName " << info[1] << '\n';
    out << "FamilyName " << info[2] << '\n';
    out << "Weight " << info[3] << '\n';
    if (hasAngle)
        out << "ItalicAngle " << g(angle) << '\n';
    if (hasPitch)
        out << "IsFixedPitch " << (fixedPitch ? "true" : "false") << '\n';
    // The position was scaled above and is rounded only here: -150 at 2048 units per em is -73.24
    // and is written as -73.
    if (hasPosition)
        out << "UnderlinePosition " << g(roundAway(position)) << '\n';
    if (hasThickness)
        out << "UnderlineThickness " << g(roundAway(thickness)) << '\n';
    out << "Version " << info[4] << '\n';
    out << "Notice " << latin1Only(info[5]) << '\n';
    out << "EncodingScheme " << info[6] << '\n';
    out << "FontBBox " << g(xMin) << ' ' << g(yMin) << ' ' << g(xMax) << ' ' << g(yMax) << '\n';
    out << "CapHeight " << g(roundAway(guides[6])) << '\n';
    out << "XHeight " << g(roundAway(guides[4])) << '\n';
    out << "Ascender " << g(ascender) << '\n';
    out << "Descender " << g(descender) << '\n';
    // The number announced here must match the lines that follow, so the loop writes exactly one
    // line for each index and skips none.
    out << "StartCharMetrics " << glyphCount << '\n';
    // Every pair of the character line ends with a semicolon, the box too,
    // as AFM readers require.
    for (int i = 0; i < glyphCount; ++i) {
        // Two kinds of index are in use: glyphMetrics() takes the position i, glyphName() the gid
        // found at that position.
        const ZOVGid gid = font->gid(i, fontIndex);
        double lsb = 0, rsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        font->glyphMetrics(fontIndex, i, &lsb, &rsb, nullptr, nullptr, &x0, &y0, &x1, &y1);
        // The advance is put together from the left bearing, the width of the box and the right
        // bearing: 50 + (550 - 50) + 40 gives 590. It has to be computed before the box is rounded
        // outward below, or that rounding would widen the advance.
        double wx = lsb + x1 - x0 + rsb;
        if (scaled) {
            wx = roundAway(wx * scale);
            x0 = std::floor(x0 * scale);
            y0 = std::floor(y0 * scale);
            x1 = std::ceil(x1 * scale);
            y1 = std::ceil(y1 * scale);
        }
        out << "C -1 ; WX " << g(wx) << " ; N " << font->glyphName(gid, fontIndex) << " ; B " << g(x0) << ' '
            << g(y0) << ' ' << g(x1) << ' ' << g(y1) << " ;\n";
    }
    out << "EndCharMetrics\n";
    if (pairs.list.count > 0) {
        out << "StartKernData\nStartKernPairs " << pairs.list.count << '\n';
        // Names repeat from pair to pair: each is asked for once.
        std::vector<QString> names(size_t(glyphCount > 0 ? glyphCount : 0));
        // A null string marks a name not yet asked for. Ids outside the glyph range have no slot
        // in the vector and are looked up directly each time.
        auto nameOf = [&](int32_t id) {
            if (id >= 0 && size_t(id) < names.size()) {
                if (names[size_t(id)].isNull())
                    names[size_t(id)] = font->glyphName(ZOVGid(uint32_t(id)), fontIndex);
                return names[size_t(id)];
            }
            return font->glyphName(ZOVGid(uint32_t(id)), fontIndex);
        };
        for (int i = 0; i < pairs.list.count; ++i) {
            // Kerning is rounded to the nearest unit and not outward like the box: -100 at 2048
            // units per em is -48.83 and becomes -49.
            const double value = scaled ? roundAway(pairs.list.value[i] * scale) : pairs.list.value[i];
            out << "KPX " << nameOf(pairs.list.first[i]) << ' ' << nameOf(pairs.list.second[i]) << ' ' << g(value)
                << '\n';
        }
        out << "EndKernPairs\nEndKernData\n";
    }
    out << "EndFontMetrics\n";
    return afm.finish();
}

namespace {

QString hex4(uint32_t code)
{
    // Four is the least width, not the greatest: 0x41 gives "0041", 0x1F600 keeps its five digits
    // as "1f600".
    return QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0'));
}

bool filled(int result)
{
    // Only the low byte of the result counts: 0x101 passes, 0x100 and 2 do not.
    return (result & 0xFF) == 1;
}

// Entries whose glyph is not given by number yield -1. That lies below every real glyph number, so
// firstOf() walks past them and exportUvsFile() drops them.
int64_t gidNumberAt(const ZOVCodeGidList &list, uint32_t i)
{
    const uclGid gid = list.gidAt(i);
    return gid.type == UCLNumType ? uclGidNumber(&gid) : -1;
}

uint32_t codeAt(const ZOVCodeGidList &list, uint32_t i)
{
    const uclValue code = list.codeAt(i);
    return uclValueNumber(&code);
}

} // namespace

// Writes at least one row for each numbered glyph and one more for each further Unicode value of
// it. The Unicode and CID columns appear only when the font can fill the list behind them.
QString exportChaFile(const QZOVffXNode &fontRef, int fontIndex, const QString &path)
{
    QZOVffFont *font = fontRef.font();
    if (!font)
        return tr("missing font interface");
    const int glyphCount = font->glyphCount(fontIndex);
    ZOVCodeGidList unicode, cids;
    const bool hasUnicode = filled(font->fillUnicodeCodeGidList(fontIndex, &unicode));
    // firstOf() depends on this order: in an unsorted list it would run past entries and never
    // come back to them.
    if (hasUnicode)
        unicode.sort(3);
    const bool hasCid = filled(font->fillCodeGidListFor(fontIndex, &cids));
    if (hasCid)
        cids.sort(3);

    TextExport cha(path);
    if (!cha.openError().isEmpty())
        return cha.openError();
    QTextStream &out = cha.out();
    // The heading and the rows must agree on the columns. A glyph without a code in a column that
    // exists gets an empty field below, so the name stays in the last place.
    out << "Version 002.000\n"
        << "Starttable\n"
        << font->defaultKeyName() << ";ZOVNum";
    if (hasUnicode)
        out << ";UNINum";
    if (hasCid)
        out << ";CID";
    out << ";PSName\n";
    // The lists are in glyph order, so each glyph's entries follow one
    // another and are found by walking on.
    auto firstOf = [](const ZOVCodeGidList &list, int64_t number, uint32_t &from) -> int64_t {
        // The cursor only moves forward, so glyph numbers have to be asked for in ascending order.
        // In return the whole table costs one walk through each list.
        while (from < list.count() && gidNumberAt(list, from) < number)
            ++from;
        return from < list.count() && gidNumberAt(list, from) == number ? int64_t(from) : -1;
    };
    uint32_t unicodeFrom = 0, cidFrom = 0;
    for (int i = 0; i < glyphCount; ++i) {
        const ZOVGid gid = font->gid(i, fontIndex);
        const int64_t n = gid.number();
        // A glyph without a number cannot be matched with either list and gets no row.
        if (n == -1)
            continue;
        int64_t u = hasUnicode ? firstOf(unicode, n, unicodeFrom) : -1;
        int64_t c = hasCid ? firstOf(cids, n, cidFrom) : -1;
        const QString name = font->glyphName(gid, fontIndex);
        // The second column repeats the glyph number except for glyph 0, which gets the glyph
        // count there: in a font of 300 glyphs the rows begin "0;300;", "1;1;", "2;2;".
        const QString numbers = QStringLiteral("%1;%2;").arg(n).arg(n == 0 ? int64_t(glyphCount) : n);
        // The test comes at the end so that a glyph without any code still gets its row. Glyph 3
        // named "space" with the codes 0x20 and 0xA0 and the CID 1 gives "3;3;x0020;1;space" and
        // then "3;3;x00a0;1;space".
        do {
            out << numbers;
            if (u != -1) {
                out << 'x' << hex4(codeAt(unicode, uint32_t(u))) << ';';
                // The next entry belongs to this glyph only if it has the same number; if not, -1
                // ends the run of codes.
                ++u;
                if (uint32_t(u) >= unicode.count() || gidNumberAt(unicode, uint32_t(u)) != n)
                    u = -1;
            } else if (hasUnicode) {
                out << ';';
            }
            if (c != -1) {
                out << codeAt(cids, uint32_t(c)) << ';';
                // The glyph's first CID is repeated on each of its rows and dropped with the last
                // Unicode value. Dropping it earlier would leave the field empty on later rows,
                // dropping it never would keep the loop running.
                if (u == -1)
                    c = -1;
            } else if (hasCid) {
                out << ';';
            }
            if (!name.isEmpty())
                out << name;
            out << '\n';
        } while (u != -1 || c != -1);
    }
    out << "Endtable\n";
    return cha.finish();
}

namespace {

// A text value below the font's "CFF /FontInfo", or the fallback.
QString fontInfoValue(QZOVffOTFMainNode *fontNode, const char *name)
{
    if (QZOVffNode *info = fontNode ? fontNode->findNode("CFF /FontInfo") : nullptr) {
        bool ok = false;
        const QString text = info->valueText(name, &ok);
        if (ok)
            return latin1Only(text);
    }
    // The key itself is the fallback, so a font without these values gets "Registry-Ordering", the
    // same text exportUvsFile() uses for a font without a CID list.
    return QString::fromLatin1(name);
}

} // namespace

// Each line names the base character, the selector, the collection and the glyph, as in "4E00
// E0100; Registry-Ordering; CID+1200". A font without a CID list gets glyph names in the last
// field instead.
QString exportUvsFile(const QZOVffXNode &fontRef, int fontIndex, const QString &path)
{
    QZOVffFont *font = fontRef.font();
    if (!font)
        return tr("missing source font interface");
    ZOVCodeGidList sequences, cids;
    if (!filled(font->fillUvsCodeGidList(fontIndex, &sequences)))
        return tr("missing UVS encoding list");
    sequences.sort(1);
    const bool hasCid = filled(font->fillCodeGidListFor(fontIndex, &cids));
    QString collection = QStringLiteral("Registry-Ordering");
    if (hasCid) {
        cids.sort(3);
        QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(fontRef.owner(), fontIndex);
        collection = fontInfoValue(fontNode, "Registry") + QLatin1Char('-') + fontInfoValue(fontNode, "Ordering");
    }

    TextExport uvs(path);
    if (!uvs.openError().isEmpty())
        return uvs.openError();
    QTextStream &out = uvs.out();
    out << "# Registered " << collection << " sequences\n"
        << "# Creator: " << applicationName() << "\n# Creation Date: " << dateText() << "\n";
    for (uint32_t i = 0; i < sequences.count(); ++i) {
        const uclValue code = sequences.codeAt(i);
        const int64_t glyph = gidNumberAt(sequences, i);
        // Only entries holding both a character and a selector can be written, and only if their
        // glyph is given by number.
        if (code.type != UCLVarType || glyph < 0)
            continue;
        const QString pair = QStringLiteral("%1 %2; ").arg(code.number, 0, 16).arg(code.selector, 0, 16).toUpper();
        if (hasCid) {
            // The sequences are sorted by another key than the CID list, so the search starts from
            // the beginning for each of them, unlike the walk in exportChaFile().
            uint32_t from = 0;
            while (from < cids.count() && gidNumberAt(cids, from) != glyph)
                ++from;
            // A sequence whose glyph has no numeric CID is left out without a message.
            if (from >= cids.count() || cids.codeAt(from).type != UCLNumType)
                continue;
            out << pair << collection << "; CID+" << codeAt(cids, from) << '\n';
        } else {
            out << pair << "Registry-Ordering; " << latin1Only(font->glyphName(ZOVGid(uint32_t(glyph)), fontIndex))
                << '\n';
        }
    }
    return uvs.finish();
}

// Builds a new font in the temporary file: header first, then all glyphs in one block of 'glyf' or
// CFF data taken from the source repository, then the save. The source is only read and not
// deleted here; the new repository is.
QString exportOutlineFontFile(const QZOVffXNode &fontRef, int fontIndex, const QString &path)
{
    QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(fontRef.owner(), fontIndex);
    if (!fontNode)
        return tr("missing OTF main node");
    UGLRepository *source = QZOVffOTF::glyphRepositoryOf(fontNode);
    if (!source)
        return tr("missing source glyph list");
    ExportTarget target(path);
    if (target.temporaryPath().isEmpty())
        return noWriteAccess(path);
    QString error;
    UGLRepository *to = nullptr;
    SfntStatus status = uglRwsFontOpen(QFile::encodeName(target.temporaryPath()).constData(), 1, &to);
    if (status)
        return tr("uglRwsFontOpen(pto) failed with error code %1").arg(status);
    RwsFontFile *file = uglTargetFontFile(to);
    const int unit = file && (rws_is_zr(file) || rws_is_qj(file)) ? 15000 : uglGetSourceUnit(uglGetSource(source, 0));
    // The five header values follow from the unit by whole-number division: 1000 gives 666, 1000,
    // 500, 250 and 1000, and 15000 gives 10000, 15000, 7500, 3750 and 15000.
    int w59 = 2 * unit / 3, w60 = unit, w61 = unit / 2, w62 = unit / 4, w63 = unit;
    rws_header(file, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &w59, &w60, &w61,
               &w62, &w63, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr);
    const uint32_t n = uglGetGlyphCount(source);
    const UGLGlyph *first = uglGetGlyph(source, 0);
    const int type = uglGetTargetType(source);
    // A source without glyphs skips the copying but is still saved.
    if (n) {
        if (type == UGL_TARGET_GLYF) {
            uint8_t *glyf = nullptr, *loca = nullptr;
            uint32_t glyfLength = 0, locaLength = 0;
            int sourceUnit = 0;
            // Extracting and inserting are chained: the insertion runs only if the extraction
            // returned 0. The buffers belong to this function, and as they start out null they can
            // be freed after a failure as well.
            status = uglIntExtGlyfData(source, 45, &glyf, &glyfLength, &loca, &locaLength, nullptr, &sourceUnit);
            if (status)
                error = tr("uglIntExtGlyfData(pfrom) failed with error code %1").arg(status);
            else if ((status = uglInsertGlyfData(to, 0, glyf, glyfLength, loca, locaLength, 1, sourceUnit, first, n)))
                error = tr("uglInsertGlyfData(pto) failed with error code %1").arg(status);
            free(glyf);
            free(loca);
        } else if (type == UGL_TARGET_CFF || type == UGL_TARGET_CID) {
            uint8_t *cff = nullptr;
            uint32_t length = 0;
            status = uglIntExtCff(source, 45, &cff, &length);
            if (status)
                error = tr("uglIntExtCff(pfrom) failed with error code %1").arg(status);
            else if ((status = uglInsertCff(to, 0, cff, length, first, n)))
                error = tr("uglInsertCff(pto) failed with error code %1").arg(status);
            free(cff);
        } else {
            error = tr("UGL source font type %1 not supported").arg(type);
        }
    }
    SfntStatus saved = 0;
    // The numbers are set for the save and cleared right after it, on the error path too. The
    // repository is deleted before the commit, so it is done with the file by the time that is
    // moved into place.
    uglNumberGlyphs(to);
    if (error.isEmpty()) {
        saved = uglRwsFontSave(to, nullptr);
        if (saved)
            error = tr("uglRwsFontSave(pto) failed with error code %1").arg(saved);
    }
    uglClearGlyphNumbers(to);
    uglDelete(&to);
    // A save of status 17 skipped glyphs it could not write; the file holds
    // all the others and still replaces the target.
    if ((error.isEmpty() || saved == 17) && !target.commit())
        return error.isEmpty() ? writeError(path) : error;
    // After a save of status 17 the caller gets both the new file and the message, so a text
    // returned from here does not by itself mean that the old file is still there.
    return error;
}

QString exportZfmFile(const QZOVffXNode &fontRef, int fontIndex, const QString &path)
{
    QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(fontRef.owner(), fontIndex);
    if (!fontNode)
        return tr("missing OTF main node");
    ExportTarget target(path);
    if (target.temporaryPath().isEmpty())
        return noWriteAccess(path);
    // An owner that is no QZOVffFile leaves the path empty; the font data itself is passed on
    // separately through sfntFont().
    QZOVffFile *file = qobject_cast<QZOVffFile *>(fontRef.owner());
    const QByteArray fontFile = file ? file->localFilePath() : QByteArray();
    int status = 0;
    ttf2zfm(QZOVffOTF::isCffFont(fontNode, 0) ? 1 : 0, fontFile.constData(), fontNode->sfntFont(),
            QFile::encodeName(target.temporaryPath()).constData(), &status);
    // The writer reports only through status, which therefore starts at 0. Returning here skips
    // the commit.
    if (status)
        return tr("ttf2zfm() failed with error code %1").arg(status);
    return target.commit() ? QString() : writeError(path);
}
