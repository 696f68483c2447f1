#include "appfixture.h"
#include "qzovfunctionwidget.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

namespace {

// A record with padding between its fields, as the tool records have.
struct Record {
    char mode;
    double width;
    short count;
};

} // namespace

Q_DECLARE_METATYPE(Record)

namespace {

// The designer form of the test panel: a width field and the Execute button.
struct RecordForm {
    QLineEdit *m_width_edit = nullptr;
    QPushButton *m_exec_button = nullptr;
    void setupUi(QWidget *panel)
    {
        auto *layout = new QVBoxLayout(panel);
        m_width_edit = new QLineEdit(panel);
        m_exec_button = new QPushButton(QStringLiteral("Execute"), panel);
        m_exec_button->setObjectName(QStringLiteral("m_exec_button"));
        layout->addWidget(m_width_edit);
        layout->addWidget(m_exec_button);
    }
};

class RecordPanel : public QZOVParameterWidget<RecordForm, Record>
{
    Q_OBJECT
public:
    RecordPanel() : QZOVParameterWidget(nullptr)
    {
        connect(m_ui.m_width_edit, &QLineEdit::editingFinished, this, &RecordPanel::tellParameter);
        connect(m_ui.m_exec_button, &QPushButton::clicked, this, &RecordPanel::executeFunction);
    }
    RecordForm &form() { return m_ui; }
    Record stored{};
    int reads = 0;

signals:
    void parameterChanged(Record p);

protected:
    void emitParameterChanged(const Record &p) override { emit parameterChanged(p); }
    void readForm(Record &p) override
    {
        ++reads;
        p.mode = stored.mode;
        p.count = stored.count;
        // The form shows one decimal, as a rounding field would.
        p.width = std::round(m_ui.m_width_edit->text().toDouble() * 10) / 10;
    }
    void writeForm(const Record &p) override
    {
        stored = p;
        m_ui.m_width_edit->setText(QString::number(p.width, 'f', 1));
    }
};

struct PlainForm {
    void setupUi(QWidget *) {}
};

class PlainPanel : public QZOVFunctionWidget<PlainForm>
{
public:
    PlainPanel() : QZOVFunctionWidget(nullptr) {}
};

Record record(char mode, double width, short count)
{
    Record r;
    initRecord(r);
    r.mode = mode;
    r.width = width;
    r.count = count;
    return r;
}

} // namespace

struct PanelTest : WidgetTest {
};

TEST_F(PanelTest, RequestsComeInTheirOrder)
{
    RecordPanel panel;
    QStringList order;
    QObject::connect(&panel, &RecordPanel::resetFunction, [&] { order << "reset"; });
    QObject::connect(&panel, &RecordPanel::executeFunction, [&] { order << "execute"; });
    QObject::connect(&panel, &RecordPanel::cancelFunction, [&] { order << "cancel"; });
    QObject::connect(&panel, &RecordPanel::parameterChanged, [&](Record p) {
        order << QStringLiteral("parameter %1").arg(p.width);
    });
    panel.executeReset();
    EXPECT_EQ(order, QStringList({"reset", "execute"}));
    order.clear();
    // What the form shows is announced before the run, edited or not.
    panel.form().m_width_edit->setText(QStringLiteral("2.5"));
    panel.executeParameter();
    EXPECT_EQ(order, QStringList({"parameter 2.5", "execute"}));
    order.clear();
    panel.form().m_exec_button->click();
    EXPECT_EQ(order, QStringList({"execute"}));

    // A panel window never closes itself: it asks to cancel, once per try.
    order.clear();
    panel.setObjectName(QStringLiteral("Grid.0.3"));
    testing::internal::CaptureStdout();
    for (int i = 0; i < 2; ++i) {
        QCloseEvent event;
        QCoreApplication::sendEvent(&panel, &event);
        EXPECT_FALSE(event.isAccepted());
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "close event for Grid.0.3\nclose event for Grid.0.3\n");
    EXPECT_EQ(order, QStringList({"cancel", "cancel"}));
}

TEST_F(PanelTest, ExecutableStateEnablesTheExecuteButton)
{
    RecordPanel panel;
    struct Case {
        int state;
        bool enabled;
    };
    for (const Case &c : {Case{0, false}, Case{1, true}, Case{-1, true}, Case{0, false}, Case{0x40, true}}) {
        panel.enableActions(c.state);
        EXPECT_EQ(panel.form().m_exec_button->isEnabled(), c.enabled) << c.state;
    }
    // Panels without such a button and the bare base ignore it.
    PlainPanel plain;
    plain.enableActions(0);
    plain.tellParameter();
    EXPECT_TRUE(plain.isEnabled());
    EXPECT_FALSE(plain.sizeHint().isValid());
    EXPECT_EQ(panel.sizeHint(), panel.layout()->minimumSize());
}

TEST_F(PanelTest, SetParameterStopsAtTheRecordTheFormHolds)
{
    RecordPanel panel;
    QSignalSpy announced(&panel, &RecordPanel::parameterChanged);
    panel.setParameter(record(1, 2.25, 7));
    ASSERT_EQ(announced.size(), 1);
    // The form's own version goes out: its one decimal.
    const Record shown = announced.at(0).at(0).value<Record>();
    EXPECT_EQ(shown.width, 2.3);
    EXPECT_EQ(shown.mode, 1);
    EXPECT_EQ(shown.count, 7);

    // What the form holds comes back from the tool: nothing moves.
    const QString before = panel.form().m_width_edit->text();
    panel.setParameter(shown);
    EXPECT_EQ(announced.size(), 1);
    EXPECT_EQ(panel.form().m_width_edit->text(), before);

    // Reals compare by their bits: a negative zero is a change.
    panel.setParameter(record(1, 0.0, 7));
    EXPECT_EQ(announced.size(), 2);
    panel.setParameter(record(1, -0.0, 7));
    EXPECT_EQ(announced.size(), 3);
}

TEST(PanelRecords, FreshRecordsHaveNoStrayBytes)
{
    struct WithRect {
        char flag;
        QRect rect;
        double value;
    };
    alignas(WithRect) unsigned char storage[sizeof(WithRect)];
    std::memset(storage, 0xAB, sizeof storage);
    auto *r = reinterpret_cast<WithRect *>(storage);
    initRecord(*r);
    // Members with constructors are built, everything else is zero.
    EXPECT_TRUE(r->rect.isNull());
    EXPECT_EQ(r->flag, 0);
    EXPECT_EQ(r->value, 0.0);
    WithRect other;
    std::memset(static_cast<void *>(&other), 0x5C, sizeof other);
    initRecord(other);
    EXPECT_TRUE(parameterEqual(*r, other));
    other.value = -0.0;
    EXPECT_FALSE(parameterEqual(*r, other));

    // Records that own memory compare with their own operator.
    const QStringList a{QStringLiteral("x")};
    const QStringList b{QStringLiteral("x")};
    EXPECT_TRUE(parameterEqual(a, b));
}

#include "test_panels.moc"
