// The stroke-data tool in the program's glyph editor on a real CJK font,
// with the application's stroke data and Unihan database behind it: the
// strokes of U+4E2D, the glyphs that share its elements and its Unihan
// properties in the panel. Under an X server (KYV_SHOT_DIR set) the
// window's screenshot is taken.
#include "glyphfixtures.h"
#include "nodefixtures.h"
#include "pivracharactermainwindow.h"
#include "pivraeditorservices.h"
#include "qzovfffuncsmf.h"
#include "qzovsmfsettings.h"
#include "qzovunihaninfo.h"
#include "qzovvalidator.h"
#include "unihan.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const char kUming[] = "/usr/share/fonts/truetype/arphic/uming.ttc";

// The rows of U+4E2D in Debian's Unihan files that the panel shows.
const char *const kZhong[][2] = {
    {"kFrequency", "1"},           {"kIRG_GSource", "G0-5650"}, {"kIRG_HSource", "HB1-A4A4"},
    {"kIRG_JSource", "J0-4366"},   {"kIRG_KPSource", "KP0-EABB"}, {"kIRG_KSource", "K0-7169"},
    {"kIRG_TSource", "T1-4463"},   {"kIRG_VSource", "V1-4A35"},  {"kRSUnicode", "2.3"},
    {"kTotalStrokes", "4"},
    {"kDefinition", "central; center, middle; in the midst of; hit (target); attain"},
};

// Strokes as outlines, each stretched into the box its element gives: 1 a
// vertical, 2 a horizontal turning down, 3 a horizontal. U+4E00 is one
// horizontal, U+4E2D and U+53E3 are built round a box, U+5341 a cross.
const char kElements[] = "x4E00,1,3,80,470,944,550\n"
                         "x4E2D,4,1,150,300,210,700,2,150,300,874,700,3,210,330,814,390,1,482,-90,542,900\n"
                         "x53E3,3,1,180,100,250,800,2,180,100,844,800,3,250,130,774,200\n"
                         "x5341,2,3,80,430,944,510,1,472,-90,552,880\n";
const char kStrokes[] = "1,shu,1\n1,5,0,0,40,0,40,100,0,100,0,0\n"
                        "2,hengzhe,1\n2,7,0,100,100,100,100,0,85,0,85,88,0,88,0,100\n"
                        "3,heng,1\n3,5,0,0,100,0,100,10,0,10,0,0\n";

class StrokeDataWindow : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        ASSERT_TRUE(files.isValid());
        writeUnihan();
        QZOVUnihanInfo::instance()->close();
        QZOVUnihanInfo::instance()->setDirectory(files.path());
        QZOVSmfSettings s;
        s.setFlags(1);
        s.setElementPath(write("elements.smf", kElements));
        s.setStrokePath(write("strokes.smf", kStrokes));
        s.exchange(QStringLiteral("/tool/gedt/func"), true);
        QZOVSmfServices::setInstance(&services);
        previousSink = messageSink();
        setMessageSink(&messages);
    }
    void TearDown() override
    {
        setMessageSink(previousSink);
        QZOVSmfServices::setInstance(nullptr);
        StdoutCapture quiet;
        QZOVUnihanInfo::instance()->close();
        QZOVUnihanInfo::instance()->setDirectory(QString());
        QZOVSmfData::instance()->close();
        WidgetTest::TearDown();
    }
    void writeUnihan()
    {
        std::string text;
        for (const auto &row : kZhong)
            text += std::string("U+4E2D\t") + row[0] + "\t" + row[1] + "\n";
        const char *texts[] = {text.c_str()};
        const size_t lengths[] = {text.size()};
        StdoutCapture quiet;
        UnihanDatabase *db = unihan_from_text(texts, lengths, 1, nullptr);
        ASSERT_NE(db, nullptr);
        ASSERT_EQ(binarize(db, QFile::encodeName(files.filePath(QStringLiteral("unihan.db"))).constData()), 0);
        unihan_free(db);
    }
    QString write(const char *name, const char *text)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }

    QTemporaryDir files;
    PivraSmfServices services;
    MessageLog messages;
    QZOVMessageSink *previousSink = nullptr;
};

TEST_F(StrokeDataWindow, ACjkGlyphShowsItsStrokesNeighboursAndUnihanData)
{
    StdoutCapture quiet;
    QZOVffOTF uming{QString::fromLatin1(kUming)};
    // FreeType's glyphs of the four characters.
    const unsigned yi = glyphOfCode(kUming, 0x4E00), zhong = glyphOfCode(kUming, 0x4E2D),
                   kou = glyphOfCode(kUming, 0x53E3), shi = glyphOfCode(kUming, 0x5341);
    ASSERT_TRUE(yi < zhong && zhong < shi && shi < kou) << yi << " " << zhong << " " << shi << " " << kou;

    PivraCharacterMainWindow window;
    window.resize(1100, 900);
    QZOVffFuncSmf *tool = nullptr;
    for (QZOVEditorFunction *f : window.characterScene()->editor()->functions())
        if (auto *t = qobject_cast<QZOVffFuncSmf *>(f))
            tool = t;
    ASSERT_NE(tool, nullptr);
    // The settings enable the stroke data: the tool is on from the start.
    EXPECT_TRUE(tool->action()->isChecked());
    window.setFontInfo(&uming);
    window.setCharInfo(int(zhong));
    window.show();
    auto *panel = window.findChild<QZOVSmfParamWidget *>();
    ASSERT_NE(panel, nullptr);
    auto *ui = panel->ui();
    auto glyphText = [&](unsigned gid) { return panel->validator()->intToText(int(gid)); };

    const struct {
        QLineEdit *edit;
        const char *text;
    } fields[] = {
        {ui->m_meaning_edit, "central; center, middle; in the midst of; hit (target); attain"},
        {ui->m_is_used_in_edit, "PRC, HK, JP, NKo, SKo, TW, VI"},
        {ui->m_radikal_strokes_edit, "2.3"},
        {ui->m_kFrequency_edit, "1 of 5 (very common)"},
        {ui->m_kTotalStrokes_edit, "4"},
        {ui->m_kZVariant_edit, ""},
    };
    for (const auto &f : fields)
        EXPECT_EQ(f.edit->text(), QString::fromUtf8(f.text)) << f.edit->objectName().toStdString();

    // The first stroke, a vertical: used by U+4E2D, U+5341 and U+53E3.
    EXPECT_EQ(panel->strokeItem()->count(), 4);
    EXPECT_EQ(ui->m_number_edit->text(), QStringLiteral("1"));
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("shu"));
    EXPECT_TRUE(ui->m_prevchar_edit->text().isEmpty());
    EXPECT_EQ(ui->m_nextchar_edit->text(), glyphText(shi));
    // Two steps on, the horizontal: U+4E00 before and U+5341 after.
    ui->m_next_button->click();
    ui->m_next_button->click();
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("heng"));
    EXPECT_EQ(ui->m_prevchar_edit->text(), glyphText(yi));
    EXPECT_EQ(ui->m_nextchar_edit->text(), glyphText(shi));
    EXPECT_EQ(messages.errors(), 0) << messages.lines.join(QLatin1Char('\n')).toStdString();

    const QString shots = qEnvironmentVariable("KYV_SHOT_DIR");
    if (!shots.isEmpty()) {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QProcess::execute(QStringLiteral("import"),
                          {"-window", "root", shots + QStringLiteral("/glypheditor-stroke-data.png")});
    }

    // Its "Next" goes to U+5341 with the horizontal still current.
    ui->m_nextchar_button->click();
    EXPECT_EQ(tool->glyphId(), int(shi));
    EXPECT_EQ(ui->m_name_edit->text(), QStringLiteral("heng"));
    EXPECT_EQ(ui->m_prevchar_edit->text(), glyphText(zhong));
    EXPECT_EQ(ui->m_nextchar_edit->text(), glyphText(kou));
    // U+5341 has no Unihan rows in this database.
    EXPECT_TRUE(ui->m_meaning_edit->text().isEmpty());
}

} // namespace
