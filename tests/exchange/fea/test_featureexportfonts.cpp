// Real fonts exported as feature files through the font node and compiled
// back by fontTools' feaLib: the tables it builds must say what the font's
// own tables say, glyph by glyph.
#include <gtest/gtest.h>

#include "featureexport.h"
#include "featurefonttables.h"
#include "fontexchange.h"
#include "nodefixtures.h"
#include "pythonrun.h"
#include "testpaths.h"

#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffxnode.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ExportedFont {
    std::string fea, names;
};

// Exports font n of the file (without GSUB unless asked) and writes the
// glyph names the file uses, one a line; the messages posted on the way go
// to messages when given.
ExportedFont exportFont(const char *path, int n, bool withGsub, const QTemporaryDir &dir,
                        std::string *messages = nullptr)
{
    QZOVffOTF file(QString::fromLatin1(path), 1);
    QZOVffOTFMainNode *font = QZOVffOTF::fontNodeOf(&file, n);
    EXPECT_NE(font, nullptr);
    if (!font)
        return {};
    ExportedFont out{dir.filePath(QStringLiteral("font.fea")).toStdString(),
                     dir.filePath(QStringLiteral("names.txt")).toStdString()};
    FontTables t(font);
    QString error;
    {
        StdoutCapture capture;
        error = exportFeatureFile(QZOVffXNode(font), t.base, t.gdef, t.gpos, withGsub ? t.gsub : nullptr, t.name,
                                  QString::fromStdString(out.fea));
        if (messages)
            *messages = capture.take();
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    int count = 0;
    char **names = font->allocGlyphNames(&count);
    std::ofstream list(out.names);
    for (int g = 0; g < count; ++g)
        list << names[g] << "\n";
    QZOVffOTFMainNode::freeGlyphNames(names, count);
    return out;
}

std::string script(const char *name)
{
    std::ifstream in(std::string(KYV_SOURCE_DIR) + "/tests/exchange/fea/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FeatureExportFonts, FeaLibRebuildsTheFontsPositioningDefinitionsBaselinesAndNames)
{
    const struct {
        const char *font;
        int member;
        const char *tables;
    } cases[] = {
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", 0, "GPOS,GDEF,name"},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0, "GPOS,GDEF,BASE,name"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.font);
        QTemporaryDir dir;
        const ExportedFont out = exportFont(k.font, k.member, false, dir);
        const std::string result = runPython(script("fearoundtrip.py"),
                                             {k.font, std::to_string(k.member), out.fea, out.names, k.tables});
        EXPECT_EQ(result.substr(0, 2), "ok") << result;
        std::printf("%s\n", result.c_str());
    }
}

// DejaVu Sans declares language systems in GSUB that GPOS lacks (Catalan,
// Spanish, Galician) and the reverse, has languages whose lookups differ
// from their script's default, a required feature under DFLT and nko whose
// tag begins with a blank, and aalt lookups under several scripts.
TEST(FeatureExportFonts, EachTablesLanguageSystemsRequiredFeaturesAndAaltComeBack)
{
    const char *font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    QTemporaryDir dir;
    std::string messages;
    const ExportedFont out = exportFont(font, 0, true, dir, &messages);
    const std::string result = runPython(script("fealangsys.py"), {font, "0", out.fea, out.names,
                                                                   dir.path().toStdString(), "I J a l y"});
    EXPECT_EQ(result.substr(0, 3), "ok\n") << result;
    EXPECT_NE(result.find("GSUB 36 language systems, 2 with a required feature"), std::string::npos) << result;
    EXPECT_NE(result.find("aalt [I.alt|space|J.alt|space|uni0251|space|l.alt|space|y.alt]"), std::string::npos)
        << result;
    // The one thing the syntax cannot say is in the message window too.
    EXPECT_NE(messages.find("[WARNING] Feature file \"" + out.fea +
                            "\": feature ' RQD' is written as 'RQD': the syntax has no tag with a leading or inner "
                            "blank."),
              std::string::npos)
        << messages;
}

// FreeSans has a glyph named "87", which the syntax reads as a number (and
// with a backslash as CID 87). It is left out, said once, and the rest of
// the font comes back: every word of the locale data shapes as in the font,
// rebuilt by feaLib and by the program's own import alike.
TEST(FeatureExportFonts, AGlyphTheSyntaxCannotNameIsLeftOutAndTheRestComesBack)
{
    const char *font = "/usr/share/fonts/opentype/freefont/FreeSans.otf";
    QTemporaryDir dir;
    std::string messages;
    const ExportedFont out = exportFont(font, 0, true, dir, &messages);
    const std::string loss = "glyph '87' is left out of every rule and class: the syntax cannot write its name";
    EXPECT_NE(messages.find("[WARNING] Feature file \"" + out.fea + "\": " + loss + "."), std::string::npos)
        << messages;
    auto count = [](const std::string &text, const std::string &part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(messages, "glyph '"), 1u);
    std::ifstream in(out.fea);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(count(text, "# " + loss + "\n"), 1u);
    EXPECT_EQ(text.find("\\87 "), std::string::npos);

    const std::string dirPath = dir.path().toStdString(), stripped = dirPath + "/stripped.otf",
                      imported = dirPath + "/imported.otf",
                      scripts = std::string(KYV_SOURCE_DIR) + "/tests/exchange/fea";
    ASSERT_EQ(runPython(script("fealocalewords.py"), {scripts, "strip", font, stripped}), "");
    ASSERT_TRUE(QFile::copy(QString::fromStdString(stripped), QString::fromStdString(imported)));
    {
        StdoutCapture capture;
        QZOVffOTF file(QString::fromStdString(imported));
        ASSERT_NE(file.fontNode(0), nullptr);
        EXPECT_EQ(importFeatureFile(QZOVffXNode(file.fontNode(0)), 0, QString::fromStdString(out.fea), 2 | 4 | 8)
                      .toStdString(),
                  "");
        file.storeChildren();
        EXPECT_EQ(file.lastSaveStatus(), 0);
    }
    const std::string result = runPython(
        script("fealocalewords.py"), {scripts, "compare", font, out.fea, out.names, stripped, imported, dirPath, "87"});
    // Every word alike (no word of the locales reaches the glyph), some
    // fourteen thousand of them.
    for (const char *kind : {"fealib", "import"}) {
        int alike = -1, total = -2;
        const size_t at = result.find(std::string(kind) + " ");
        ASSERT_NE(at, std::string::npos) << result;
        EXPECT_EQ(std::sscanf(result.c_str() + at + strlen(kind), " %d/%d", &alike, &total), 2) << result;
        EXPECT_EQ(alike, total) << result;
        EXPECT_GT(total, 10000) << result;
        EXPECT_NE(result.find(std::string(kind) + " ots ok"), std::string::npos) << result;
    }
}

// Sample texts, with hb-shape's direction.
const std::vector<std::string> kLatin = {"ltr:Vavoir AVATAR To Wa fi ffl office", "ltr:T\u00e9l\u00e9phone \u0141\u00f3d\u017a",
                                         "ltr:a\u0301 e\u0323\u0302 o\u0308\u0304 n\u0303 g\u030c", "ltr:1/2 10:30 \"quote\" (x)"};
const std::vector<std::string> kGreek = {"ltr:\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1 \u0386\u03a5\u0388"};
const std::vector<std::string> kCyrillic = {"ltr:\u041f\u0440\u0438\u0432\u0435\u0442 \u0413\u0414\u0416 \u044f\u0301"};
const std::vector<std::string> kArabic = {"rtl:\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064a\u0643\u0645",
                                          "rtl:\u0628\u0650\u0633\u0652\u0645\u0650 \u0644\u0627"};
const std::vector<std::string> kHebrew = {"rtl:\u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd \u05d1\u05bc"};
const std::vector<std::string> kDevanagari = {"ltr:\u0928\u092e\u0938\u094d\u0924\u0947 \u0939\u093f\u0928\u094d\u0926\u0940",
                                              "ltr:\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u0930\u094d\u0915"};

// Texts that reach FreeSerif's three chaining rules of glyph sequences
// (lookups 8, 14 and 17), which the export writes as glyph rules.
const std::vector<std::string> kFreeSerifGlyphRules = {"ltr:\u0926\u094d\u0917\u094d\u0930",
                                                       "ltr:\u0926\u094d\u0926\u094d\u0935",
                                                       "ltr:\u0926\u094d\u0935\u094d\u092f"};

// Marks over a dotted i: FreeSans's ccmp reaches them by a chaining rule of
// glyph sequences, Gentium's by contextual rules of coverages in subtables
// of their own, Noto Sans's marks by lookups with mark filtering sets.
const std::vector<std::string> kMarksOverI = {"ltr:\u012f\u0301 i\u0301 j\u0308 i\u0363",
                                             "ltr:\u1ecb\u0302 \u0111\u0301 a\u0323\u0302"};

std::vector<std::string> join(std::initializer_list<const std::vector<std::string> *> parts)
{
    std::vector<std::string> out;
    for (const auto *p : parts)
        out.insert(out.end(), p->begin(), p->end());
    return out;
}

TEST(FeatureExportFonts, TheWholeFileShapesTextsAsTheFontDoes)
{
    const struct {
        const char *font;
        std::vector<std::string> texts;
        std::string expected;
    } cases[] = {
        {"/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
         join({&kLatin, &kGreek, &kCyrillic, &kHebrew}), ""},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         join({&kLatin, &kGreek, &kCyrillic, &kArabic, &kHebrew}), ""},
        {"/usr/share/fonts/opentype/freefont/FreeSerif.otf",
         join({&kLatin, &kGreek, &kCyrillic, &kArabic, &kHebrew, &kDevanagari, &kFreeSerifGlyphRules}), ""},
        {"/usr/share/fonts/opentype/freefont/FreeSans.otf", join({&kLatin, &kMarksOverI}), ""},
        {"/usr/share/fonts/truetype/gentiumplus/GentiumPlus-Regular.ttf", join({&kLatin, &kCyrillic, &kMarksOverI}),
         ""},
        {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", join({&kLatin, &kGreek, &kCyrillic, &kMarksOverI}),
         ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.font);
        QTemporaryDir dir;
        const ExportedFont out = exportFont(k.font, 0, true, dir);
        std::vector<std::string> args = {k.font, "0", out.fea, out.names, dir.path().toStdString()};
        args.insert(args.end(), k.texts.begin(), k.texts.end());
        const std::string result = runPython(script("feashape.py"), args);
        EXPECT_EQ(result, "ok " + std::to_string(k.texts.size())) << result;
    }
}

} // namespace
