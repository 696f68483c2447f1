/*
 * Keeps a line grid as a record of seven integers, edits it in a panel and puts it into the
 * glyph's guidelines. The tool holds three copies: the current one in font units, m_stored in the
 * em of 15000 that the settings use, and m_executed, which Cancel brings back. A panel change runs
 * execute, which passes a drawable grid on to the glyph. Before m_stored is written, read or
 * converted to another em, merge brings it up to date with the current record.
 */
#include "qzovgridfunction.h"

#include "qzovcharsettings.h"
#include "qzovffcharacteritem.h"
#include "qzovffsupdata.h"
#include "qzovhelpers.h"
#include "qzovsettings.h"
#include "qzovvalidator.h"

#include <QCoreApplication>
#include <cstring>

namespace {

constexpr double kStoredEm = 15000;
constexpr int32_t kGridGuide = 4;
constexpr int32_t kMaxPanelValue = 65535;
// The panel's largest distance in the smallest em a font header allows.
constexpr int32_t kMaxStoredDistance = int32_t(kMaxPanelValue * kStoredEm / 16);

int32_t roundAway(double v)
{
    // The cast cuts towards zero, so the half added first turns 2.5 into 3 and -2.5 into -3.
    return int32_t(v >= 0 ? v + 0.5 : v - 0.5);
}

} // namespace

grid_data &grid_data::convert(double a, double b)
{
    if (a == 0)
        a = kStoredEm;
    if (b == 0)
        b = kStoredEm;
    if (a != b) {
        // A distance of 100 in an em of 1000 becomes 1500 in one of 15000. The product is formed
        // in double, so it cannot overflow an int before the division.
        xdist = roundAway(xdist * b / a);
        ydist = roundAway(ydist * b / a);
    }
    return *this;
}

void grid_data::merge(const grid_data &current, double e)
{
    // Guards against drift from rounding. A stored 1000 shows as 67 in an em of 1000, and 67
    // converted back would be 1005; since the current value still equals the converted 67, the
    // stored 1000 stays. If the user enters 70, the two differ and 1050 is taken. The other fields
    // come from the current record.
    grid_data q = current;
    q.convert(e, kStoredEm);
    grid_data p = *this;
    p.convert(kStoredEm, e);
    if (current.xdist == p.xdist)
        q.xdist = xdist;
    if (current.ydist == p.ydist)
        q.ydist = ydist;
    *this = q;
}

int grid_data::flags() const
{
    return (mode == 2 ? 1 : 0) | (origin == 2 ? 2 : 0) | (emOnly ? 4 : 0);
}

GridParamWidget::GridParamWidget(QWidget *parent, Qt::WindowFlags flags)
    : QZOVParameterWidget(parent, flags),
      m_validator(new QZOVValidator(this, QZOVValidator::VT_USHORT, QZOVValidator::MODE_DEC))
{
    // Qt sends neither editingFinished for setText nor clicked for setChecked, so filling the form
    // in writeForm does not run the tool.
    for (QLineEdit *edit : {m_ui.m_xdist_edit, m_ui.m_ydist_edit, m_ui.m_xnum_edit, m_ui.m_ynum_edit}) {
        edit->setValidator(m_validator);
        connect(edit, &QLineEdit::editingFinished, this, &GridParamWidget::executeParameter);
    }
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_ui.m_radio_grid_line_distance),
                                    static_cast<QAbstractButton *>(m_ui.m_radio_grid_number_of_lines),
                                    static_cast<QAbstractButton *>(m_ui.m_radio_grid_origin_lsb),
                                    static_cast<QAbstractButton *>(m_ui.m_radio_grid_origin_xmin),
                                    static_cast<QAbstractButton *>(m_ui.m_checkBox_display_grid_in_em)})
        connect(button, &QAbstractButton::clicked, this, &GridParamWidget::executeParameter);
    // Every change already runs, so OK has nothing to add; Cancel asks the
    // tool for the grid it executed last.
    connect(m_ui.m_pushButton_grid_cancel, &QPushButton::clicked, this, &GridParamWidget::cancelFunction);
}

void GridParamWidget::readForm(grid_data &p)
{
    p.mode = m_ui.m_radio_grid_line_distance->isChecked() ? 1 : 2;
    p.xdist = m_validator->textToInt(m_ui.m_xdist_edit->text());
    p.ydist = m_validator->textToInt(m_ui.m_ydist_edit->text());
    p.xnum = m_validator->textToInt(m_ui.m_xnum_edit->text());
    p.ynum = m_validator->textToInt(m_ui.m_ynum_edit->text());
    p.origin = m_ui.m_radio_grid_origin_lsb->isChecked() ? 1 : 2;
    p.emOnly = m_ui.m_checkBox_display_grid_in_em->isChecked() ? 1 : 0;
}

void GridParamWidget::writeForm(const grid_data &p)
{
    m_ui.m_xdist_edit->setText(m_validator->intToText(p.xdist));
    m_ui.m_ydist_edit->setText(m_validator->intToText(p.ydist));
    m_ui.m_xnum_edit->setText(m_validator->intToText(p.xnum));
    m_ui.m_ynum_edit->setText(m_validator->intToText(p.ynum));
    // Both radio buttons of a group are set, so that a form with neither
    // checked ends with exactly one.
    m_ui.m_radio_grid_line_distance->setChecked(p.mode == 1);
    m_ui.m_radio_grid_number_of_lines->setChecked(p.mode != 1);
    m_ui.m_radio_grid_origin_lsb->setChecked(p.origin == 1);
    m_ui.m_radio_grid_origin_xmin->setChecked(p.origin != 1);
    m_ui.m_checkBox_display_grid_in_em->setChecked(p.emOnly != 0);
}

GridFunction::GridFunction(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent), m_stored(grid_data::defaults()),
      m_executed(grid_data::defaults())
{
    m_parameter = grid_data::defaults();
    setupTool(QCoreApplication::translate("FN", "Grid"), QIcon(QStringLiteral(":/gridlines.png")), 72,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QCoreApplication::translate("FN", "Transformation Actions"), 0, 4);
}

int GridFunction::parameterState()
{
    // Returns 1 for a grid that execute may draw. Distances must both be above 0, while line
    // counts may be 0. The defaults pass with 10 lines each way, but switching them to mode 1
    // gives 0, as their distances are still 0.
    const grid_data &p = m_parameter;
    if (p.mode == 1)
        return p.xdist > 0 && p.ydist > 0 ? 1 : 0;
    if (p.mode == 2)
        return p.xnum >= 0 && p.ynum >= 0 ? 1 : 0;
    return 0;
}

void GridFunction::connectWidget(GridParamWidget *panel)
{
    toggleConnection(this, SIGNAL(parameterChanged(grid_data)), panel, SLOT(setParameter(grid_data)), true);
    toggleConnection(panel, SIGNAL(parameterChanged(grid_data)), this, SLOT(setParameter(grid_data)), true);
}

void GridFunction::execute()
{
    QZOVffCharacterItem *item = characterItem();
    // A grid that cannot be drawn (a distance of 0) is not put into the
    // glyph: the one shown stays, and Cancel brings its values back.
    if (!item || parameterState() == 0 || !item->beginUpdate())
        return;
    // The record is handed over as a run of integers that starts at mode, so the order of the
    // fields in grid_data matters.
    item->setGridData(&m_parameter.mode);
    QZOVCharSettings settings = item->charSettings();
    settings.setGuideFlag(true, kGridGuide);
    item->setCharSettings(settings);
    // Reached only when the grid went into the glyph; after a refused one, cancel still has the
    // values shown before.
    m_executed = m_parameter;
    item->finishUpdate();
}

void GridFunction::cancel()
{
    setParameter(m_executed);
}

void GridFunction::exchangeSettings(bool write)
{
    // Needed for reading too: the merged values are the fallback for a setting that is missing or
    // out of range.
    m_stored.merge(m_parameter, unitsPerEm());
    const QString base = QStringLiteral("/function/grid/");
    if (write) {
        QZOVSettings::setValue(base + QStringLiteral("flags"), m_stored.flags());
        QZOVSettings::setValue(base + QStringLiteral("xdist"), m_stored.xdist);
        QZOVSettings::setValue(base + QStringLiteral("ydist"), m_stored.ydist);
        QZOVSettings::setValue(base + QStringLiteral("xnum"), m_stored.xnum);
        QZOVSettings::setValue(base + QStringLiteral("ynum"), m_stored.ynum);
        return;
    }
    const int flags = QZOVSettings::intValue(base + QStringLiteral("flags"), m_stored.flags());
    m_stored.mode = (flags & 1) ? 2 : 1;
    m_stored.origin = (flags & 2) ? 2 : 1;
    m_stored.emOnly = (flags & 4) ? 1 : 0;
    // The panel wraps a value beyond its 0 to 65535 into that range, and a
    // distance too large for an int in the em converted to would overflow.
    auto inRange = [&base](const char *name, int32_t current, int32_t highest) {
        const int v = QZOVSettings::intValue(base + QLatin1String(name), current);
        return v >= 0 && v <= highest ? v : current;
    };
    m_stored.xdist = inRange("xdist", m_stored.xdist, kMaxStoredDistance);
    m_stored.ydist = inRange("ydist", m_stored.ydist, kMaxStoredDistance);
    m_stored.xnum = inRange("xnum", m_stored.xnum, kMaxPanelValue);
    m_stored.ynum = inRange("ynum", m_stored.ynum, kMaxPanelValue);
    // A copy is converted, so m_stored keeps its finer values in the em of 15000.
    grid_data p = m_stored;
    setParameter(p.convert(kStoredEm, unitsPerEm()));
}

void GridFunction::emSizeChanged(double oldEm, double newEm)
{
    // The merge must use the old em, before setParameter replaces the current record. Converting
    // from m_stored avoids rounding twice: a stored 1000, shown as 67 in an em of 1000, becomes
    // 200 in one of 3000, where 67 times 3 would give 201.
    m_stored.merge(m_parameter, oldEm);
    m_executed.convert(oldEm, newEm);
    grid_data p = m_stored;
    setParameter(p.convert(kStoredEm, newEm));
    updateCharacterGrid(m_parameter, false);
}

void GridFunction::updateCharacterGrid(const grid_data &p, bool update)
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    const ZovGuidelines &g = item->supGuidelines()->guidelines;
    // Compares seven integers at once, which relies on the guideline set holding them from
    // gridMethod on in the order of grid_data. An unchanged grid causes no update.
    if (std::memcmp(&g.gridMethod, &p, sizeof p) == 0)
        return;
    if (update && !item->beginUpdate())
        return;
    item->setGridData(&p.mode);
    if (update)
        item->finishUpdate();
}
