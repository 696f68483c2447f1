#include "otfcheckername.h"

#include <QHeaderView>
#include <QScrollBar>

OTFCheckerName::OTFCheckerName(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    m_name_view->setModel(&m_nameModel);
    m_name_view->setItemDelegate(new OTFNameDelegate(this));
}

OTFCheckerName::~OTFCheckerName()
{
    // The view outlives the model it shows; it must not reach it meanwhile.
    m_name_view->setModel(nullptr);
}

void OTFCheckerName::fitNameTable()
{
    m_name_view->resizeColumnsToContents();
    m_name_view->resizeRowsToContents();
    const int last = m_nameModel.columnCount() - 1;
    if (last < 0)
        return;
    int width = m_name_view->viewport()->width();
    if (m_name_view->verticalScrollBar()->isVisible())
        width -= m_name_view->verticalScrollBar()->width();
    width -= m_name_view->horizontalHeader()->sectionPosition(last);
    if (width > 0)
        m_name_view->setColumnWidth(last, width);
}

void OTFCheckerName::resizeEvent(QResizeEvent *event)
{
    OTFDisplay::resizeEvent(event);
    fitNameTable();
}
