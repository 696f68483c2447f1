/*
 * Builds the window that edits one glyph: a scene that owns a single glyph item, a view onto that
 * scene, and the window that hands fonts and glyph ids to the item. The window keeps no glyph
 * itself; it looks the item up through its editor scene each time, and the lookups give null when
 * a link of that chain is absent. Font and glyph changes are bracketed by beginUpdate and
 * finishUpdate on the item. The window also watches the font file, so that the item lets go of a
 * destroyed file before the window closes. Closing a file on purpose goes through queryCloseAll,
 * which gathers the answers first and closes windows only afterwards.
 */
#include "qzovffcharactermainwindow.h"

#include "qzovffcharacterfunction.h"
#include "qzovffcharacteritem.h"
#include "qzovfffile.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

bool isValidArea(const QRectF &r)
{
    return r.width() > 0 && r.height() > 0;
}

// The tolerance scales with the smaller magnitude, so 1 and 1 + 1e-13 match, while zero matches
// nothing but zero.
bool nearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
}

bool sameRect(const QRectF &a, const QRectF &b)
{
    return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y()) && nearlyEqual(a.width(), b.width())
        && nearlyEqual(a.height(), b.height());
}

constexpr int kYes = QMessageBox::Yes;
constexpr int kYesToAll = QMessageBox::YesToAll;

} // namespace

// --- scene -----------------------------------------------------------------------

QZOVffCharacterScene::QZOVffCharacterScene(QObject *parent) : QZOVGraphicsEditorScene(parent)
{
    // Created without a scene, so the item's constructor does not add it anywhere; that is left to
    // addEditorItem.
    m_item = new QZOVffCharacterItem(nullptr, nullptr);
    m_item->setZValue(2000);
    addEditorItem(m_item);
    // Covers the case where adding the item has not led to updateSceneRect. The invalid area
    // leaves just the em square and its margin: (-1, -1) with size 3 by 3.
    if (!m_rectSet)
        updateSceneRect(QRectF());
}

QZOVffCharacterScene::~QZOVffCharacterScene()
{
    // The functions go first, while the item they act on still exists. The item leaves the scene
    // before it is deleted, so the scene's own destructor no longer finds it.
    deleteFunctions();
    removeItem(m_item);
    delete m_item;
    m_item = nullptr;
}

QZOVffCharacterScene *QZOVffCharacterScene::fromScene(QObject *object)
{
    return qobject_cast<QZOVffCharacterScene *>(object);
}

QRectF QZOVffCharacterScene::grownSceneRect(const QRectF &area, const QRectF &current)
{
    // With no current rectangle, an area at (0.2, -0.3) of size 1.5 by 1 unites with the em square
    // to x 0 to 1.7 and y -0.3 to 1, which becomes (-1, -2) with size 4 by 4.
    QRectF r(0, 0, 1, 1);
    if (isValidArea(area))
        r = r.united(area);
    const bool currentValid = isValidArea(current);
    if (currentValid)
        r = r.united(current);
    // Without this return each call would add another margin to a rectangle that already has one:
    // (-1, -1, 3, 3) would become (-2, -2, 5, 5) although nothing grew.
    if (currentValid && sameRect(r, current))
        return current;
    const double g = 1;
    const double left = (std::floor(r.left() / g) - 1) * g;
    const double right = (std::ceil(r.right() / g) + 1) * g;
    const double top = (std::floor(r.top() / g) - 1) * g;
    const double bottom = (std::ceil(r.bottom() / g) + 1) * g;
    return QRectF(left, top, right - left, bottom - top);
}

void QZOVffCharacterScene::updateSceneRect(const QRectF &area)
{
    const QRectF current = m_rectSet ? sceneRect() : QRectF();
    const QRectF next = grownSceneRect(area, current);
    m_rectSet = true;
    if (next != current)
        setSceneRect(next);
}

// --- view ------------------------------------------------------------------------

QZOVffCharacterView::QZOVffCharacterView(QGraphicsScene *scene, QWidget *parent)
    : QZOVGraphicsEditorView(scene, parent)
{
    init();
}

QZOVffCharacterView::QZOVffCharacterView(QWidget *parent) : QZOVGraphicsEditorView(parent)
{
    init();
}

void QZOVffCharacterView::init()
{
    setPhysicalTransform(0, 0, 150, -150);
}

// --- window ----------------------------------------------------------------------

QZOVffCharacterMainWindow::QZOVffCharacterMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QZOVGraphicsEditorMainWindow(nullptr, parent, flags)
{
    auto *scene = new QZOVffCharacterScene(this);
    auto *view = new QZOVffCharacterView(scene, nullptr);
    setCentralWidget(view);
    setEditor(scene->editor());
}

QZOVffCharacterScene *QZOVffCharacterMainWindow::characterScene() const
{
    return QZOVffCharacterScene::fromScene(editorScene());
}

QZOVffCharacterItem *QZOVffCharacterMainWindow::characterItem() const
{
    QZOVffCharacterScene *scene = characterScene();
    return scene ? scene->characterItem() : nullptr;
}

QZOVffNode *QZOVffCharacterMainWindow::fontNode() const
{
    QZOVffCharacterItem *item = characterItem();
    return item ? item->fontNode() : nullptr;
}

QString QZOVffCharacterMainWindow::settingsKey()
{
    return QStringLiteral("/display/glyph/editor");
}

void QZOVffCharacterMainWindow::setFontInfo(QZOVffFile *file, uint fontIndex)
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    // The previous file must be unwatched first: its later destruction would otherwise clear and
    // close a window that already shows another font. It also keeps a repeated call with the same
    // file from connecting twice.
    if (m_watchedFile)
        disconnect(m_watchedFile, nullptr, this, nullptr);
    m_watchedFile = file;
    if (file)
        connect(file, &QObject::destroyed, this, &QZOVffCharacterMainWindow::fontFileDestroyed);
    item->beginUpdate();
    item->setFontInfo(file, int(fontIndex));
    item->finishUpdate();
}

void QZOVffCharacterMainWindow::setFontInfo(QZOVffFile *file)
{
    setFontInfo(file, 0);
}

void QZOVffCharacterMainWindow::setCharInfo(uint glyphId)
{
    QZOVffCharacterItem *item = characterItem();
    if (!item)
        return;
    item->beginUpdate();
    item->setCharInfo(glyphId);
    item->finishUpdate();
    // Any character function of the scene can reset the view; the item is
    // all that the reset needs.
    QZOVffCharacterFunction reset(item, nullptr);
    reset.resetView(this);
    bringGlyphIntoSight();
    // The docks of a window just shown settle their sizes later, and may
    // take room from the view: look again once they have.
    QTimer::singleShot(0, this, &QZOVffCharacterMainWindow::bringGlyphIntoSight);
}

// At zoom 1 an em is 150 mm, and the view centres on the font's box: in a
// small window, on a screen of high resolution or with a glyph far from
// that centre part of the glyph would lie outside the view. A shown window
// keeps the reset when the whole glyph is in sight; otherwise it centres on
// the glyph, and zooms out only when the glyph is larger than the view.
void QZOVffCharacterMainWindow::bringGlyphIntoSight()
{
    auto *view = qobject_cast<QZOVGraphicsEditorView *>(centralWidget());
    QZOVffCharacterItem *item = characterItem();
    // A window that is not shown yet is left alone; the call queued by setCharInfo tries again
    // from the event loop.
    if (!view || !item || !isVisible())
        return;
    const QRect port = view->viewport()->rect();
    // The item's mapping flips the y axis, so the mapped corners are gathered into an upright
    // rectangle. A glyph without extent, such as a space, gives an invalid one and returns below,
    // before its width or height could be a divisor.
    const QRectF glyph = item->mapToScene(item->glyphBoxRect()).boundingRect();
    if (port.isEmpty() || !glyph.isValid() || port.contains(view->mapFromScene(glyph).boundingRect()))
        return;
    // A margin of a twentieth of the view on every side.
    const QRectF shown = view->mapToScene(port).boundingRect();
    const double room = 0.9;
    // The tighter direction decides. If the view shows 2 by 1.5 units, a glyph of 3 by 1 gives
    // min(0.6, 1.35) = 0.6 and the zoom shrinks by that factor; a glyph of 1 by 1 gives 1.35, so
    // the zoom stays and only the centre moves.
    const double scale = std::min(shown.width() * room / glyph.width(), shown.height() * room / glyph.height());
    if (scale < 1)
        view->setZoomFactor(std::max(view->zoomFactor() * scale, 1.0 / 2048));
    view->centerOn(glyph.center());
}

void QZOVffCharacterMainWindow::fontFileDestroyed()
{
    // The signal comes from QObject's destructor, when the file's own part is already gone. The
    // item therefore gets a null font before close() is called, so that nothing run by closing can
    // reach the old node through it.
    m_watchedFile = nullptr;
    if (QZOVffCharacterItem *item = characterItem()) {
        item->beginUpdate();
        item->setFontInfo(nullptr, 0);
        item->finishUpdate();
    }
    close();
}

bool QZOVffCharacterMainWindow::queryCloseAll(QZOVffFile *file, QWidget *parent, FileCloseConfirmation confirm)
{
    // Guarded pointers, because a window can go away while questions are being put; the loops
    // below skip those that did. A null file collects no window, which leaves the result to
    // confirm alone.
    QList<QPointer<QZOVffCharacterMainWindow>> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<QZOVffCharacterMainWindow *>(w);
        if (window && file && window->fontNode() == static_cast<QZOVffNode *>(file))
            windows.append(window);
    }
    // Every window is asked before any closes: a refusal keeps them all.
    int answer = 0;
    QList<QPointer<QZOVffCharacterMainWindow>> asked;
    for (const QPointer<QZOVffCharacterMainWindow> &window : windows) {
        if (!window)
            continue;
        if (answer == kYesToAll) {
            window->setQueryResult(kYesToAll);
        } else {
            answer = window->queryClose(1);
            // Yes, YesToAll and 0 let the round go on; any other answer ends it. If the first
            // window says yes and the second refuses, both results return to 0, the third is not
            // asked and no window closes.
            if (answer != kYes && answer != kYesToAll && answer != 0) {
                window->setQueryResult(0);
                for (const QPointer<QZOVffCharacterMainWindow> &w : asked)
                    if (w)
                        w->setQueryResult(0);
                return false;
            }
            // An answer of 0 counts as agreement and is recorded as Yes. The next window is still
            // asked, since only YesToAll skips the question.
            if (answer == 0)
                window->setQueryResult(kYes);
        }
        asked.append(window);
    }
    // The file's own question comes after all windows have agreed, and also when there were none.
    // If it says no, the answers already recorded are withdrawn below.
    const bool mayClose = confirm ? confirm(file, parent) : true;
    for (const QPointer<QZOVffCharacterMainWindow> &window : asked) {
        if (!window)
            continue;
        if (mayClose)
            window->close();
        else
            window->setQueryResult(0);
    }
    return mayClose;
}
