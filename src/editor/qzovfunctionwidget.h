#pragma once
// The panels of the glyph tools: the base with the panel's side of the talk
// with its tool, the template over a designer form, and the template that
// binds a form to the tool's parameter record.
#include <QWidget>

#include <cstring>
#include <new>
#include <type_traits>

class QCloseEvent;

class QZOVFunctionWidgetBase : public QWidget
{
    Q_OBJECT
public:
    explicit QZOVFunctionWidgetBase(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The layout's minimum size where there is a layout.
    QSize sizeHint() const override;

    virtual void setDialogMode(bool on) {}

public slots:
    void executeParameter();
    void executeReset();
    void tellParameter();
    void enableActions(int state);

signals:
    void cancelFunction();
    void executeFunction();
    void resetFunction();

protected:
    // A panel shown as a window of its own never closes itself: closing
    // asks the tool to cancel, which takes the window away.
    void closeEvent(QCloseEvent *event) override;
    virtual void announceParameter() {}
    virtual void applyExecutableState(int state) {}
};

// A panel built from a designer form that edits no parameter record.
template <class Ui>
class QZOVFunctionWidget : public QZOVFunctionWidgetBase
{
public:
    explicit QZOVFunctionWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QZOVFunctionWidgetBase(parent, flags)
    {
        m_ui.setupUi(this);
    }

    Ui *ui() { return &m_ui; }

protected:
    Ui m_ui;
};

// A record as a panel makes it before reading its form into it: every byte
// zero, padding included, then members with constructors of their own (a
// rectangle, say) constructed, so that a byte comparison sees no undefined
// bytes.
template <class Param>
void initRecord(Param &record)
{
    if constexpr (std::is_trivially_copyable_v<Param> && std::is_trivially_destructible_v<Param>) {
        std::memset(static_cast<void *>(&record), 0, sizeof(Param));
        ::new (static_cast<void *>(&record)) Param();
    } else {
        record = Param();
    }
}

// Plain records compare byte for byte (two reals thus only when their bits
// are equal); records that own memory bring their own operator==.
template <class Param>
bool parameterEqual(const Param &a, const Param &b)
{
    if constexpr (std::is_trivially_copyable_v<Param>)
        return std::memcmp(&a, &b, sizeof(Param)) == 0;
    else
        return a == b;
}

// A panel whose form edits a tool's parameter record. The form is the
// panel's copy of the record; the tool holds the authoritative one.
template <class Ui, class Param>
class QZOVParameterWidget : public QZOVFunctionWidgetBase
{
public:
    explicit QZOVParameterWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags())
        : QZOVFunctionWidgetBase(parent, flags)
    {
        m_ui.setupUi(this);
    }

    Ui *ui() { return &m_ui; }

    // Writes a record that differs from the form's and announces what the
    // form then holds; an equal one changes nothing, so that panel and tool
    // never echo a record back and forth.
    void setParameter(const Param &p)
    {
        Param current;
        initRecord(current);
        readForm(current);
        if (parameterEqual(p, current))
            return;
        writeForm(p);
        announceParameter();
    }

protected:
    virtual void emitParameterChanged(const Param &p) = 0;
    virtual void readForm(Param &p) = 0;
    virtual void writeForm(const Param &p) = 0;

    void announceParameter() override
    {
        Param current;
        initRecord(current);
        readForm(current);
        emitParameterChanged(current);
    }
    void applyExecutableState(int state) override
    {
        if (QWidget *button = findChild<QWidget *>(QStringLiteral("m_exec_button")))
            button->setEnabled(state != 0);
    }

    Ui m_ui;
};
