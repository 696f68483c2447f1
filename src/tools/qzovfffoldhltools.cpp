/*
 * Holds three tools that differ in how they treat the outline when the back-end fails. Fold and
 * sense of rotation change the outline in place and call editFailed() on a bad status. Hidden
 * lines works on a clone through copyEditOutline(), so a failure just drops the clone. In all
 * three the panel and the tool pass the mode to each other through parameterChanged and
 * setParameter, and exchangeSettings() sends a loaded mode through setParameter() as well.
 */
#include "qzovfffoldhltools.h"

#include "hiddenlinesdriver.h"
#include "mirrorfold.h"
#include "qzovffcopyedit.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "rwbcontourorder.h"
#include "rwbselect.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

// Has to match the context in the QT_TRANSLATE_NOOP entries below, or the lookup of the undo
// labels finds no translation.
const char *const kToolContext = "QZOVffFuncCharFold";

} // namespace

// --- mirror and fold ---------------------------------------------------------------

QZOVffFuncCharFold::QZOVffFuncCharFold(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Mirror and Fold"), QIcon(QStringLiteral(":/mirror.png")), 52, {fn("&Tools")}, fn("Tools"),
              QStringLiteral("Transformation Actions"), 2, 4);
    fold_param_init(&m_parameter);
}

void QZOVffFuncCharFold::exchangeSettings(bool write)
{
    FoldParam mode = m_parameter;
    // As the settings keep every tool's record: a mode no fold has is not taken.
    exchangeFoldSettings(mode, write);
    if (!write)
        setParameter(mode);
}

// The labels stand in the order of the modes, which start at 1, so mode 4 takes labels[3], "fold
// bottom to top". A new mode needs its label at the same place and a higher limit in the test
// below. Outside 1 to 11 the step carries the tool's own text.
QString QZOVffFuncCharFold::undoLabel()
{
    static const char *const labels[] = {
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "mirror left / right"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "mirror top / bottom"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "mirror top left / bottom right"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold bottom to top"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold left to right"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold top to bottom"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold right to left"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold quadrant I"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold quadrant II"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold quadrant III"),
        QT_TRANSLATE_NOOP("QZOVffFuncCharFold", "fold quadrant IV"),
    };
    if (m_parameter >= 1 && m_parameter <= 11)
        return QCoreApplication::translate(kToolContext, labels[m_parameter - 1]);
    return text();
}

QZOVOutline *QZOVffFuncCharFold::editOutline(QZOVOutline *o)
{
    // Room is asked for four times the present points, so 10 points reserve 40. Without that room
    // the outline comes back unchanged.
    if (!o || !o->beginEdit(4 * o->pointCount(), RWB_SELECT_POINTS, true))
        return o;
    std::printf("calling rwb_mirror_or_fold(prwb,param=%d)\n", int(m_parameter));
    // Flushed so that the line is out before the back-end starts, even if that call never returns.
    std::fflush(stdout);
    // The back-end gets a pointer, so it is given a local copy and cannot change the tool's mode.
    FoldParam mode = m_parameter;
    const int status = rwb_mirror_or_fold(o->rwbCharacter(), &mode);
    if (status != 0) {
        postMessage(QCoreApplication::translate(kToolContext, "[ERROR] rwb_mirror_or_fold() failed with error code %1.")
                        .arg(status));
        editFailed();
    }
    // Closes the edit on both paths, after a failure as well as a success.
    o->endEdit(1, RWB_SELECT_POINTS, true);
    return o;
}

// Links both directions, so a mode set in the tool shows in the panel and a choice in the panel
// reaches the tool. Qt::UniqueConnection keeps a repeated call for the same panel from doubling
// the signals.
void QZOVffFuncCharFold::connectWidget(QZOVffFoldParamWidget *panel)
{
    connect(this, &QZOVffFuncCharFold::parameterChanged, panel, &QZOVffFoldParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffFoldParamWidget::parameterChanged, this, &QZOVffFuncCharFold::setParameter,
            Qt::UniqueConnection);
}

// --- hidden lines --------------------------------------------------------------------

QZOVffFuncCharHl::QZOVffFuncCharHl(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Hidden Lines"), QIcon(QStringLiteral(":/hl.png")), 53, {fn("&Tools")}, fn("Tools"),
              QStringLiteral("Transformation Actions"), 2, 4);
    m_parameter = 3;
}

void QZOVffFuncCharHl::exchangeSettings(bool write)
{
    // The settings helper works on an int32_t while the parameter is a long, so the mode goes
    // through a local and is widened again after a read.
    int32_t mode = int32_t(m_parameter);
    exchangeModeSettings(QStringLiteral("/function/hl/mode"), mode, write);
    if (!write)
        setParameter(long(mode));
}

// The selected contours are read from the original outline and set on the clone's record. If that
// fails, its status is returned and the back-end does not run, so both kinds of failure end in the
// same message with the clone dropped.
QZOVOutline *QZOVffFuncCharHl::editOutline(QZOVOutline *o)
{
    const long mode = m_parameter;
    return copyEditOutline(
        o,
        [o, mode](QZOVOutline *copy) {
            RwbCharacter *rec = copy->rwbCharacter();
            const int status = rwb_set_selection(rec, o->selectedContourList(), RWB_SELECT_CONTOURS);
            return status != 0 ? status : rwb_hidden_lines(rec, mode);
        },
        QCoreApplication::translate("QZOVffFuncCharHl", "[ERROR] Hidden lines failed with error code %1"));
}

void QZOVffFuncCharHl::connectWidget(QZOVffHlParamWidget *panel)
{
    connect(this, &QZOVffFuncCharHl::parameterChanged, panel, &QZOVffHlParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffHlParamWidget::parameterChanged, this, &QZOVffFuncCharHl::setParameter,
            Qt::UniqueConnection);
}

// --- sense of rotation ---------------------------------------------------------------

QZOVffFuncCharSenseOfRotation::QZOVffFuncCharSenseOfRotation(QZOVffCharacterItem *item,
                                                             QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(fn("Sense of &Rotation"), QIcon(QStringLiteral(":/senserotation.png")), 61, {fn("&Tools")},
              fn("Tools"), QStringLiteral("Transformation Actions"), 2, 4);
    m_parameter = 0;
}

// The local mode starts as the current one, and only a read passes it on to setParameter(); a
// write leaves the tool as it is.
void QZOVffFuncCharSenseOfRotation::exchangeSettings(bool write)
{
    int32_t mode = m_parameter;
    exchangeModeSettings(QStringLiteral("/function/sor/mode"), mode, write);
    if (!write)
        setParameter(mode);
}

QZOVOutline *QZOVffFuncCharSenseOfRotation::editOutline(QZOVOutline *o)
{
    // Nothing selected is nothing to do: no step.
    if (!o || !o->selection().hasItems())
        return nullptr;
    // The back-end works on the contours marked in the record, so they are set up here for the
    // call and the edit is closed right after it, before the status is looked at.
    if (!o->beginSelectionEdit(RWB_SELECT_CONTOURS))
        return o;
    const int status = rwb_contour_sequence(o->rwbCharacter(), m_parameter);
    o->endSelectionEdit();
    if (status != 0) {
        postMessage(QCoreApplication::translate("QObject", "[ERROR] Sense of Rotation failed with error code %1.")
                        .arg(status));
        // The contours were changed in place, so a failure has to be reported for the step itself
        // and not only in the message.
        editFailed();
    }
    return o;
}

void QZOVffFuncCharSenseOfRotation::connectWidget(QZOVffSenseOfRotationParamWidget *panel)
{
    connect(this, &QZOVffFuncCharSenseOfRotation::parameterChanged, panel,
            &QZOVffSenseOfRotationParamWidget::setParameter, Qt::UniqueConnection);
    connect(panel, &QZOVffSenseOfRotationParamWidget::parameterChanged, this,
            &QZOVffFuncCharSenseOfRotation::setParameter, Qt::UniqueConnection);
}
