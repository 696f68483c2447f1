/*
 * Checks the line of glyph cells and the scroll areas built on it: the size of the line, zoom, the
 * single shown glyph, reloads after edits, and the scroll position. Positions and cell sizes are
 * stored unzoomed and converted by toPixels(), while each glyph's image is kept in a holder that
 * glyph() looks up. Holders are replaced on a reload, which the reload test uses to tell whether
 * one took place.
 */
#include "viewerfixtures.h"
#include "qzovffcharacter.h"
#include "qzovfffont.h"
#include "qzovffotf.h"
#include "qzovfftext.h"

#include <QScrollBar>
#include <QSignalSpy>

namespace {

using TextLine = ViewerTest;

TEST_F(TextLine, AnEmptyLineIsASmallSquareGrownToTheMinimumWhenAligned)
{
    QZOVffTextWidget text;
    EXPECT_EQ(text.contentRect(), QRectF(0, 0, 1, 1));
    // The content of 1 by 1 gets a margin of 3 on each side: 3 + 1 + 3 = 7.
    EXPECT_EQ(text.boundingRect(), QRectF(-3, -3, 7, 7));
    EXPECT_EQ(text.sizeHint(), QSize(7, 7));
    struct Case {
        int alignment;
        QSize hint;
    } cases[] = {{0, QSize(7, 7)}, {1, QSize(50, 7)}, {2, QSize(7, 30)}, {3, QSize(50, 30)}};
    // The alignment works as two bits: 1 applies the minimum width of 50, 2 the minimum height of
    // 30, and 3 both.
    for (const Case &c : cases) {
        text.setAlignment(c.alignment);
        // The qualified name picks the minimum of the text line, not that of the widget.
        text.QZOVffText::setMinimumSize(QSizeF(50, 30));
        EXPECT_EQ(text.sizeHint(), c.hint) << c.alignment;
        EXPECT_EQ(text.size(), c.hint) << c.alignment;
    }
    text.grab();
}

TEST_F(TextLine, ZoomScalesTheCellsButNotTheRenderedImage)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffTextWidget text;
    text.setFontInfo(&font, 0);
    text.setPixelSize(64);
    const int gid = int(static_cast<QZOVffFont &>(font).gidOfUnicode(0x41, 0).number());
    // The position counts in units of the pixel size: 1.5 * 64 = 96.
    text.addCharacter(gid, 1.5, 0);
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text.character(0).x, 96);
    EXPECT_EQ(text.character(0).cellWidth, 64);
    text.setZoomFactor(200);
    // At 200 percent 96 becomes 192 and the cell width 64 becomes 128, while the stored values
    // stay as they were.
    EXPECT_EQ(text.toPixels(text.character(0).x), 192);
    EXPECT_EQ(text.toPixels(text.character(0).cellWidth), 128);
    QZOVffCharacter *holder = text.glyph(gid, false);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->pixelWidth(), 64);
    EXPECT_EQ(holder->pixelHeight(), 64);
    // The line grew with the zoom.
    EXPECT_GT(text.contentRect().right(), 192);
    text.grab();
    // Outside the list nothing changes.
    EXPECT_FALSE(text.setCharacter(3, text.character(0)));
    text.storeOutline(5);
    text.clear();
    EXPECT_EQ(text.glyph(gid, false), nullptr);
}

TEST_F(TextLine, TheGlyphAreaShowsOneGlyphAndEmitsOnlyForANewOne)
{
    QZOVffCharScrollArea area;
    QSignalSpy changes(&area, &QZOVffCharScrollArea::gidChanged);
    // Stands for no glyph, so nothing is added and nothing is announced.
    area.setCharInfo(uint(-1));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(area.count(), 0);
    // A pixel size on an empty area is the size of the next glyph.
    area.setPixelSize(48);
    EXPECT_EQ(area.count(), 0);
    area.setCharInfo(5);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(area.charIndex(), 5);
    EXPECT_EQ(area.character(0).x, 0);
    EXPECT_EQ(area.character(0).cellWidth, 48);
    EXPECT_EQ(area.character(0).showFlags, 0x8204091);
    EXPECT_EQ(area.character(0).opacity, 255);
    area.setCharInfo(5);
    EXPECT_EQ(changes.count(), 1);
    area.setPixelSize(80);
    EXPECT_EQ(area.character(0).cellHeight, 80);

    area.setGlyphCode(0x41, 0, 4, 16, true);
    EXPECT_EQ(area.character(0).digits, 4);
    area.setGlyphName(QStringLiteral("A"));
    // A name replaces the code: the digits and the code go back to 0 and only the label remains.
    EXPECT_EQ(area.character(0).digits, 0);
    EXPECT_EQ(area.character(0).code, 0);
    EXPECT_EQ(area.character(0).label, QStringLiteral("A"));
    area.setShowFlags(0x3);
    EXPECT_EQ(area.character(0).showFlags, 0x3);
}

TEST_F(TextLine, TheGlyphAreaReloadsForItsFontItsMetricsAndItsGlyph)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffCharScrollArea area;
    area.setFontInfo(&font, 0);
    area.setCharInfo(12);
    const QByteArray own = static_cast<QZOVffFont &>(font).glyphPath(0, 12);
    ASSERT_FALSE(own.isEmpty());
    // Each case names an edited node, the shown glyph and whether the edit concerns it. A metrics
    // entry counts only for the glyph of the same number, a whole font for every glyph, and some
    // fields such as unitsPerEm as well. An edit of the name table changes no glyph.
    struct Case {
        const char *path;
        int shown;
        bool reloads;
    } cases[] = {
        {"/OTF/hmtx/List#12", 12, true},   {"/OTF/hmtx/List#12", 1, false}, {"/OTF/vmtx/List#1", 1, true},
        {"/TTC/OTF1", 12, true},           {"/TTC/OTF1/head", 12, false},   {"/OTF", 12, true},
        {"/OTF/head/Struct/unitsPerEm", 12, true}, {"/OTF/OS2/Struct/usWinAscent", 12, true},
        {"/OTF/name", 12, false},          {own.constData(), 12, true},     {own.constData(), 1, false},
    };
    for (const Case &c : cases) {
        area.setCharInfo(uint(c.shown));
        QZOVffCharacter *holder = area.textWidget()->glyph(c.shown, false);
        ASSERT_NE(holder, nullptr);
        // A reload makes new holders: the mark goes with the old one.
        holder->setSelected(true);
        area.watchFormat(c.path);
        QZOVffCharacter *now = area.textWidget()->glyph(c.shown, false);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(!now->isSelected(), c.reloads) << c.path << " " << c.shown;
        now->setSelected(false);
    }
}

TEST_F(TextLine, ARestoredScrollPositionPastTheEndStaysAtTheEnd)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    QZOVffTextScrollArea area;
    area.resize(200, 150);
    area.setFontInfo(&font, 0);
    // Twelve cells side by side make the line wider than the view, so that there is something to
    // scroll.
    for (int i = 0; i < 12; ++i)
        area.addCharacter(36 + i, i, 0);
    area.show();
    QScrollBar *bar = area.horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // The centre is kept across a resize: a wider view keeps showing the
    // same middle.
    bar->setValue(bar->maximum() / 2);
    const QPoint centre = area.textWidget()->viewCentre();
    area.resize(260, 150);
    EXPECT_EQ(area.textWidget()->viewCentre(), centre);
    // A centre past the end of the line ends at the end, one before its
    // start at the start.
    struct Case {
        double x;
        bool atEnd;
    } cases[] = {{1e6, true}, {-1e6, false}};
    for (const Case &c : cases) {
        area.textWidget()->setViewCentre(c.x, 0);
        // The width has to differ from the current one, as a resize to the same size would not
        // apply the new centre: it goes from 260 to 300, then from 300 to 320.
        area.resize(area.width() == 300 ? 320 : 300, 150);
        // With a maximum of 0 both ends would be the same value and the check below would prove
        // nothing.
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), c.atEnd ? bar->maximum() : 0) << c.x;
    }
}

} // namespace
