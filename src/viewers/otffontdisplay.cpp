#include "otffontdisplay.h"

#include "qzovfffile.h"

#include <QPainter>

OTFFontDisplay::OTFFontDisplay(QWidget *parent, Qt::WindowFlags flags) : QFrame(parent, flags)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Clicking the viewer makes its editor the current one.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 60);
}

QString OTFFontDisplay::displayText() const
{
    if (!m_file)
        return QString();
    return tr("%1\nFont %2").arg(m_file->filePath()).arg(m_fontIndex);
}

void OTFFontDisplay::setOTF(QZOVffFile *file, uint fontIndex)
{
    disconnect(m_pathConnection);
    m_file = file;
    m_fontIndex = file ? fontIndex : 0;
    // Save As renames the file under the viewer.
    if (file)
        m_pathConnection = connect(file, &QZOVffFile::filePathChanged, this, qOverload<>(&QWidget::update));
    update();
}

void OTFFontDisplay::print()
{
    // Nothing to print until the glyph grid exists.
}

void OTFFontDisplay::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    const QString text = displayText();
    if (text.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void OTFFontDisplay::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    emit focusChanged(true);
}

void OTFFontDisplay::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    emit focusChanged(false);
}
