/*
 * Declares one class for each tool panel, binding a generated form to a parameter type through the
 * template QZOVParameterWidget. A record comes in by the setParameter slot, which hands it to the
 * template, and goes out by emitParameterChanged, which emits the class's own parameterChanged. In
 * between, readForm and writeForm translate between the record and the widgets. Signals and slots
 * are repeated in each class because moc does not support Q_OBJECT in class templates.
 */
#pragma once
// The panels of the tools whose parameter is a mode or a few numbers:
// crop, mirror and fold, the three disconnectors, construction, stem
// adjustment, adjustment to guidelines and italization. Values a panel does
// not show are kept and handed back unchanged.
#include "qzovfunctionwidget.h"
#include "qzovtoolparameters.h"
#include "ui_qzovcropsetup.h"
#include "ui_qzovffconstructsetup.h"
#include "ui_qzovffidisconsetup.h"
#include "ui_qzovffitalicsetup.h"
#include "ui_qzovfftdisconsetup.h"
#include "ui_qzovffxdisconsetup.h"
#include "ui_qzovfoldsetup.h"
#include "ui_qzovgladjustsetup.h"
#include "ui_qzovstemadjustsetup.h"

#include <QButtonGroup>

class QZOVPanelValidator;
class QZOVValidator;

class QZOVCropParamWidget : public QZOVParameterWidget<Ui::QZOVCropSetup, CropParam>
{
    Q_OBJECT
public:
    explicit QZOVCropParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(CropParam p);

public slots:
    // The qualified call is needed here and in the other panels: this slot hides the template's
    // method, and an unqualified call would recurse.
    void setParameter(const CropParam &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const CropParam &p) override { emit parameterChanged(p); }
    void readForm(CropParam &p) override;
    void writeForm(const CropParam &p) override;

private:
    // Set by writeForm; until then it is the null rectangle of a default QRectF.
    QRectF m_rect;
};

// The record is the id of the checked button, 1 to 11, or -1 when none is checked.
class QZOVffFoldParamWidget : public QZOVParameterWidget<Ui::QZOVFoldSetup, int>
{
    Q_OBJECT
public:
    explicit QZOVffFoldParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QButtonGroup *group() { return &m_group; }

signals:
    void parameterChanged(FoldParam p);

public slots:
    void setParameter(const FoldParam &p) { QZOVParameterWidget::setParameter(p); }

protected:
    // The template works on int, while the signal and the slot use FoldParam, so the two types
    // must convert to each other in both directions.
    void emitParameterChanged(const int &p) override { emit parameterChanged(p); }
    void readForm(int &p) override;
    void writeForm(const int &p) override;

private:
    // A button group does not own its buttons. As a member it is destroyed before the base class
    // deletes the child widgets.
    QButtonGroup m_group;
};

class QZOVffIDisconParamWidget : public QZOVParameterWidget<Ui::QZOVffIDisconSetup, idisconnector_parameter>
{
    Q_OBJECT
public:
    explicit QZOVffIDisconParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(idisconnector_parameter p);

public slots:
    void setParameter(const idisconnector_parameter &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const idisconnector_parameter &p) override { emit parameterChanged(p); }
    void readForm(idisconnector_parameter &p) override;
    void writeForm(const idisconnector_parameter &p) override;

private:
    // Checks the typing and also converts the overlap in both directions. The constructor sets it
    // before any form is read.
    QZOVValidator *m_validator = nullptr;
    // The two points of the record last written, without a widget of their own.
    float m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

class QZOVffTDisconParamWidget : public QZOVParameterWidget<Ui::QZOVffTDisconSetup, tdisconnector_parameter>
{
    Q_OBJECT
public:
    explicit QZOVffTDisconParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(tdisconnector_parameter p);

public slots:
    void setParameter(const tdisconnector_parameter &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const tdisconnector_parameter &p) override { emit parameterChanged(p); }
    void readForm(tdisconnector_parameter &p) override;
    void writeForm(const tdisconnector_parameter &p) override;

private:
    QZOVValidator *m_validator = nullptr;
    // The single point of the record last written.
    float m_x = 0, m_y = 0;
};

// The overlap edit is hidden in this panel, so nothing on the form changes the record. The
// constructor connects only the Execute button, and parameterChanged has no trigger among the
// widgets.
class QZOVffXDisconParamWidget : public QZOVParameterWidget<Ui::QZOVffXDisconSetup, midpoint>
{
    Q_OBJECT
public:
    explicit QZOVffXDisconParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(midpoint p);

public slots:
    void setParameter(const midpoint &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const midpoint &p) override { emit parameterChanged(p); }
    void readForm(midpoint &p) override;
    void writeForm(const midpoint &p) override;

private:
    midpoint m_point;
};

// The shape and the polygon and star numbers come from the form, and a change to one of them is
// told. The coordinates and the constrained flag only pass through.
class QZOVffConstructParamWidget : public QZOVParameterWidget<Ui::QZOVffConstructSetup, ConstructParam>
{
    Q_OBJECT
public:
    explicit QZOVffConstructParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QButtonGroup *group() const { return m_group; }

signals:
    void parameterChanged(ConstructParam p);

public slots:
    void setParameter(const ConstructParam &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const ConstructParam &p) override { emit parameterChanged(p); }
    void readForm(ConstructParam &p) override;
    void writeForm(const ConstructParam &p) override;

private:
    QZOVPanelValidator *m_validator = nullptr;
    QButtonGroup *m_group = nullptr;
    // The last record written; the constructor gives it a defined start.
    ConstructParam m_kept;
};

// Five edits serve three types: 0 relative, 1 absolute and 2 fixed. The form shows the values of
// one type at a time, and m_stored holds the full record from which the others are brought back
// when the type changes.
class QZOVStemAdjustParamWidget : public QZOVParameterWidget<Ui::QZOVStemAdjustSetup, StemAdjustParam>
{
    Q_OBJECT
public:
    explicit QZOVStemAdjustParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Defined in the source file because QZOVPanelValidator is only declared here, and the
    // conversion to its base class needs the full definition.
    QZOVValidator *validator() const;

signals:
    void parameterChanged(StemAdjustParam p);

public slots:
    void setParameter(const StemAdjustParam &p) { QZOVParameterWidget::setParameter(p); }
    void onTypeChanged();
    void onValueChanged();

protected:
    void emitParameterChanged(const StemAdjustParam &p) override { emit parameterChanged(p); }
    void readForm(StemAdjustParam &p) override;
    void writeForm(const StemAdjustParam &p) override;

private:
    int checkedType() const;
    QLineEdit *edit(int n) const;

    QZOVPanelValidator *m_validator = nullptr;
    // After the constructor has cleared it, only writeForm changes it, so a typed value gets here
    // through onValueChanged.
    StemAdjustParam m_stored;
};

// The four mode buttons are radio buttons in spite of their names. The mode is 1 to 4 for the
// checked one and 0 for none, a state that writeForm can also show.
class QZOVGlAdjustParamWidget : public QZOVParameterWidget<Ui::QZOVGlAdjustSetup, ZovGlAdjustParam>
{
    Q_OBJECT
public:
    explicit QZOVGlAdjustParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(ZovGlAdjustParam p);

public slots:
    void setParameter(const ZovGlAdjustParam &p) { QZOVParameterWidget::setParameter(p); }

protected:
    void emitParameterChanged(const ZovGlAdjustParam &p) override { emit parameterChanged(p); }
    void readForm(ZovGlAdjustParam &p) override;
    void writeForm(const ZovGlAdjustParam &p) override;

private:
    // The base for readForm, which replaces only the mode and the font line flag.
    ZovGlAdjustParam m_stored;
};

// The parameter is a bare double and has no member here: the text of the edit is the only place
// that holds it, so an angle comes back with the precision of its text.
class QZOVffItalicParamWidget : public QZOVParameterWidget<Ui::QZOVffItalicSetup, double>
{
    Q_OBJECT
public:
    explicit QZOVffItalicParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

signals:
    void parameterChanged(double angle);

public slots:
    void setParameter(const double &angle) { QZOVParameterWidget::setParameter(angle); }

protected:
    void emitParameterChanged(const double &angle) override { emit parameterChanged(angle); }
    void readForm(double &angle) override;
    void writeForm(const double &angle) override;
};
