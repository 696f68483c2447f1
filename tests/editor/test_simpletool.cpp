// Glyph tools on one checkable action, and the templates that pair a tool
// with its panel.
#include "glyphfixtures.h"
#include "qzovffchartooltemplates.h"
#include "qzovgraphicseditorview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Tools that name the same group share one exclusive action group, so checking one unchecks the
// other.
const QString kGroup = QStringLiteral("Transformation Actions");

// A tool that only counts its runs. Minimum and maximum are the selection levels between which it
// works, and an empty text leaves it without an action.
class CountingTool : public QZOVffFuncCharSimpleTool
{
public:
    CountingTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, const QString &text, int minimum,
                 int maximum)
        : QZOVffFuncCharSimpleTool(item, scene)
    {
        setupTool(text, QIcon(), 0, {QStringLiteral("&Tools")}, QStringLiteral("Tools"), kGroup, minimum, maximum);
    }
    int runs = 0;
    QZOVOutline *editOutline(QZOVOutline *) override
    {
        ++runs;
        return nullptr;
    }
};

// No padding: a record passed through a signal by value is copied member by
// member, and padding bytes would make a byte comparison see a change.
struct Width {
    int mode;
    // Brings width to offset 8, its natural alignment, so no gap opens in front of it. The panel
    // itself has no use for the value and always reads it as 0.
    int count;
    double width;
};

// Has the shape of a form class made by uic, with public widget pointers and setupUi, so that the
// panel template can take it as its form type.
struct WidthForm {
    QLineEdit *m_width_edit = nullptr;
    QPushButton *m_exec_button = nullptr;
    void setupUi(QWidget *panel)
    {
        auto *layout = new QVBoxLayout(panel);
        m_width_edit = new QLineEdit(panel);
        m_exec_button = new QPushButton(QStringLiteral("Execute"), panel);
        // uic gives its widgets object names. Here it is done by hand, so that a lookup by name
        // finds the button too.
        m_exec_button->setObjectName(QStringLiteral("m_exec_button"));
        layout->addWidget(m_width_edit);
        layout->addWidget(m_exec_button);
    }
};

} // namespace

// The macro specializes a Qt template and has to stand at global scope, which is why the unnamed
// namespace is closed and opened again around it.
Q_DECLARE_METATYPE(Width)

namespace {

// A panel with one field. A finished edit goes through tellParameter, which reads the form and
// announces the record, while a record from the tool comes in through takeParameter and is written
// to the form.
class WidthPanel : public QZOVParameterWidget<WidthForm, Width>
{
    Q_OBJECT
public:
    WidthPanel(QWidget *parent, Qt::WindowFlags flags) : QZOVParameterWidget(parent, flags)
    {
        connect(m_ui.m_width_edit, &QLineEdit::editingFinished, this, &WidthPanel::tellParameter);
        connect(m_ui.m_exec_button, &QPushButton::clicked, this, &WidthPanel::executeFunction);
    }
    WidthForm &form() { return m_ui; }
    // The mode has no field, so the panel keeps it here between writeForm and readForm. Otherwise
    // an edit of the width would reset it to 0.
    int mode = 0;
    int announced = 0;

signals:
    void parameterChanged(Width p);

public slots:
    void takeParameter(Width p) { setParameter(p); }

protected:
    void emitParameterChanged(const Width &p) override
    {
        ++announced;
        emit parameterChanged(p);
    }
    // Builds the whole record and not just the edited part. Text that is no number gives a width
    // of 0.
    void readForm(Width &p) override
    {
        p.mode = mode;
        p.count = 0;
        p.width = m_ui.m_width_edit->text().toDouble();
    }
    void writeForm(const Width &p) override
    {
        mode = p.mode;
        m_ui.m_width_edit->setText(QString::number(p.width));
    }
};

// The tool side of the pair. It owns the record, runs on it, and passes changes to its panel,
// which lives on a page of a tool box or, if toolBox is empty, in a dock of its own.
class WidthTool : public QZOVffFuncCharParDockTool<Width, WidthPanel>
{
    Q_OBJECT
public:
    WidthTool(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, const QString &toolBox)
        : QZOVffFuncCharParDockTool(item, scene)
    {
        // Set before any panel exists, so a new page has a width of 12 to start from.
        m_parameter.width = 12;
        setupTool(QStringLiteral("Width"), QIcon(), 0, {QStringLiteral("&Tools")}, toolBox, kGroup, 0, 4);
    }
    int updated = 0, emitted = 0, runs = 0;
    // Forces state 0, which disables execution whatever the record holds. Otherwise a nonzero mode
    // gives 5 and mode 0 gives -1, both runnable.
    bool blocked = false;
    // The record's mode makes it runnable in its own way.
    int parameterState() override { return blocked ? 0 : m_parameter.mode ? 5 : -1; }
    void parameterUpdated() override { ++updated; }
    QZOVOutline *editOutline(QZOVOutline *) override
    {
        ++runs;
        return nullptr;
    }

signals:
    void parameterChanged(Width p);

public slots:
    // moc does not handle class templates, so the inherited setter needs a slot in this class for
    // the string connection below.
    void setParameterSlot(Width p) { QZOVffFuncCharParDockTool::setParameter(p); }

protected:
    void emitParameterChanged(const Width &p) override
    {
        ++emitted;
        emit parameterChanged(p);
    }
    // Connects both directions. This does not go round in circles, because a side that receives
    // the record it already holds says nothing.
    void connectWidget(WidthPanel *panel) override
    {
        // String signatures are matched at run time, so a misspelled type here would compile and
        // simply not connect.
        toggleConnection(panel, SIGNAL(parameterChanged(Width)), this, SLOT(setParameterSlot(Width)), true);
        toggleConnection(this, SIGNAL(parameterChanged(Width)), panel, SLOT(takeParameter(Width)), true);
    }
};

struct SimpleToolTest : GlyphSceneTest {
    std::unique_ptr<QZOVffCharacterMainWindow> window;
    void SetUp() override
    {
        GlyphSceneTest::SetUp();
        window = std::make_unique<QZOVffCharacterMainWindow>();
        font = std::make_unique<QZOVffOTF>(QString::fromLatin1(kDejaVuSans));
        window->setFontInfo(font.get());
        window->setCharInfo(glyphOfCode(kDejaVuSans, 'g'));
        item = window->characterItem();
    }
    void TearDown() override
    {
        // The window was given a plain pointer to the font, so it has to go before the base
        // fixture's teardown.
        window.reset();
        GlyphSceneTest::TearDown();
    }
    QZOVffCharacterScene *charScene() const { return window->characterScene(); }
    // Gives null as long as no tool has created the menu. The text is compared with its ampersand,
    // as the tools pass it.
    QMenu *toolsMenu() const
    {
        for (QAction *a : window->menuBar()->actions())
            if (a->menu() && a->text() == QStringLiteral("&Tools"))
                return a->menu();
        return nullptr;
    }
    // Calls the tool's handler directly, past the scene, and returns whether the tool took the
    // event.
    bool rightRelease(QZOVffFuncCharSimpleTool *tool, Qt::MouseButton button = Qt::RightButton)
    {
        QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMouseRelease);
        e.setButton(button);
        e.setScenePos(QPointF(0.5, 0.5));
        // Events start out accepted, so without this a tool that does nothing would seem to have
        // taken it.
        e.ignore();
        tool->mouseReleaseEvent(&e);
        return e.isAccepted();
    }
};

} // namespace

TEST_F(SimpleToolTest, ActionMenusAndTheNamelessTool)
{
    // Without a text there is no action to check, so the tool is active from the start, has a
    // default undo label and creates no menu.
    auto *nameless = new CountingTool(item, charScene(), QString(), 0, 4);
    EXPECT_EQ(nameless->action(), nullptr);
    EXPECT_EQ(nameless->undoLabel(), QStringLiteral("Simple Tool"));
    EXPECT_TRUE(nameless->isActivated());
    EXPECT_EQ(toolsMenu(), nullptr);

    auto *pen = new CountingTool(item, charScene(), QStringLiteral("&Pen"), 2, 4);
    ASSERT_TRUE(pen->action());
    // The ampersand marks the menu mnemonic and is left out of the undo label.
    EXPECT_EQ(pen->undoLabel(), QStringLiteral("Pen"));
    EXPECT_TRUE(pen->action()->shortcut().isEmpty());
    ASSERT_TRUE(toolsMenu());
    EXPECT_TRUE(toolsMenu()->actions().contains(pen->action()));
    ASSERT_TRUE(pen->action()->actionGroup());
    EXPECT_TRUE(pen->action()->actionGroup()->isExclusive());
    EXPECT_FALSE(pen->isActivated());
    // An unchecked tool does not ask for release events at all.
    EXPECT_EQ(pen->activities() & QZOVEditorFunction::MouseReleaseActivity, 0);

    // Checking one tool of the group unchecks the other.
    auto *brush = new CountingTool(item, charScene(), QStringLiteral("Brush"), 0, 4);
    pen->setActionChecked(true);
    EXPECT_TRUE(pen->isActive(QZOVEditorFunction::MouseReleaseActivity));
    brush->setActionChecked(true);
    EXPECT_FALSE(pen->action()->isChecked());
    EXPECT_FALSE(pen->isActive(QZOVEditorFunction::MouseReleaseActivity));
    delete brush;
    delete pen;
    // The menu may disappear along with its last action, so both a missing and an empty one are
    // accepted.
    EXPECT_EQ(toolsMenu() ? toolsMenu()->actions().size() : 0, 0);
}

TEST_F(SimpleToolTest, ModesDecideWhetherAToolRuns)
{
    auto *pen = new CountingTool(item, charScene(), QStringLiteral("Pen"), 2, 3);
    auto *any = new CountingTool(item, charScene(), QStringLiteral("Any"), 0, 3);
    std::vector<int> states;
    QObject::connect(pen, &QZOVEditorFunction::executableChanged, [&](int s) { states.push_back(s); });
    // Level 1 is below this tool's minimum of 2, so checking the action has to raise it.
    ASSERT_EQ(pen->selectionMode(), 1);
    // Off: a right release is left to the others.
    EXPECT_FALSE(rightRelease(pen));
    pen->setActionChecked(true);
    EXPECT_EQ(pen->selectionMode(), 2); // clamped into the tool's range
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 0); // no selection
    EXPECT_FALSE(rightRelease(pen));
    pen->selectAllPoints();
    EXPECT_EQ(states.back(), -1);
    // Even when the tool is ready to run, only the right button starts it.
    EXPECT_FALSE(rightRelease(pen, Qt::LeftButton));
    EXPECT_TRUE(rightRelease(pen));
    EXPECT_EQ(pen->runs, 1);
    // Level 4 lies outside: the tool switches itself off.
    pen->setSelectionMode(4, true);
    EXPECT_FALSE(pen->action()->isChecked());
    EXPECT_FALSE(rightRelease(pen));
    // A tool from level 0 runs without a selection up to its maximum.
    pen->deselectAllPoints();
    any->setSelectionMode(3, true);
    any->setActionChecked(true);
    // Ready with nothing selected, because the range starts at 0; the other tool reported 0 in the
    // same situation.
    EXPECT_EQ(any->executableState(), -1);
    EXPECT_TRUE(rightRelease(any));
    EXPECT_EQ(any->runs, 1);
}

TEST_F(SimpleToolTest, PanelsMirrorTheToolsRecord)
{
    auto *tool = new WidthTool(item, charScene(), QStringLiteral("Tools"));
    QZOVToolBox *box = tool->toolBox(window.get(), QStringLiteral("Tools"), true);
    ASSERT_TRUE(box);
    auto *panel = dynamic_cast<WidthPanel *>(box->toolWidget(tool->action()));
    ASSERT_TRUE(panel);
    // The new page starts from the tool's record.
    EXPECT_EQ(panel->form().m_width_edit->text(), QStringLiteral("12"));

    // The same record: nothing stored, nothing said.
    const int emitted = tool->emitted;
    tool->setParameter(tool->parameter());
    EXPECT_EQ(tool->emitted, emitted);
    EXPECT_EQ(tool->updated, 0);

    // An edit in the panel: the tool takes it once, the panel stops there.
    std::vector<int> states;
    QObject::connect(tool, &QZOVEditorFunction::executableChanged, [&](int s) { states.push_back(s); });
    panel->form().m_width_edit->setText(QStringLiteral("30"));
    // Called directly, since setText alone does not finish an edit.
    panel->tellParameter();
    EXPECT_EQ(tool->parameter().width, 30);
    EXPECT_EQ(tool->updated, 1);
    // The announcement goes back to the panel, which already holds this record. A second one here
    // would mean that it had answered.
    EXPECT_EQ(tool->emitted, emitted + 1);
    EXPECT_TRUE(states.empty()); // the state stayed -1

    // Installing again (each activation) wires nothing twice: one click, one run.
    tool->setActionChecked(true);
    tool->setActionChecked(false);
    tool->setActionChecked(true);
    EXPECT_EQ(dynamic_cast<WidthPanel *>(box->toolWidget(tool->action())), panel);
    panel->form().m_exec_button->click();
    EXPECT_EQ(tool->runs, 1);

    // A change that alters the state says so.
    tool->setParameter(Width{1, 0, 7});
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), 5);
    EXPECT_EQ(panel->form().m_width_edit->text(), QStringLiteral("7"));
    EXPECT_TRUE(panel->form().m_exec_button->isEnabled());
    tool->blocked = true;
    // Setting blocked changes no record and so announces nothing. Switching the tool off and on
    // makes it hand its state to the panel again.
    tool->setActionChecked(false);
    tool->setActionChecked(true);
    EXPECT_FALSE(panel->form().m_exec_button->isEnabled());
}

TEST_F(SimpleToolTest, AnOwnDockLivesWhileTheToolIsOn)
{
    auto *tool = new WidthTool(item, charScene(), QString());
    // Counts the docks of this panel type anywhere below the window.
    auto docks = [this] { return window->findChildren<QZOVDockWidget<WidthPanel> *>().size(); };
    EXPECT_EQ(docks(), 0);
    tool->setActionChecked(true);
    ASSERT_EQ(docks(), 1);
    tool->setParameter(Width{0, 0, 44});
    tool->setActionChecked(false);
    // The closed dock is deleted later, through a posted event that no event loop would deliver
    // here, so it is sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(docks(), 0);
    tool->setActionChecked(true);
    const auto found = window->findChildren<QZOVDockWidget<WidthPanel> *>();
    ASSERT_EQ(found.size(), 1);
    // This is a new panel, and the width comes from the tool, which keeps its record while it has
    // no dock.
    EXPECT_EQ(found[0]->content()->form().m_width_edit->text(), QStringLiteral("44"));
}

#include "test_simpletool.moc"
