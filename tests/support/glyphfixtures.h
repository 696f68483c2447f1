#pragma once
// A glyph on a character scene from a real font, and what the editor posts.
#include "appfixture.h"
#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffotf.h"
#include "qzovmessage.h"
#include "qzovoutline.h"

#include "rwbcharacter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QStringList>
#include <functional>
#include <memory>

inline const char *kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char *kFreeSerif = "/usr/share/fonts/opentype/freefont/FreeSerif.otf";

// FreeType's glyph of a character code, as an oracle of the font's cmap.
inline unsigned glyphOfCode(const char *path, unsigned long code)
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    unsigned gid = 0;
    if (FT_Init_FreeType(&lib) == 0 && FT_New_Face(lib, path, 0, &face) == 0) {
        gid = FT_Get_Char_Index(face, code);
        FT_Done_Face(face);
    }
    if (lib)
        FT_Done_FreeType(lib);
    return gid;
}

struct MessageLog : QZOVMessageSink {
    QStringList lines;
    std::function<void(const QString &)> seen; // called on every line when set
    void message(const QString &text, bool) override
    {
        lines << text;
        if (seen)
            seen(text);
    }
    void setMessageLevel(int) override {}
    void reopenLogs() override {}
    int errors() const { return int(lines.filter(QStringLiteral("[ERROR] ")).size()); }
};

// A character function whose edit the test gives.
class EditTool : public QZOVffCharacterFunction
{
public:
    using QZOVffCharacterFunction::QZOVffCharacterFunction;
    std::function<QZOVOutline *(QZOVOutline *)> edit;
    int updates = 0;
    QZOVOutline *editOutline(QZOVOutline *o) override { return edit ? edit(o) : o; }
    void characterUpdated() override { ++updates; }
};

struct GlyphSceneTest : WidgetTest {
    MessageLog messages;
    QZOVMessageSink *previousSink = nullptr;
    std::unique_ptr<QZOVffOTF> font;
    std::unique_ptr<QZOVffCharacterScene> scene;
    QZOVffCharacterItem *item = nullptr;

    void SetUp() override
    {
        WidgetTest::SetUp();
        previousSink = messageSink();
        setMessageSink(&messages);
        scene = std::make_unique<QZOVffCharacterScene>();
        item = scene->characterItem();
    }
    void TearDown() override
    {
        scene.reset();
        font.reset();
        setMessageSink(previousSink);
        WidgetTest::TearDown();
    }
    // Loads the glyph of a character of a font file, as the window does.
    void load(const char *path, unsigned long code)
    {
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(path));
        item->beginUpdate();
        item->setFontInfo(font.get(), 0);
        item->setCharInfo(glyphOfCode(path, code));
        item->finishUpdate();
    }
    RwbCharacter *record() const { return item->outline() ? rwb_clone(item->outline()->rwbCharacter()) : nullptr; }
};

// Owns a cloned record.
struct RecordCopy {
    RwbCharacter *rec = nullptr;
    explicit RecordCopy(RwbCharacter *r) : rec(r) {}
    ~RecordCopy() { rwb_delete(&rec); }
    RecordCopy(const RecordCopy &) = delete;
    RecordCopy &operator=(const RecordCopy &) = delete;
};
