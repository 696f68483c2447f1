/*
 * Locates, opens and reads the SMF element and stroke files. Settings come from the store into
 * QZOVSmfData, which opens the files when an element or a code list is first asked for and keeps
 * them open. QZOVSmfStrokes takes the elements of one character from it and tracks which one is
 * current. When checkPrefs finds a changed record it closes the files, and the next request opens
 * them with the new paths.
 */
#include "qzovsmfsettings.h"

#include "qzovmessage.h"
#include "qzovsettings.h"
#include "qzovsettingsfields.h"
#include "smffile.h"
#include "uclist.h"

#include <QFile>
#include <QFileInfo>
#include <QLatin1String>
#include <algorithm>
#include <cstdio>

namespace {

const QString funcKey = QStringLiteral("/tool/gedt/func");

void printPaths(const char *what, const QZOVSmfSettings &settings)
{
    printf("%s \"%s\" and \"%s\"\n", what, QFile::encodeName(settings.elementPath()).constData(),
           QFile::encodeName(settings.strokePath()).constData());
    // Flushing puts the line out before the library call that follows it.
    fflush(stdout);
}

} // namespace

bool QZOVSmfSettings::setFlags(int flags)
{
    return assignField(m_flags, flags);
}

bool QZOVSmfSettings::setElementPath(const QString &path)
{
    return assignField(m_elementPath, path);
}

bool QZOVSmfSettings::setStrokePath(const QString &path)
{
    return assignField(m_strokePath, path);
}

void QZOVSmfSettings::exchange(const QString &prefix, bool write)
{
    const QString flagsKey = prefix + QLatin1String("/smf/flags");
    const QString elementKey = prefix + QLatin1String("/smf/element");
    const QString strokeKey = prefix + QLatin1String("/smf/stroke");
    if (write) {
        QZOVSettings::setValue(flagsKey, m_flags);
        QZOVSettings::setValue(elementKey, m_elementPath);
        QZOVSettings::setValue(strokeKey, m_strokePath);
        settingsWritten(prefix + QLatin1String("/smf"));
        return;
    }
    setFlags(settingsInt(flagsKey, m_flags));
    setElementPath(QZOVSettings::value(elementKey, m_elementPath).toString());
    setStrokePath(QZOVSettings::value(strokeKey, m_strokePath).toString());
}

namespace {
// Constructed at program start without touching the store or the files; at exit its destructor
// closes what is still open.
QZOVSmfData s_smfData;
}

QZOVSmfData::QZOVSmfData() = default;

QZOVSmfData::~QZOVSmfData()
{
    close();
}

QZOVSmfData *QZOVSmfData::instance()
{
    return &s_smfData;
}

bool QZOVSmfData::rereadSettings()
{
    // Starting from a copy of the current record makes a key that is absent from the store compare
    // equal, so it does not count as a change.
    QZOVSmfSettings fresh = m_settings;
    fresh.exchange(funcKey, false);
    if (fresh == m_settings)
        return false;
    m_settings = fresh;
    return true;
}

bool QZOVSmfData::isEnabled()
{
    rereadSettings();
    return (m_settings.flags() & 1) != 0;
}

QString QZOVSmfData::fileDescription(int flags)
{
    rereadSettings();
    // The ordering comes from the caller's flags, not the stored ones: 2 or 3 gives "sorted by
    // glyph", 0 or 1 "sorted by element".
    return QFileInfo(m_settings.elementPath()).fileName()
         + ((flags & 2) ? tr("; sorted by glyph") : tr("; sorted by element"));
}

// Replaces whatever is open. An empty path is reported without calling the library. A failure is
// not remembered, so the next ensureOpen(true) tries again and posts the message again.
bool QZOVSmfData::open()
{
    rereadSettings();
    close();
    QString error;
    if (m_settings.elementPath().isEmpty()) {
        error = tr("SMF element file not specified");
    } else if (m_settings.strokePath().isEmpty()) {
        error = tr("SMF stroke file not specified");
    } else {
        printPaths("open SMF files", m_settings);
        m_smfFont = smf_open(QFile::encodeName(m_settings.elementPath()).constData(),
                             QFile::encodeName(m_settings.strokePath()).constData());
        if (!m_smfFont)
            error = tr("Failed to open SMF files \"%1\" and \"%2\"").arg(m_settings.elementPath(),
                                                                         m_settings.strokePath());
    }
    if (!error.isEmpty())
        postMessage(tr("[ERROR] %1.").arg(error), true);
    return m_smfFont != nullptr;
}

void QZOVSmfData::close()
{
    if (!m_smfFont)
        return;
    printPaths("close SMF files", m_settings);
    // The pointer goes in by address because the class relies on it being null afterwards: a
    // second close returns early and ensureOpen knows to open anew.
    smf_close(&m_smfFont);
}

bool QZOVSmfData::ensureOpen(bool create)
{
    if (!m_smfFont && create)
        open();
    return m_smfFont != nullptr;
}

SmfElement *QZOVSmfData::element(int code)
{
    // A negative code is turned away before ensureOpen, so it neither opens the files nor posts an
    // error.
    if (code < 0 || !ensureOpen(true))
        return nullptr;
    int status = 0;
    return smf_get_element(m_smfFont, code, &status);
}

// Runs visit twice over the same data: the first pass counts the pairs so that the list can be
// sized, the second writes them. A visitor must therefore report the same pairs in both passes.
// The list is cleared at the start, and it is left empty when there are no pairs, the files cannot
// be opened or the sizing fails.
template <class Visit> bool QZOVSmfData::fillCodes(ZOVCodeGidList *list, int sortFlags, Visit visit)
{
    if (!list)
        return false;
    uclList *l = list->lock();
    uclClear(l);
    uint32_t pairs = 0;
    // The visitors dereference m_smfFont, so they run only once it is open; otherwise pairs stays
    // 0.
    if (ensureOpen(true))
        visit([&](int32_t, int32_t) { ++pairs; });
    bool filled = pairs > 0 && uclSetCountRewind(l, pairs) == 0;
    if (filled) {
        visit([&](int32_t code, int32_t value) {
            if (uclItem *entry = uclNextEntry(l)) {
                uclValueSetNumber(uclEntryCode(entry), uint32_t(code));
                uclGidSetNumber(uclEntryGid(entry), uint32_t(value));
            }
        });
        uclTrim(l);
        uclSetCodeType(l, UCLNumType, 4);
        uclSetGidType(l, UCLNumType, 4);
    } else {
        uclClear(l);
    }
    list->unlock();
    if (filled)
        list->sort(sortFlags);
    return filled;
}

// The element number goes in as the code and the character as the value. A character 65 that uses
// elements 3, 7 and 3, with the set {3}, adds (3, 65) twice before the sort.
bool QZOVSmfData::fillElementCodes(ZOVCodeGidList *list, const std::set<int> &elements, int sortFlags)
{
    return fillCodes(list, sortFlags, [&](auto add) {
        for (int32_t i = 0; i < m_smfFont->elementCount; ++i) {
            const SmfElementEntry &character = m_smfFont->elements[i];
            for (int32_t j = 0; j < character.count; ++j)
                if (elements.count(character.uses[j].stroke))
                    add(character.uses[j].stroke, character.number);
        }
    });
}

bool QZOVSmfData::fillCharacterCodes(ZOVCodeGidList *list, int sortFlags)
{
    return fillCodes(list, sortFlags, [&](auto add) {
        for (int32_t i = 0; i < m_smfFont->elementCount; ++i)
            add(m_smfFont->elements[i].number, m_smfFont->elements[i].number);
    });
}

void QZOVSmfData::checkPrefs()
{
    if (!rereadSettings())
        return;
    // Closing before the signal lets a listener that asks for an element at once get it from the
    // newly configured files.
    close();
    emit prefsChanged();
}

QZOVSmfStrokes::~QZOVSmfStrokes()
{
    smf_element_free(&m_elements);
}

// The first match wins. Without one, the current index and number stay as they were; a negative
// number, the mark for "none", matches nothing.
bool QZOVSmfStrokes::makeCurrent(int number)
{
    for (int32_t i = 0; m_elements && number >= 0 && i < m_elements->strokes; ++i) {
        if (m_elements->numbers[i] == number) {
            m_currentIndex = i;
            m_currentNumber = number;
            return true;
        }
    }
    return false;
}

// Picks the current element in this order: the number that was current before, the element
// remembered in data, the first one. Going from element 12 to a character with elements 5 and 12
// selects index 1. A character without strokes still loads, with current number -1.
bool QZOVSmfStrokes::load(QZOVSmfData *data, int code)
{
    const int noted = m_currentNumber;
    smf_element_free(&m_elements);
    m_currentIndex = 0;
    m_currentNumber = -1;
    m_elements = data ? data->element(code) : nullptr;
    if (!m_elements)
        return false;
    if (makeCurrent(noted))
        return true;
    const int remembered = data->rememberedElement();
    if (remembered >= 0) {
        // The remembered number is used up here even if this character lacks it; when the earlier
        // number matched, it stays for a later load.
        data->setRememberedElement(-1);
        if (makeCurrent(remembered))
            return true;
    }
    if (m_elements->strokes > 0)
        m_currentNumber = m_elements->numbers[0];
    return true;
}

bool QZOVSmfStrokes::step(bool back, bool apply)
{
    const int count = m_elements ? m_elements->strokes : 0;
    if (count < 2) {
        m_currentIndex = 0;
        return false;
    }
    // Evaluated again after the move, so the result speaks of the next step. With three elements
    // and index 1, a forward step goes to index 2 and returns false.
    auto possible = [&] { return back ? m_currentIndex > 0 : m_currentIndex < count - 1; };
    if (!apply || !possible())
        return possible();
    m_currentIndex += back ? -1 : 1;
    m_currentNumber = m_elements->numbers[m_currentIndex];
    return possible();
}

// Null pointers are skipped. Without a current element the outputs become -1, an empty name and
// false, so callers need not preset them.
bool QZOVSmfStrokes::current(int *number, QString *name, bool *canBack, bool *canForward) const
{
    const bool valid = m_elements && m_currentIndex >= 0 && m_currentIndex < m_elements->strokes;
    const int count = valid ? m_elements->strokes : 0;
    if (number)
        *number = valid ? m_elements->numbers[m_currentIndex] : -1;
    if (name)
        *name = valid ? QString::fromLocal8Bit(m_elements->names[m_currentIndex]) : QString();
    if (canBack)
        *canBack = valid && count > 1 && m_currentIndex > 0;
    if (canForward)
        *canForward = valid && count > 1 && m_currentIndex < count - 1;
    return valid;
}

QRectF QZOVSmfStrokes::bounds() const
{
    if (!m_elements || m_elements->strokes <= 0)
        return QRectF();
    float left = m_elements->left[0], right = m_elements->right[0];
    float bottom = m_elements->bottom[0], top = m_elements->top[0];
    for (int32_t i = 1; i < m_elements->strokes; ++i) {
        left = std::min(left, m_elements->left[i]);
        right = std::max(right, m_elements->right[i]);
        bottom = std::min(bottom, m_elements->bottom[i]);
        top = std::max(top, m_elements->top[i]);
    }
    // Y grows upwards here, so the lower edge goes in as the rectangle's top and the height stays
    // positive: bottom -20 and top 800 give y -20 and height 820.
    return QRectF(QPointF(left, bottom), QPointF(right, top));
}
