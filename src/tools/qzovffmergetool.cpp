#include "qzovffmergetool.h"

#include "merge.h"
#include "qzovemsizeparameter.h"
#include "qzoveditorinstall.h"
#include "qzovffcharacter.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovmessage.h"
#include "qzovoutline.h"
#include "rwbconvert.h"
#include "rwbheader.h"
#include "rwbqueries.h"
#include "rwbselectedit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneDragDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::initializer_list<int32_t QZOVffFuncCharMergeParameter::*> kLengths = {
    &QZOVffFuncCharMergeParameter::yoff, &QZOVffFuncCharMergeParameter::xpos, &QZOVffFuncCharMergeParameter::ypos};

// The numeric position that asks for the centroids; it is a mark, not a
// length, so em changes leave it as it is.
constexpr int32_t kCentroidMark = -1234;

bool isCentroidMark(const QZOVffFuncCharMergeParameter &p)
{
    return p.xpos == kCentroidMark && p.ypos == kCentroidMark;
}

void scaleLengths(QZOVffFuncCharMergeParameter &p, double from, double to)
{
    const bool mark = isCentroidMark(p);
    scaleParameter(p, kLengths, from, to);
    if (mark)
        p.xpos = p.ypos = kCentroidMark;
}

QString formatName(int bits)
{
    switch (bits) {
    case 1: return QStringLiteral("QSpline");
    case 2: return QStringLiteral("Bezier");
    case 4: return QStringLiteral("Ostrel");
    default: return QString();
    }
}

// A file that is no collection counts its fonts as -1: it holds one.
bool holdsFont(QZOVffFont *f, int index)
{
    const int fonts = f->fontCount();
    return index >= 0 && index < (fonts < 1 ? 1 : fonts);
}

// TrueType draws outer contours clockwise, CFF counter-clockwise: a glyph
// of the one kind merged into the other has its contours reversed, or the
// nonzero fill would cancel where the two overlap.
bool sensesDiffer(QZOVffFont *edited, int editedIndex, QZOVffFont *other, int otherIndex)
{
    const int a = edited ? edited->fontFlags(editedIndex) & 7 : 0;
    const int b = other ? other->fontFlags(otherIndex) & 7 : 0;
    return (a == 1 && b == 2) || (a == 2 && b == 1);
}

void reverseContours(RwbCharacter *rec)
{
    const int contours = rwb_get_contour_count(rec);
    if (contours <= 0)
        return;
    const std::vector<int32_t> flags(size_t(contours), 1);
    const int format = rwb_kxytype(rec), mode = 0;
    setsense(&format, rec->types, rec->x, rec->y, rec->contours, &rec->contourCapacity, flags.data(), &mode);
    rwb_update_header(rec, 0, 1);
}

struct RecordOwner {
    RwbCharacter *rec;
    ~RecordOwner() { rwb_delete(&rec); }
};

} // namespace

QZOVffFuncCharMerge::QZOVffFuncCharMerge(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Merge"), QIcon(QStringLiteral(":/merge.png")), 63,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    updateActivities();
}

QZOVffFuncCharMerge::~QZOVffFuncCharMerge() = default;

void QZOVffFuncCharMerge::updateActivities()
{
    // A glyph may be dropped whichever tool is on.
    QZOVffFuncCharParDockTool::updateActivities();
    setActivity(true, DragEnterActivity | DropActivity);
}

void QZOVffFuncCharMerge::installActions(QWidget *window, bool remove)
{
    QZOVffFuncCharParDockTool::installActions(window, remove);
    QZOVffMergeParamWidget *panel = installDialogWidget<QZOVffMergeParamWidget>(
        window, text(), Qt::Dialog, Qt::ApplicationModal, remove || !m_dialog);
    m_dialogWidget = panel;
    if (!panel)
        return;
    panel->setDialogMode(true);
    connectWidget(panel);
    connect(panel, &QZOVffMergeParamWidget::cancelFunction, this, &QZOVffFuncCharMerge::cancel,
            Qt::UniqueConnection);
    connect(panel, &QZOVffMergeParamWidget::executeFunction, this, &QZOVffFuncCharMerge::execute,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharMerge::executableChanged, panel, &QZOVffMergeParamWidget::enableActions,
            Qt::UniqueConnection);
    panel->setParameter(m_parameter);
    panel->enableActions(executableState());
    panel->show();
}

void QZOVffFuncCharMerge::cancel()
{
    if (m_dialog) {
        m_dialog = false;
        notifyEditor();
    }
}

void QZOVffFuncCharMerge::execute()
{
    executeEditOutline();
    cancel();
}

void QZOVffFuncCharMerge::rebase(double em)
{
    // The centroid mark stands in the body copy as it is typed.
    QZOVffFuncCharMergeParameter body = m_body, current = m_parameter;
    if (isCentroidMark(current)) {
        m_body = current;
        return;
    }
    if (isCentroidMark(body))
        body.xpos = body.ypos = 0;
    rebaseParameter(body, current, kLengths, em);
    m_body = body;
}

void QZOVffFuncCharMerge::showBody(double em)
{
    QZOVffFuncCharMergeParameter p = m_body;
    // The glyph comes from the current parameter: the body holds lengths.
    p.file = m_parameter.file;
    p.fontIndex = m_parameter.fontIndex;
    p.glyph = m_parameter.glyph;
    scaleLengths(p, kBodyEm, em);
    setParameter(p);
}

void QZOVffFuncCharMerge::emSizeChanged(double oldEm, double newEm)
{
    rebase(oldEm);
    showBody(newEm);
}

void QZOVffFuncCharMerge::exchangeSettings(bool write)
{
    rebase(unitsPerEm());
    exchangeToolSettings(m_body, write, kBodyEm);
    if (!write)
        showBody(unitsPerEm());
}

int QZOVffFuncCharMerge::parameterState()
{
    const QZOVffFuncCharMergeParameter &p = m_parameter;
    if (!p.file || p.glyph == -1 || p.mode < 0 || p.mode > 6)
        return 0;
    // The file may have changed since the glyph was chosen.
    QZOVffFont *f = toFont(p.file);
    if (!f || !holdsFont(f, p.fontIndex) || p.glyph < 0 || p.glyph >= f->glyphCount(p.fontIndex))
        return 0;
    return 1;
}

QZOVffFuncCharMergeParameter QZOVffFuncCharMerge::parameterFromMime(const QMimeData *mime) const
{
    QZOVffFuncCharMergeParameter p = m_parameter;
    p.file = nullptr;
    p.fontIndex = 0;
    p.glyph = -1;
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty())
        return p;
    QString path;
    int fontIndex = 0;
    QList<int> gids;
    QZOVffFont::parseCommaList(mime->urls().first(), &path, &fontIndex, &gids);
    p.file = findOpenFileNode(path);
    p.fontIndex = fontIndex;
    p.glyph = gids.isEmpty() ? -1 : gids.first();
    // A URL is anyone's text: numbers outside the open file name no glyph.
    // Without an open file nothing is indexed and the numbers stay as given.
    if (!p.file)
        return p;
    QZOVffFont *f = toFont(p.file);
    if (!f || !holdsFont(f, p.fontIndex)) {
        p.fontIndex = 0;
        p.glyph = -1;
    } else if (p.glyph < -1 || p.glyph >= f->glyphCount(p.fontIndex)) {
        p.glyph = -1;
    }
    return p;
}

QZOVffFuncCharMergeParameter QZOVffFuncCharMerge::parameterFromDrop(QGraphicsSceneDragDropEvent *event) const
{
    return parameterFromMime(event ? event->mimeData() : nullptr);
}

void QZOVffFuncCharMerge::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    m_dragButtons = event->buttons();
    event->setAccepted(parameterFromDrop(event).hasSource());
}

void QZOVffFuncCharMerge::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    setParameter(parameterFromDrop(event));
    const Qt::KeyboardModifiers held = event->modifiers();
    if (m_dragButtons == Qt::LeftButton && (held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        m_dialog = true;
        notifyEditor();
    } else if ((m_dragButtons == Qt::LeftButton || m_dragButtons == Qt::RightButton) && parameterState() != 0) {
        execute();
    }
    m_dragButtons = Qt::NoButton;
    event->accept();
}

bool QZOVffFuncCharMerge::formatsAllowMerge()
{
    QZOVffFont *edited = font();
    QZOVffFont *other = m_parameter.file ? toFont(m_parameter.file) : nullptr;
    const int mine = edited ? edited->fontFlags(fontIndex()) & 7 : 0;
    const int theirs = other ? other->fontFlags(m_parameter.fontIndex) & 7 : 0;
    const auto single = [](int bits) { return bits == 1 || bits == 2 || bits == 4; };
    if (mine != 0 && theirs != 0 && (mine == theirs || (single(mine) && single(theirs))))
        return true;
    const QString text = QCoreApplication::translate("QZOVffFuncCharMerge",
                                                     "[ERROR] Cannot merge %1 outline into %2 outline.")
                             .arg(formatName(theirs), formatName(mine));
    postMessage(text);
    QMessageBox::warning(QApplication::activeWindow(), QCoreApplication::translate("QZOVffFuncCharMerge", "Glyph Editor"),
                         text, QMessageBox::Ok);
    return false;
}

QZOVOutline *QZOVffFuncCharMerge::editOutline(QZOVOutline *o)
{
    if (!o || parameterState() == 0 || !formatsAllowMerge())
        return nullptr;
    double angle = 0;
    QZOVffFont *f = nullptr;
    int index = -1;
    if (characterInfo(&f, &index)) {
        bool ok = false;
        const double a = f->italicAngle(index, &ok);
        angle = ok ? a : 0;
    }
    std::printf("italic_angle = %g\n", angle);
    std::fflush(stdout);

    auto other = std::make_unique<QZOVffCharacter>();
    other->setFontInfo(m_parameter.file, m_parameter.fontIndex);
    other->setCharInfo(unsigned(m_parameter.glyph));
    QZOVOutline *source = other->outline();
    RwbCharacter *target = o->rwbCharacter();
    if (!source || source->pointCount() <= 0 || !source->rwbCharacter() || !target) {
        // Nothing to merge: no change to the glyph, so no undo step.
        o->selection().reset();
        return nullptr;
    }
    // The source in the edited glyph's format and em first, so that the
    // room it takes there is known and reserved before the merge.
    RecordOwner converted{rwb_clone(source->rwbCharacter())};
    int status = converted.rec ? rwb_convert(converted.rec, rwb_get_unit(target, 15000), rwb_kxytype(target)) : 1;
    if (status == 0 && sensesDiffer(font(), fontIndex(), toFont(m_parameter.file), m_parameter.fontIndex))
        reverseContours(converted.rec);
    const int need = rwb_get_point_count(target) + rwb_get_point_count(converted.rec);
    if (status == 0 && rwb_get_point_capacity(target) < need && rwb_resize_points(target, 1, need))
        status = rwb_get_status(target) ? rwb_get_status(target) : 1;
    if (status == 0 && !o->beginEdit(need))
        status = 1;
    if (status == 0) {
        const unsigned mode = unsigned(m_parameter.mode);
        const float xpos = float(m_parameter.xpos), ypos = float(m_parameter.ypos), yoff = float(m_parameter.yoff);
        const int keep = m_parameter.keepWidth;
        // The font gives the angle counter-clockwise from upright, negative
        // for a glyph leaning right; the back-end takes the slant x + y tan a
        // the glyphs were drawn with, as the italic tool does.
        const double radians = -angle * 3.141592654 / 180;
        o->updateOrigin();
        status = rwb_merge(target, converted.rec, &mode, &xpos, &ypos, &keep, &yoff, &radians);
        if (status == 0) {
            // The origin follows the bearing the merge set; the top
            // bearing follows the new box from the same origin.
            target->originX = double(rwb_get_xmin(target)) - rwb_get_lsb(target);
            o->updateBearingsFromOrigin();
        }
        o->endEdit();
    }
    if (status != 0) {
        postMessage(QCoreApplication::translate("QZOVffFuncCharMerge", "[ERROR] rwb_merge() failed with error code %1.")
                        .arg(status));
        return nullptr;
    }
    return o;
}

void QZOVffFuncCharMerge::connectWidget(QZOVffMergeParamWidget *panel)
{
    connect(this, &QZOVffFuncCharMerge::parameterChanged, panel, &QZOVffMergeParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffMergeParamWidget::parameterChanged, this, &QZOVffFuncCharMerge::setParameter,
            Qt::UniqueConnection);
}
