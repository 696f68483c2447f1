#include "qzovfftransformwidgets.h"

#include "qzoveditor.h"
#include "qzovhelpers.h"
#include "qzovvalidator.h"

#include <QSignalBlocker>
#include <cmath>

QZOVffTransformWidget::QZOVffTransformWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVFunctionWidgetBase(parent, flags),
      m_offsetValidator(new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC, 999)),
      m_factorValidator(new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC, 106))
{
}

QZOVffTransformFunction *QZOVffTransformWidget::function() const
{
    return m_functionObject ? m_function : nullptr;
}

void QZOVffTransformWidget::setFunction(QZOVffTransformFunction *f)
{
    if (function() && function() != f)
        connectFunction(false);
    m_function = f;
    m_functionObject = f ? f->editorFunction() : nullptr;
    connectFunction(true);
}

void QZOVffTransformWidget::connectFunction(bool on)
{
    QZOVffTransformFunction *f = function();
    if (!f)
        return;
    QZOVEditorFunction *tool = f->editorFunction();
    // Filling the panel from the tool must not echo back into the tool.
    const QSignalBlocker block(this);
    toggleConnection(tool, SIGNAL(matrixChanged(QTransform)), this, SLOT(setMatrix(QTransform)), on);
    toggleConnection(tool, SIGNAL(transformFlagsChanged(int)), this, SLOT(setFlags(int)), on);
    toggleConnection(tool, SIGNAL(executableChanged(int)), this, SLOT(enableExecute(int)), on);
    toggleConnection(this, SIGNAL(matrixChanged(QTransform)), tool, SLOT(setMatrix(QTransform)), on);
    toggleConnection(this, SIGNAL(flagsChanged(int)), tool, SLOT(setTransformFlags(int)), on);
    // The tool's choice may have changed since it was connected: a
    // disconnection drops both.
    const bool resets = f->resetsAfterTransform();
    toggleConnection(this, SIGNAL(executeFunction()), tool, SLOT(transformAndReset()), on && resets);
    toggleConnection(this, SIGNAL(executeFunction()), tool, SLOT(transform()), on && !resets);
    if (on) {
        setMatrix(f->transformMatrix());
        setFlags(f->transformFlags());
        enableExecute(tool->executableState());
    } else {
        setMatrix(QTransform());
        setFlags(0);
        enableExecute(0);
    }
}

void QZOVffTransformWidget::setMatrix(const QTransform &m)
{
    if (storeMatrix(m))
        emit matrixChanged(m_matrix);
}

void QZOVffTransformWidget::setFlags(int flags)
{
    if (storeFlags(flags))
        emit flagsChanged(m_flags);
}

void QZOVffTransformWidget::resetMatrix()
{
    setMatrix(QTransform());
}

void QZOVffTransformWidget::enableExecute(int state)
{
    updateExecuteButton(state);
}

void QZOVffTransformWidget::enableReset(bool on)
{
    updateResetButton(on);
}

bool QZOVffTransformWidget::storeMatrix(const QTransform &m)
{
    if (m == m_matrix)
        return false;
    m_matrix = m;
    displayMatrix();
    updateResetButton(!m_matrix.isIdentity());
    return true;
}

bool QZOVffTransformWidget::storeFlags(int flags)
{
    if (flags == m_flags)
        return false;
    m_flags = flags;
    displayFlags();
    return true;
}

namespace {

void showValue(QLineEdit *edit, const QZOVValidator *v, double value)
{
    const QSignalBlocker block(edit);
    edit->setText(v->doubleToText(value));
}

} // namespace

// --- shift ---------------------------------------------------------------------

QZOVffShiftWidget::QZOVffShiftWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffShiftWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffShiftWidget::resetMatrix);
    m_ui.m_reset_button->setEnabled(false);
    displayMatrix();
    displayOther();
}

void QZOVffShiftWidget::updateExecuteButton(int state)
{
    m_ui.m_exec_button->setEnabled(state != 0);
}

void QZOVffShiftWidget::updateResetButton(bool on)
{
    m_ui.m_reset_button->setEnabled(on);
}

void QZOVffShiftWidget::displayMatrix()
{
    showValue(m_ui.m_dx_edit, offsetValidator(), m_matrix.dx());
    showValue(m_ui.m_dy_edit, offsetValidator(), m_matrix.dy());
}

void QZOVffShiftWidget::displayOther()
{
    const QSignalBlocker bx(m_ui.m_dx_checkbox), by(m_ui.m_dy_checkbox);
    m_ui.m_dx_checkbox->setChecked(!(m_lockFlags & 1));
    m_ui.m_dx_edit->setEnabled(!(m_lockFlags & 1));
    m_ui.m_dy_checkbox->setChecked(!(m_lockFlags & 2));
    m_ui.m_dy_edit->setEnabled(!(m_lockFlags & 2));
    showValue(m_ui.m_arrow_edit, offsetValidator(), m_arrowBase);
    showValue(m_ui.m_pastex_edit, offsetValidator(), m_paste.dx);
    showValue(m_ui.m_pastey_edit, offsetValidator(), m_paste.dy);
}

void QZOVffShiftWidget::setOther(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste)
{
    if (arrowBase == m_arrowBase && lockFlags == m_lockFlags && paste.dx == m_paste.dx && paste.dy == m_paste.dy)
        return;
    m_arrowBase = arrowBase;
    m_lockFlags = lockFlags;
    m_paste = paste;
    displayOther();
    emit otherChanged(m_arrowBase, m_lockFlags, m_paste);
}

// --- scale ---------------------------------------------------------------------

QZOVffScaleWidget::QZOVffScaleWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffScaleWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffScaleWidget::resetMatrix);
    m_ui.m_reset_button->setEnabled(false);
    displayMatrix();
    displayFlags();
}

void QZOVffScaleWidget::updateExecuteButton(int state)
{
    m_ui.m_exec_button->setEnabled((state & 1) != 0);
    m_ui.m_curve_checkbox->setVisible((state & 2) != 0);
}

void QZOVffScaleWidget::updateResetButton(bool on)
{
    m_ui.m_reset_button->setEnabled(on);
}

void QZOVffScaleWidget::displayMatrix()
{
    showValue(m_ui.m_sx_edit, factorValidator(), m_matrix.m11());
    showValue(m_ui.m_sy_edit, factorValidator(), m_matrix.m22());
}

void QZOVffScaleWidget::displayFlags()
{
    // Bit 1 of the flags is the affine tool's curve stem control.
    const QSignalBlocker block(m_ui.m_curve_checkbox);
    m_ui.m_curve_checkbox->setChecked((m_flags & 2) != 0);
}

// --- rotate --------------------------------------------------------------------

QZOVffRotateWidget::QZOVffRotateWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffRotateWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffRotateWidget::resetMatrix);
    m_ui.m_reset_button->setEnabled(false);
    displayMatrix();
}

void QZOVffRotateWidget::updateExecuteButton(int state)
{
    m_ui.m_exec_button->setEnabled(state != 0);
}

void QZOVffRotateWidget::updateResetButton(bool on)
{
    m_ui.m_reset_button->setEnabled(on);
}

void QZOVffRotateWidget::displayMatrix()
{
    const double degrees = std::atan2(m_matrix.m12(), m_matrix.m11()) * 180.0 / M_PI;
    showValue(m_ui.m_angle_edit, factorValidator(), degrees);
}

// --- affine --------------------------------------------------------------------

QZOVffAffineWidget::QZOVffAffineWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffAffineWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffAffineWidget::resetMatrix);
    m_ui.m_reset_button->setEnabled(false);
    displayMatrix();
}

void QZOVffAffineWidget::updateExecuteButton(int state)
{
    m_ui.m_exec_button->setEnabled(state != 0);
}

void QZOVffAffineWidget::updateResetButton(bool on)
{
    m_ui.m_reset_button->setEnabled(on);
}

void QZOVffAffineWidget::displayMatrix()
{
    showValue(m_ui.m_m11_edit, factorValidator(), m_matrix.m11());
    showValue(m_ui.m_m12_edit, factorValidator(), m_matrix.m12());
    showValue(m_ui.m_m21_edit, factorValidator(), m_matrix.m21());
    showValue(m_ui.m_m22_edit, factorValidator(), m_matrix.m22());
    showValue(m_ui.m_dx_edit, offsetValidator(), m_matrix.dx());
    showValue(m_ui.m_dy_edit, offsetValidator(), m_matrix.dy());
}
