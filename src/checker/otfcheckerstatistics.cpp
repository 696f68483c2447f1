/*
 * Compares limits stored in a font's tables with statistics computed from the font, and offers the
 * computed values for storing. Choosing a font binds one field per row to its node; a check
 * computes the statistics, unless they are still valid, and proposes a value to each field along
 * with the glyph it stems from. Applying stores the pending proposals, except those outside a
 * field's range, and unchecking withdraws them. A row number ties together the table of paths, the
 * fields and the glyph labels, so all three must keep the same order.
 */
#include "otfcheckerstatistics.h"

#include "qzovffdisplayhelpers.h"
#include "qzovffmediator.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffuglnode.h"
#include "qzovffxlineedit.h"
#include "qzovlayoutdisplayhelpers.h"
#include "qzovmessage.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// The statistic is an index into both values and gids of m_statistics. Rows may share one: 16
// serves yMax of head, the top of the CFF box and usWinAscent.
struct Row {
    const char *path;
    int statistic;
};

// The 31 rows: the node each field shows and the statistic it is offered.
const Row kRows[OTFCheckerStatistics::RowCount] = {
    {"head/Struct/xMin", 13},
    {"head/Struct/yMin", 14},
    {"head/Struct/xMax", 15},
    {"head/Struct/yMax", 16},
    {"CFF /FontInfo/FontBBox.left", 13},
    {"CFF /FontInfo/FontBBox.bottom", 14},
    {"CFF /FontInfo/FontBBox.right", 15},
    {"CFF /FontInfo/FontBBox.top", 16},
    {"hhea/Struct/advanceWidthMax", 17},
    {"hhea/Struct/minLeftSideBearing", 18},
    {"hhea/Struct/minRightSideBearing", 19},
    {"hhea/Struct/xMaxExtent", 20},
    {"vhea/Struct/advanceHeightMax", 21},
    {"vhea/Struct/minTopSideBearing", 22},
    {"vhea/Struct/minBottomSideBearing", 23},
    {"vhea/Struct/yMaxExtent", 24},
    {"maxp/Struct/maxPoints", 0},
    {"maxp/Struct/maxContours", 1},
    {"maxp/Struct/maxCompositePoints", 2},
    {"maxp/Struct/maxCompositeContours", 3},
    {"maxp/Struct/maxZones", 4},
    {"maxp/Struct/maxTwilightPoints", 5},
    {"maxp/Struct/maxStorage", 6},
    {"maxp/Struct/maxFunctionDefs", 7},
    {"maxp/Struct/maxInstructionDefs", 8},
    {"maxp/Struct/maxStackElements", 9},
    {"maxp/Struct/maxSizeOfInstructions", 10},
    {"maxp/Struct/maxComponentElements", 11},
    {"maxp/Struct/maxComponentDepth", 12},
    {"OS2/Struct/usWinAscent", 16},
    {"OS2/Struct/usWinDescent", 14},
};

} // namespace

OTFCheckerStatistics::OTFCheckerStatistics(QWidget *parent, Qt::WindowFlags flags)
    : OTFDisplay(parent, flags), m_gidValidator(nullptr, QZOVValidator::VT_USHORT,
                                                QZOVValidator::MODE_DEC | QZOVValidator::MODE_SPECIAL_MINUS1)
{
    setupUi(this);
    // The order is that of kRows; a swapped entry would show and store the value of another node.
    m_fields = {m_head_xMin_edit,
                m_head_yMin_edit,
                m_head_xMax_edit,
                m_head_yMax_edit,
                m_cff_left_edit,
                m_cff_bottom_edit,
                m_cff_right_edit,
                m_cff_top_edit,
                m_hhea_advanceWidthMax_edit,
                m_hhea_minLeftSideBearing_edit,
                m_hhea_minRightSideBearing_edit,
                m_hhea_xMaxExtent_edit,
                m_vhea_advanceHeightMax_edit,
                m_vhea_minTopSideBearing_edit,
                m_vhea_minBottomSideBearing_edit,
                m_vhea_yMaxExtent_edit,
                m_maxp_maxPoints_edit,
                m_maxp_maxContours_edit,
                m_maxp_maxCompositePoints_edit,
                m_maxp_maxCompositeContours_edit,
                m_maxp_maxZones_edit,
                m_maxp_maxTwilightPoints_edit,
                m_maxp_maxStorage_edit,
                m_maxp_maxFunctionDefs_edit,
                m_maxp_maxInstructionDefs_edit,
                m_maxp_maxStackElements_edit,
                m_maxp_maxSizeOfInstructions_edit,
                m_maxp_maxComponentElements_edit,
                m_maxp_maxComponentDepth_edit,
                m_os2_usWinAscent_edit,
                m_os2_usWinDescent_edit};
    // Runs parallel to m_fields, one label per row.
    m_gids = {m_head_xMin_gid,
              m_head_yMin_gid,
              m_head_xMax_gid,
              m_head_yMax_gid,
              m_cff_left_gid,
              m_cff_bottom_gid,
              m_cff_right_gid,
              m_cff_top_gid,
              m_hhea_advanceWidthMax_gid,
              m_hhea_minLeftSideBearing_gid,
              m_hhea_minRightSideBearing_gid,
              m_hhea_xMaxExtent_gid,
              m_vhea_advanceHeightMax_gid,
              m_vhea_minTopSideBearing_gid,
              m_vhea_minBottomSideBearing_gid,
              m_vhea_yMaxExtent_gid,
              m_maxp_maxPoints_gid,
              m_maxp_maxContours_gid,
              m_maxp_maxCompositePoints_gid,
              m_maxp_maxCompositeContours_gid,
              m_maxp_maxZones_gid,
              m_maxp_maxTwilightPoints_gid,
              m_maxp_maxStorage_gid,
              m_maxp_maxFunctionDefs_gid,
              m_maxp_maxInstructionDefs_gid,
              m_maxp_maxStackElements_gid,
              m_maxp_maxSizeOfInstructions_gid,
              m_maxp_maxComponentElements_gid,
              m_maxp_maxComponentDepth_gid,
              m_os2_usWinAscent_gid,
              m_os2_usWinDescent_gid};
    connect(m_check_button, &QPushButton::clicked, this, &OTFCheckerStatistics::checkStatistics);
    connect(m_uncheck_button, &QPushButton::clicked, this, &OTFCheckerStatistics::uncheckStatistics);
    connect(m_apply_button, &QPushButton::clicked, this, &OTFCheckerStatistics::applyStatistics);
    connect(&m_xnode, qOverload<>(&QZOVffXNode::formatChanged), this, &OTFCheckerStatistics::watchFormat);
    // The autohint preferences decide the instruction sizes, so a change of
    // them drops the statistics as an edit of the font does. The application
    // class lives above this floor: the signal is found by its name.
    QObject *app = QCoreApplication::instance();
    // The check keeps connect from warning when the application object has no such signal.
    // watchFormat must stay declared as a slot to be found by name.
    if (app && app->metaObject()->indexOfSignal("prefsChanged()") >= 0)
        connect(app, SIGNAL(prefsChanged()), this, SLOT(watchFormat()));
    bindFields();
}

OTFCheckerStatistics::~OTFCheckerStatistics() = default;

int OTFCheckerStatistics::statisticOfRow(int row)
{
    // Rows outside the table give -1, which is no valid statistic.
    return row >= 0 && row < RowCount ? kRows[row].statistic : -1;
}

void OTFCheckerStatistics::setOTF(QZOVffOTF *file, uint fontIndex)
{
    m_computed = false;
    m_message_label->clear();
    for (QLabel *label : m_gids)
        label->clear();
    // The node has to be assigned before bindFields, which derives the path of each field from it.
    // Without a file it becomes null and the fields are bound to an empty node.
    m_xnode.assignNode(file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr);
    bindFields();
}

void OTFCheckerStatistics::setFontIndex(int index)
{
    if (index >= 0)
        setOTF(QZOVffOTF::fileOf(m_xnode.owner()), uint(index));
}

void OTFCheckerStatistics::watchFormat()
{
    // Only the cached numbers are dropped. Proposals already on display stay until the next check,
    // which then computes anew.
    m_computed = false;
}

void OTFCheckerStatistics::bindFields()
{
    // The noted rows belong to proposals made for the previous nodes.
    m_outOfRange.clear();
    const bool font = m_xnode.isValid();
    const QZOVffXNode none;
    for (int row = 0; row < RowCount; ++row)
        m_fields[row]->setXNode(font ? m_xnode.childXNode(kRows[row].path) : none);
}

bool OTFCheckerStatistics::computeStatistics()
{
    if (m_computed)
        return true;
    QZOVWaitCursor wait;
    QZOVffNode *node = m_xnode.node();
    uglOptionFlags(node, -1);
    // The cast gives null for a missing node as well as for one of another type; both end in the
    // error message below, and the next check tries again.
    if (auto *font = qobject_cast<QZOVffOTFMainNode *>(node)) {
        QZOVffOTF::instructionMaxima(font, m_statistics.values, m_statistics.gids);
        m_computed = true;
    }
    if (!m_computed) {
        postMessage(tr("[ERROR] Calculation of font statistics failed."), true);
        return false;
    }
    // The glyphs say nothing of these; the stored values stand.
    for (int row = 20; row <= 25; ++row) {
        // Rows 20 to 25 run from maxZones to maxStackElements, statistics 4 to 9. Taking over the
        // stored value makes the check compare it with itself. Where the font has no such value,
        // the result of instructionMaxima remains.
        bool has = false;
        const int stored = m_xnode.childIntValue(kRows[row].path, &has);
        if (has)
            m_statistics.values[kRows[row].statistic] = stored;
    }
    return true;
}

void OTFCheckerStatistics::checkStatistics()
{
    if (!computeStatistics())
        return;
    m_outOfRange.clear();
    int count = 0;
    for (int row = 0; row < RowCount; ++row) {
        const int k = kRows[row].statistic;
        const int32_t gid = m_statistics.gids[k];
        QZOVffValueMediator &m = m_fields[row]->mediator();
        // A statistic no glyph set (a font without glyphs) keeps its start
        // value, the largest or smallest int: nothing to propose then.
        const bool unset = gid == -1 && (k >= 13 || m_statistics.values[k] < 0);
        // From statistic 13 on, box edges and bearings may rightly be negative, so a gid of -1
        // alone decides. The lower ones are counts and sizes, where only a negative value means
        // unset; a value of 0 or more is proposed even without a glyph.
        if (unset) {
            m.updateCheck(false);
            m_gids[row]->setText(m_gidValidator.intToText(-1));
            continue;
        }
        // Held wider than int so that taking the absolute value cannot overflow, not even for the
        // smallest int. Rows 29 and 30, the two win fields, need it: a yMin of -210 is offered as
        // usWinDescent 210.
        long long value = m_statistics.values[k];
        if (row >= 29)
            value = std::llabs(value);
        int lowest = 0, highest = 0;
        m.validator().range(lowest, highest);
        bool red;
        // Such a value is proposed as text, so the field shows the true number, and the row is
        // noted for applyStatistics to refuse. In an unsigned 16-bit field 70000 would otherwise
        // be stored as 4464.
        if (m.xnode().hasValueNode() && (value < lowest || value > highest)) {
            m_outOfRange.append(row);
            red = m.setChecked(QString::number(value));
        } else {
            red = m.setChecked(int(value));
        }
        // Adds one for each field that turned red; the hint below depends only on whether there
        // was any.
        count += red;
        // The values -2 and -3 stand for the two tables instead of a glyph, so they are caught
        // before the number is turned into text.
        if (gid == -2)
            m_gids[row]->setText(QStringLiteral("'fpgm'"));
        else if (gid == -3)
            m_gids[row]->setText(QStringLiteral("'prep'"));
        else
            m_gids[row]->setText(m_gidValidator.intToText(gid));
    }
    m_message_label->setText(applyHintText(count > 0));
}

void OTFCheckerStatistics::uncheckStatistics()
{
    // The computed statistics are kept, so another check without a change in between only proposes
    // them again. The glyph labels stay as well.
    m_outOfRange.clear();
    for (QZOVffXLineEdit *field : m_fields)
        field->mediator().updateCheck(false);
    m_message_label->clear();
}

void OTFCheckerStatistics::applyStatistics()
{
    // The list is copied and emptied first, so no row remains noted once its proposal has been
    // stored or refused.
    const QList<int> outOfRange = m_outOfRange;
    m_outOfRange.clear();
    for (int row = 0; row < RowCount; ++row) {
        QZOVffValueMediator &m = m_fields[row]->mediator();
        // A noted row is refused only while its proposal is still pending; otherwise it is handled
        // like the others.
        if (outOfRange.contains(row) && m.isCheckPending()) {
            // Stored it would wrap; the user is told and the field reverts.
            postMessage(QStringLiteral("[ERROR] %1: the value %2 is outside the field's range and was not stored.")
                            .arg(QString::fromLatin1(m.xnode().path()), m.lineEdit()->text()));
            m.updateCheck(false);
            continue;
        }
        m.updateCheck(true);
    }
    m_message_label->clear();
}
