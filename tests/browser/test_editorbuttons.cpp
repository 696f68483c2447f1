// The glyph editor's buttons: every icon the sources name is compiled in,
// every tool bar and tool box button shows an icon or its name, and the
// buttons keep their places when the undo text changes.
#include "appfixture.h"
#include "pivracharactermainwindow.h"
#include "qzovffcharacteritem.h"
#include "qzovfffunccharedit.h"
#include "qzovffotf.h"
#include "qzovoutline.h"
#include "qzovtoolbox.h"
#include "testpaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace {

const char *const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// 'A' of DejaVuSans.
const int kGlyphA = 36;

struct EditorButtonsTest : WidgetTest {
    std::unique_ptr<QZOVffOTF> font;
    std::unique_ptr<PivraCharacterMainWindow> window;

    void SetUp() override
    {
        WidgetTest::SetUp();
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window = std::make_unique<PivraCharacterMainWindow>();
        window->resize(1200, 800);
        window->setFontInfo(font.get(), 0);
        window->setCharInfo(kGlyphA);
        window->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        font.reset();
        WidgetTest::TearDown();
    }
    QZOVffFuncCharEdit *editFunction() const
    {
        for (QZOVEditorFunction *f : window->characterScene()->editor()->functions())
            if (auto *edit = qobject_cast<QZOVffFuncCharEdit *>(f))
                return edit;
        return nullptr;
    }
    // The tool bar buttons by tool bar and place, with their actions' texts.
    std::map<QString, QToolButton *> toolBarButtons() const
    {
        std::map<QString, QToolButton *> buttons;
        for (QToolBar *bar : window->findChildren<QToolBar *>()) {
            const QList<QAction *> actions = bar->actions();
            for (int i = 0; i < actions.size(); ++i)
                if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(actions.at(i))))
                    buttons[QStringLiteral("%1/%2 %3").arg(bar->objectName()).arg(i).arg(actions.at(i)->text())] =
                        button;
        }
        return buttons;
    }
};

struct EditorIconsTest : WidgetTest {};

// What a button paints: its icon unless it shows text only, its text
// unless it shows the icon only.
bool showsSomething(const QToolButton *button)
{
    const bool icon = !button->icon().pixmap(button->iconSize()).isNull();
    const bool text = !button->text().isEmpty();
    switch (button->toolButtonStyle()) {
    case Qt::ToolButtonIconOnly: return icon;
    case Qt::ToolButtonTextOnly: return text;
    default: return icon || text;
    }
}

} // namespace

TEST_F(EditorIconsTest, EveryIconTheSourcesNameIsCompiledIn)
{
    // The code names icons as ":/<name>.png" and, for two-state buttons,
    // by their bare name.
    const QRegularExpression named(QStringLiteral(R"re(":/([A-Za-z_]+)\.png")re"));
    const QRegularExpression toggle(QStringLiteral(R"re(\{QT_TRANSLATE_NOOP\("FN", "[^"]+"\), "(sel[a-z]+)")re"));
    const QRegularExpression toggleCall(QStringLiteral(R"re(setToggleIcon\(QStringLiteral\("([a-z]+)"\)\))re"));
    QStringList names;
    QDirIterator it(QStringLiteral(KYV_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpression *re : {&named, &toggle, &toggleCall})
            for (auto m = re->globalMatch(text); m.hasNext();)
                names << m.next().captured(1);
    }
    names.removeDuplicates();
    names.sort();
    // The 27 icons of the windows' actions, the twenty-six of the outline tools
    // and the five of the selection levels.
    EXPECT_EQ(names.size(), 58) << names.join(QLatin1Char(' ')).toStdString();
    for (const QString &name : names) {
        const QString path = QStringLiteral(":/%1.png").arg(name);
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
        const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(image.size(), QSize(32, 32));
        // A drawing on a clear ground, neither empty nor a filled square.
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 127;
        EXPECT_GT(ink, 20);
        EXPECT_LT(ink, 32 * 32 * 3 / 4);
    }
}

TEST_F(EditorButtonsTest, EveryButtonShowsAnIconOrItsName)
{
    const std::map<QString, QToolButton *> bars = toolBarButtons();
    EXPECT_GE(bars.size(), 20u);
    int withIcon = 0;
    for (const auto &[name, button] : bars) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(showsSomething(button));
        withIcon += !button->icon().isNull();
    }
    // Every action of the tool bars has its icon now.
    EXPECT_EQ(withIcon, int(bars.size()));

    const QList<QZOVToolBox *> boxes = window->findChildren<QZOVToolBox *>();
    ASSERT_EQ(boxes.size(), 1);
    const QList<QToolButton *> tools = boxes.first()->findChildren<QToolButton *>();
    EXPECT_GE(tools.size(), 7);
    for (QToolButton *button : tools) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(showsSomething(button));
        EXPECT_FALSE(button->icon().isNull());
    }

    // A tool without an icon shows its name in the tool box.
    QAction plain(QStringLiteral("Plain Tool"));
    plain.setCheckable(true);
    boxes.first()->addAction(&plain);
    QToolButton *plainButton = nullptr;
    for (QToolButton *button : boxes.first()->findChildren<QToolButton *>())
        if (button->defaultAction() == &plain)
            plainButton = button;
    ASSERT_NE(plainButton, nullptr);
    EXPECT_TRUE(showsSomething(plainButton));
    EXPECT_EQ(plainButton->toolButtonStyle(), Qt::ToolButtonTextOnly);
    boxes.first()->removeAction(&plain);
}

TEST_F(EditorButtonsTest, ButtonsKeepTheirPlacesWhenTheUndoTextChanges)
{
    QZOVffFuncCharEdit *edit = editFunction();
    ASSERT_NE(edit, nullptr);
    QAction *undo = edit->action(QZOVffFuncCharEdit::UndoAction);
    QZOVffCharacterItem *item = window->characterItem();
    QZOVOutline *outline = item->outline();
    ASSERT_TRUE(outline);
    ASSERT_GT(outline->pointCount(), 0);
    const QPointF point(outline->xArray()[0], outline->yArray()[0] + 20);

    // In every style a tool bar may have; text beside the icon is the one
    // that showed the whole undo text.
    for (Qt::ToolButtonStyle style :
         {Qt::ToolButtonIconOnly, Qt::ToolButtonTextBesideIcon, Qt::ToolButtonTextUnderIcon}) {
        SCOPED_TRACE(int(style));
        window->setToolButtonStyle(style);
        QCoreApplication::processEvents();
        while (edit->canUndo())
            edit->undoChanges();
        edit->characterUpdated();
        QCoreApplication::processEvents();
        ASSERT_EQ(undo->text(), QStringLiteral("Undo"));
        std::map<QString, QRect> before;
        for (const auto &[name, button] : toolBarButtons())
            before[name.section(QLatin1Char(' '), 0, 0)] = button->geometry();

        ASSERT_TRUE(edit->shiftPoint(item->mapToScene(item->paintMapping().toDevice(point)), 0));
        edit->characterUpdated();
        QCoreApplication::processEvents();
        ASSERT_EQ(undo->text(), QStringLiteral("Undo shift point"));
        // The long text is still told, in the menu and the tool tip.
        EXPECT_TRUE(undo->toolTip().startsWith(QStringLiteral("Undo shift point")));
        std::map<QString, QRect> after;
        for (const auto &[name, button] : toolBarButtons())
            after[name.section(QLatin1Char(' '), 0, 0)] = button->geometry();
        EXPECT_EQ(after.size(), before.size());
        for (const auto &[place, geometry] : before) {
            SCOPED_TRACE(place.toStdString());
            ASSERT_EQ(after.count(place), 1u);
            EXPECT_EQ(after.at(place), geometry);
        }
    }
}
