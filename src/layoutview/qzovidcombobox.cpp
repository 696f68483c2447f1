/*
 * Repeats the combo box's index signals as two-argument signals that put m_id first, so a shared
 * slot can tell the boxes apart.
 */
#include "qzovidcombobox.h"

QZOVIDComboBox::QZOVIDComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &QZOVIDComboBox::emitExtendedActivatedSignal);
    connect(this, &QComboBox::highlighted, this, &QZOVIDComboBox::emitExtendedHighlightedSignal);
}

void QZOVIDComboBox::emitExtendedActivatedSignal(int index)
{
    emit activated(m_id, index);
}

void QZOVIDComboBox::emitExtendedHighlightedSignal(int index)
{
    emit highlighted(m_id, index);
}
