/*
 * Holds the text as a list of lines and lets the vertical scroll bar's value be the index of the
 * first line shown, while the horizontal bar counts pixels. Text changes go through appendText,
 * which on Refresh recomputes both ranges, drops the match and repaints. The match position serves
 * twice: painting highlights it, and findExpression continues behind it; a mouse click moves it to
 * the clicked line. The status label normally shows the visible range, and find or click messages
 * replace it until a timer brings the range back.
 */
#include "qzovlogview.h"

#include "qzovmessage.h"
#include "qzovsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>

namespace {

const QString kTextDirectoryKey = QStringLiteral("/directory/text");

// Wraps the static dialog call because its further parameters have default arguments, which a
// std::function cannot supply.
QString platformSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                             const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

} // namespace

QZOVLogView::QZOVLogView(QWidget *parent)
    : QAbstractScrollArea(parent), m_saveFileName(platformSaveFileName)
{
    // Single shot: each message restarts the three seconds, so a newer message gets its full time.
    m_statusTimer.setSingleShot(true);
    m_statusTimer.setInterval(3000);
    connect(&m_statusTimer, &QTimer::timeout, this, &QZOVLogView::showLineRange);

    QFont font(QStringLiteral("Courier"), 10);
    // Make fontconfig pick a real monospace face where no Courier exists.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Set on the viewport because line height, text widths and the painter all take their font
    // from there, and must agree.
    viewport()->setFont(font);
}

// May be called again with other widgets: the old ones are disconnected before their pointers are
// overwritten, so a replaced button no longer acts on this view. The status label is written to
// but never connected. The find button's enabled state stays as it is until the field's text
// changes or updateFindButton is called.
void QZOVLogView::setButtons(QAbstractButton *clearButton, QAbstractButton *saveButton,
                             QAbstractButton *findButton, QLineEdit *findField,
                             QLabel *statusLabel, const QString &saveCaption)
{
    for (QObject *old : {static_cast<QObject *>(m_clearButton.data()),
                         static_cast<QObject *>(m_saveButton.data()),
                         static_cast<QObject *>(m_findButton.data()),
                         static_cast<QObject *>(m_findField.data())}) {
        if (old)
            disconnect(old, nullptr, this, nullptr);
    }

    m_clearButton = clearButton;
    m_saveButton = saveButton;
    m_findButton = findButton;
    m_findField = findField;
    m_statusLabel = statusLabel;
    m_saveCaption = saveCaption;

    if (clearButton)
        connect(clearButton, &QAbstractButton::clicked, this, &QZOVLogView::clearText);
    if (saveButton)
        connect(saveButton, &QAbstractButton::clicked, this, &QZOVLogView::saveText);
    if (findButton)
        connect(findButton, &QAbstractButton::clicked, this, &QZOVLogView::findExpression);
    if (findField)
        connect(findField, &QLineEdit::textChanged, this, &QZOVLogView::updateFindButton);
}

void QZOVLogView::setSaveFileNameProvider(SaveFileNameProvider provider)
{
    m_saveFileName = provider ? std::move(provider) : SaveFileNameProvider(platformSaveFileName);
}

// Without AppendToLast the text replaces all lines and NewLineAfter has no effect. With it, the
// first new piece joins the last line: "ab" plus "c\nd" gives "abc" and "d", and NewLineAfter adds
// an empty line. Without Refresh, the scroll ranges and the match stay as they were.
void QZOVLogView::appendText(const QString &text, int flags)
{
    // Splitting an empty string would give one empty line; the empty list lets clearText leave no
    // lines at all.
    const QStringList newLines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));

    if (flags & AppendToLast) {
        if (m_lines.isEmpty()) {
            m_lines = newLines;
        } else if (!newLines.isEmpty()) {
            m_lines.last() += newLines.first();
            m_lines.append(newLines.mid(1));
        }
        // The next text then starts on a line of its own.
        if (flags & NewLineAfter)
            m_lines.append(QString());
    } else {
        m_lines = newLines;
    }

    if (flags & Refresh) {
        // The vertical range comes first, since it can move the first visible line, and the
        // horizontal range is measured from the visible lines.
        updateVerticalRange();
        updateHorizontalRange();
        forgetMatch();
        viewport()->update();
        showLineRange();
        emit lineRangeChanged();
    }
}

void QZOVLogView::setText(const QString &text)
{
    appendText(text, Refresh);
}

void QZOVLogView::addLine(const QString &text)
{
    appendText(text, AppendToLast | NewLineAfter | Refresh);
    // Works only after the refresh has extended the range, because setValue stops at the scroll
    // bar's maximum. The last line here is the empty one that NewLineAfter added.
    if (!m_lines.isEmpty())
        makeLineVisible(lineCount() - 1);
}

void QZOVLogView::addString(const QString &text)
{
    appendText(text, AppendToLast | Refresh);
    if (!m_lines.isEmpty())
        makeLineVisible(lineCount() - 1);
}

void QZOVLogView::clearText()
{
    appendText(QString(), Refresh);
}

QString QZOVLogView::text() const
{
    return m_lines.join(QLatin1Char('\n'));
}

QSize QZOVLogView::availableSize() const
{
    // As if both scroll bars were shown, so that showing or hiding one
    // never changes how many lines fit.
    return maximumViewportSize()
           - QSize(verticalScrollBar()->sizeHint().width(), horizontalScrollBar()->sizeHint().height());
}

int QZOVLogView::lineHeight() const
{
    // At least 1, since visibleLineCount and mousePressEvent divide by it.
    return std::max(1, QFontMetrics(viewport()->font()).lineSpacing());
}

int QZOVLogView::visibleLineCount() const
{
    return std::max(0, availableSize().height() / lineHeight());
}

int QZOVLogView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int QZOVLogView::lastVisibleLine() const
{
    return std::min(firstVisibleLine() + visibleLineCount() - 1, lineCount() - 1);
}

void QZOVLogView::updateVerticalRange()
{
    const int visible = visibleLineCount();
    // The last page is a full one: 100 lines with 6 fitting give a maximum of 94, which shows
    // indexes 94 to 99. The page step of 5 then keeps one line of the previous page in view.
    const int maximum = std::max(0, lineCount() - visible);
    verticalScrollBar()->setRange(0, maximum);
    verticalScrollBar()->setPageStep(visible < 2 ? 1 : visible - 1);
    showLineRange();
    emit lineRangeChanged();
}

void QZOVLogView::updateHorizontalRange()
{
    // Only the visible lines are measured, so the range follows the scrolling.
    const QFontMetrics metrics(viewport()->font());
    int widest = 0;
    const int last = lastVisibleLine();
    for (int i = std::max(0, firstVisibleLine()); i <= last; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(m_lines.at(i)));
    // A shrinking range can move the bar and so re-enter through scrollContentsBy; the nested call
    // finds the range already set.
    horizontalScrollBar()->setRange(0, std::max(0, widest - availableSize().width()));
}

void QZOVLogView::makeLineVisible(int line)
{
    const int first = firstVisibleLine();
    const int visible = visibleLineCount();
    if (line < first)
        verticalScrollBar()->setValue(line);
    else if (line > first + visible - 1 && line < lineCount())
        verticalScrollBar()->setValue(line + 1 - visible);
}

void QZOVLogView::forgetMatch()
{
    m_matchLine = 0;
    m_matchColumn = 0;
    m_matchLength = 0;
}

void QZOVLogView::updateFindButton()
{
    if (m_findButton)
        m_findButton->setEnabled(m_findField && !m_findField->text().isEmpty());
}

void QZOVLogView::showLineRange()
{
    if (!m_statusLabel)
        return;
    if (m_lines.isEmpty()) {
        m_statusLabel->setText(tr("no lines of nothing"));
        return;
    }
    m_statusLabel->setText(tr("line %1-%2 of %3")
                               .arg(firstVisibleLine() + 1)
                               .arg(lastVisibleLine() + 1)
                               .arg(lineCount()));
}

void QZOVLogView::showLineFound(int line)
{
    if (!m_statusLabel)
        return;
    if (line >= 0)
        m_statusLabel->setText(tr("expression found at line %1 of %2").arg(line + 1).arg(lineCount()));
    else
        m_statusLabel->setText(tr("expression not found starting from line %1").arg(~line));
    m_statusTimer.start();
}

void QZOVLogView::showLineClicked(int line)
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(tr("mouse button pressed at line %1 of %2").arg(line + 1).arg(lineCount()));
    m_statusTimer.start();
}

// Searches from behind the last match to the end of the text without wrapping round. With abc
// sought in "abcabc", the first call matches at column 0, the next starts at column 3 and matches
// there, and a third goes on to the following line.
void QZOVLogView::findExpression()
{
    const QString pattern = m_findField ? m_findField->text() : QString();
    // A new pattern keeps the search position: the next find continues.
    if (pattern != m_findExpression.pattern())
        m_findExpression = QRegularExpression(pattern);

    const int startLine = m_matchLine;
    bool found = false;
    // An invalid expression matches nothing; skipping the loop spares one
    // warning per line from QRegularExpression.
    if (m_findExpression.isValid()) {
        while (m_matchLine >= 0 && m_matchLine < lineCount()) {
            const QString &line = m_lines.at(m_matchLine);
            const int from = m_matchColumn + m_matchLength;
            // The remembered position can lie past the end if the text was replaced without
            // Refresh. Passing an offset instead of a cut string keeps ^ tied to the real start of
            // the line.
            const QRegularExpressionMatch match =
                from <= line.size() ? m_findExpression.match(line, from) : QRegularExpressionMatch();
            if (match.hasMatch()) {
                m_matchColumn = int(match.capturedStart());
                m_matchLength = int(match.capturedLength());
                found = true;
                break;
            }
            // The offset belongs to the line just left; the next one is searched from its first
            // column.
            m_matchColumn = 0;
            m_matchLength = 0;
            ++m_matchLine;
        }
    }

    if (found) {
        makeLineVisible(m_matchLine);
        showLineFound(m_matchLine);
        emit lineFound(m_matchLine);
    } else {
        // The next find starts again at the top.
        forgetMatch();
        showLineFound(~startLine);
        emit lineFound(~startLine);
    }
    viewport()->update();
}

void QZOVLogView::saveText()
{
    const QString directory =
        QZOVSettings::value(kTextDirectoryKey, QDir(QStringLiteral("./")).absolutePath()).toString();
    const QString fileName = m_saveFileName(this, m_saveCaption, directory, tr("text file (*.txt)"));
    if (fileName.isEmpty())
        return;

    QFile file(fileName);
    // Opened without the Text flag, so line ends are written as plain '\n' on every platform.
    bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (saved) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QTextStream stream(&file);
        stream.setEncoding(QStringConverter::System);
        stream << text();
        // The stream is emptied into the file before its status is read, and the file is flushed
        // in turn, so that write errors show up while they can still be reported.
        stream.flush();
        saved = stream.status() == QTextStream::Ok && file.flush();
        QApplication::restoreOverrideCursor();
    }
    // A text the user asked to keep must not be lost without a word.
    if (!saved)
        postMessage(tr("[ERROR] Failed to save text to file \"%1\": %2").arg(fileName, file.errorString()), true);
    // The directory is remembered even when saving failed; a cancelled dialog has returned
    // earlier.
    QZOVSettings::setValue(kTextDirectoryKey, QFileInfo(fileName).absolutePath());
}

void QZOVLogView::mousePressEvent(QMouseEvent *event)
{
    const int y = int(event->position().y());
    if (y < 0)
        return;
    const int line = firstVisibleLine() + y / lineHeight();
    if (line >= lineCount())
        return;
    // Must precede the assignment, as it resets the line too. Column and length stay 0, so nothing
    // is highlighted and the next find starts at the beginning of the clicked line.
    forgetMatch();
    m_matchLine = line;
    viewport()->update();
    showLineClicked(line);
    emit lineClicked(line);
}

void QZOVLogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QFontMetrics metrics(painter.font());
    const int height = lineHeight();
    const int x = -horizontalScrollBar()->value();
    int baseline = height;
    const int last = lastVisibleLine();
    for (int i = std::max(0, firstVisibleLine()); i <= last; ++i, baseline += height) {
        const QString &line = m_lines.at(i);
        if (i != m_matchLine || m_matchLength == 0) {
            painter.drawText(x, baseline, line);
            continue;
        }
        // The line is drawn in three pieces, each starting where the measured width of the
        // previous one ends: "abcdef" with column 2 and length 2 gives "ab", a red "cd" and "ef".
        const QString before = line.left(m_matchColumn);
        const QString match = line.mid(m_matchColumn, m_matchLength);
        const QString rest = line.mid(m_matchColumn + m_matchLength);
        int left = x;
        painter.drawText(left, baseline, before);
        left += metrics.horizontalAdvance(before);
        const QPen pen = painter.pen();
        painter.setPen(Qt::red);
        painter.drawText(left, baseline, match);
        painter.setPen(pen);
        left += metrics.horizontalAdvance(match);
        painter.drawText(left, baseline, rest);
    }
}

void QZOVLogView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateVerticalRange();
    updateHorizontalRange();
}

void QZOVLogView::scrollContentsBy(int dx, int dy)
{
    // Vertical deltas count lines, not pixels, so the viewport is repainted instead of being
    // shifted by them.
    viewport()->update();
    updateHorizontalRange();
    // A purely horizontal move leaves the same lines in view, so the range is not reported again.
    if (dy != 0) {
        showLineRange();
        emit lineRangeChanged();
    }
}
