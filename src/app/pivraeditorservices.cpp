/*
 * Answers what the editor, viewer and SMF panel code ask of the application, mostly by forwarding
 * to shared instances or to the running application object. The glyph lookups share one path:
 * codesOfGlyph turns a glyph into the Unicode values its font maps to it, and unihan and strokes
 * try these until one yields data, while glyphsOf goes the other way, from character codes to
 * glyphs, through glyphsByCode. The clipboard class passes requests on to the application and
 * merges two of its change signals into one.
 */
#include "pivraeditorservices.h"

#include "qzovapplication.h"
#include "qzovcharsettingsbinder.h"
#include "qzovclipring.h"
#include "qzovcharsettingsmediator.h"
#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovfffont.h"

#include "qzovglypheditoruisettings.h"
#include "qzovshortcuts.h"
#include "qzovsmfsettings.h"
#include "qzovunihaninfo.h"
#include "smffile.h"
#include "uclist.h"
#include "unihan.h"
#include "zovalloc.h"
#include "zovgid.h"
#include "qzovffapplication.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

QObject *PivraEditorServices::shortcutRegistry()
{
    return QZOVShortcutObject::instance();
}

int PivraEditorServices::pointSnapDistance()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().pointSnapDistance();
}

int PivraEditorServices::zoomRate()
{
    return QZOVGlyphEditorUiSettingsObject::instance()->settings().zoomRate();
}

QString PivraEditorServices::applyShortcutText(QAction *action, int n)
{
    return QZOVShortcutObject::instance()->applyShortcutText(action, n);
}

QZOVCharSettingsBinder *PivraEditorServices::createCharSettingsBinder(QObject *parent)
{
    return new QZOVCharSettingsBinderOf<QZOVCharSettingsMediator>(parent);
}

QString PivraEditorServices::glyphWindowTitle(const QString &title, QZOVffNode *fileNode, int glyphId)
{
    return ::glyphWindowTitle(title, qobject_cast<QZOVffFile *>(fileNode), glyphId);
}

void PivraEditorServices::setAscenderModeButtons(QObject *first, QObject *second, QObject *third, int fileKind)
{
    setAscenderModeActions(first, second, third, fileKind);
}

QList<QZOVffFile *> PivraViewerServices::openFiles()
{
    // The cast gives null when no application object exists or it is of another class, and the
    // list is then empty.
    auto *app = qobject_cast<QZOVffApplication *>(QCoreApplication::instance());
    return app ? app->openFileNodes() : QList<QZOVffFile *>();
}

QObject *PivraViewerServices::fileListNotifier()
{
    // Null when the running application is of another class, so a caller has to test the result
    // before connecting to it.
    return qobject_cast<QZOVffApplication *>(QCoreApplication::instance());
}

QAction *PivraViewerServices::openAction()
{
    auto *app = qobject_cast<QZOVApplication *>(QCoreApplication::instance());
    return app ? app->openAction() : nullptr;
}

QString PivraViewerServices::applicationName()
{
    auto *app = qobject_cast<QZOVApplication *>(QCoreApplication::instance());
    return app ? app->fullName() : QCoreApplication::applicationName();
}

QStringList PivraViewerServices::strokeDataKeyNames()
{
    QZOVSmfData *smf = QZOVSmfData::instance();
    if (!smf || !smf->isEnabled())
        return {};
    return {smf->fileDescription(1), smf->fileDescription(3)};
}

namespace {

// The Unicode values the font maps to the glyph, ascending; with no font the
// glyph number itself.
QList<uint32_t> codesOfGlyph(QZOVffFont *font, int fontIndex, int glyph)
{
    // A negative glyph has no codes, so the loops of the callers do not run at all.
    if (glyph < 0)
        return {};
    if (!font)
        return {uint32_t(glyph)};
    ZOVCodeGidList list;
    QList<uint32_t> codes;
    // A result other than 1 counts as failure and leaves the glyph without codes.
    if (font->fillUnicodeCodeGidList(fontIndex, &list) != 1)
        return codes;
    // The whole list is scanned because several codes can share a glyph: if 0x20 and 0xA0 both map
    // to glyph 3, glyph 3 gives {0x20, 0xA0}.
    for (uint32_t i = 0; i < list.count(); ++i)
        if (ZOVGid::fromValue(list.gidAt(i)).number() == int64_t(glyph))
            codes << list.codeAt(i).number;
    // The callers stop at the first code that has data, so this order decides which character
    // wins.
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Unicode value to glyph number of the font, for the character codes of the
// stroke data.
std::map<uint32_t, int> glyphsByCode(QZOVffFont *font, int fontIndex)
{
    std::map<uint32_t, int> glyphs;
    ZOVCodeGidList list;
    if (!font || font->fillUnicodeCodeGidList(fontIndex, &list) != 1)
        return glyphs;
    for (uint32_t i = 0; i < list.count(); ++i) {
        const int64_t gid = ZOVGid::fromValue(list.gidAt(i)).number();
        // Numbers that do not fit an int are dropped before the narrowing cast. For a code listed
        // twice, emplace keeps the first glyph.
        if (gid >= 0 && gid <= INT32_MAX)
            glyphs.emplace(list.codeAt(i).number, int(gid));
    }
    return glyphs;
}

} // namespace

QList<QPair<QString, QString>> PivraSmfServices::unihan(QZOVffFont *font, int fontIndex, int glyph)
{
    // The list, its tags and its values go on every way out of here.
    struct ListFree {
        void operator()(StringPairList *list) const
        {
            // The contents go first, while the structure that points to them still exists; the
            // second call then releases the structure itself.
            StringPairListFree(list);
            zovfree(&list);
        }
    };
    QList<QPair<QString, QString>> entries;
    QZOVUnihanInfo *info = QZOVUnihanInfo::instance();
    if (!info->isEnabled())
        return entries;
    for (uint32_t code : codesOfGlyph(font, fontIndex, glyph)) {
        const std::unique_ptr<StringPairList, ListFree> list(info->lookup(code));
        if (!list)
            break;
        // A list without a pairs array is read as empty, whatever its count says.
        for (int32_t i = 0; list->pairs && i < list->count; ++i)
            entries.append({QString::fromUtf8(list->pairs[i].first), QString::fromUtf8(list->pairs[i].second)});
        // The first code with entries ends the search, so the entries of two characters are not
        // mixed.
        if (!entries.isEmpty())
            break;
    }
    return entries;
}

QList<QZOVSmfStroke> PivraSmfServices::strokes(QZOVffFont *font, int fontIndex, int glyph)
{
    QList<QZOVSmfStroke> strokes;
    QZOVSmfData *data = QZOVSmfData::instance();
    if (!data->isEnabled())
        return strokes;
    for (uint32_t code : codesOfGlyph(font, fontIndex, glyph)) {
        QZOVSmfStrokes found;
        // load takes an int, so a code above INT32_MAX is skipped before the cast could turn it
        // negative. A code without stroke data passes the turn to the next one.
        if (code > uint32_t(INT32_MAX) || !found.load(data, int(code)))
            continue;
        const SmfElement *e = found.elements();
        // Names, numbers and boxes are indexed by stroke, coordinates and types by point. A stroke
        // owns the points first to last inclusive: with first 4 and last 7, point 4 starts the
        // path and points 5 to 7 add lines, unless one of them has type 12. The test against count
        // keeps a range from running past the point arrays.
        for (int32_t s = 0; s < e->strokes; ++s) {
            QZOVSmfStroke stroke;
            stroke.element = e->numbers[s];
            stroke.name = QString::fromLocal8Bit(e->names[s]);
            // A stroke of several point runs starts each run afresh (type 12).
            for (int32_t p = e->first[s]; p <= e->last[s] && p < e->count; ++p) {
                if (p == e->first[s] || e->types[p] == 12)
                    stroke.path.moveTo(e->x[p], e->y[p]);
                else
                    stroke.path.lineTo(e->x[p], e->y[p]);
            }
            // The bottom edge is given as the rectangle's top because y grows upwards here: bottom
            // -10 and top 90 give y -10 and a height of 100, where the other order would give a
            // negative height.
            stroke.box = QRectF(QPointF(e->left[s], e->bottom[s]), QPointF(e->right[s], e->top[s]));
            strokes << stroke;
        }
        break;
    }
    return strokes;
}

QList<int> PivraSmfServices::glyphsOf(QZOVffFont *font, int fontIndex, int element)
{
    QZOVSmfData *data = QZOVSmfData::instance();
    ZOVCodeGidList list;
    // An element of zero or more selects the entries of that element alone, a negative one the
    // character list instead. A missing font, disabled data or a failed fill gives an empty
    // result.
    if (!font || !data->isEnabled()
        || !(element >= 0 ? data->fillElementCodes(&list, std::set<int>{element}, 3) : data->fillCharacterCodes(&list, 3)))
        return {};
    const std::map<uint32_t, int> glyphs = glyphsByCode(font, fontIndex);
    // A set, so a glyph reached through several characters is listed once, and the result comes
    // out in ascending order.
    std::set<int> found;
    // The second column of each entry is the character that uses the element.
    for (uint32_t i = 0; i < list.count(); ++i) {
        const auto at = glyphs.find(uint32_t(ZOVGid::fromValue(list.gidAt(i)).number()));
        if (at != glyphs.end())
            found.insert(at->second);
    }
    return QList<int>(found.begin(), found.end());
}

bool PivraSmfServices::smfEnabled()
{
    return QZOVSmfData::instance()->isEnabled();
}

int PivraSmfServices::takeRememberedElement()
{
    QZOVSmfData *data = QZOVSmfData::instance();
    const int number = data->rememberedElement();
    // Reading uses the element up: a second call returns -1 unless another one was remembered in
    // between.
    data->setRememberedElement(-1);
    return number;
}

QObject *PivraSmfServices::prefsNotifier()
{
    return QZOVSmfData::instance();
}

PivraEditorClipboard::PivraEditorClipboard(QZOVApplication *app) : QZOVEditorClipboard(app), m_app(app)
{
    // Both signals end in the one clipboardChanged, so editors need a single connection. The
    // application is dereferenced here and kept as a plain pointer, so it must not be null and
    // must outlive the calls made through this object.
    connect(app, &QZOVApplication::clipboardChanged, this, &QZOVEditorClipboard::clipboardChanged);
    connect(&app->clipRing(), &QZOVClipRing::clipboardDataChanged, this, &QZOVEditorClipboard::clipboardChanged);
}

QZOVClipboard &PivraEditorClipboard::current()
{
    return m_app->currentClipboard();
}

QZOVClipboard &PivraEditorClipboard::clipboardAt(int flags)
{
    return m_app->clipboardAt(flags);
}

void PivraEditorClipboard::notifyDataChanged()
{
    m_app->notifyClipboardDataChanged();
}
