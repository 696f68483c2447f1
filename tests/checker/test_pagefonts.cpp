#include "otfbitmapdisplay.h"
#include "otfbitmapdisplay2.h"
#include "otfbitmapfunction.h"
#include "otfchecker.h"
#include "otfcheckercharacterranges.h"
#include "otfcheckerlanguage.h"
#include "otfcheckerstatistics.h"
#include "pythonrun.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovffxlineedit.h"
#include "ui_qzovlineeditdialog.h"
#include "viewerfixtures.h"

#include <QDialog>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <map>
#include <memory>

namespace {

using PageFonts = ViewerTest;

const char *const kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// The node each value field of the Statistics and character ranges pages
// shows, as the pages will bind them.
const std::map<QString, const char *> &fieldNodes()
{
    static const std::map<QString, const char *> nodes = [] {
        std::map<QString, const char *> m;
        const char *const pairs[][2] = {
            {"m_head_xMin_edit", "head/Struct/xMin"},
            {"m_head_yMin_edit", "head/Struct/yMin"},
            {"m_head_xMax_edit", "head/Struct/xMax"},
            {"m_head_yMax_edit", "head/Struct/yMax"},
            {"m_cff_left_edit", "CFF /FontInfo/FontBBox.left"},
            {"m_cff_bottom_edit", "CFF /FontInfo/FontBBox.bottom"},
            {"m_cff_right_edit", "CFF /FontInfo/FontBBox.right"},
            {"m_cff_top_edit", "CFF /FontInfo/FontBBox.top"},
            {"m_hhea_advanceWidthMax_edit", "hhea/Struct/advanceWidthMax"},
            {"m_hhea_minLeftSideBearing_edit", "hhea/Struct/minLeftSideBearing"},
            {"m_hhea_minRightSideBearing_edit", "hhea/Struct/minRightSideBearing"},
            {"m_hhea_xMaxExtent_edit", "hhea/Struct/xMaxExtent"},
            {"m_vhea_advanceHeightMax_edit", "vhea/Struct/advanceHeightMax"},
            {"m_vhea_minTopSideBearing_edit", "vhea/Struct/minTopSideBearing"},
            {"m_vhea_minBottomSideBearing_edit", "vhea/Struct/minBottomSideBearing"},
            {"m_vhea_yMaxExtent_edit", "vhea/Struct/yMaxExtent"},
            {"m_maxp_maxPoints_edit", "maxp/Struct/maxPoints"},
            {"m_maxp_maxContours_edit", "maxp/Struct/maxContours"},
            {"m_maxp_maxCompositePoints_edit", "maxp/Struct/maxCompositePoints"},
            {"m_maxp_maxCompositeContours_edit", "maxp/Struct/maxCompositeContours"},
            {"m_maxp_maxZones_edit", "maxp/Struct/maxZones"},
            {"m_maxp_maxTwilightPoints_edit", "maxp/Struct/maxTwilightPoints"},
            {"m_maxp_maxStorage_edit", "maxp/Struct/maxStorage"},
            {"m_maxp_maxFunctionDefs_edit", "maxp/Struct/maxFunctionDefs"},
            {"m_maxp_maxInstructionDefs_edit", "maxp/Struct/maxInstructionDefs"},
            {"m_maxp_maxStackElements_edit", "maxp/Struct/maxStackElements"},
            {"m_maxp_maxSizeOfInstructions_edit", "maxp/Struct/maxSizeOfInstructions"},
            {"m_maxp_maxComponentElements_edit", "maxp/Struct/maxComponentElements"},
            {"m_maxp_maxComponentDepth_edit", "maxp/Struct/maxComponentDepth"},
            {"m_os2_usWinAscent_edit", "OS2/Struct/usWinAscent"},
            {"m_os2_usWinDescent_edit", "OS2/Struct/usWinDescent"},
            {"m_ucr1_edit", "OS2/Struct/ulUnicodeRange1"},
            {"m_ucr2_edit", "OS2/Struct/ulUnicodeRange2"},
            {"m_ucr3_edit", "OS2/Struct/ulUnicodeRange3"},
            {"m_ucr4_edit", "OS2/Struct/ulUnicodeRange4"},
            {"m_cpr1_edit", "OS2/Struct/ulCodePageRange1"},
            {"m_cpr2_edit", "OS2/Struct/ulCodePageRange2"},
        };
        for (const auto &p : pairs)
            m[QString::fromLatin1(p[0])] = p[1];
        return m;
    }();
    return nodes;
}

// fontTools counts the fields whose table the font has: 4 per box or
// extremes table, 13 maxima in a version 1.0 'maxp', 2 Windows metrics and
// 6 range words on each of the two range pages in 'OS/2' (version 1 or later).
const char *const kFieldsPresent = R"(import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
n = sum(4 for t in ('head', 'CFF ', 'hhea', 'vhea') if t in f)
if 'maxp' in f and f['maxp'].tableVersion == 0x10000:
    n += 13
if 'OS/2' in f:
    n += 2
    if f['OS/2'].version >= 1:
        n += 2 * 6
print(n)
)";

int bindFields(QWidget *window, QZOVffNode *font)
{
    int bound = 0;
    for (QZOVffXLineEdit *field : window->findChildren<QZOVffXLineEdit *>()) {
        const auto it = fieldNodes().find(field->objectName());
        if (it == fieldNodes().end())
            continue;
        QZOVffXNode node;
        node.setPath(font, (QByteArray("/OTF/") + it->second).constData());
        field->setXNode(node);
        bound += field->text() != QStringLiteral("none");
    }
    return bound;
}

// Pages and windows built and destroyed without a font or for fonts without
// some tables: what has no node keeps its placeholder, and nothing dangles
// (the sanitizer sees a field or function that outlives its font or window).
TEST_F(PageFonts, PagesAndBitmapWindowsForFontsWithoutSomeTablesLeaveNothingBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray noOs2 = QFile::encodeName(dir.filePath(QStringLiteral("noos2.ttf")));
    ASSERT_EQ(runPython("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                        "del f['OS/2']\nf.save(sys.argv[2])\n",
                        {kDejaVuSans, noOs2.toStdString()}),
              "");
    struct Case {
        const char *name;
        const char *font;
    } cases[] = {
        {"no font", nullptr},
        {"TrueType without 'CFF ', 'vhea' or 'EBLC'", kDejaVuSans},
        {"CFF with a short 'maxp'", kFreeSerif},
        {"no 'OS/2'", noOs2.constData()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QZOVffOTF> font;
        if (c.font)
            font = std::make_unique<QZOVffOTF>(QString::fromLocal8Bit(c.font), 1);
        auto window = std::make_unique<OTFChecker>();
        auto bitmaps = std::make_unique<OTFBitmapDisplay>();
        auto bitmaps2 = std::make_unique<OTFBitmapDisplay2>();
        auto dialog = std::make_unique<QDialog>(bitmaps2.get());
        Ui::QZOVLineEditDialog form;
        form.setupUi(dialog.get());
        if (font) {
            const std::string expected = runPython(kFieldsPresent, {c.font});
            const int bound = bindFields(window.get(), font.get());
            EXPECT_EQ(std::to_string(bound), expected);
            // The character item of the second window takes the font; its
            // function stays without strikes.
            bitmaps2->characterScene()->characterItem()->setFontInfo(font.get(), 0);
        }
        for (QZOVffXLineEdit *field : window->findChildren<QZOVffXLineEdit *>()) {
            if (!font || !field->mediator().xnode().isValid())
                EXPECT_EQ(field->text(), QStringLiteral("none")) << field->objectName().toStdString();
        }
        // The placeholders stay until the pages fill them; the range pages
        // name their fields from the start and describe them once a font is set.
        EXPECT_EQ(window->m_checkunicode->m_ucr1_name_label->text(), QStringLiteral("ulUnicodeRange1"));
        EXPECT_EQ(window->m_checkcodepage->m_cpr2_description_label->text(), QString());
        EXPECT_EQ(window->m_checklanguage->m_message_label->text(), QStringLiteral("Status"));
        EXPECT_EQ(window->m_checkstatistics->m_head_xMin_gid->text(), QString());
        EXPECT_EQ(form.m_label->text(), QStringLiteral("Do something with line edit text:"));
        EXPECT_TRUE(bitmaps2->bitmapFunction()->sizeTable().isNull());
        EXPECT_TRUE(bitmaps2->bitmapFunction()->strike().isNull());
        EXPECT_EQ(bitmaps->m_size_combo->count(), 0);
        // The window goes first, the font after it, and the other way round.
        if (c.font == kFreeSerif) {
            font.reset();
            EXPECT_EQ(window->m_checkstatistics->m_head_xMin_edit->text(), QStringLiteral("none"));
        }
        dialog.reset();
        bitmaps2.reset();
        bitmaps.reset();
        window.reset();
        font.reset();
    }
}

} // namespace
