/*
 * Keeps typed input valid and ties line edits to values of several types. Each keystroke reaches
 * checkInput, which either saves the text or puts the last saved one back; the end of input
 * reaches finishInput, which falls back to the committed text if needed and then normalizes. The
 * free functions move text, integers, doubles and raw bytes in and out through the edit's
 * validator, and the setters share applyText so that they stay silent. The second class is a cell
 * bound to one node: it sends keys to the node widget first and reports focus gained by mouse or
 * Tab as a selection.
 */
#include "qzovfflineedit.h"

#include "qzovffvalue.h"
#include "qzovffwidget.h"
#include "qzovffwidgetmetrics.h"
#include "qzovvalidator.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QSignalBlocker>

QZOVLineEdit::QZOVLineEdit(QWidget *parent) : QLineEdit(parent)
{
    // setValueValidator only stores the validator and does not hand it to QLineEdit, so Qt also
    // reports the end of input for text that the validator would refuse. finishInput depends on
    // that to repair such text.
    connect(this, &QLineEdit::editingFinished, this, &QZOVLineEdit::finishInput);
    connect(this, &QLineEdit::textEdited, this, &QZOVLineEdit::checkInput);
}

bool QZOVLineEdit::setMarked(bool on)
{
    if (on == m_marked)
        return false;
    m_marked = on;
    QPalette p = palette();
    p.setColor(QPalette::Active, QPalette::Text, on ? Qt::red : Qt::black);
    setPalette(p);
    return true;
}

void QZOVLineEdit::putText(const QString &text, bool keepCursor, bool saveEdit, bool saveCommitted)
{
    if (keepCursor) {
        // Computed before setText, which moves the cursor to the end. The distance to the end is
        // kept: with the cursor at 3 of 5 characters and a new text of 4, the position is 3 + 4 -
        // 5 = 2. A much shorter text can make it negative, hence the clamp to 0.
        const qsizetype pos = cursorPosition() + text.size() - this->text().size();
        setText(text);
        setCursorPosition(int(qMax<qsizetype>(pos, 0)));
    } else {
        setText(text);
    }
    if (saveEdit)
        saveEditText();
    if (saveCommitted)
        saveCommittedText();
}

void QZOVLineEdit::saveEditText()
{
    m_editText = text();
}

void QZOVLineEdit::saveCommittedText()
{
    m_committedText = text();
}

void QZOVLineEdit::restoreEditText()
{
    putText(m_editText, true, false, false);
}

void QZOVLineEdit::fixText()
{
    if (m_validator) {
        QString copy = m_committedText;
        int pos = 0;
        // The committed text may no longer suit the validator, which can be replaced at any time
        // without a new check of the stored texts. It is normalized here before it is shown.
        if (m_validator->validate(copy, pos) != QValidator::Acceptable)
            m_committedText = m_validator->normalizeText(m_committedText);
    }
    putText(m_committedText, true, true, false);
}

void QZOVLineEdit::resetText(const QString &text)
{
    putText(text, false, true, true);
    setMarked(false);
}

void QZOVLineEdit::resetText()
{
    setMarked(false);
}

void QZOVLineEdit::checkInput(const QString &input)
{
    // validate() may change its arguments, so it gets a copy and a throwaway position instead of
    // the field's own.
    QString copy = input;
    int pos = 0;
    if (m_validator && m_validator->validate(copy, pos) == QValidator::Invalid) {
        // The cursor keeps its distance from the end of the text.
        const qsizetype tail = input.size() - cursorPosition();
        restoreEditText();
        // If "124" becomes "12x4" and is refused, the cursor is at 3 and the tail is 1, so it
        // lands at 3 - 1 = 2, where it was before the key. Text that is merely incomplete is not
        // refused and becomes the new text to return to.
        const qsizetype at = m_editText.size() - tail;
        setCursorPosition(int(at >= 0 ? at : 0));
    } else {
        saveEditText();
    }
    setMarked(true);
    // Sends text() and not input, because a refused input has just been replaced.
    emit textEdited(m_tag, text());
}

void QZOVLineEdit::finishInput()
{
    if (m_validator) {
        QString copy = text();
        int pos = 0;
        // Stricter than checkInput: incomplete text passes while typing but not at the end of
        // input. What remains is normalized and saved as both edit and committed text, the next
        // one to fall back to.
        if (m_validator->validate(copy, pos) != QValidator::Acceptable)
            fixText();
        putText(m_validator->normalizeText(text()), true, true, true);
    }
    emit editingFinished(m_tag);
}

namespace {

// Shows the text when it differs from the field's, silently; always unmarks.
bool applyText(QZOVLineEdit *edit, const QString &text)
{
    if (text == edit->text()) {
        edit->setMarked(false);
        return false;
    }
    // setText would emit textChanged; the blocker holds that back until the function returns.
    const QSignalBlocker block(edit);
    edit->resetText(text);
    return true;
}

} // namespace

void setValidatorAlignment(QZOVLineEdit *edit, QZOVValidator *validator)
{
    if (!edit)
        return;
    edit->setValueValidator(validator);
    const bool isString = validator && validator->type() == QZOVValidator::VT_TEXT;
    edit->setAlignment(isString ? Qt::AlignLeft : Qt::AlignRight);
}

QString lineEditText(QZOVLineEdit *edit, const QString &defaultText)
{
    if (!edit)
        return defaultText;
    QString text = edit->text();
    int pos = 0;
    // Incomplete text gives the default too. The validator works on the copy, and the caller gets
    // the field's text unchanged.
    if (edit->validator() && edit->validator()->validate(text, pos) != QValidator::Acceptable)
        return defaultText;
    return edit->text();
}

bool setLineEditText(QZOVLineEdit *edit, const QString &text)
{
    if (!edit)
        return false;
    return applyText(edit, edit->validator() ? edit->validator()->normalizeText(text) : text);
}

int lineEditInteger(QZOVLineEdit *edit, int defaultValue)
{
    if (!edit || !edit->validator())
        return defaultValue;
    bool ok = false;
    const int v = edit->validator()->textToInt(edit->text(), &ok);
    return ok ? v : defaultValue;
}

bool setLineEditInteger(QZOVLineEdit *edit, int value)
{
    if (!edit || !edit->validator())
        return false;
    return applyText(edit, edit->validator()->intToText(value));
}

namespace {
// A double shown with the validator's digits gives back the exact value it
// was set with until its text changes, so showing and reading a record
// without edits never rounds it.
const char kShownValue[] = "kyvShownDouble";
const char kShownText[] = "kyvShownDoubleText";
} // namespace

double lineEditDouble(QZOVLineEdit *edit, double defaultValue)
{
    if (!edit || !edit->validator())
        return defaultValue;
    const QVariant shown = edit->property(kShownValue);
    // If 0.123456 is shown as "0.123", reading gives 0.123456 as long as the field says "0.123".
    // Any other text is parsed, and text that does not parse gives the default.
    if (shown.isValid() && edit->property(kShownText).toString() == edit->text())
        return shown.toDouble();
    bool ok = false;
    const double v = edit->validator()->textToDouble(edit->text(), &ok);
    return ok ? v : defaultValue;
}

bool setLineEditDouble(QZOVLineEdit *edit, double value)
{
    if (!edit || !edit->validator())
        return false;
    const bool applied = applyText(edit, edit->validator()->doubleToText(value));
    edit->setProperty(kShownValue, value);
    // Read back after applyText so that the later comparison is with what the field really holds.
    edit->setProperty(kShownText, edit->text());
    return applied;
}

QByteArray lineEditRaw(QZOVLineEdit *edit, const char *defaultBytes)
{
    const QByteArray fallback(defaultBytes ? defaultBytes : "");
    if (!edit || !edit->validator())
        return fallback;
    bool ok = false;
    const QByteArray raw = edit->validator()->textToRaw(edit->text(), &ok);
    return ok ? raw : fallback;
}

bool setLineEditRaw(QZOVLineEdit *edit, const char *bytes)
{
    if (!edit || !edit->validator())
        return false;
    // The bytes end at the first zero byte, since no length is passed; null counts as empty.
    return applyText(edit, edit->validator()->rawToText(QByteArray(bytes ? bytes : "")));
}

// The node widget is found by casting the parent. With another kind of parent it is null, and the
// cell then works without reporting selections or handing over navigation keys.
QZOVffLineEdit::QZOVffLineEdit(QWidget *parent)
    : QLineEdit(parent), m_nodeWidget(qobject_cast<QZOVffWidget *>(parent))
{
    m_mediator.attachLineEdit(this);
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    setFixedHeight(metrics.fontHeight + 2 * metrics.rowPadding);
    // Values of read-only nodes stay readable in a disabled field.
    QPalette p = palette();
    p.setColor(QPalette::Disabled, QPalette::Text, p.color(QPalette::Disabled, QPalette::Text).darker(200));
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Disabled, QPalette::Base).lighter(150));
    setPalette(p);
}

void QZOVffLineEdit::setNode(QZOVffNode *node)
{
    const QZOVffXNode ref(node);
    if (ref == m_mediator.xnode())
        return;
    updateFont(node);
    m_mediator.attachXNode(ref);
    clearFocus();
}

void QZOVffLineEdit::updateFont(QZOVffNode *node)
{
    auto *value = qobject_cast<QZOVffValue *>(node);
    // The cast gives null for a null node, as passed by release(), and for nodes that are not
    // values; both get the plain font.
    setFixedPitch(value && value->valueType() != QZOVValidator::VT_TEXT);
}

void QZOVffLineEdit::setFixedPitch(bool on)
{
    if (on == m_fixedPitch)
        return;
    m_fixedPitch = on;
    const QZOVffWidgetMetrics &metrics = nodeWidgetMetrics();
    setFont(on ? metrics.fixedPitchFont : metrics.plainFont);
}

void QZOVffLineEdit::release()
{
    hide();
    setNode(nullptr);
}

void QZOVffLineEdit::takeFocus()
{
    // This reason is not among those focusInEvent reports, so focus set by code leaves the
    // selection alone.
    setFocus(Qt::OtherFocusReason);
}

void QZOVffLineEdit::tellSelection(bool extend)
{
    if (m_nodeWidget)
        m_nodeWidget->updateSelection(m_mediator.xnode().path(), extend, true, true);
}

void QZOVffLineEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
        tellSelection(false);
    QLineEdit::focusInEvent(event);
}

void QZOVffLineEdit::keyPressEvent(QKeyEvent *event)
{
    // The node widget sees the key first; a key it uses must not reach the line edit as well, or
    // it would also move the cursor or change the text.
    if (m_nodeWidget && m_nodeWidget->navigationKey(event))
        return;
    QLineEdit::keyPressEvent(event);
}

void QZOVffLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
}
