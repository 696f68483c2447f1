/*
 * Checks what the viewers inherit from their display base: following a file's format signal,
 * binding widgets to nodes, and building window titles. A display reaches its file through its own
 * node reference, which has to be set before relative paths or the format watch can work. A
 * successful binding yields a mediator that is a child of the display, while an incomplete request
 * yields null.
 */
#include "viewerfixtures.h"
#include "qzovffdisplay.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovfftext.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

using DisplayBases = ViewerTest;

// Counts the calls that arrive through the virtual method, so a second connection would show up as
// two counts for one signal.
class CountingDisplay : public OTFDisplay
{
public:
    void watchFormat() override { ++watched; }
    int watched = 0;
};

TEST_F(DisplayBases, TheFormatWatchConnectsOnceAndOnlyWhenAsked)
{
    QZOVffFile file(QStringLiteral("/fonts/w.otf"));
    CountingDisplay display;
    display.xnode().setPath(&file, "/");
    // Nothing to remove before anything was made.
    EXPECT_FALSE(display.activateWatchFormat(false));
    emit file.formatChanged();
    EXPECT_EQ(display.watched, 0);

    EXPECT_TRUE(display.activateWatchFormat(true));
    // Asking again reports false because nothing changed, and the single count below shows that no
    // second connection was made.
    EXPECT_FALSE(display.activateWatchFormat());
    emit file.formatChanged();
    EXPECT_EQ(display.watched, 1);

    EXPECT_TRUE(display.activateWatchFormat(false));
    emit file.formatChanged();
    EXPECT_EQ(display.watched, 1);
}

TEST_F(DisplayBases, MediatorsAreMadeOnlyWithParentWidgetAndNode)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    OTFDisplay display;
    auto *edit = new QLineEdit(&display);
    auto *label = new QLabel(&display);
    QZOVffXNode units;
    units.setPath(&font, "/OTF/head/Struct/unitsPerEm");

    // The calls are stored and run in the loop, while the display's own reference is still unset;
    // the relative path case depends on that.
    struct Case {
        const char *name;
        std::function<QObject *()> make;
        bool made;
    } cases[] = {
        {"base and path", [&] { return OTFDisplay::watchValue(&display, &font, "/OTF/head/Struct/unitsPerEm", edit); },
         true},
        {"reference", [&] { return display.watchValue(units, edit); }, true},
        {"no widget", [&] { return display.watchValue(units, nullptr); }, false},
        {"no parent", [&] { return OTFDisplay::watchValue(nullptr, units, edit); }, false},
        {"empty reference", [&] { return display.watchValue(QZOVffXNode(), edit); }, false},
        {"unresolved path",
         [&] { return OTFDisplay::watchValue(&display, &font, "/OTF/head/Struct/noSuchField", edit); }, false},
        {"unresolved comment", [&] { return display.watchComment(units.childXNode("noSuchField"), label); }, false},
        {"no base", [&] { return OTFDisplay::watchValue(&display, nullptr, "/OTF", edit); }, false},
        {"own reference unset", [&] { return display.watchValue("Struct/unitsPerEm", edit); }, false},
        {"empty path", [&] { return display.watchComment("", label); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QObject *m = c.make();
        EXPECT_EQ(m != nullptr, c.made);
        if (m) {
            // As a child of the display, the mediator is deleted with it at the latest.
            EXPECT_EQ(m->parent(), &display);
            // The widget is filled as part of the binding, without waiting for a change of the
            // node.
            EXPECT_EQ(edit->text(), QStringLiteral("2048"));
        }
    }
    display.xnode().setPath(&font, "/OTF/head");
    // The same relative path was refused above; it resolves now that the display's reference
    // stands at the head table.
    EXPECT_NE(display.watchValue("Struct/unitsPerEm", edit), nullptr);
    EXPECT_NE(display.watchComment("Struct/unitsPerEm", label), nullptr);
    // Two from the cases that succeed and two from the relative paths; the refused requests left
    // none behind.
    EXPECT_EQ(display.findChildren<QZOVffMediator *>().size(), 4);
    // A viewer clears its bindings before it binds another glyph.
    deleteChildWidgets(&display);
    EXPECT_TRUE(display.findChildren<QZOVffMediator *>().isEmpty());
}

TEST_F(DisplayBases, GlyphTitlesNameFileGlyphNumberAndName)
{
    QZOVffOTF font(QString::fromLatin1(kDejaVuSans), 1);
    const QString path = QString::fromLatin1(kDejaVuSans);
    QZOVffCharScrollArea area;
    area.setFontInfo(&font, 0);
    area.setCharInfo(36);
    // An empty title must not leave a double space, and without an area the text says so in place
    // of path and glyph.
    struct Case {
        QString title;
        const QZOVffTextScrollArea *area;
        QString expected;
    } cases[] = {
        {QStringLiteral("Glyph Viewer"), &area, QStringLiteral("KYV Glyph Viewer - %1 (read only) - 36 - A").arg(path)},
        {QString(), &area, QStringLiteral("KYV - %1 (read only) - 36 - A").arg(path)},
        {QStringLiteral("Glyph Viewer"), nullptr, QStringLiteral("KYV Glyph Viewer - no file")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QZOVffDisplay::glyphTitle(c.title, c.area), c.expected);

    OTFDisplay display;
    display.updateWindowTitle(&font);
    EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV Display - %1 (read only)").arg(path));
    // A null file takes the path out of the title again, so no closed file stays named there.
    display.updateWindowTitle(nullptr);
    EXPECT_EQ(display.windowTitle(), QStringLiteral("KYV Display"));
}

} // namespace
