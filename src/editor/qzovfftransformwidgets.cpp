/*
 * Shows a tool's transformation matrix and option flags in a panel and turns finished edits into a
 * new matrix. A panel reads a field, builds a whole QTransform and hands it to setMatrix, which
 * stores, redisplays and signals it only when it differs. The tool's own changes enter by the same
 * slot, so a value sent back and forth stops once the panel finds it equal. Edits reach the tool
 * only after connectFunction has linked the two. The fields show rounded text, while m_matrix
 * keeps full precision and supplies the value of a field left alone.
 */
#include "qzovfftransformwidgets.h"

#include "qzoveditor.h"
#include "qzovhelpers.h"
#include "qzovvalidator.h"

#include <QSignalBlocker>

#include <algorithm>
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

// The old tool is disconnected while m_function still names it, because connectFunction works on
// function(). Passing null therefore cuts the old tool off and clears the matrix and flags, and
// the final connectFunction(true) returns at once. A tool already destroyed reads as null here; Qt
// has dropped its connections itself.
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
    // These connections are matched by signature text, so a renamed signal or slot still compiles
    // and fails only at run time.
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
    // The tool's values win over whatever the panel held. On disconnection the panel falls back to
    // the identity, no flags and state 0, while the tool keeps its values because the links are
    // cut and the panel's signals blocked.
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

// Typed values, Reset and the tool all come in here. The signal goes out only after storeMatrix
// has reported a change, which ends the round trip from panel to tool and back.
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

namespace {

// Equal within a relative 1e-12 of the smaller magnitude.
bool fuzzyEqual(double a, double b)
{
    // "Not a number" equals itself here, so that its echo stops.
    return a == b || (std::isnan(a) && std::isnan(b))
           || std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
}

// Compares the affine entries. The tolerance is relative, so 1000 and 1000.0000000001 are equal
// (difference about 1e-10, limit 1e-9), while 0 equals only 0, because the smaller magnitude makes
// the limit 0.
bool fuzzyEqual(const QTransform &a, const QTransform &b)
{
    return fuzzyEqual(a.m11(), b.m11()) && fuzzyEqual(a.m12(), b.m12()) && fuzzyEqual(a.m21(), b.m21())
           && fuzzyEqual(a.m22(), b.m22()) && fuzzyEqual(a.dx(), b.dx()) && fuzzyEqual(a.dy(), b.dy());
}

// The tolerance is absolute here, since a relative one leaves no leeway around the entries that
// should be 0. An offset of 1e-13 left by rounding still counts as identity.
bool nearIdentity(const QTransform &m)
{
    auto near = [](double v, double to) { return std::fabs(v - to) <= 1e-12; };
    return near(m.m11(), 1) && near(m.m22(), 1) && near(m.m12(), 0) && near(m.m21(), 0) && near(m.dx(), 0)
           && near(m.dy(), 0);
}

} // namespace

// The matrix is stored before the display calls because the panels' displayMatrix overrides read
// m_matrix. An equal matrix returns false without rewriting the fields.
bool QZOVffTransformWidget::storeMatrix(const QTransform &m)
{
    if (fuzzyEqual(m, m_matrix))
        return false;
    m_matrix = m;
    displayMatrix();
    updateResetButton(!nearIdentity(m_matrix));
    return true;
}

// The result lies between -180 and 180, so a rotation typed as 270 reads back as -90. A rotation
// has m11 = cos and m12 = sin: for 30 degrees, atan2(0.5, 0.866) is 0.5236, and the factor 180/pi
// makes it 30. transformRotation serves only as the test; its angle is that of the glyph matrix,
// not of the scene.
double typedRotationAngle(const QTransform &glyph, const QZOVffTransformFunction *f)
{
    double angle = 0, cx = 0, cy = 0;
    if (!transformRotation(glyph, angle, cx, cy))
        return 0;
    const QTransform scene = f ? f->toSceneMatrix(glyph) : glyph;
    return std::atan2(scene.m12(), scene.m11()) * 57.29577951308232;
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
    // Only the text is rounded; the caller's value stays exact. Blocking the field's signals keeps
    // setText from looking like an edit.
    const QSignalBlocker block(edit);
    edit->setText(v->doubleToText(value));
}

// A finished field: an unreadable text, or one that shows like the current
// value, keeps the current value unrounded.
double readValue(const QLineEdit *edit, const QZOVValidator *v, double current)
{
    return v->textToDoubleDefault(edit->text(), current);
}

} // namespace

// --- shift ---------------------------------------------------------------------

namespace {

// m11 and m22 at 1, m12 and m21 at 0: the matrix only moves.
bool shiftWidgetMovesOnly(const QTransform &m)
{
    return std::fabs(m.m11() - 1) <= 1e-8 && std::fabs(m.m22() - 1) <= 1e-8 && m.m12() == 0 && m.m21() == 0;
}

} // namespace

QZOVffShiftWidget::QZOVffShiftWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVffTransformWidget(parent, flags),
      m_arrowBaseValidator(new QZOVValidator(this, QZOVValidator::VT_BYTE, QZOVValidator::MODE_DEC, 0)),
      m_pasteValidator(new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC, 0))
{
    m_ui.setupUi(this);
    m_ui.m_dx_edit->setValidator(offsetValidator());
    m_ui.m_dy_edit->setValidator(offsetValidator());
    m_ui.m_arrowbase_edit->setValidator(m_arrowBaseValidator);
    m_ui.m_shiftpastex_edit->setValidator(m_pasteValidator);
    m_ui.m_shiftpastey_edit->setValidator(m_pasteValidator);
    m_ui.m_reset_button->setEnabled(false);
    m_ui.m_exec_button->setEnabled(false);
    connect(m_ui.m_dx_edit, &QLineEdit::editingFinished, this, &QZOVffShiftWidget::updateDX);
    connect(m_ui.m_dy_edit, &QLineEdit::editingFinished, this, &QZOVffShiftWidget::updateDY);
    connect(m_ui.m_dx_checkbox, &QCheckBox::clicked, this, &QZOVffShiftWidget::updateOther);
    connect(m_ui.m_dy_checkbox, &QCheckBox::clicked, this, &QZOVffShiftWidget::updateOther);
    for (QLineEdit *e : {m_ui.m_arrowbase_edit, m_ui.m_shiftpastex_edit, m_ui.m_shiftpastey_edit})
        connect(e, &QLineEdit::editingFinished, this, &QZOVffShiftWidget::updateOther);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffShiftWidget::resetMatrix);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffShiftWidget::executeFunction);
    // Called here because the base constructor cannot reach a panel's overrides. The fields start
    // from the member defaults: identity, arrow base 1, paste offsets 3000 and 1500.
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

// Replaces one offset of a pure shift and keeps the other: from (10, 20), typing 15 for x gives
// (15, 20). A matrix that also scales or turns gives way to a pure shift with 0 on the other axis,
// so the same edit with m11 = 2 gives (15, 0). In that case even an unchanged value is applied,
// since the rest of the matrix must change.
void QZOVffShiftWidget::updateOffset(QLineEdit *edit, bool x)
{
    const bool shift = shiftWidgetMovesOnly(m_matrix);
    const double current = x ? m_matrix.dx() : m_matrix.dy();
    const double value = offsetValidator()->textToDoubleDefault(edit->text(), current);
    if (shift && value == current) {
        // A text that cannot be read shows the value again.
        displayMatrix();
        return;
    }
    // The other offset stays only when the matrix moves and nothing else.
    const double other = shift ? (x ? m_matrix.dy() : m_matrix.dx()) : 0.0;
    setMatrix(x ? QTransform::fromTranslate(value, other) : QTransform::fromTranslate(other, value));
}

void QZOVffShiftWidget::updateDX()
{
    updateOffset(m_ui.m_dx_edit, true);
}

void QZOVffShiftWidget::updateDY()
{
    updateOffset(m_ui.m_dy_edit, false);
}

// Flag value 1 locks x and 2 locks y. A checked box means a free axis, hence the negations.
void QZOVffShiftWidget::displayOther()
{
    const QSignalBlocker bx(m_ui.m_dx_checkbox), by(m_ui.m_dy_checkbox);
    m_ui.m_dx_checkbox->setChecked(!(m_lockFlags & 1));
    m_ui.m_dx_edit->setEnabled(!(m_lockFlags & 1));
    m_ui.m_dy_checkbox->setChecked(!(m_lockFlags & 2));
    m_ui.m_dy_edit->setEnabled(!(m_lockFlags & 2));
    {
        const QSignalBlocker block(m_ui.m_arrowbase_edit);
        m_ui.m_arrowbase_edit->setText(QString::number(m_arrowBase));
    }
    showValue(m_ui.m_shiftpastex_edit, m_pasteValidator, m_paste.dx);
    showValue(m_ui.m_shiftpastey_edit, m_pasteValidator, m_paste.dy);
}

void QZOVffShiftWidget::updateOther()
{
    QTransform m = m_matrix;
    bool ok = false;
    int arrowBase = m_arrowBaseValidator->textToInt(m_ui.m_arrowbase_edit->text(), &ok);
    if (!ok)
        arrowBase = m_arrowBase;
    // At most one axis ends up locked: unchecking the second box checks
    // the first again.
    const QObject *from = sender();
    const bool xOn = m_ui.m_dx_checkbox->isChecked(), yOn = m_ui.m_dy_checkbox->isChecked();
    // Example: x is locked and the user unchecks y. Both boxes now read off and the sender is the
    // y box, so the first test fails and the second sets flags to 2; displayOther then checks x
    // again.
    int flags = 0;
    if (!xOn && (yOn || from == m_ui.m_dx_checkbox))
        flags |= 1;
    if (!yOn && (xOn || from == m_ui.m_dy_checkbox))
        flags |= 2;
    // A locked axis loses its offset.
    if (flags & 1)
        m.translate(-m.dx(), 0);
    if (flags & 2)
        m.translate(0, -m.dy());
    QZOVffShiftPasteParameter paste{m_pasteValidator->textToDouble(m_ui.m_shiftpastex_edit->text()),
                                    m_pasteValidator->textToDouble(m_ui.m_shiftpastey_edit->text())};
    // otherChanged goes out before matrixChanged, so a listener knows the new locks when the
    // cleared offset arrives.
    setOther(arrowBase, flags, paste);
    setMatrix(m);
}

// Fills the panel without a signal of its own; setOther is the variant that announces the change.
bool QZOVffShiftWidget::setOtherValues(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste)
{
    if (arrowBase == m_arrowBase && lockFlags == m_lockFlags && paste.dx == m_paste.dx && paste.dy == m_paste.dy)
        return false;
    m_arrowBase = arrowBase;
    m_lockFlags = lockFlags;
    m_paste = paste;
    displayOther();
    return true;
}

void QZOVffShiftWidget::setOther(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste)
{
    if (setOtherValues(arrowBase, lockFlags, paste))
        emit otherChanged(m_arrowBase, m_lockFlags, m_paste);
}

// --- scale ---------------------------------------------------------------------

QZOVffScaleWidget::QZOVffScaleWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    m_ui.m_fx_edit->setValidator(factorValidator());
    m_ui.m_fy_edit->setValidator(factorValidator());
    m_ui.m_dx_edit->setValidator(offsetValidator());
    m_ui.m_dy_edit->setValidator(offsetValidator());
    m_ui.m_reset_button->setEnabled(false);
    m_ui.m_exec_button->setEnabled(false);
    connect(m_ui.m_fx_edit, &QLineEdit::editingFinished, this, &QZOVffScaleWidget::updateFX);
    connect(m_ui.m_fy_edit, &QLineEdit::editingFinished, this, &QZOVffScaleWidget::updateFY);
    connect(m_ui.m_dx_edit, &QLineEdit::editingFinished, this, &QZOVffScaleWidget::updateDX);
    connect(m_ui.m_dy_edit, &QLineEdit::editingFinished, this, &QZOVffScaleWidget::updateDY);
    connect(m_ui.m_curve_checkbox, &QCheckBox::clicked, this, &QZOVffScaleWidget::updateFlags);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffScaleWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffScaleWidget::resetMatrix);
    displayMatrix();
    displayFlags();
}

// The state is a set of bits here, where the other panels only ask whether it is nonzero: 1
// enables Execute and 2 shows the curve checkbox. State 2 alone shows the box with Execute
// disabled.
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
    showValue(m_ui.m_fx_edit, factorValidator(), m_matrix.m11());
    showValue(m_ui.m_fy_edit, factorValidator(), m_matrix.m22());
    showValue(m_ui.m_dx_edit, offsetValidator(), m_matrix.dx());
    showValue(m_ui.m_dy_edit, offsetValidator(), m_matrix.dy());
}

void QZOVffScaleWidget::displayFlags()
{
    // Flag value 4 is the intelligent scaling's curve stem control.
    const QSignalBlocker block(m_ui.m_curve_checkbox);
    m_ui.m_curve_checkbox->setChecked((m_flags & 4) != 0);
}

// The tool's scaleMatrix is a scene matrix, so toCharacterMatrix must turn it into glyph units
// before it is compared with m_matrix or stored. The offsets are recomputed, not kept: a scale by
// 2 about x = 100 has dx = 100 - 2 * 100 = -100. Without a tool the scale is about the origin and
// both offsets become 0.
void QZOVffScaleWidget::setFactors(double fx, double fy)
{
    QZOVffTransformFunction *f = function();
    const QTransform m = f ? f->toCharacterMatrix(f->scaleMatrix(fx, fy)) : QTransform::fromScale(fx, fy);
    if (m != m_matrix)
        setMatrix(m);
}

// The other factor comes from m_matrix and not from its field, whose text may be rounded.
void QZOVffScaleWidget::updateFX()
{
    setFactors(readValue(m_ui.m_fx_edit, factorValidator(), m_matrix.m11()), m_matrix.m22());
}

void QZOVffScaleWidget::updateFY()
{
    setFactors(m_matrix.m11(), readValue(m_ui.m_fy_edit, factorValidator(), m_matrix.m22()));
}

// Keeps the factors and replaces the offsets: factors 2 and 3 with the offset going from (10, 20)
// to (15, 20) give QTransform(2, 0, 0, 3, 15, 20). A matrix that is not a scale with a shift is
// rebuilt even when the offsets agree, which sets m12 and m21 to 0.
void QZOVffScaleWidget::setShift(double dx, double dy)
{
    double fx = 1, fy = 1, sx = 0, sy = 0;
    const bool scaleShift = transformScaleShift(m_matrix, fx, fy, sx, sy);
    if (!scaleShift || sx != dx || sy != dy)
        setMatrix(QTransform(fx, 0, 0, fy, dx, dy));
}

void QZOVffScaleWidget::updateDX()
{
    double fx, fy, dx, dy;
    transformScaleShift(m_matrix, fx, fy, dx, dy);
    setShift(readValue(m_ui.m_dx_edit, offsetValidator(), m_matrix.dx()), dy);
}

void QZOVffScaleWidget::updateDY()
{
    double fx, fy, dx, dy;
    transformScaleShift(m_matrix, fx, fy, dx, dy);
    setShift(dx, readValue(m_ui.m_dy_edit, offsetValidator(), m_matrix.dy()));
}

// Changes only the bit of value 4 and keeps the others: flags 3 become 7 when checked and 3 again
// when unchecked.
void QZOVffScaleWidget::updateFlags()
{
    setFlags(m_ui.m_curve_checkbox->isChecked() ? (m_flags | 4) : (m_flags & ~4));
}

// --- rotate --------------------------------------------------------------------

QZOVffRotateWidget::QZOVffRotateWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVffTransformWidget(parent, flags),
      m_angleValidator(new QZOVValidator(this, QZOVValidator::VT_DOUBLE, QZOVValidator::MODE_DEC, 2))
{
    m_ui.setupUi(this);
    m_ui.m_angle_edit->setValidator(m_angleValidator);
    m_ui.m_reset_button->setEnabled(false);
    m_ui.m_exec_button->setEnabled(false);
    connect(m_ui.m_angle_edit, &QLineEdit::editingFinished, this, &QZOVffRotateWidget::updateAngle);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffRotateWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffRotateWidget::resetMatrix);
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
    // Shown in the sense in which it was typed; a typed angle that shows
    // the same stays as typed.
    const double a = typedRotationAngle(m_matrix, function());
    // Compared as text because an angle read back from cosine and sine carries rounding errors. A
    // typed 12.3456 and its read-back value both show as 12.35, so m_angle stays 12.3456; after a
    // reset the text differs and m_angle becomes 0.
    if (m_angleValidator->doubleToText(a) != m_angleValidator->doubleToText(m_angle))
        m_angle = a;
    showValue(m_ui.m_angle_edit, m_angleValidator, m_angle);
}

void QZOVffRotateWidget::updateAngle()
{
    // m_angle must be set before setMatrix, because the redisplay that follows compares the new
    // matrix's angle with it.
    m_angle = readValue(m_ui.m_angle_edit, m_angleValidator, m_angle);
    QZOVffTransformFunction *f = function();
    QTransform r;
    r.rotate(m_angle);
    // The matrix is rebuilt even for an unchanged angle, so a selection centre that has moved
    // since can still give new offsets.
    const QTransform m = f ? f->toCharacterMatrix(f->rotationMatrix(m_angle)) : r;
    if (m != m_matrix)
        setMatrix(m);
}

// --- affine --------------------------------------------------------------------

QZOVffAffineWidget::QZOVffAffineWidget(QWidget *parent, Qt::WindowFlags flags) : QZOVffTransformWidget(parent, flags)
{
    m_ui.setupUi(this);
    for (QLineEdit *e : {m_ui.m_m11_edit, m_ui.m_m21_edit, m_ui.m_m22_edit, m_ui.m_m12_edit})
        e->setValidator(factorValidator());
    m_ui.m_dx_edit->setValidator(offsetValidator());
    m_ui.m_dy_edit->setValidator(offsetValidator());
    m_ui.m_reset_button->setEnabled(false);
    m_ui.m_exec_button->setEnabled(false);
    connect(m_ui.m_m11_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateM11);
    connect(m_ui.m_m21_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateM21);
    connect(m_ui.m_m22_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateM22);
    connect(m_ui.m_m12_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateM12);
    connect(m_ui.m_dx_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateDX);
    connect(m_ui.m_dy_edit, &QLineEdit::editingFinished, this, &QZOVffAffineWidget::updateDY);
    connect(m_ui.m_exec_button, &QPushButton::clicked, this, &QZOVffAffineWidget::executeFunction);
    connect(m_ui.m_reset_button, &QPushButton::clicked, this, &QZOVffAffineWidget::resetMatrix);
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

// The matrix is unpacked, one entry replaced and the whole rebuilt, so the other five keep their
// full precision. From the identity, 0.5 typed for entry 2 gives QTransform(1, 0, 0.5, 1, 0, 0).
// Unlike typed factors and angles, an entry goes in without a conversion by the tool.
void QZOVffAffineWidget::updateEntry(QLineEdit *edit, int entry)
{
    double e[6] = {m_matrix.m11(), m_matrix.m12(), m_matrix.m21(), m_matrix.m22(), m_matrix.dx(), m_matrix.dy()};
    const QZOVValidator *v = entry < 4 ? factorValidator() : offsetValidator();
    const double value = readValue(edit, v, e[entry]);
    if (value == e[entry])
        return;
    e[entry] = value;
    // The array follows the constructor's argument order, and the entry numbers passed by the
    // slots below depend on it.
    setMatrix(QTransform(e[0], e[1], e[2], e[3], e[4], e[5]));
}

void QZOVffAffineWidget::updateM11()
{
    updateEntry(m_ui.m_m11_edit, 0);
}

void QZOVffAffineWidget::updateM12()
{
    updateEntry(m_ui.m_m12_edit, 1);
}

void QZOVffAffineWidget::updateM21()
{
    updateEntry(m_ui.m_m21_edit, 2);
}

void QZOVffAffineWidget::updateM22()
{
    updateEntry(m_ui.m_m22_edit, 3);
}

void QZOVffAffineWidget::updateDX()
{
    updateEntry(m_ui.m_dx_edit, 4);
}

void QZOVffAffineWidget::updateDY()
{
    updateEntry(m_ui.m_dy_edit, 5);
}
