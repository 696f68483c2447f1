#pragma once
// Type 1 fixtures: charstrings assembled from text and encrypted as fonts carry them, small fonts
// defined by PostScript text, an environment with the font operators registered, and a fill that
// records the path it is given instead of painting it.
#include "psfixtures.h"
#include "psfonts.h"
#include "pspath.h"
#include "pst1fo.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// "50 500 hsbw 10 20 rmoveto endchar" as charstring bytes, unencrypted; a token "#n" is the raw
// byte n (an invalid code or a truncated number).
inline std::string t1Assemble(const std::string &text)
{
    static const std::map<std::string, std::vector<int>> commands = {
        {"hstem", {1}}, {"vstem", {3}}, {"vmoveto", {4}}, {"rlineto", {5}}, {"hlineto", {6}}, {"vlineto", {7}},
        {"rrcurveto", {8}}, {"closepath", {9}}, {"callsubr", {10}}, {"return", {11}}, {"hsbw", {13}},
        {"endchar", {14}}, {"rmoveto", {21}}, {"hmoveto", {22}}, {"vhcurveto", {30}}, {"hvcurveto", {31}},
        {"dotsection", {12, 0}}, {"vstem3", {12, 1}}, {"hstem3", {12, 2}}, {"seac", {12, 6}}, {"sbw", {12, 7}},
        {"div", {12, 12}}, {"callothersubr", {12, 16}}, {"pop", {12, 17}}, {"setcurrentpoint", {12, 33}},
    };
    std::string out;
    std::istringstream in(text);
    for (std::string t; in >> t;) {
        if (t[0] == '#') {
            out += char(std::atoi(t.c_str() + 1));
            continue;
        }
        const auto c = commands.find(t);
        if (c != commands.end()) {
            for (int b : c->second)
                out += char(b);
            continue;
        }
        const long v = std::strtol(t.c_str(), nullptr, 10);
        if (v >= -107 && v <= 107) {
            out += char(v + 139);
        } else if (v >= 108 && v <= 1131) {
            out += char((v - 108) / 256 + 247);
            out += char((v - 108) % 256);
        } else if (v <= -108 && v >= -1131) {
            out += char((-v - 108) / 256 + 251);
            out += char((-v - 108) % 256);
        } else {
            out += char(255);
            for (int s = 24; s >= 0; s -= 8)
                out += char(uint32_t(v) >> s & 255);
        }
    }
    return out;
}

// The published charstring encryption, four leading bytes first.
inline std::string t1Encrypt(const std::string &plain, const std::string &lead = "abcd")
{
    const std::string all = lead + plain;
    std::string out;
    uint16_t r = 4330;
    for (char p : all) {
        const uint8_t c = uint8_t(uint8_t(p) ^ (r >> 8));
        r = uint16_t((c + r) * 52845u + 22719u);
        out += char(c);
    }
    return out;
}

inline std::string t1Charstring(const std::string &text)
{
    return t1Encrypt(t1Assemble(text));
}

inline std::string psHex(const std::string &bytes)
{
    static const char *digits = "0123456789abcdef";
    std::string out = "<";
    for (char c : bytes) {
        out += digits[uint8_t(c) >> 4];
        out += digits[uint8_t(c) & 15];
    }
    return out + ">";
}

// PostScript text that defines a FontType 1 font under name with the standard encoding, the
// glyphs given as charstring text, Subrs and OtherSubrs ({} for the flex ones), and sets it.
struct T1FontText {
    std::string name = "T";
    std::map<std::string, std::string> glyphs;
    std::vector<std::string> subrs;
    std::string otherSubrs = "[ {} {} {} { pop 3 } ]";
    std::string extra;        // more definitions inside the font dictionary
    std::string privateExtra; // and inside Private
    std::string matrix = "[1 0 0 1 0 0]";
    std::string text() const
    {
        std::string t = "/" + name + " 20 dict dup begin /FontType 1 def /FontMatrix " + matrix +
                        " def /FontBBox [0 0 1000 1000] def /Encoding .StandardEncoding def /Private 8 dict dup begin " +
                        privateExtra + " /OtherSubrs " + otherSubrs + " def /Subrs [";
        for (const std::string &s : subrs)
            t += " " + psHex(t1Charstring(s));
        t += " ] def end def /CharStrings " + std::to_string(glyphs.size() + 2) + " dict dup begin";
        for (const auto &g : glyphs)
            t += " /" + g.first + " " + psHex(t1Charstring(g.second)) + " def";
        t += " end def " + extra + " end definefont setfont";
        return t;
    }
};

// The paths that fill was asked to paint, one "|" after each, as "M x y L x y C ... Z".
std::string &capturedPaths();
std::string describePath(const PS_Subpath *path);
PS_Item *recordingFill(PS_Environment *env);

// The font operators are registered before start-up, so that it defines findfont; the start-up
// text goes with the fixture, since the core's own tests start without it.
struct FontOperators {
    FontOperators() { PS_Register_Font_Operators(); }
    ~FontOperators() { PS_Set_Startup_Text(nullptr); }
};

struct FontPrograms : FontOperators, Programs {
    FontPrograms()
    {
        capturedPaths().clear();
        PS_Item *e = PS_Set_Operator_Function(env, PS_String("fill"), recordingFill);
        PS_Release_Item(env, &e);
    }
    PS_GState *gs() { return PS_Current_GState(env); }
    // Runs one charstring of the current font with T1FO under the current CTM.
    void runCharstring(const std::string &text)
    {
        const std::string bytes = t1Charstring(text);
        PS_String s;
        s.append(bytes.data(), int32_t(bytes.size()));
        PS_Item *item = held(PS_Create_String_Item(env, s));
        PS_Item *error = nullptr;
        T1FO(env, item, &error);
        EXPECT_EQ(error, nullptr);
        PS_Release_Item(env, &item);
    }
};

// A scratch folder under the build folder that the test works in, removed afterwards.
struct FontScratch {
    std::string dir, previous;
    explicit FontScratch(const std::string &name);
    ~FontScratch();
    std::string file(const std::string &name, const std::string &content) const;
};
