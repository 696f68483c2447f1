/*
 * Runs a dock panel with two buttons that change how the current glyph is hinted. Nothing is
 * cached: texts, button state and setters each read glyphFlags afresh. A click goes through a
 * toggle slot to a setter, which fetches an outline with prepareEditOutline and stores it with
 * commitEditOutline; itemChanged then sends the new texts to the panel.
 */
#include "qzovfffunccharhinting.h"

#include "qzovffcharacteritem.h"
#include "qzovoutline.h"

#include "rwbcharacter.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

// Glyph state bits of the font interface.
constexpr int kInGlyphData = 0x1;
constexpr int kOwnRecord = 0x2;
constexpr int kAutohintMark = 0x4;

QString fn(const char *text)
{
    return QCoreApplication::translate("FN", text);
}

} // namespace

QZOVffFuncCharHinting::QZOVffFuncCharHinting(QZOVffCharacterItem *item, QZOVGraphicsEditorScene *scene,
                                             QObject *parent)
    : QZOVffFuncCharDockTool<QZOVffHintingWidget>(item, scene, parent)
{
    setupTool(fn(QT_TRANSLATE_NOOP("FN", "Character Hinting")), QIcon(QStringLiteral(":/hinting.png")), 65,
              {fn(QT_TRANSLATE_NOOP("FN", "&Tools"))}, QStringLiteral("Tools"),
              QStringLiteral("Transformation Actions"), 0, 4);
}

// Names what the next click does, not the present state: a marked glyph reads "Autohinting Off".
QString QZOVffFuncCharHinting::autohintText() const
{
    return (glyphFlags() & kAutohintMark) ? tr("Autohinting Off") : tr("Autohinting On");
}

QString QZOVffFuncCharHinting::orighintText() const
{
    return (glyphFlags() & kOwnRecord) ? tr("Use Original Hints") : tr("Omit Original Hints");
}

// Mirrors what the setters accept: flags 0x1 give 3, as both can act; 0x3 give 1, as only the
// autohint mark can change; without kInGlyphData it is 0.
int QZOVffFuncCharHinting::parameterState()
{
    const int flags = glyphFlags();
    if (!(flags & kInGlyphData))
        return 0;
    return (flags & kOwnRecord) ? 1 : 3;
}

void QZOVffFuncCharHinting::itemChanged(QGraphicsItem *item, const QRectF &area)
{
    QZOVffFuncCharDockTool<QZOVffHintingWidget>::itemChanged(item, area);
    if (characterItem() && item == static_cast<QGraphicsItem *>(characterItem())) {
        emit autohintTextChanged(autohintText());
        emit orighintTextChanged(orighintText());
    }
}

// Unique connections allow a repeated call for the same panel; a doubled click connection would
// toggle the mark twice and cancel itself. The texts are set directly at the end because the
// signals only report later changes.
void QZOVffFuncCharHinting::connectWidget(QZOVffHintingWidget *panel)
{
    connect(panel->ui()->m_autohint_button, &QPushButton::clicked, this, &QZOVffFuncCharHinting::toggleAutohintFlag,
            Qt::UniqueConnection);
    connect(panel->ui()->m_orighint_button, &QPushButton::clicked, this, &QZOVffFuncCharHinting::toggleOrighintFlag,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharHinting::autohintTextChanged, panel, &QZOVffHintingWidget::setAutohintText,
            Qt::UniqueConnection);
    connect(this, &QZOVffFuncCharHinting::orighintTextChanged, panel, &QZOVffHintingWidget::setOrighintText,
            Qt::UniqueConnection);
    panel->setAutohintText(autohintText());
    panel->setOrighintText(orighintText());
}

void QZOVffFuncCharHinting::setAutohintFlag(bool on)
{
    const int flags = glyphFlags();
    // A request for the state already in force stops here and leaves no empty undo step.
    if (!(flags & kInGlyphData) || on == bool(flags & kAutohintMark))
        return;
    // The label is read before the mark changes, so the undo step carries the text the button
    // showed when clicked.
    if (QZOVOutline *o = prepareEditOutline(autohintText())) {
        rwb_set_mark(o->rwbCharacter(), on ? 1 : 0);
        commitEditOutline(o);
    }
}

void QZOVffFuncCharHinting::setOrighintFlag(bool use)
{
    const int flags = glyphFlags();
    // The original hints come back only through undo or revert.
    if (use || !(flags & kInGlyphData) || (flags & kOwnRecord))
        return;
    // Stored unchanged, the outline becomes the glyph's own record.
    if (QZOVOutline *o = prepareEditOutline(orighintText()))
        commitEditOutline(o);
}

void QZOVffFuncCharHinting::toggleAutohintFlag()
{
    setAutohintFlag(!(glyphFlags() & kAutohintMark));
}

void QZOVffFuncCharHinting::toggleOrighintFlag()
{
    // The present bit is the argument: a glyph without its own record passes false and is stored,
    // one with a record passes true, which the setter ignores.
    setOrighintFlag(glyphFlags() & kOwnRecord);
}
