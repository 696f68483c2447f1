#pragma once
// Mediators bind one widget to one value of a node tree: they keep the
// widget's text in step with the node, check what the user types, write it
// back when editing ends, and follow every change that the owner file reports
// at the node or above it.
#include "qzovff.h"
#include "qzovffxnode.h"
#include "qzovvalidator.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class QZOVffNode;

class QZOVffMediator : public QObject, public QZOVff
{
    Q_OBJECT
public:
    enum Flag { Edited = 0x1, CheckPending = 0x2 };

    explicit QZOVffMediator(QObject *parent = nullptr);
    ~QZOVffMediator() override;

    QZOVffXNode &xnode() { return m_xnode; }
    const QZOVffXNode &xnode() const { return m_xnode; }
    int flags() const { return m_flags; }
    bool isEdited() const { return m_flags & Edited; }
    bool isCheckPending() const { return m_flags & CheckPending; }

    void attach(const QZOVffXNode &node, QWidget *widget);
    void attach(QZOVffNode *owner, const char *path, QWidget *widget);
    void attachLineEdit(QWidget *widget);
    void attachXNode(const QZOVffXNode &node);

    virtual void setXNode(const QZOVffXNode &node);
    virtual void setWidget(QWidget *widget) = 0;
    virtual void updateWidget() = 0;
    // Each returns whether the flag changed.
    virtual bool setEdited(bool on);
    virtual bool setCheckPending(bool on);

public slots:
    virtual void watchFormat(const char *path) = 0;
    virtual void changeFormat();
    // The file closed under the reference: the widget shows the empty reference.
    virtual void followDroppedOwner();

protected:
    // Whether a change reported at the path is at the node or above it.
    bool concernsNode(const char *changedPath) const;

    QZOVffXNode m_xnode;
    int m_flags = 0;
};

class QZOVffValueMediator : public QZOVffMediator
{
    Q_OBJECT
public:
    explicit QZOVffValueMediator(QObject *parent = nullptr);

    QLineEdit *lineEdit() const { return m_lineEdit; }
    const QZOVValidator &validator() const { return m_validator; }
    const QString &lastText() const { return m_lastText; }

    void setWidget(QWidget *widget) override;
    void updateWidget() override;
    bool setEdited(bool on) override;
    bool setCheckPending(bool on) override;

    // Proposes a value; true when it differs from the node's and now waits,
    // read-only and red, for updateCheck.
    bool setChecked(const QString &text);
    bool setChecked(int value);
    bool setChecked(double value);
    void updateCheck(bool accept);
    // Shows a value that is not written yet (a drag in progress) in the
    // check colour; a value equal to the node's, or no node, shows the node.
    void showPending(int value);

    void showText(const QString &text, bool keepCursor, bool remember);
    void rememberText();
    void restoreText();

public slots:
    void watchFormat(const char *path) override;
    void changeFormat() override;
    void followDroppedOwner() override;
    void checkInput(const QString &text);

signals:
    void unchecked(bool accepted);

private:
    void setTextColor(bool red);

    QPointer<QLineEdit> m_lineEdit;
    QZOVValidator m_validator;
    QString m_lastText;
};

class QZOVffCommentMediator : public QZOVffMediator
{
    Q_OBJECT
public:
    explicit QZOVffCommentMediator(QObject *parent = nullptr);

    QLabel *label() const { return m_label; }

    void setWidget(QWidget *widget) override;
    void updateWidget() override;

public slots:
    void watchFormat(const char *path) override;

private:
    QPointer<QLabel> m_label;
};
