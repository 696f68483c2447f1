#pragma once
// Line edits for typed values. QZOVLineEdit checks its text with a validator
// while the user types, marks unfinished input in red and falls back to the
// last good text when input ends unacceptable. QZOVffLineEdit is the value
// cell of the node widget, bound to one value node through its mediator.
#include "qzovff.h"
#include "qzovffmediator.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>

class QZOVValidator;
class QZOVffNode;
class QZOVffWidget;

class QZOVLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QZOVLineEdit(QWidget *parent = nullptr);

    QZOVValidator *validator() const { return m_validator; }
    void setValueValidator(QZOVValidator *validator) { m_validator = validator; }
    int tag() const { return m_tag; }
    bool isMarked() const { return m_marked; }
    const QString &editText() const { return m_editText; }
    const QString &committedText() const { return m_committedText; }

    // Returns whether the state changed.
    bool setMarked(bool on);
    void putText(const QString &text, bool keepCursor, bool saveEdit, bool saveCommitted);
    void saveEditText();
    void saveCommittedText();
    void restoreEditText();
    void fixText();

signals:
    void editingFinished(int tag);
    void textEdited(int tag, const QString &text);

public slots:
    void resetText(const QString &text);
    void resetText();
    void checkInput(const QString &text);
    void finishInput();

private:
    QZOVValidator *m_validator = nullptr;
    QString m_editText;
    QString m_committedText;
    bool m_marked = false;
    int m_tag = 0;
};

// Each "set" leaves the field unmarked and emits none of the edit's signals;
// it returns whether the text changed.
void setValidatorAlignment(QZOVLineEdit *edit, QZOVValidator *validator);
QString lineEditText(QZOVLineEdit *edit, const QString &defaultText);
bool setLineEditText(QZOVLineEdit *edit, const QString &text);
int lineEditInteger(QZOVLineEdit *edit, int defaultValue);
bool setLineEditInteger(QZOVLineEdit *edit, int value);
double lineEditDouble(QZOVLineEdit *edit, double defaultValue);
bool setLineEditDouble(QZOVLineEdit *edit, double value);
QByteArray lineEditRaw(QZOVLineEdit *edit, const char *defaultBytes);
bool setLineEditRaw(QZOVLineEdit *edit, const char *bytes);

class QZOVffLineEdit : public QLineEdit, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffLineEdit(QWidget *parent = nullptr);

    QZOVffWidget *nodeWidget() const { return m_nodeWidget; }
    QZOVffValueMediator &mediator() { return m_mediator; }
    QZOVffXNode &xnode() { return m_mediator.xnode(); }
    bool isFixedPitch() const { return m_fixedPitch; }

    // Binds the field to the node (null unbinds); the same node again changes nothing.
    void setNode(QZOVffNode *node);
    void updateFont(QZOVffNode *node);
    void setFixedPitch(bool on);
    // Hidden and unbound, back in the node widget's pool.
    void release();
    void takeFocus();
    void tellSelection(bool extend);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QZOVffWidget *m_nodeWidget;
    QZOVffValueMediator m_mediator;
    bool m_fixedPitch = false;
};
