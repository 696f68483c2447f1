/*
 * Assembles the glyph editor window: the constructor takes the scene of the base window and puts
 * the menu set-up, the cross hairs and then the editing functions on it, while the class itself
 * stores nothing. The order of creation matters, since the functions' actions enter the menus in
 * that order. Two static helpers work from outside a window: one asks whether a file may close and
 * hands the file question to the base class, the other copies display options from a font viewer
 * to the glyph of an open window.
 */
#include "pivracharactermainwindow.h"

#include "otffontdisplay.h"
#include "qzovffcharacteritem.h"
#include "qzovffcharselect.h"
#include "qzovffexportfunctions.h"
#include "qzovffaffinetransformtool.h"
#include "qzovffbkgtool.h"
#include "qzovffchannelizetool.h"
#include "qzovffconstructtool.h"
#include "qzovffcontouringtool.h"
#include "qzovffidiscontool.h"
#include "qzovffcontoursequencetool.h"
#include "qzovfffoldhltools.h"
#include "qzovffguidelinetools.h"
#include "qzovffimprovetool.h"
#include "qzovffinterpoltool.h"
#include "qzovffmergetool.h"
#include "qzovffroundingtool.h"
#include "qzovffitaliccroptools.h"
#include "qzovfffunccharhinting.h"
#include "qzovfffunccharmetrics.h"
#include "qzovfffuncpointlist.h"
#include "qzovfffunccharreview.h"
#include "qzovfffunccharsetup.h"
#include "qzovfffuncsmf.h"
#include "qzovfffuncquickmode.h"
#include "qzovffshifttool.h"
#include "qzovffstemadjusttool.h"
#include "qzovfftdiscontool.h"
#include "qzovffxdiscontool.h"
#include "qzovgridfunction.h"
#include "qzovmeasurefunction.h"
#include "qzovffcharset.h"
#include "qzovfffunccharencoding.h"
#include "qzovfffunccharnew.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffunccharedit.h"
#include "qzovfffuncchardigitize.h"
#include "qzovfffontwidget.h"
#include "qzovcrosshairs.h"
#include "qzovfuncview.h"
#include "qzovunscaledtextitem.h"

PivraCharacterMainWindow::PivraCharacterMainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QZOVffCharacterMainWindow(parent, flags)
{
    // Comes first so that the menu paths are set by the time the functions below bring their
    // actions.
    QZOVEditorFunction::setStandardMenuPaths();
    QZOVffCharacterScene *scene = characterScene();
    if (!scene)
        return;
    // In this order the functions' actions enter menus and tool bars; the
    // functions of later releases take their places between these.
    scene->addGroundItem(new QZOVSceneRectDisplay);
    // This function is handed over by addFunction(); the later ones get the scene through their
    // constructors, which is why their pointers are not kept here.
    scene->addFunction(new QZOVFuncMenuSetup);
    // Before every tool: the cross hairs see each mouse move and pass it on.
    new QZOVFuncCrossHairs(scene);
    // The functions that act on the glyph share this one item; QZOVFuncView below gets only the
    // scene. A new function must be placed by where its action should appear.
    QZOVffCharacterItem *item = scene->characterItem();
    new QZOVffFuncCharsetUpdate(item, scene);
    new QZOVffFuncImport(item, scene);
    new QZOVffFuncExport(item, scene);
    new QZOVffFuncPrint(item, scene);
    new QZOVffFuncMainWindowTitleSetup(item, scene);
    new QZOVffFuncCharEdit(item, scene);
    new QZOVffFuncCharNew(item, scene);
    new QZOVffFuncCharSetup(item, scene);
    new QZOVFuncView(scene);
    new QZOVffFuncCharEncoding(item, scene);
    new QZOVffFuncCharFitInView(item, scene);
    new QZOVffFuncCharMeasure(item, scene);
    new GridFunction(item, scene);
    new QZOVffFuncGuidelines(item, scene);
    new QZOVffFuncGlAdjust(item, scene);
    new QZOVffFuncCharAffineTransform(item, scene);
    new QZOVffFuncCharItalic(item, scene);
    new QZOVffFuncCharCrop(item, scene);
    new QZOVffFuncCharFold(item, scene);
    new QZOVffFuncCharHl(item, scene);
    new QZOVffFuncCharCn(item, scene);
    new QZOVffFuncCharTDiscon(item, scene);
    new QZOVffFuncCharXDiscon(item, scene);
    new QZOVffFuncCharIDiscon(item, scene);
    new QZOVffFuncCharImprove(item, scene);
    new QZOVffFuncCharSenseOfRotation(item, scene);
    new QZOVffFuncCharContourSequence(item, scene);
    new QZOVffFuncCharMerge(item, scene);
    new QZOVffFuncCharConstruct(item, scene);
    new QZOVffFuncCharRounding(item, scene);
    new QZOVffFuncChannelize(item, scene);
    new QZOVffFuncCharInterpol(item, scene);
    new QZOVffFuncCharStemAdjust(item, scene);
    new QZOVffFuncCharHinting(item, scene);
    new QZOVffFuncCharReview(item, scene);
    new QZOVffFuncCharQuickMode(item, scene);
    new QZOVffFuncCharDigitize(item, scene);
    new QZOVffFuncCharSelect(item, scene);
    new QZOVffFuncCharShift(item, scene);
    new QZOVffFuncCharMetrics(item, scene);
    new QZOVffFuncCharBkg(item, scene);
    new QZOVffFuncSmf(item, scene);
    new QZOVffFuncPointList(item, scene);
}

// The functions created in the constructor are not deleted here.
PivraCharacterMainWindow::~PivraCharacterMainWindow() = default;

bool PivraCharacterMainWindow::queryCloseAll(QZOVffFile *file, QWidget *parent)
{
    // The base class does the asking; this class only supplies confirmFileClose as the question
    // for the file itself.
    return QZOVffCharacterMainWindow::queryCloseAll(file, parent, &confirmFileClose);
}

void PivraCharacterMainWindow::copyViewOptions(QObject *window, OTFFontDisplay *viewer, bool showFlags, bool encoding)
{
    // With both flags off the glyph is left alone, without even an empty update.
    if (!viewer || (!showFlags && !encoding))
        return;
    // The object may be a glyph editor window, which knows its scene, or something else, for which
    // the scene is looked up by fromScene().
    auto *main = qobject_cast<QZOVffCharacterMainWindow *>(window);
    QZOVffCharacterScene *scene = main ? main->characterScene() : QZOVffCharacterScene::fromScene(window);
    QZOVffCharacterItem *item = scene ? scene->characterItem() : nullptr;
    // The test order matters: beginUpdate() is reached only with an item, and a refused update
    // ends here. Once it has succeeded, no path may return before finishUpdate() below.
    if (!item || !item->beginUpdate())
        return;
    QZOVffFontWidget *grid = viewer->fontWidget();
    if (showFlags)
        item->setShowFlags(int(grid->layoutFlags()));
    // An item without a charset keeps its encoding, but the update is still finished, so show
    // flags set above take effect.
    if (encoding) {
        if (QZOVffCharset *charset = item->charset()) {
            // Bound to the glyph's font first: binding it later would reset
            // the encoding to glyph index order.
            charset->setFontInfo(item->fontNode(), item->fontIndex());
            charset->setFontEncoding(grid->fontEncoding());
        }
    }
    item->finishUpdate();
}
