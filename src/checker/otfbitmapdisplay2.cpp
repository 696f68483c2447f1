/*
 * Sets up a bitmap window in which a function object attached to an editor scene does the work.
 * The constructor builds the scene, then the function on the scene's character item, hands it the
 * controls and adds it to the scene. From then on setOTF and the two buttons go straight to the
 * function.
 */
#include "otfbitmapdisplay2.h"

#include "otfbitmapfunction.h"
#include "qzovffcharactermainwindow.h"
#include "qzovffdisplayhelpers.h"
#include "qzovffotf.h"
#include "qzovsettings.h"

OTFBitmapDisplay2::OTFBitmapDisplay2(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    m_scene = new QZOVffCharacterScene(this);
    m_CharView->setEditorScene(m_scene);
    // Created without a parent, so this window has to delete it.
    m_function = new OTFBitmapFunction(m_scene->characterItem(), nullptr, nullptr);
    m_function->setWidgets(m_ttc_groupbox, m_ttc_combo, m_ebdtbdat_combo, m_size_combo, m_strike_scroll,
                           m_gid_spinbox, m_zoom_spinbox, m_outline_checkbox, m_width_edit, m_height_edit,
                           m_horiBearingX_edit, m_horiBearingY_edit, m_horiAdvance_edit, m_vertBearingX_edit,
                           m_vertBearingY_edit, m_vertAdvance_edit);
    connect(m_new_button, &QPushButton::clicked, m_function, &OTFBitmapFunction::newStrike);
    connect(m_import_button, &QPushButton::clicked, m_function, &OTFBitmapFunction::importBmpFile);
    m_scene->addFunction(m_function);
    readSettings();
}

OTFBitmapDisplay2::~OTFBitmapDisplay2()
{
    // The scene must not reach the function once it is gone; leaving the
    // scene stores the function's settings.
    if (auto *scene = qobject_cast<QZOVGraphicsEditorScene *>(m_CharView->scene()))
        scene->removeFunction(m_function);
    delete m_function;
}

void OTFBitmapDisplay2::exchangeSettings(bool write)
{
    // The first window stores its geometry under the same key, so both share one saved value.
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/bitmap/geometry"), this, write);
    if (write)
        m_function->writeSettings();
    OTFDisplay::exchangeSettings(write);
}

void OTFBitmapDisplay2::setOTF(QZOVffOTF *file, uint fontIndex)
{
    setDisplayTitle(this, tr("Bitmap Viewer 2"), file);
    m_function->setFontinfo(file, fontIndex);
}
