#pragma once
// Fonts with made-up cmap tables and typing into code fields, for the tests
// of the viewers that show a glyph's codes.
#include "cmapfonts.h"
#include "viewerfixtures.h"

#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <array>

// (3,1) format 4, (1,0) format 0, (3,10) format 12; glyph 68 is 'A' in each.
inline QByteArray threeSubtables()
{
    using namespace cmapfonts;
    return cmapOf({{3, 1, format4(0x20, 0x7E, 3)},
                   {1, 0, format0({{0x41, 68}, {0x61, 68}})},
                   {3, 10, format12({{0x41, 0x41, 68}, {0x1F600, 0x1F600, 68}})}});
}

// The text typed into the field and confirmed with Return, as a user does.
inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

struct CodelessFont {
    QString path;
    int fontIndex;
};

// Fonts that give a viewer no codes: no cmap, an empty cmap, a subtable
// without entries, and font 1 of a collection.
inline std::array<CodelessFont, 4> codelessFonts(const QTemporaryDir &dir)
{
    using namespace cmapfonts;
    return {{{fontWithoutTable(dir, kCmapSource, kCmapTag, "nocmap.ttf"), 0},
             {fontWithCmap(dir, cmapOf({}), "empty.ttf"), 0},
             {fontWithCmap(dir, cmapOf({{3, 10, format12({})}}), "nogroups.ttf"), 0},
             {QString::fromLatin1(kUmingCollection), 1}}};
}
