// The character item: its mapping, its placeholder and its settings.
#include "glyphfixtures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// Checks how a character item maps glyph units to the scene, what it does before a glyph is
// loaded, and how its show flags reach the mapping and the stored settings. Flags are set on the
// item first and take effect on the mapping at a later reload; settings are written and read back
// under a key.
struct CharItemTest : GlyphSceneTest {};

// Records what the scene tells its functions.
class AreaProbe : public QZOVGraphicsEditorFunction
{
public:
    using QZOVGraphicsEditorFunction::QZOVGraphicsEditorFunction;
    int changes = 0;
    void itemChanged(QGraphicsItem *, const QRectF &) override { ++changes; }
};

} // namespace

TEST_F(CharItemTest, PlaceholderUntilAGlyphIsLoaded)
{
    QZOVffCharacterItem fresh;
    EXPECT_EQ(fresh.showFlags(), 0x8A6439F);
    EXPECT_EQ(fresh.outline(), nullptr);
    EXPECT_EQ(fresh.boundingRect(), static_cast<QZOVffCharacter &>(fresh).boundingRect());
    QImage image(100, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Painting without a glyph must also cope with null option and widget pointers.
    fresh.paint(&painter, nullptr, nullptr);
    painter.end();
    load(kDejaVuSans, 'g');
    ASSERT_TRUE(item->outline());
    // One em per scene unit with y up: the glyph's box is a fraction of a unit.
    const QRectF box = item->glyphRect();
    EXPECT_GT(box.width(), 0.2);
    EXPECT_LT(box.width(), 1.0);
    const QPointF low = item->paintMapping().toDevice(QPointF(0, 0));
    const QPointF high = item->paintMapping().toDevice(QPointF(0, 2048));
    // One em of 2048 units spans exactly 1.0 in the scene, and the higher glyph point has the
    // larger y.
    EXPECT_NEAR(high.y() - low.y(), 1.0, 1e-9);
}

TEST_F(CharItemTest, TheAscenderFlagSwitchesTheMappingOnTheNextReload)
{
    load(kDejaVuSans, 'g');
    const QPointF origin = item->paintMapping().toDevice(QPointF(0, 0));
    // The steps share one item, and moved is judged against the origin taken before the first
    // step. Clearing the flag in the third step must therefore bring the first mapping back.
    struct Step {
        const char *name;
        bool flag;
        std::function<void(QZOVffCharacterItem *)> reload;
        bool moved;
    };
    const Step steps[] = {
        {"the flag alone keeps the mapping", true, [](QZOVffCharacterItem *) {}, false},
        {"a glyph reload takes it", true, [](QZOVffCharacterItem *i) { i->setCharInfo(i->gid()); }, true},
        {"clearing it and mapping again", false, [](QZOVffCharacterItem *i) { i->updateItemMapping(); }, false},
        {"an outline set takes it", true, [](QZOVffCharacterItem *i) { i->setOutline(i->outline()->clone()); }, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        item->setShowFlag(s.flag, 0x40);
        s.reload(item);
        const QPointF now = item->paintMapping().toDevice(QPointF(0, 0));
        EXPECT_EQ(now != origin, s.moved);
    }
}

TEST_F(CharItemTest, ReadingSettingsTellsTheScene)
{
    load(kDejaVuSans, 'g');
    auto *probe = new AreaProbe(scene.get());
    const QString key = QStringLiteral("/test/charitem");
    item->setShowFlags(0x1234);
    // Passing true writes the flags under the key, which changes nothing on screen and so sends no
    // notice.
    item->applyCharSettings(key, true);
    EXPECT_EQ(probe->changes, 0);
    // A different value is set so that the read below has something to restore.
    item->setShowFlags(0x99);
    QZOVCharSettings defaults(0);
    item->applyCharSettings(key, false, &defaults);
    EXPECT_EQ(probe->changes, 1);
    // The stored 0x1234 wins over both the current 0x99 and the defaults passed in.
    EXPECT_EQ(item->showFlags(), 0x1234);
}
