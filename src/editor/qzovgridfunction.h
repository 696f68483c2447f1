#pragma once
// The "Grid" tool: a line grid over the glyph, defined by line distances in
// font units or by lines per em, kept in the glyph's guideline set and in
// the settings in units of an em of 15000.
#include "griddisplayform.h"
#include "qzovffchartooltemplates.h"

#include <QMetaType>
#include <cstdint>

class QZOVValidator;

struct grid_data {
    int32_t mode; // 1 line distances, 2 lines per em
    int32_t xdist;
    int32_t ydist;
    int32_t xnum;
    int32_t ynum;
    int32_t origin; // 1 on the left side bearing, 2 on xmin
    int32_t emOnly;

    static grid_data defaults() { return {2, 0, 0, 10, 10, 1, 0}; }
    // The distances from an em of a to one of b (0 counts as 15000),
    // rounded half away from zero.
    grid_data &convert(double a, double b);
    // This stored record (em 15000) brought up to date with the current
    // one at em e, keeping a stored distance the user has not changed.
    void merge(const grid_data &current, double e);
    // Settings flags: bit 0 mode 2, bit 1 origin 2, bit 2 emOnly.
    int flags() const;
};
static_assert(sizeof(grid_data) == 28);
Q_DECLARE_METATYPE(grid_data)

class GridParamWidget : public QZOVParameterWidget<Ui::GridDisplay, grid_data>
{
    Q_OBJECT
public:
    explicit GridParamWidget(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
    void setParameter(const grid_data &p) { QZOVParameterWidget::setParameter(p); }

signals:
    void parameterChanged(const grid_data &p);

protected:
    void emitParameterChanged(const grid_data &p) override { emit parameterChanged(p); }
    void readForm(grid_data &p) override;
    void writeForm(const grid_data &p) override;

private:
    QZOVValidator *m_validator;
};

class GridFunction : public QZOVffFuncCharParDockTool<grid_data, GridParamWidget>
{
    Q_OBJECT
public:
    GridFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent = nullptr);

    int parameterState() override;
    void exchangeSettings(bool write) override;
    void emSizeChanged(double oldEm, double newEm) override;
    const grid_data &storedParameter() const { return m_stored; }
    // The grid that execute last put into the glyph, in the current units.
    const grid_data &executedParameter() const { return m_executed; }

public slots:
    void execute() override;
    // Back to the grid last executed: what the glyph shows.
    void cancel() override;
    void setParameter(const grid_data &p) { QZOVffFuncCharParDockTool::setParameter(p); }

signals:
    void parameterChanged(const grid_data &p);

protected:
    void emitParameterChanged(const grid_data &p) override { emit parameterChanged(p); }
    void connectWidget(GridParamWidget *panel) override;
    void updateCharacterGrid(const grid_data &p, bool update);

private:
    grid_data m_stored;
    grid_data m_executed;
};
