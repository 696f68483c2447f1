/*
 * Carries text between a widget and the node value it is bound to. Attaching stores the reference,
 * then the widget, then refreshes the display; changes reported by the reference arrive in
 * watchFormat, which asks concernsNode whether they matter here. In a value field, typing passes
 * checkInput and the end of editing writes through changeFormat. A proposed value takes another
 * path: setChecked shows it and raises CheckPending, and updateCheck later writes it or puts the
 * node's text back.
 */
#include "qzovffmediator.h"

#include "nodepath.h"
#include "qzovffnode.h"
#include "qzovffvalue.h"
#include "qzovnodetypes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <cctype>
#include <cstring>

QZOVffMediator::QZOVffMediator(QObject *parent) : QObject(parent)
{
    // Connected once to the member itself, so assigning another reference in setXNode needs no new
    // connection. The slots are virtual, so the subclass's override runs.
    connect(&m_xnode, qOverload<const char *>(&QZOVffXNode::formatChanged), this, &QZOVffMediator::watchFormat);
    connect(&m_xnode, &QZOVffXNode::droppedOwner, this, &QZOVffMediator::followDroppedOwner);
}

QZOVffMediator::~QZOVffMediator() = default;

void QZOVffMediator::attach(const QZOVffXNode &node, QWidget *widget)
{
    setXNode(node);
    setWidget(widget);
    updateWidget();
}

void QZOVffMediator::attach(QZOVffNode *owner, const char *path, QWidget *widget)
{
    QZOVffXNode node;
    node.setPath(owner, path);
    attach(node, widget);
}

void QZOVffMediator::attachLineEdit(QWidget *widget)
{
    setWidget(widget);
    updateWidget();
}

void QZOVffMediator::attachXNode(const QZOVffXNode &node)
{
    setXNode(node);
    updateWidget();
}

// Stores the reference without refreshing; the widget keeps its old text until updateWidget runs,
// which is why attach and attachXNode call it afterwards.
void QZOVffMediator::setXNode(const QZOVffXNode &node)
{
    m_xnode = node;
}

bool QZOVffMediator::setEdited(bool on)
{
    const int before = m_flags;
    m_flags = on ? m_flags | Edited : m_flags & ~Edited;
    return m_flags != before;
}

bool QZOVffMediator::setCheckPending(bool on)
{
    const int before = m_flags;
    m_flags = on ? m_flags | CheckPending : m_flags & ~CheckPending;
    return m_flags != before;
}

void QZOVffMediator::changeFormat()
{
}

void QZOVffMediator::followDroppedOwner()
{
    updateWidget();
}

bool QZOVffMediator::concernsNode(const char *changed) const
{
    const char *watched = m_xnode.path();
    if (!changed || !*changed)
        return false;
    if (nodePathIsAtOrBelow(changed, watched))
        return true;
    // A list reported without an item ("/OTF/TDEntry") is above the fields of
    // every item ("/OTF/TDEntry#3/tag"): compare without that item number.
    const size_t n = strlen(changed);
    // Equal first n characters mean the watched path is at least n long, so reading watched[n],
    // and after a '#' the character behind it, stays within the string.
    if (strncmp(changed, watched, n) != 0 || watched[n] != '#' || !isdigit((unsigned char)watched[n + 1]))
        return false;
    const char *rest = watched + n + 1;
    while (isdigit((unsigned char)*rest))
        ++rest;
    // With /OTF/TDEntry reported and /OTF/TDEntry#3/tag watched, rest is /tag and the path
    // compared is /OTF/TDEntry/tag.
    const QByteArray withoutItem = QByteArray(changed) + rest;
    return nodePathIsAtOrBelow(changed, withoutItem.constData());
}

QZOVffValueMediator::QZOVffValueMediator(QObject *parent)
    : QZOVffMediator(parent), m_validator(nullptr, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC, 0)
{
}

void QZOVffValueMediator::setWidget(QWidget *widget)
{
    QLineEdit *edit = qobject_cast<QLineEdit *>(widget);
    // Setting the same field again must not connect it twice, or each edit would be handled twice.
    if (edit == m_lineEdit)
        return;
    if (m_lineEdit) {
        disconnect(m_lineEdit, nullptr, this, nullptr);
        disconnect(this, nullptr, m_lineEdit, nullptr);
    }
    m_lineEdit = edit;
    if (!edit)
        return;
    connect(edit, &QLineEdit::editingFinished, this, &QZOVffValueMediator::changeFormat);
    connect(edit, &QLineEdit::textEdited, this, &QZOVffValueMediator::checkInput);
}

void QZOVffValueMediator::updateWidget()
{
    // The validator is refreshed even without a field, because setChecked and showPending turn
    // numbers into text with it.
    if (QZOVffValue *value = m_xnode.valueNode(); value && value->validator())
        m_validator.copySettings(*value->validator());
    else
        m_validator.copySettings(QZOVValidator(nullptr, QZOVValidator::VT_TEXT, QZOVValidator::MODE_DEC, 0));
    if (!m_lineEdit)
        return;
    const QSignalBlocker block(m_lineEdit);
    const bool isString = m_validator.type() == QZOVValidator::VT_TEXT;
    m_lineEdit->setAlignment(isString ? Qt::AlignLeft : Qt::AlignRight);
    m_lineEdit->setEnabled(!m_xnode.isReadOnly());
    showText(m_xnode.valueText(), false, true);
    setEdited(false);
    // Ends a waiting proposal without emitting unchecked; watchFormat and followDroppedOwner
    // therefore go through updateCheck while one waits.
    setCheckPending(false);
    // Neither flag is left, but a pending value may have coloured the text.
    setTextColor(false);
    m_lineEdit->setCursorPosition(isString ? 0 : int(m_lineEdit->text().size()));
}

void QZOVffValueMediator::setTextColor(bool red)
{
    if (!m_lineEdit)
        return;
    QPalette palette = m_lineEdit->palette();
    const QColor color = red ? Qt::red : Qt::black;
    // The Disabled group is left alone, so the field of a read-only node keeps its disabled look.
    palette.setColor(QPalette::Active, QPalette::Text, color);
    palette.setColor(QPalette::Inactive, QPalette::Text, color);
    m_lineEdit->setPalette(palette);
}

bool QZOVffValueMediator::setEdited(bool on)
{
    if (!QZOVffMediator::setEdited(on))
        return false;
    setTextColor(on);
    return true;
}

bool QZOVffValueMediator::setCheckPending(bool on)
{
    if (!QZOVffMediator::setCheckPending(on))
        return false;
    if (m_lineEdit)
        m_lineEdit->setReadOnly(on);
    setTextColor(on);
    return true;
}

void QZOVffValueMediator::watchFormat(const char *path)
{
    if (!concernsNode(path))
        return;
    if (isCheckPending())
        updateCheck(false);
    else
        updateWidget();
}

void QZOVffValueMediator::followDroppedOwner()
{
    // A proposal for a closed font is taken back, as any change under it would.
    if (isCheckPending())
        updateCheck(false);
    else
        updateWidget();
}

void QZOVffValueMediator::changeFormat()
{
    // Leaving the field while a proposal waits must not write it; that is left to updateCheck.
    if (isCheckPending() || !m_lineEdit)
        return;
    // Leaving a field emits editingFinished too; parsing the shown text again
    // would round a value whose text is shorter than the value itself
    // (a Fixed revision of 412.2263 shown as "412.226").
    const QString text = m_lineEdit->text();
    if (text != m_xnode.valueText())
        m_xnode.setValueText(text);
    // The node's own form of the value, or its old value when it refused the text.
    showText(m_xnode.valueText(), false, true);
    setEdited(false);
}

void QZOVffValueMediator::checkInput(const QString &text)
{
    QString copy = text;
    int pos = 0;
    // validate may alter its argument, hence the copy. Input that is merely Intermediate is kept
    // and remembered; Invalid input gives way to the last remembered text.
    if (m_validator.validate(copy, pos) == QValidator::Invalid)
        restoreText();
    else
        rememberText();
    setEdited(true);
}

// A differing text is shown and waits; a second proposal replaces the first. With equal text or no
// value node, an earlier proposal is withdrawn and unchecked(false) is emitted.
bool QZOVffValueMediator::setChecked(const QString &text)
{
    if (m_xnode.hasValueNode() && text != m_xnode.valueText()) {
        showText(text, false, true);
        setCheckPending(true);
        return true;
    }
    updateCheck(false);
    return false;
}

bool QZOVffValueMediator::setChecked(int value)
{
    return setChecked(m_validator.intToText(value));
}

bool QZOVffValueMediator::setChecked(double value)
{
    return setChecked(m_validator.doubleToText(value));
}

void QZOVffValueMediator::showPending(int value)
{
    const QString text = m_validator.intToText(value);
    if (m_xnode.hasValueNode() && text != m_xnode.valueText()) {
        showText(text, false, true);
        // Coloured without raising CheckPending, so a change reported at the node replaces this
        // text with no unchecked signal.
        setTextColor(true);
        return;
    }
    updateWidget();
}

void QZOVffValueMediator::updateCheck(bool accept)
{
    if (!isCheckPending())
        return;
    if (accept) {
        // The flag goes first, because changeFormat returns at once while it is set.
        setCheckPending(false);
        changeFormat();
    } else {
        updateWidget();
    }
    emit unchecked(accept);
}

void QZOVffValueMediator::showText(const QString &text, bool keepCursor, bool remember)
{
    if (!m_lineEdit)
        return;
    if (keepCursor) {
        // Keeps the cursor's distance from the end of the text: 12x with the cursor at 3, put back
        // to 12, gives 3 + 2 - 3 = 2. Computed before setText, which moves the cursor.
        const qsizetype pos = m_lineEdit->cursorPosition() + text.size() - m_lineEdit->text().size();
        m_lineEdit->setText(text);
        m_lineEdit->setCursorPosition(int(qMax<qsizetype>(pos, 0)));
    } else {
        m_lineEdit->setText(text);
    }
    // Read back from the field, which may shorten what it is given, for example to its maximum
    // length.
    if (remember)
        m_lastText = m_lineEdit->text();
}

void QZOVffValueMediator::rememberText()
{
    if (m_lineEdit)
        m_lastText = m_lineEdit->text();
}

void QZOVffValueMediator::restoreText()
{
    showText(m_lastText, true, false);
}

QZOVffCommentMediator::QZOVffCommentMediator(QObject *parent) : QZOVffMediator(parent)
{
}

void QZOVffCommentMediator::setWidget(QWidget *widget)
{
    // A widget that is not a QLabel leaves the pointer null, and updateWidget then does nothing.
    m_label = qobject_cast<QLabel *>(widget);
}

void QZOVffCommentMediator::updateWidget()
{
    if (m_label)
        m_label->setText(dictValueText(m_xnode.node()));
}

void QZOVffCommentMediator::watchFormat(const char *path)
{
    if (concernsNode(path))
        updateWidget();
}
