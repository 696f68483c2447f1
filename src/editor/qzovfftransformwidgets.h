#pragma once
// The panels of the shift, scale, rotate and affine-transformation tools:
// a base that keeps the tool's matrix and option flags and talks with the
// tool through signals that fire only on a change, and four panels that
// decide which controls the tool's state enables.
#include "qzovff.h"
#include "qzovffaffinesetupform.h"
#include "qzovffrotatesetupform.h"
#include "qzovffscalesetupform.h"
#include "qzovffshiftsetupform.h"
#include "qzovfunctionwidget.h"

#include <QMetaType>
#include <QPointer>
#include <QTransform>

class QZOVEditorFunction;
class QZOVValidator;

// What a transform panel needs of its tool. The transform tools are built
// over the panels, so a panel knows its tool through this side alone; their
// base implements it. The function object carries the signals
// matrixChanged(QTransform), transformFlagsChanged(int) and
// executableChanged(int), and the slots setMatrix(QTransform),
// setTransformFlags(int), transform() and transformAndReset().
class QZOVffTransformFunction
{
public:
    virtual QZOVEditorFunction *editorFunction() = 0;
    virtual QTransform transformMatrix() const = 0;
    virtual int transformFlags() const = 0;
    // Whether the panel's Execute runs transformAndReset() or transform().
    virtual bool resetsAfterTransform() const = 0;
    // Matrices between the editor scene and glyph units, and scene matrices
    // about the centre of the selection; a tool without a glyph converts
    // nothing and turns about the origin.
    virtual QTransform toCharacterMatrix(const QTransform &scene) const { return scene; }
    virtual QTransform toSceneMatrix(const QTransform &glyph) const { return glyph; }
    virtual QTransform scaleMatrix(double fx, double fy) const { return QTransform::fromScale(fx, fy); }
    virtual QTransform rotationMatrix(double degrees) const
    {
        QTransform r;
        r.rotate(degrees);
        return r;
    }

protected:
    ~QZOVffTransformFunction() = default;
};

// The angle in degrees of a rotation in glyph units, in the sense in which
// it was typed: a typed angle is a scene rotation, so the angle is read in
// the scene; 0 for a matrix that is not a rotation.
double typedRotationAngle(const QTransform &glyph, const QZOVffTransformFunction *f);

struct QZOVffShiftPasteParameter {
    double dx, dy;
};
Q_DECLARE_METATYPE(QZOVffShiftPasteParameter)

class QZOVffTransformWidget : public QZOVFunctionWidgetBase, public QZOVff
{
    Q_OBJECT
public:
    explicit QZOVffTransformWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    const QTransform &matrix() const { return m_matrix; }
    int flags() const { return m_flags; }
    QZOVffTransformFunction *function() const;
    // Disconnects the tool held before, then connects this one.
    void setFunction(QZOVffTransformFunction *f);
    // Offsets as whole numbers, factors with six significant digits.
    QZOVValidator *offsetValidator() const { return m_offsetValidator; }
    QZOVValidator *factorValidator() const { return m_factorValidator; }

public slots:
    void connectFunction(bool on);
    void setMatrix(const QTransform &m);
    void setFlags(int flags);
    void resetMatrix();
    void enableExecute(int state);
    void enableReset(bool on);

signals:
    void matrixChanged(const QTransform &m);
    void flagsChanged(int flags);

protected:
    virtual bool storeMatrix(const QTransform &m);
    virtual bool storeFlags(int flags);
    virtual void updateExecuteButton(int state) {}
    virtual void updateResetButton(bool on) {}
    virtual void displayMatrix() {}
    virtual void displayFlags() {}

    QTransform m_matrix;
    int m_flags = 0;

private:
    QZOVValidator *m_offsetValidator;
    QZOVValidator *m_factorValidator;
    QZOVffTransformFunction *m_function = nullptr;
    // Guards m_function: a tool gone before its panel counts as none.
    QPointer<QObject> m_functionObject;
};

class QZOVffShiftWidget : public QZOVffTransformWidget
{
    Q_OBJECT
public:
    explicit QZOVffShiftWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    Ui::QZOVffShiftSetup *ui() { return &m_ui; }
    int arrowShiftBase() const { return m_arrowBase; }
    int lockFlags() const { return m_lockFlags; }
    const QZOVffShiftPasteParameter &pasteOffsets() const { return m_paste; }
    // Stores and shows the three values; true when any of them changed.
    bool setOtherValues(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste);

public slots:
    void setOther(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste);
    void updateDX();
    void updateDY();
    void updateOther();

signals:
    void otherChanged(int arrowBase, int lockFlags, const QZOVffShiftPasteParameter &paste);

protected:
    void updateExecuteButton(int state) override;
    void updateResetButton(bool on) override;
    void displayMatrix() override;

private:
    void displayOther();
    // A field's offset read back, the current value kept when the text
    // cannot be read or shows that value.
    void updateOffset(QLineEdit *edit, bool x);

    Ui::QZOVffShiftSetup m_ui;
    QZOVValidator *m_arrowBaseValidator;
    QZOVValidator *m_pasteValidator;
    int m_arrowBase = 1;
    int m_lockFlags = 0;
    QZOVffShiftPasteParameter m_paste{3000.0, 1500.0};
};

class QZOVffScaleWidget : public QZOVffTransformWidget
{
    Q_OBJECT
public:
    explicit QZOVffScaleWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    Ui::QZOVffScaleSetup *ui() { return &m_ui; }

public slots:
    void updateFX();
    void updateFY();
    void updateDX();
    void updateDY();
    void updateFlags();

protected:
    void updateExecuteButton(int state) override;
    void updateResetButton(bool on) override;
    void displayMatrix() override;
    void displayFlags() override;

private:
    // A factor typed into the panel scales about the selection's centre.
    void setFactors(double fx, double fy);
    void setShift(double dx, double dy);

    Ui::QZOVffScaleSetup m_ui;
};

class QZOVffRotateWidget : public QZOVffTransformWidget
{
    Q_OBJECT
public:
    explicit QZOVffRotateWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    Ui::QZOVffRotateSetup *ui() { return &m_ui; }
    double angle() const { return m_angle; }

public slots:
    void updateAngle();

protected:
    void updateExecuteButton(int state) override;
    void updateResetButton(bool on) override;
    void displayMatrix() override;

private:
    Ui::QZOVffRotateSetup m_ui;
    // Two decimals, in fixed notation.
    QZOVValidator *m_angleValidator;
    double m_angle = 0;
};

class QZOVffAffineWidget : public QZOVffTransformWidget
{
    Q_OBJECT
public:
    explicit QZOVffAffineWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    Ui::QZOVffAffineSetup *ui() { return &m_ui; }

public slots:
    void updateM11();
    void updateM21();
    void updateM22();
    void updateM12();
    void updateDX();
    void updateDY();

protected:
    void updateExecuteButton(int state) override;
    void updateResetButton(bool on) override;
    void displayMatrix() override;

private:
    // Entries 0 to 5: m11, m12, m21, m22, dx, dy, taken as typed.
    void updateEntry(QLineEdit *edit, int entry);

    Ui::QZOVffAffineSetup m_ui;
};
