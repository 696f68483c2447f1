/*
 * Encodes glyph programs written as text into charstring bytes and packs them into a complete
 * small CFF table. A test describes the font in a FontSpec; buildFont passes each glyph and
 * subroutine through charstring, wraps the results in INDEXes and returns the bytes with the
 * places of the main parts. The Top DICT holds offsets that depend on its own size, so it is built
 * twice, first with zeros to measure it.
 */
#pragma once
// Small CFF fonts with charstrings written as text, built in the tests.
#include "cfffixtures.h"

#include <cmath>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cfftest {

// Charstring text: numbers, operator names, "hintmask:e0" (operator and
// mask bytes) and "x:1c00" (raw bytes).
inline Bytes charstring(const std::string &text)
{
    // Operators of two bytes begin with the escape byte 12. A plain word that is neither here nor
    // a number makes the number conversion below throw.
    static const std::map<std::string, std::vector<uint8_t>> ops = {
        {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
        {"rrcurveto", {8}}, {"callsubr", {10}}, {"return", {11}}, {"endchar", {14}}, {"hstemhm", {18}}, {"hintmask", {19}},
        {"rmoveto", {21}}, {"hmoveto", {22}}, {"vstemhm", {23}}, {"rcurveline", {24}}, {"rlinecurve", {25}},
        {"vvcurveto", {26}}, {"hhcurveto", {27}}, {"callgsubr", {29}}, {"vhcurveto", {30}}, {"hvcurveto", {31}},
        {"dotsection", {12, 0}}, {"and", {12, 3}}, {"add", {12, 10}}, {"sub", {12, 11}}, {"div", {12, 12}},
        {"mul", {12, 24}}, {"roll", {12, 30}}, {"put", {12, 20}}, {"get", {12, 21}}, {"ifelse", {12, 22}},
        {"hflex", {12, 34}}, {"flex", {12, 35}}, {"hflex1", {12, 36}}, {"flex1", {12, 37}},
    };
    // Takes two digits per byte, so 1c00 gives 0x1C and 0x00; a single digit left at the end is
    // dropped.
    auto hex = [](const std::string &h, Bytes &out) {
        for (size_t i = 0; i + 1 < h.size(); i += 2)
            out.push_back(uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
    };
    Bytes out;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        const size_t colon = tok.find(':');
        if (colon != std::string::npos) {
            const std::string head = tok.substr(0, colon);
            // Raw bytes get no operator in front. Any other head but hintmask yields 20, which is
            // cntrmask.
            if (head != "x")
                out.push_back(head == "hintmask" ? 19 : 20);
            hex(tok.substr(colon + 1), out);
        } else if (auto it = ops.find(tok); it != ops.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        } else if (tok.find('.') != std::string::npos) {
            // A word with a point becomes 16.16 fixed point behind byte 255: 0.5 is 32768 and
            // gives 255 0 0 128 0.
            const int32_t fixed = int32_t(std::lround(std::stod(tok) * 65536));
            out.push_back(255);
            putOffset(out, uint32_t(fixed), 4);
        } else {
            // Whole numbers take the three-byte form whatever their size, so -1 gives 28 255 255.
            // They must fit in 16 signed bits, as the cast keeps no more.
            const int v = std::stoi(tok);
            out.push_back(28);
            putOffset(out, uint32_t(uint16_t(int16_t(v))), 2);
        }
    }
    return out;
}

struct FontSpec {
    std::vector<std::string> glyphs{"endchar"};
    std::vector<uint16_t> sids; // charset of glyphs 1 on; default 1, 2, 3 ...
    std::vector<std::string> strings; // name-keyed: the font's own strings, SIDs 391 on
    Bytes topExtra; // more Top DICT entries, as operands and operator bytes
    std::vector<std::string> subrs, gsubrs;
    int defaultWidth = 500, nominalWidth = 100;
    bool cid = false;
    int fdCount = 1;
    Bytes fdSelect;   // CID: format byte first; default format 0, all FD 0
    Bytes encoding;   // name-keyed: own encoding bytes; empty for Standard
};

struct Built {
    Bytes bytes;
    size_t topDictAt = 0, charsetAt = 0, charStringsAt = 0, privateAt = 0, fdSelectAt = 0, encodingAt = 0;
};

// Header, Name, Top DICT, String and Global Subr INDEXes, charset,
// encoding, CharStrings, one Private DICT with its Subrs, and for a
// CID-keyed font the FD array and FDSelect. Every offset is a 5-byte
// operand, so sizes do not depend on where the parts land.
inline Built buildFont(const FontSpec &s)
{
    const uint32_t n = uint32_t(s.glyphs.size());
    std::vector<Bytes> cs, subrs, gsubrs;
    for (const std::string &g : s.glyphs)
        cs.push_back(charstring(g));
    for (const std::string &g : s.subrs)
        subrs.push_back(charstring(g));
    for (const std::string &g : s.gsubrs)
        gsubrs.push_back(charstring(g));
    // Format 0, which leaves out glyph 0. Glyphs beyond the end of sids fall back to their own
    // number: with sids {34} and three glyphs, glyph 1 gets 34 and glyph 2 gets 2.
    Bytes charset{0};
    for (uint32_t g = 1; g < n; ++g)
        putOffset(charset, g - 1 < s.sids.size() ? s.sids[g - 1] : g, 2);
    Bytes fdSelect = s.fdSelect;
    if (s.cid && fdSelect.empty()) {
        fdSelect.push_back(0);
        fdSelect.insert(fdSelect.end(), n, 0);
    }
    const Bytes encoding = s.cid ? Bytes{} : s.encoding;
    Bytes priv;
    dictInt(priv, s.defaultWidth);
    priv.push_back(20);
    dictInt(priv, s.nominalWidth);
    priv.push_back(21);
    if (!subrs.empty()) {
        // The Subrs offset counts from the start of the Private DICT. Two entries of 6 bytes
        // precede it and this one adds 6, so 18 points just past the DICT, where the subroutines
        // are placed.
        dictInt(priv, int32_t(priv.size() + 6));
        priv.push_back(19);
    }
    const Bytes nameIndex = cffIndex({Bytes{'T'}});
    std::vector<Bytes> own;
    for (const std::string &t : s.strings)
        own.emplace_back(t.begin(), t.end());
    // A CID-keyed font needs these two strings as SIDs 391 and 392, which top writes as registry
    // and ordering; the strings of the spec are then not used.
    const Bytes stringIndex = s.cid ? cffIndex({Bytes{'A', 'd', 'o', 'b', 'e'}, Bytes{'I', 'd'}}) : cffIndex(own);
    const Bytes gsubrIndex = cffIndex(gsubrs), csIndex = cffIndex(cs), subrIndex = subrs.empty() ? Bytes{} : cffIndex(subrs);

    Built b;
    auto top = [&](const Built &at, size_t fdArrayAt) {
        Bytes d;
        if (s.cid) {
            dictInt(d, 391);
            dictInt(d, 392);
            dictInt(d, 0);
            d.insert(d.end(), {12, 30});
        }
        dictInt(d, int32_t(at.charsetAt));
        d.push_back(15);
        if (!encoding.empty()) {
            dictInt(d, int32_t(at.encodingAt));
            d.push_back(16);
        }
        dictInt(d, int32_t(at.charStringsAt));
        d.push_back(17);
        dictInt(d, int32_t(priv.size()));
        dictInt(d, int32_t(at.privateAt));
        d.push_back(18);
        if (s.cid) {
            dictInt(d, int32_t(fdArrayAt));
            d.insert(d.end(), {12, 36});
            dictInt(d, int32_t(at.fdSelectAt));
            d.insert(d.end(), {12, 37});
        }
        d.insert(d.end(), s.topExtra.begin(), s.topExtra.end());
        return d;
    };
    Bytes fdDict;
    dictInt(fdDict, int32_t(priv.size()));
    dictInt(fdDict, 0);
    fdDict.push_back(18);
    const Bytes topIndex0 = cffIndex({top(b, 0)});
    const size_t stringAt = 4 + nameIndex.size() + topIndex0.size();
    b.charsetAt = stringAt + stringIndex.size() + gsubrIndex.size();
    b.encodingAt = b.charsetAt + charset.size();
    b.charStringsAt = b.encodingAt + encoding.size();
    b.privateAt = b.charStringsAt + csIndex.size();
    const size_t fdArrayAt = b.privateAt + priv.size() + subrIndex.size();
    std::vector<Bytes> fds;
    for (int i = 0; i < s.fdCount; ++i) {
        Bytes d = fdDict;
        // The offset value starts at 6, after five bytes of size operand and the marker byte 29.
        patch32(d, 6, uint32_t(b.privateAt));
        fds.push_back(d);
    }
    const Bytes fdIndex = s.cid ? cffIndex(fds) : Bytes{};
    b.fdSelectAt = fdArrayAt + fdIndex.size();
    const Bytes topIndex = cffIndex({top(b, fdArrayAt)});
    // INDEX count, offset size and two one-byte offsets make 5 bytes. This holds while the Top
    // DICT has at most 254 bytes, which limits topExtra.
    b.topDictAt = 4 + nameIndex.size() + 5;
    b.bytes = {1, 0, 4, 4};
    // The order has to match the sums above. Empty parts add nothing, so both kinds of font share
    // the loop.
    for (const Bytes *part : std::initializer_list<const Bytes *>{&nameIndex, &topIndex, &stringIndex, &gsubrIndex, &charset, &encoding, &csIndex, &priv,
                              &subrIndex, &fdIndex, &fdSelect})
        b.bytes.insert(b.bytes.end(), part->begin(), part->end());
    return b;
}

} // namespace cfftest
