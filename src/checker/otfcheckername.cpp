/*
 * Shows the name records of one font in a table and explains the selected one in two labels. The
 * model does the checking and storing; its signals and those of the selection refresh the labels
 * and enable the apply button. After a font change or a reset the table is fitted again, as its
 * contents may need other widths.
 */
#include "otfcheckername.h"

#include "qzovffotf.h"

#include <QHeaderView>
#include <QScrollBar>

OTFCheckerName::OTFCheckerName(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    m_name_view->setModel(&m_nameModel);
    m_name_view->setItemDelegate(new OTFNameDelegate(this));
    updateNameLabels();
    // Needs the selection model that setModel created above.
    connect(m_name_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OTFCheckerName::updateNameLabels);
    connect(&m_nameModel, &OTFNameModel::checkChanged, this, &OTFCheckerName::updateNameLabels);
    connect(&m_nameModel, &OTFNameModel::altChanged, this, &OTFCheckerName::setApplyEnabled);
    connect(m_reset_button, &QPushButton::pressed, this, &OTFCheckerName::resetNames);
    connect(m_apply_button, &QPushButton::pressed, this, &OTFCheckerName::applyNames);
}

void OTFCheckerName::setOTF(QZOVffOTF *file, uint fontIndex)
{
    m_nameModel.setFontNode(file, int(fontIndex));
    fitNameTable();
    updateNameLabels();
}

void OTFCheckerName::setFontIndex(int index)
{
    if (index < 0)
        return;
    m_nameModel.setFontNodeFromReference(index);
    fitNameTable();
    updateNameLabels();
}

void OTFCheckerName::resetNames()
{
    m_nameModel.clear();
    // Clearing an existing selection emits selectionChanged, which refreshes the labels; without
    // one no signal comes and they are refreshed directly.
    if (m_name_view->selectionModel()->hasSelection())
        m_name_view->clearSelection();
    else
        updateNameLabels();
    fitNameTable();
}

void OTFCheckerName::applyNames()
{
    m_nameModel.applyNames();
    updateNameLabels();
}

void OTFCheckerName::updateNameLabels()
{
    const QModelIndexList selected = m_name_view->selectionModel()->selectedIndexes();
    // With nothing selected an invalid index is passed on, and the model supplies the texts for
    // that case too.
    const QModelIndex index = selected.isEmpty() ? QModelIndex() : selected.first();
    m_attributes_label->setText(m_nameModel.recordLabel(index));
    m_message_label->setText(m_nameModel.checkMessage(index));
}

void OTFCheckerName::setApplyEnabled(bool enabled)
{
    m_apply_button->setEnabled(enabled);
    m_help_label->setText(enabled ? tr("Press 'Apply' to make your changes take effect.")
                                  : tr("Select a name string for further information."));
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
    // The position of the last column is the width of all before it. If 600 pixels are available
    // and it starts at 420, it gets 180; with nothing left it keeps its fitted width.
    width -= m_name_view->horizontalHeader()->sectionPosition(last);
    if (width > 0)
        m_name_view->setColumnWidth(last, width);
}

void OTFCheckerName::resizeEvent(QResizeEvent *event)
{
    OTFDisplay::resizeEvent(event);
    fitNameTable();
}
