/*
 * Shows a second glyph behind or beside the edited one, aligned at a chosen reference and shifted
 * by an offset in font units. The parameter record holds the wanted state; updateBackgroundItem()
 * brings the background item into line with it, creating, refreshing or deleting it, and
 * positionBackground() places it. Showing is held twice, in the record and in a guide flag of the
 * foreground, and syncShowFlag() and characterUpdated() carry it either way. A right-button drag
 * writes a new offset, and swap() exchanges the two glyphs. Offsets count in the em kept in
 * m_offsetsEm, which must change together with them.
 */
#include "qzovffbkgtool.h"

#include "qzoveditorservices.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharset.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovmessage.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <cmath>

namespace {

const char *const kSettingsKey = "/tool/gedt/bkg";
constexpr double kStoreEm = 15000;

double unitSizeOf(double em)
{
    // Zero, negative, infinite and NaN sizes fall back to the storage em, so scaleOffsets() never
    // divides by them.
    return em > 0 && std::isfinite(em) ? em : kStoreEm;
}

// Every offset times to/from, halves away from zero; a size of 0 counts as
// a 15000-unit body.
void scaleOffsets(QZOVffFuncCharBkgParam &p, double from, double to)
{
    // An offset of 100 taken from an em of 1000 to one of 2048 becomes 204.8 and is stored as 205.
    // The clamp comes before the cast because converting a double outside the int range is
    // undefined.
    const double factor = unitSizeOf(to) / unitSizeOf(from);
    for (int n = 0; n < QZOVffFuncCharBkgParam::References; ++n) {
        const double x = std::round(p.xoff[n] * factor), y = std::round(p.yoff[n] * factor);
        p.xoff[n] = int32_t(std::clamp(x, double(INT32_MIN), double(INT32_MAX)));
        p.yoff[n] = int32_t(std::clamp(y, double(INT32_MIN), double(INT32_MAX)));
    }
}

QZOVCharSettings backgroundSettings()
{
    QZOVCharSettings s(2);
    s.exchange(QString::fromLatin1(kSettingsKey), false);
    return s;
}

// The x coordinate in the item's scene units of a font-unit value on the
// glyph's baseline.
double sceneX(const QZOVffCharacterItem *item, double x)
{
    // The result includes the item's own position; referencePoint() subtracts pos().x() to get the
    // distance inside the item.
    return item->mapToScene(item->paintMapping().toDevice(QPointF(x, 0))).x();
}

// The glyph value a reference aligns, in font units of the glyph.
double referenceValue(const QZOVffCharacterItem *item, int position)
{
    const QZOVffCharacter::GlyphMetrics &g = item->glyphMetrics();
    switch (position) {
    case 1: return item->advanceX();
    case 2: return g.xMin;
    case 3: return g.xMax;
    case 4: return (g.xMin + g.xMax) / 2;
    default: return item->originX();
    }
}

QZOVffFile *fileOf(QZOVffNode *node)
{
    return qobject_cast<QZOVffFile *>(node);
}

uint32_t gidOf(int glyph)
{
    // The parameter record writes "no glyph" as -1, the character item as NoGlyph; this converts
    // from the first to the second.
    return glyph < 0 ? QZOVffCharacter::NoGlyph : uint32_t(glyph);
}

} // namespace

QZOVffFuncCharBkg::QZOVffFuncCharBkg(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene, QObject *parent)
    : QZOVffFuncCharParDockTool(item, scene, parent)
{
    setupTool(QCoreApplication::translate("FN", "Background Glyph"), QIcon(QStringLiteral(":/background.png")), 75,
              {QCoreApplication::translate("FN", "&Tools")}, QCoreApplication::translate("FN", "Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
    m_parameter = defaultBkgParam();
    m_swap = new QAction(QIcon(QStringLiteral(":/background.png")), QCoreApplication::translate("FN", "Swap Background"),
                         this);
    // Stays disabled until updateSwapAction() finds a background with a font and a glyph.
    m_swap->setEnabled(false);
    connect(m_swap, &QAction::triggered, this, &QZOVffFuncCharBkg::swap);
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // The application object need not declare this signal, so it is looked up by name before
        // the string-based connection is made.
        if (app->metaObject()->indexOfSignal("prefsChanged()") >= 0)
            connect(app, SIGNAL(prefsChanged()), this, SLOT(updateShowflags()));
    }
    completeRegistration(this);
    updateActivities();
}

QZOVffFuncCharBkg::~QZOVffFuncCharBkg()
{
    // An item on a scene that is gone went with it; one on a live scene, or
    // on none, would draw or leak a glyph of a tool that is gone.
    if (m_background && (m_itemScene || !m_addedToScene))
        delete m_background;
    m_background = nullptr;
}

void QZOVffFuncCharBkg::registerShortcuts()
{
    QZOVffFuncCharParDockTool::registerShortcuts();
    QZOVEditorServices::applyShortcut(m_swap, 43);
}

void QZOVffFuncCharBkg::updateActivities()
{
    QZOVffFuncCharParDockTool::updateActivities();
    // The mouse is wanted just while the tool is activated; the base class has its say first, so
    // this call settles these three activities.
    setActivity(isActivated(), MouseMoveActivity | MousePressActivity | MouseReleaseActivity);
}

void QZOVffFuncCharBkg::installActions(QWidget *window, bool remove)
{
    QZOVffFuncCharParDockTool::installActions(window, remove);
    const QString edit = QCoreApplication::translate("FN", "&Edit");
    installMenuAction(menu(window, {edit}, remove), m_swap, remove);
    installToolBarAction(toolBar(window, QStringLiteral("Edit"), remove), m_swap, remove);
    // Below this line the views are handled for swap(), which notifies the editor once with
    // SwapStarting and once with SwapFinished. The two must come as a pair, since the first stops
    // the painting of the viewports and the second resumes it.
    if (remove || m_swapState == SwapIdle || !window)
        return;
    // The swapped glyphs keep their place on the screen: the view does not
    // paint in between and then moves by the background's new offset.
    for (QGraphicsView *view : window->findChildren<QGraphicsView *>()) {
        if (view->scene() != scene())
            continue;
        if (m_swapState == SwapStarting) {
            view->viewport()->setUpdatesEnabled(false);
        } else {
            const QPointF centre = view->mapToScene(view->viewport()->rect().center());
            // After the swap the old foreground lies at the new background's position. If the
            // background lay 40 to the right, the new one lies at -40, and moving the centre by
            // -40 leaves both glyphs where they were on the screen.
            view->centerOn(centre + (m_background ? m_background->pos() : QPointF()));
            view->viewport()->setUpdatesEnabled(true);
        }
    }
}

int QZOVffFuncCharBkg::currentPosition() const
{
    const int p = m_parameter.position;
    // An index out of range falls back to 0, the origins, so the callers can use the result as an
    // array index.
    return p >= 0 && p < QZOVffFuncCharBkgParam::References ? p : 0;
}

// Gives the position at which the background item has the chosen value of both glyphs on one
// vertical line, before any offset. With advances at 600 and 500 scene units from their items,
// reference 1 puts the background 100 to the right of the foreground. The y coordinate is always
// the foreground's.
QPointF QZOVffFuncCharBkg::referencePoint(int position) const
{
    QZOVffCharacterItem *fg = characterItem();
    if (!fg)
        return QPointF();
    QPointF at = fg->pos();
    if (m_background && position >= 1 && position <= 4)
        at.rx() += (sceneX(fg, referenceValue(fg, position)) - fg->pos().x()) -
                   (sceneX(m_background, referenceValue(m_background, position)) - m_background->pos().x());
    else if (m_background)
        // The origins of both glyphs coincide.
        at.rx() += (sceneX(fg, fg->originX()) - fg->pos().x()) -
                   (sceneX(m_background, m_background->originX()) - m_background->pos().x());
    return at;
}

QPointF QZOVffFuncCharBkg::offsetToScene(double dx, double dy) const
{
    // Offsets count in the background's font units while there is a background, otherwise in the
    // foreground's; one of the two items must exist.
    const QZOVPaintMapping &m = m_background ? m_background->paintMapping() : characterItem()->paintMapping();
    return QPointF(m.dxToDevice(dx), m.dyToDevice(dy));
}

QPoint QZOVffFuncCharBkg::sceneToOffset(const QPointF &v) const
{
    const QZOVPaintMapping &m = m_background ? m_background->paintMapping() : characterItem()->paintMapping();
    // Rounds to whole font units, so converting there and back can move a point by up to half a
    // unit on each axis.
    return QPoint(qRound(m.dxFromDevice(v.x())), qRound(m.dyFromDevice(v.y())));
}

QPointF QZOVffFuncCharBkg::snapped(const QPointF &position) const
{
    const QPointF ref = referencePoint(0);
    const QPoint units = sceneToOffset(position - ref);
    return ref + offsetToScene(units.x(), units.y());
}

void QZOVffFuncCharBkg::positionBackground()
{
    if (!characterItem() || !m_background)
        return;
    const int p = currentPosition();
    // The reference point depends on the metrics of both glyphs, so this has to run after a new
    // glyph or font is set, not before.
    m_background->setPos(snapped(referencePoint(p) + offsetToScene(m_parameter.xoff[p], m_parameter.yoff[p])));
}

// Prepares the two lists by which chooseBackgroundGlyph() goes from a foreground glyph to its code
// and on to a background glyph. Both stay empty when the two sides are the same font and index, or
// when either list cannot be filled; the glyph number is then taken over as it is.
void QZOVffFuncCharBkg::buildCodeLists()
{
    QZOVffCharacterItem *fg = characterItem();
    QZOVffFont *fgFont = fg ? fg->font() : nullptr;
    QZOVffFont *bgFont = m_parameter.file ? toFont(m_parameter.file) : nullptr;
    m_foregroundCodes.clear();
    m_backgroundCodes.clear();
    if (!fg || !fgFont || fg->gid() == QZOVffCharacter::NoGlyph || !bgFont ||
        (fgFont == bgFont && fg->fontIndex() == m_parameter.fontIndex))
        return;
    const bool fgMapped = fgFont->fillUnicodeCodeGidList(fg->fontIndex(), &m_foregroundCodes) >= 0 &&
                          m_foregroundCodes.count() > 0;
    const bool bgMapped = bgFont->fillUnicodeCodeGidList(m_parameter.fontIndex, &m_backgroundCodes) >= 0 &&
                          m_backgroundCodes.count() > 0;
    // A font without a Unicode mapping matches by glyph id.
    if (fgMapped && !bgMapped) {
        m_backgroundCodes.clear();
        bgFont->fillGidCodeList(m_parameter.fontIndex, &m_backgroundCodes);
    } else if (!fgMapped && bgMapped) {
        m_foregroundCodes.clear();
        fgFont->fillGidCodeList(fg->fontIndex(), &m_foregroundCodes);
    }
    if (m_foregroundCodes.count() > 0 && m_backgroundCodes.count() > 0) {
        // The foreground list is sorted for the search by glyph; the background list is searched
        // by code and stays in the order in which it was filled.
        m_foregroundCodes.sort(3);
    } else {
        m_foregroundCodes.clear();
        m_backgroundCodes.clear();
    }
}

void QZOVffFuncCharBkg::chooseBackgroundGlyph()
{
    QZOVffFuncCharBkgParam p = m_parameter;
    QZOVffCharacterItem *fg = characterItem();
    if (p.match && fg) {
        // Starts from the foreground's own glyph number, which stands when there are no code
        // lists. With lists, foreground glyph 36 may have code 65, and the background glyph with
        // code 65 is taken, say 70. A missing code on either side leaves -1, and the background
        // shows no glyph.
        p.gid = fg->gid() == QZOVffCharacter::NoGlyph ? -1 : int32_t(fg->gid());
        if (m_foregroundCodes.count() > 0 && m_backgroundCodes.count() > 0) {
            const int foreground = p.gid;
            p.gid = -1;
            uclGid g;
            uclGidSetNumber(&g, uint32_t(foreground));
            // Searches from the start and takes the first entry of the glyph; further codes of the
            // same glyph are not tried.
            const int32_t at = foreground < 0 ? -1 : m_foregroundCodes.findGidFrom(g, 0);
            if (at < 0) {
                if (foreground >= 0)
                    postMessage(QCoreApplication::translate("FN", "[WARNING] No unicode mapped to foreground glyph %1.")
                                    .arg(foreground));
            } else {
                const uclValue code = m_foregroundCodes.codeAt(uint32_t(at));
                const int32_t found = m_backgroundCodes.findCodeLinear(code);
                if (found >= 0) {
                    const uclGid bg = m_backgroundCodes.gidAt(uint32_t(found));
                    p.gid = int32_t(uclGidNumber(&bg));
                } else {
                    postMessage(QCoreApplication::translate("FN", "[WARNING] Unicode %1 not mapped to any background glyph.")
                                    .arg(code.number));
                }
            }
        }
    }
    if (m_background && m_background->gid() != gidOf(p.gid))
        m_background->setCharInfo(gidOf(p.gid));
    // The chosen number goes back into the record through the base class, so that the parameter
    // and the item agree.
    QZOVffFuncCharParDockTool::setParameter(p);
    updateSwapAction();
}

void QZOVffFuncCharBkg::markSameGlyph()
{
    QZOVffCharacterItem *fg = characterItem();
    if (!m_background)
        return;
    // Same font node, index and glyph mean that the background would repeat the edited glyph, so
    // it is asked for the original outline instead.
    const bool same = fg && fg->fontNode() && fg->fontNode() == m_background->fontNode() &&
                      fg->fontIndex() == m_background->fontIndex() && fg->gid() == m_background->gid() &&
                      m_background->gid() != QZOVffCharacter::NoGlyph;
    // The glyph is set again, though its number is the same, when the call reports true for the
    // request.
    if (m_background->setOriginalOutlineRequested(same))
        m_background->setCharInfo(m_background->gid());
}

void QZOVffFuncCharBkg::applyBackgroundSettings()
{
    if (!m_background)
        return;
    QZOVCharSettings s = backgroundSettings();
    // The flags in the record take precedence over the stored ones; the other settings come from
    // the store.
    s.setShowFlags(int32_t(m_parameter.showFlags));
    m_background->setCharSettings(s);
}

void QZOVffFuncCharBkg::syncShowFlag(bool withUpdate)
{
    QZOVffCharacterItem *fg = characterItem();
    if (!fg)
        return;
    const bool shown = (fg->charSettings().guideFlags() & ShowGuideFlag) != 0;
    // Nothing is written when both sides agree, which also keeps this and characterUpdated() from
    // answering each other without end.
    if (shown == (m_parameter.show != 0))
        return;
    QZOVCharSettings s = fg->charSettings();
    s.setGuideFlag(m_parameter.show != 0, ShowGuideFlag);
    if (withUpdate) {
        if (!fg->beginUpdate())
            return;
        fg->setCharSettings(s);
        fg->finishUpdate();
    } else {
        fg->setCharSettings(s);
    }
}

void QZOVffFuncCharBkg::updateSwapAction()
{
    // The same conditions guard swap() itself, since the background can lose its font after the
    // action was enabled.
    m_swap->setEnabled(m_background && m_background->fontNode() && m_background->gid() != QZOVffCharacter::NoGlyph);
}

// Brings the item into line with the record: it creates a wanted item that is missing, deletes one
// no longer wanted, and refreshes one that stays. The code lists must be ready before the glyph is
// chosen, and the glyph before the position is worked out.
void QZOVffFuncCharBkg::updateBackgroundItem()
{
    if (m_parameter.show && !m_background) {
        m_background = new QZOVffCharacterItem;
        // Lower than the 3000 of the transformation frame, which so stays on top.
        m_background->setZValue(1000);
        m_background->setFontInfo(m_parameter.file.data(), m_parameter.fontIndex);
        buildCodeLists();
        chooseBackgroundGlyph();
        markSameGlyph();
        applyBackgroundSettings();
        if (scene()) {
            scene()->addItem(m_background);
            // Remembered for the destructor, which deletes the item unless the scene it was added
            // to is gone.
            m_itemScene = scene();
            m_addedToScene = true;
        }
        positionBackground();
    } else if (!m_parameter.show && m_background) {
        if (m_background->scene())
            m_background->scene()->removeItem(m_background);
        delete m_background;
        m_background = nullptr;
        m_addedToScene = false;
        buildCodeLists();
        updateSwapAction();
    } else if (m_background && m_background->beginUpdate()) {
        // The font is set again and the lists are rebuilt just when font or index differ, not for
        // each change of glyph.
        if (m_background->fontNode() != m_parameter.file.data() || m_background->fontIndex() != m_parameter.fontIndex) {
            m_background->setFontInfo(m_parameter.file.data(), m_parameter.fontIndex);
            buildCodeLists();
        }
        chooseBackgroundGlyph();
        markSameGlyph();
        applyBackgroundSettings();
        m_background->finishUpdate();
        // Placed after finishUpdate(), when the new glyph has been set and its update is complete.
        positionBackground();
    }
}

void QZOVffFuncCharBkg::execute()
{
    updateBackgroundItem();
    syncShowFlag(true);
}

void QZOVffFuncCharBkg::setParameter(const QZOVffFuncCharBkgParam &p)
{
    const bool showChanged = p.show != m_parameter.show;
    QZOVffFuncCharParDockTool::setParameter(p);
    // Just a change of visibility acts at once here; for other fields the item is brought into
    // line by execute().
    if (showChanged)
        updateBackgroundItem();
}

void QZOVffFuncCharBkg::characterUpdated()
{
    QZOVffCharacterItem *fg = characterItem();
    if (!fg)
        return;
    QZOVffFuncCharBkgParam p = m_parameter;
    // Here the foreground's guide flag decides and the record follows, the opposite direction to
    // syncShowFlag(). With the flag unchanged it is enough to choose the glyph again and place it
    // anew.
    p.show = (fg->charSettings().guideFlags() & ShowGuideFlag) ? 1 : 0;
    if (p.show == m_parameter.show) {
        if (m_background && m_background->beginUpdate()) {
            chooseBackgroundGlyph();
            markSameGlyph();
            m_background->finishUpdate();
            positionBackground();
        }
        return;
    }
    QZOVffFuncCharParDockTool::setParameter(p);
    updateBackgroundItem();
}

void QZOVffFuncCharBkg::emSizeChanged(double oldEm, double)
{
    // Acts just when there was no em size before; a later change from one size to another does
    // nothing here.
    if (m_parameter.show && oldEm == 0) {
        updateBackgroundItem();
        syncShowFlag(false);
    }
}

int QZOVffFuncCharBkg::parameterState()
{
    return m_parameter.match ? 3 : 1;
}

void QZOVffFuncCharBkg::parameterUpdated()
{
    // Converts the offsets once when the record's em changes, and notes the new em so that a
    // second call finds nothing to do. From 1000 to 2048 an offset of 50 becomes 102.
    if (m_offsetsEm == m_parameter.emSize)
        return;
    scaleOffsets(m_parameter, m_offsetsEm, m_parameter.emSize);
    m_offsetsEm = m_parameter.emSize;
}

void QZOVffFuncCharBkg::updateShowflags()
{
    const QZOVCharSettings s = backgroundSettings();
    if (m_background && m_background->beginUpdate()) {
        QZOVCharSettings shown = s;
        m_background->setCharSettings(shown);
        m_background->finishUpdate();
    }
    QZOVffFuncCharBkgParam p = m_parameter;
    // Without this the next applyBackgroundSettings() would bring the old flags back from the
    // record.
    p.showFlags = uint32_t(s.showFlags());
    QZOVffFuncCharParDockTool::setParameter(p);
}

void QZOVffFuncCharBkg::exchangeSettings(bool write)
{
    QZOVffFuncCharBkgParam p = m_parameter;
    // The stored offsets are for a 15000-unit em; the settings helper scales
    // by the record's em, so it is given the body's.
    scaleOffsets(p, p.emSize, kStoreEm);
    const double em = p.emSize;
    // An offset of 100 in an em of 1000 goes to the helper as 1500 in an em of 15000. The work is
    // done on a copy, so writing leaves the current parameter as it was.
    p.emSize = kStoreEm;
    exchangeToolSettings(p, write);
    p.emSize = em;
    if (write)
        return;
    scaleOffsets(p, kStoreEm, em);
    // The record read is in the font's units already.
    const double before = m_offsetsEm;
    // Set before setParameter(), as parameterUpdated() would otherwise take the fresh offsets for
    // ones in the former em and scale them again.
    m_offsetsEm = em;
    setParameter(p);
    if (m_parameter.emSize != em)
        m_offsetsEm = before;
}

void QZOVffFuncCharBkg::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::RightButton || !m_background) {
        QZOVffFuncCharParDockTool::mousePressEvent(event);
        return;
    }
    // The position and the scene point of the press are kept, so that each move is measured from
    // the start and the snapping does not add up.
    m_pressPosition = m_background->pos();
    m_pressScene = event->buttonDownScenePos(Qt::RightButton);
    m_dragging = true;
    event->accept();
}

void QZOVffFuncCharBkg::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!(event->buttons() & Qt::RightButton) || !m_dragging || !m_background) {
        QZOVffFuncCharParDockTool::mouseMoveEvent(event);
        return;
    }
    QPointF moved = event->scenePos() - m_pressScene;
    if (event->modifiers() & Qt::ShiftModifier) {
        // One axis only: the one moved the more.
        if (std::fabs(moved.y()) > std::fabs(moved.x()))
            moved.setX(0);
        else
            moved.setY(0);
    }
    // Just the item moves during the drag; the record gets its new offset on release.
    m_background->setPos(snapped(m_pressPosition + moved));
    event->accept();
}

void QZOVffFuncCharBkg::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::RightButton || !m_dragging) {
        QZOVffFuncCharParDockTool::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    if (m_background) {
        QZOVffFuncCharBkgParam p = m_parameter;
        // A drag leaves one offset, that of the current reference. The others described the place
        // before the drag and would move the glyph elsewhere on a change of reference, so they go
        // back to 0.
        std::fill(std::begin(p.xoff), std::end(p.xoff), 0);
        std::fill(std::begin(p.yoff), std::end(p.yoff), 0);
        const int position = currentPosition();
        const QPoint units = sceneToOffset(m_background->pos() - referencePoint(position));
        p.xoff[position] = units.x();
        p.yoff[position] = units.y();
        QZOVffFuncCharParDockTool::setParameter(p);
    }
    event->accept();
}

// Turns the offsets round for the exchanged roles: the sign flips, and the units change from the
// present background's to the present foreground's. With ems of 1000 and 2000 drawn equally large,
// 100 becomes -200. It reads both mappings and must run before either item changes.
void QZOVffFuncCharBkg::swapOffsets(QZOVffFuncCharBkgParam &p) const
{
    QZOVffCharacterItem *fg = characterItem();
    const int position = currentPosition();
    // The rounding the current placement made, carried into the new units.
    const QPointF unsnapped = referencePoint(position) +
                              offsetToScene(m_parameter.xoff[position], m_parameter.yoff[position]);
    const QPointF correction = snapped(unsnapped) - unsnapped;
    const QZOVPaintMapping &bg = m_background->paintMapping();
    const QZOVPaintMapping &fm = fg->paintMapping();
    for (int n = 0; n < QZOVffFuncCharBkgParam::References; ++n) {
        QPointF v(bg.dxToDevice(m_parameter.xoff[n]), bg.dyToDevice(m_parameter.yoff[n]));
        // Just the current reference has a visible placement, so the rounding of that placement is
        // added to its offset alone.
        if (n == position)
            v += correction;
        p.xoff[n] = -qRound(fm.dxFromDevice(v.x()));
        p.yoff[n] = -qRound(fm.dyFromDevice(v.y()));
    }
}

void QZOVffFuncCharBkg::swap()
{
    QZOVffCharacterItem *fg = characterItem();
    // A background whose font was closed, or that shows no glyph, has
    // nothing to give the editor: the swap would leave it empty.
    if (!fg || !m_background || !m_background->fontNode() || m_background->gid() == QZOVffCharacter::NoGlyph)
        return;
    const int position = currentPosition();
    // The same glyph without an offset on both sides would be exchanged for itself.
    if (fg->fontNode() == m_background->fontNode() && fg->fontIndex() == m_background->fontIndex() &&
        fg->gid() == m_background->gid() && m_parameter.xoff[position] == 0 && m_parameter.yoff[position] == 0)
        return;
    QZOVffFuncCharBkgParam p = m_parameter;
    p.file = fileOf(fg->fontNode());
    p.fontIndex = fg->fontIndex();
    // Counts when match is off; with match on, chooseBackgroundGlyph() works out the number afresh
    // from the new foreground.
    p.gid = fg->gid() == QZOVffCharacter::NoGlyph ? -1 : int32_t(fg->gid());
    p.emSize = fontEm(p.file, p.fontIndex);
    swapOffsets(p);
    // swapOffsets() has already written the offsets in this em, so parameterUpdated() must not
    // convert them once more.
    m_offsetsEm = p.emSize;
    QZOVffNode *bgNode = m_background->fontNode();
    const int bgIndex = m_background->fontIndex();
    const uint32_t bgGid = m_background->gid();

    m_swapState = SwapStarting;
    notifyEditor();
    if (fg->beginUpdate()) {
        // Taken before the glyph changes and set again after it, so that the editor keeps its
        // selection level across the swap.
        const int mode = selectionMode();
        if (fg->fontNode() != bgNode || fg->fontIndex() != bgIndex) {
            // The versions belong to glyphs of the other font.
            dropUndo(true);
            dropRedo(true);
            fg->setFontInfo(bgNode, bgIndex);
            buildCodeLists();
            // The character set, where there is one, has to move to the new font along with the
            // foreground item.
            if (QZOVffCharset *list = fg->charset())
                list->setFontInfo(bgNode, bgIndex);
        }
        fg->setCharInfo(bgGid);
        setSelectionMode(mode, false);
        fg->finishUpdate();
    }
    QZOVffFuncCharParDockTool::setParameter(p);
    // Runs after the record names the former foreground font, which the background item now takes
    // over.
    updateBackgroundItem();
    m_swapState = SwapFinished;
    notifyEditor();
    // Back to idle, so that later calls of installActions() leave the views alone.
    m_swapState = SwapIdle;
}

void QZOVffFuncCharBkg::connectWidget(QZOVffCharBkgParamWidget *panel)
{
    // Links tool and panel in both directions. The unique connection makes a second call with the
    // same panel harmless: no change arrives twice.
    connect(this, &QZOVffFuncCharBkg::parameterChanged, panel, &QZOVffCharBkgParamWidget::setParameter,
            Qt::UniqueConnection);
    connect(panel, &QZOVffCharBkgParamWidget::parameterChanged, this, &QZOVffFuncCharBkg::setParameter,
            Qt::UniqueConnection);
}
