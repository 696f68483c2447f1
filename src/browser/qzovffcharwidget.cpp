/*
 * Draws the frame and, while no outline is set, the first status text centered and wrapped inside
 * it.
 */
#include "qzovffcharwidget.h"

#include <QPainter>

QZOVffCharWidget::QZOVffCharWidget(QWidget *parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
}

void QZOVffCharWidget::setOutline(QZOVOutline *outline)
{
    if (outline == m_outline)
        return;
    m_outline = outline;
    update();
}

void QZOVffCharWidget::setStatusTexts(const QStringList &texts)
{
    m_statusTexts = texts;
    update();
}

void QZOVffCharWidget::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    // With an outline set, as with no text, nothing is added to the frame.
    if (m_outline || m_statusTexts.isEmpty() || m_statusTexts.first().isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextWordWrap, m_statusTexts.first());
}
