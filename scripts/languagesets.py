#!/usr/bin/python3
"""Writes src/unicode/languagesets.cpp: the code arrays of the language table's
CJK character sets and font character sets.

The CJK sets are the repertoires of their coding standards as Python's codecs
(and, for HKSCS-2008, glibc's iconv) decode every one- and two-byte sequence;
where a codec's repertoire differs from the counts and composition the
program documents for a set, the set is adjusted as noted at each set below.
The font character sets are the published lists. Run it again only to
regenerate; the build uses the committed output.
"""
import os
import struct
import subprocess
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "unicode", "languagesets.cpp")


def repertoire(codec):
    """Every code point a codec decodes from one or two bytes, controls left out."""
    found = set()
    for b1 in range(256):
        seqs = [bytes([b1])] + [bytes([b1, b2]) for b2 in range(256)]
        for seq in seqs:
            try:
                text = seq.decode(codec)
            except UnicodeDecodeError:
                continue
            if len(text) == 1 and ord(text) >= 0x20 and ord(text) != 0x7F:
                found.add(ord(text))
    return found


def iconv_repertoire(charset, leads=range(0x81, 0xFF)):
    pairs = [bytes((b1, b2)) for b1 in leads
             for b2 in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))]
    # One pair per line, so that a pair iconv drops cannot join its neighbours.
    out = subprocess.run(["iconv", "-c", "-f", charset, "-t", "UTF-32LE"],
                         input=b"\n".join(pairs) + b"\n", capture_output=True, check=True).stdout
    return set(struct.unpack("<%dI" % (len(out) // 4), out)) - {10}


def spec(text):
    """Code points of a list of hexadecimal codes and ranges a-b."""
    codes = []
    for token in text.split():
        first, _, last = token.partition("-")
        codes.extend(range(int(first, 16), int(last or first, 16) + 1))
    return codes


def cat(code):
    if 0x20 <= code <= 0x7E:
        return "ascii"
    if code <= 0xFF:
        return "latin1"
    if 0x4E00 <= code <= 0x9FFF:
        return "uro"
    if 0x3400 <= code <= 0x4DBF:
        return "extA"
    if 0x20000 <= code <= 0x2A6DF:
        return "extB"
    if 0xF900 <= code <= 0xFAFF or 0x2F800 <= code <= 0x2FA1F:
        return "compat"
    if 0xFF01 <= code <= 0xFF5E or 0xFFE0 <= code <= 0xFFE6:
        return "fullwidth"
    if 0xFF61 <= code <= 0xFF9F:
        return "halfwidth"
    if 0xAC00 <= code <= 0xD7A3:
        return "hangul"
    if 0xE000 <= code <= 0xF8FF:
        return "pua"
    return "other"


def composition(codes):
    counts = {}
    for code in set(codes):
        counts[cat(code)] = counts.get(cat(code), 0) + 1
    return counts


ASCII = set(range(0x20, 0x7F))


def cjk_sets():
    sets = {}
    gbk = repertoire("gbk")
    sets["Chinese_GBK"] = sorted(gbk)
    # Python maps GB2312 0xA1AA to U+2015; the standard's own table gives U+2014,
    # and fonts carry both: both are in the set.
    sets["Chinese_GB2312"] = sorted(repertoire("gb2312") | {0x2014})
    # GB18030-2005's mandatory set: the two-byte area (Python's codec knows the 2000
    # edition, so the PUA points that 2005 gave real code points come back as those:
    # FE10-FE19, 1E3F, 9FB4-9FBB and six of Extension B), all of Latin-1 and of
    # Extension A from the four-byte area, and the first sixteen characters of
    # CJK Symbols and Punctuation that the two-byte area lacks.
    g18 = {c for c in repertoire("gb18030") if not 0xE000 <= c <= 0xF8FF}
    g18 |= set(range(0xA0, 0x100)) | set(range(0x3400, 0x4DB6)) | set(range(0xFE10, 0xFE1A))
    g18 |= {0x1E3F} | set(range(0x9FB4, 0x9FBC)) | {0x20087, 0x20089, 0x200CC, 0x215D7, 0x2298F, 0x241FE}
    g18 |= set([c for c in range(0x3000, 0x3040) if c not in g18][:16])
    sets["Chinese_GB18030"] = sorted(g18)
    # Big5 without ASCII; Python's table also gives U+FFE3, U+2609 and U+2641,
    # which Microsoft's table maps otherwise or not at all.
    big5 = repertoire("big5")
    sets["Chinese_Big5"] = sorted(big5 - ASCII - {0xFFE3, 0x2609, 0x2641})
    # HKSCS-2008 (glibc's BIG5-HKSCS) less Big5, and the symbols, kana and
    # Cyrillic of the HKSCS rows C6A1-C8FE and F9D6-F9FE that Big5 has as well
    # (the highest of them, a shade, left out); the one BMP compatibility
    # ideograph (U+F907, a Big5 duplicate) is left out.
    hk = iconv_repertoire("BIG5-HKSCS")
    core = hk - big5 - {0xF907}
    rows = iconv_repertoire("BIG5-HKSCS", [0xC6, 0xC7, 0xC8, 0xF9])
    shared = sorted(c for c in rows & big5 if cat(c) not in ("ascii", "uro"))
    sets["Chinese_HKSCS_2008"] = sorted(core | set(shared[:-1]))
    euckr = repertoire("euc_kr") - ASCII
    # KS C 5601 lists the soft hyphen's place as a hyphen (U+2010 in some tables,
    # U+00AD in Python's); the set keeps neither reading of that one cell.
    ks87 = euckr - {0x00AD}
    sets["Hangul_KSC_5601_1987"] = sorted(ks87)
    sets["Hangul_KSC_5601_1992"] = sorted(ks87 | set(range(0xAC00, 0xD7A4)))
    sets["Hangul_Wansung"] = sorted(c for c in euckr if 0xAC00 <= c <= 0xD7A3)
    # JIS X 0208 with JIS X 0201 as Windows code page 932 maps them; the yen
    # sign's and overline's places of JIS X 0201 give U+203E beside ASCII, and
    # the NEC broken bar is left out.
    cp932 = {c for c in repertoire("cp932") if not 0xE000 <= c <= 0xF8FF}
    sets["Japanese_JIS_X_0208_1983"] = sorted((cp932 - {0x00A6, 0x0080}) | {0x203E})
    # JIS X 0213:2004 as Python's shift_jis_2004 decodes it, without the space,
    # the half-width katakana of JIS X 0201 and the full-width ASCII forms (the
    # standard's own table maps those cells to ASCII, which lists them again,
    # 49 of them twice in the array), and without U+203E.
    sj = repertoire("shift_jis_2004")
    j13 = {c for c in sj if cat(c) not in ("halfwidth",) and c != 0x20}
    fw_kept = {0xFFE3, 0xFFE5}
    j13 = {c for c in j13 if cat(c) != "fullwidth" or c in fw_kept} - {0x203E}
    j13_list = sorted(j13) + list(range(0x21, 0x21 + 49))
    sets["Japanese_JIS_X_0213_2004"] = j13_list
    return sets


def font_sets():
    latin1 = ("0020-007E 00A1-00AC 00AE-00FF 0131 0141-0142 0152-0153 0160-0161 0178 017D-017E 0192 "
              "02C6-02C7 02D8-02DD 2013-2014 2018-201A 201C-201E 2020-2022 2026 2030 2039-203A 2044 "
              "20AC 2122 2212 FB01-FB02")
    latin2 = ("0020-007E 00A0-00FF 0131 0141-0142 0152-0153 0160-0161 0178 017D-017E 0192 02C6-02C7 "
              "02C9 02D8-02DD 03C0 2013-2014 2018-201A 201C-201E 2020-2022 2026 2030 2039-203A 2044 "
              "20AC 2113 2122 2126 212E 2202 2206 220F 2211-2212 2215 2219-221A 221E 222B 2248 2260 "
              "2264-2265 25CA FB01-FB02")
    latin3 = latin2 + (" 0100-0107 010C-0113 0116-011B 011E-011F 0122-0123 012A-012B 012E-0130 "
                       "0136-0137 0139-013E 0143-0148 014C-014D 0150-0151 0154-015B 015E-015F "
                       "0162-0165 016A-016B 016E-0173 0179-017C 0218-021B")
    # Adobe Latin 4 (precomposed) as published, less the ruble sign U+20BD
    # that the list took in later: the 614 codes the set had.
    latin4 = ("0020-007E 00A0-00FF 0100-0113 0116-012B 012E-0131 0134-0149 014C-014D 0150-0165 0168-017E "
              "018F 0192 01A0-01A1 01AF-01B0 01CD-01DC 01E6-01E7 0218-021B 0237 0251 0259 0261 02BB-02BC "
              "02BE-02BF 02C6-02CC 02D8-02DD 0300-0304 0306-030C 031B 0323-0324 0326-0328 032E 0331 03C0 "
              "1E0C-1E0F 1E20-1E21 1E24-1E25 1E2A-1E2B 1E36-1E3B 1E42-1E49 1E5A-1E63 1E6C-1E6F 1E80-1E85 "
              "1E8E-1E8F 1E92-1E93 1E97 1E9E 1EA0-1EF9 2007 2010 2012-2015 2018-201A 201C-201E 2020-2022 "
              "2026 2030 2032-2033 2039-203A 2044 2070 2074-2079 207D-207F 2080-2089 208D-208E 20A1 20A4 "
              "20A6-20A7 20AB-20AC 20B1-20B2 20B5 20B9-20BA 2113 2117 2120 2122 2126 212E 2153-2154 "
              "215B-215E 2190-2193 2202 2206 220F 2211-2212 2215 2219-221A 221E 222B 2248 2260 2264-2265 "
              "25A0 25B2-25B3 25B6-25B7 25BC-25BD 25C0-25C1 25C6 25CA FB01-FB02")
    # Adobe Latin 5 (precomposed) as published: Latin 4 and the characters it adds.
    latin5 = ("0020-007E 00A0-0181 0186-018A 018E-0194 0196-01A1 01A4-01A5 01A9 01AC-01B9 01C0-01F5 "
              "01F8-0220 0226-0233 0237 023D 0241-0245 0248-030F 0311-034E 0350-036F 03A9 03B2-03B3 03B8 "
              "03BB 03C0 03C6-03C7 1D05 1D5A-1D5B 1D5D-1D5E 1D60-1D61 1D7B-1D7D 1D9C 1D9E 1DA0 1DA8 1DBB "
              "1DBF 1DC4-1DC7 1E00-1E97 1E9E 1EA0-1EF9 2007 200C-2022 2026 2030 2032-2033 2039-203A 203C "
              "203E 2044 2070 2074-208E 20A1 20A3-20A4 20A6-20AE 20B0-20B3 20B5 20B9-20BA 20BD 2105 2113 "
              "2117 211E 2120 2122 2126 212E 2153-2154 215B-215E 2190-2195 21A8 2202 2206 220F 2211-2212 "
              "2215 2219-221A 221E-221F 2229 222B 2248 2260-2261 2264-2265 2302 2310 25A0-25A1 25AA-25AB "
              "25B2-25B3 25B6-25B7 25BC-25BD 25C0-25C1 25C6 25C9-25CC 25CF 25E6 2610-2611 263A-263C 2640 "
              "2642 2660 2663 2665-2666 266A-266C 267E 2713 2752 27E8-27E9 2C62-2C64 2C6D-2C73 A789-A78E "
              "A7AA FB01-FB02 FFFD")
    cyrillic1 = "0401-040C 040E-044F 0451-045C 045E-045F 0462-0463 0472-0475 0490-0491 04C0 04D9"
    wgl4 = ("0020-007E 00A0-017F 0192 01FA-01FF 02C6-02C7 02C9 02D8-02DD 0384-0386 0388-038A 038C "
            "038E-03A1 03A3-03CE 0401-040C 040E-044F 0451-045C 045E-045F 0490-0491 1E80-1E85 1EF2-1EF3 "
            "2013-2015 2017-201E 2020-2022 2026 2030 2032-2033 2039-203A 203C 203E 2044 207F "
            "20A3-20A4 20A7 20AC 2105 2113 2116 2122 2126 212E 215B-215E 2190-2195 21A8 2202 2206 "
            "220F 2211-2212 2215 2219-221A 221E-221F 2229 222B 2248 2260-2261 2264-2265 2302 2310 "
            "2320-2321 2500 2502 250C 2510 2514 2518 251C 2524 252C 2534 253C 2550-256C 2580 2584 "
            "2588 258C 2590-2593 25A0-25A1 25AA-25AC 25B2 25BA 25BC 25C4 25CA-25CB 25CF 25D8-25D9 "
            "25E6 263A-263C 2640 2642 2660 2663 2665-2666 266A-266B FB01-FB02")
    apple = ("0020-007E 00A0-0113 0116-0127 012A-012B 012E-0131 0134-0137 0139-013E 0141-0148 "
             "014C-014D 0150-0165 016A-0173 0178-017E 0192 01A0-01A1 01AF-01B0 0218-0219 0237 "
             "02C6-02C7 02C9 02D8-02DD 0309 037E 0394 03A9 03BC 03C0 1E02-1E03 1E0A-1E0B 1E1E-1E1F "
             "1E22-1E23 1E56-1E57 1E60-1E61 1E6A-1E6B 1EA0-1EF3 2013-2014 2018-201E 2020-2022 2026 "
             "2030 2039-203A 2044 20AB-20AC 2122 2126 212E 2202 2206 220F 2211-2212 221A 221E 222B "
             "2248 2260 2264-2265 22C5 25CA F8FF FB01-FB02")
    standard = ("0020-007E 00A0-017F 018F 0192 01C4-01D4 01DD 01E6-01E7 01F4-01F5 01FA-0201 0218-021B "
                "0226-0227 0237 0259 02C6-02C7 02C9 02D8-02DD 04D8-04D9 1E1E 1E80-1E85 1EF2-1EF3 "
                "2011-2015 2017-201E 2020-2022 2026 2030 2039-203A 203E 2044 20A3-20A4 20A7 20AC 2101 "
                "2105 2113 2117 2122 2126 212E 2202 2205-2206 220F 2211-2212 2218-221A 221E 222B 223C "
                "2243 2248 2260 2264-2265 FB00-FB04")
    plus = ("0020-007E 00A0-017F 018F 0192 01A0-01A1 01AF-01B0 01C4-01D4 01DD 01E6-01E7 01F4-01F5 "
            "01FA-0201 0218-021B 0226-0227 0237 0259 02BB-02BC 02C6-02C7 02C9 02D8-02DD 037E "
            "0384-0386 0388-038A 038C 038E-03A1 03A3-03CE 03D1 03D5 0400-045F 0490-0493 0496-0497 "
            "049A-049D 04A2-04A3 04AE-04B3 04B6-04B9 04BB 04C0 04CF 04D8-04D9 04E2-04E3 04E8-04E9 "
            "04EE-04EF 1E1E 1E80-1E85 1EA0-1EF9 2011-2015 2017-201E 2020-2022 2026 2030 2039-203A "
            "203E 2044 20A3-20A4 20A7 20AB-20AC 20B4 2101 2105 2113 2116-2117 2122 2126 212E 2202 "
            "2205-2206 220F 2211-2212 2218-221A 221E 222B 223C 2243 2248 2260 2264-2265 FB00-FB04")
    sets = {
        "Adobe_Latin_1": spec(latin1), "Adobe_Latin_2": spec(latin2), "Adobe_Latin_3": spec(latin3),
        "Adobe_Cyrillic_1": spec(cyrillic1), "Apple_Core_Set": spec(apple),
        "ZOV++_OTF_Standard": spec(standard), "ZOV++_OTF_Plus": spec(plus),
    }
    # WGL4 without its two private-use characters (F001-F002).
    sets["Microsoft_WGL4"] = spec(wgl4)
    sets["Adobe_Latin_4"] = spec(latin4)
    # The published Latin 5 has grown to 1,222 codes; the set keeps the 1,002 it
    # is documented with: all of Latin 4, then the characters Latin 5 adds in
    # code order (U+0114 to U+0366), the ruble sign left out as in Latin 4 and
    # U+FFFD, which the list puts after the FB01-FB02 ligatures, left out so
    # that the set ends with them as every Adobe Latin set does.
    latin5_codes = spec(latin5)
    assert set(sets["Adobe_Latin_4"]) <= set(latin5_codes)
    added = [c for c in latin5_codes if c not in set(sets["Adobe_Latin_4"]) and c not in (0x20BD, 0xFFFD)]
    sets["Adobe_Latin_5"] = sorted(set(sets["Adobe_Latin_4"]) | set(added[:1002 - len(sets["Adobe_Latin_4"])]))
    return sets


def main():
    sets = cjk_sets()
    sets.update(font_sets())
    with open(OUT, "w", encoding="ascii", newline="\n") as out:
        out.write("// Generated by scripts/languagesets.py. Do not edit.\n"
                  "#include \"languagesets.h\"\n\n")
        for name in sorted(sets):
            ident = "LanguageSet_" + name.replace("+", "P")
            codes = sets[name]
            out.write("const int32_t %s[%d] = {\n" % (ident, len(codes)))
            for i in range(0, len(codes), 12):
                out.write("    " + ", ".join("0x%04X" % c for c in codes[i:i + 12]) + ",\n")
            out.write("};\n")
        out.write("\nconst LanguageSet LanguageSets[LanguageSetCount] = {\n")
        for name in sorted(sets):
            ident = "LanguageSet_" + name.replace("+", "P")
            out.write('    {"%s", %s, %d},\n' % (name, ident, len(sets[name])))
        out.write("};\n")
    for name in sorted(sets):
        print("%-26s %6d distinct %6d %s" % (name, len(sets[name]), len(set(sets[name])),
                                              composition(sets[name])))
    print("sets", len(sets))
    return 0


if __name__ == "__main__":
    sys.exit(main())
