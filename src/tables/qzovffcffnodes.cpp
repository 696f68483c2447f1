/*
 * Shows the dictionaries of a CFF font as editable nodes and writes edits back into the font info
 * of the glyph repository. cffAttachTableChildren is the way in: it picks the node classes for a
 * name-keyed or a CID-keyed font and hands them the repository, from which they look up the font
 * info. Static row tables tie a child's name to a field's offset and kind, and loadRows and
 * storeRows walk the same tables in both directions. Arrays and font dictionaries are lists that
 * load one item at a time into shared children. The nodes own none of the records, so setRecord
 * has to be called again whenever the data behind them is replaced.
 */
#include "qzovffcffnodes.h"

#include "cffbuild.h"
#include "qzovffcffglyphlists.h"
#include "qzovffstruct.h"
#include "qzovffvalue.h"
#include "qzovmessage.h"
#include "uglrepository.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Gives null for another kind of target, for a repository without a source and for a source
// without a handle, so callers have to test the result.
CffTopDict *cffFontInfoOfRepository(UGLRepository *repository)
{
    const int kind = uglGetTargetType(repository);
    UGLSource *target = kind == UGL_TARGET_CFF || kind == UGL_TARGET_CID ? repository->sources : nullptr;
    auto *source = target ? static_cast<UGLCffSource *>(target->handle) : nullptr;
    return source ? cffBuildFontInfo(source->context) : nullptr;
}

namespace {

constexpr int kAccessRead = QZOVffNode::AccessRead;
constexpr int kAccessWrite = QZOVffNode::AccessWrite;
constexpr int kTypeLong = 13, kTypeFloat = 18;

// The kind decides how loadRows shows a field and how storeRows writes it, so a new kind needs a
// case in both switches. FixedLong is a Long whose value is shown read-only.
enum class Kind { Text, Long, FixedLong, Float, LongArray, FloatArray, Private, FDArray, FsType };

// One child of a dictionary node: where its field lies in one of the
// records the node shows (0 the dictionary itself, 1 the first font
// dictionary of a name-keyed font) and, for arrays, how many elements the
// field has room for.
struct Row {
    const char *name;
    Kind kind;
    int owner;
    // Counted from the start of the owner's record. The field's C type has to agree with the kind,
    // because loadRows and storeRows cast a void pointer on the strength of the kind alone.
    size_t offset;
    // Zero for kinds other than LongArray and FloatArray, where it is not read.
    int capacity;
};

// Works on arrays embedded in the record: a member declared with 6 elements gives 6.
#define CFF_CAPACITY(T, array) int(sizeof(T::array) / sizeof(T::array[0]))
// This and the next two macros fill the last four members of a Row, so that a table line gives
// just name, kind and field. FD marks owner 1; PRIV uses owner 0, because the Private node passes
// its own dictionary in that place.
#define TOP(kind, field) Kind::kind, 0, offsetof(CffTopDict, field), 0
#define FD(kind, field) Kind::kind, 1, offsetof(CffFontDict, field), 0
#define PRIV(kind, field) Kind::kind, 0, offsetof(CffPrivateDict, field), 0
#define PRIV_ARRAY(field)                                                                                              \
    Kind::FloatArray, 0, offsetof(CffPrivateDict, field), CFF_CAPACITY(decltype(CffPrivateDict::field), array)

const int kXuidCapacity = int(sizeof(CffTopDict::XUID.array) / sizeof(long));
const int kMatrixCapacity = CFF_CAPACITY(CffFontMatrix, array);

// Rows 1 to 3 and 5 to 18 are the same in both kinds of font.
#define TOP_ROWS_HEAD                                                                                                  \
    {"version", TOP(Text, version)}, {"Notice", TOP(Text, Notice)}, {"Copyright", TOP(Text, Copyright)}
// The FSType row points at the PostScript string, where that number is kept as text; its own kind
// takes care of the parsing.
#define TOP_ROWS_BODY                                                                                                  \
    {"FullName", TOP(Text, FullName)}, {"FamilyName", TOP(Text, FamilyName)}, {"Weight", TOP(Text, Weight)},           \
        {"isFixedPitch", TOP(Long, isFixedPitch)}, {"ItalicAngle", TOP(Float, ItalicAngle)},                         \
        {"UnderlinePosition", TOP(Float, UnderlinePosition)},                                                         \
        {"UnderlineThickness", TOP(Float, UnderlineThickness)}, {"UniqueID", TOP(Long, UniqueID)},                    \
        {"FontBBox.left", TOP(Float, FontBBox[0])}, {"FontBBox.bottom", TOP(Float, FontBBox[1])},                     \
        {"FontBBox.right", TOP(Float, FontBBox[2])}, {"FontBBox.top", TOP(Float, FontBBox[3])},                       \
        {"StrokeWidth", TOP(Float, StrokeWidth)}, {"FSType", Kind::FsType, 0, offsetof(CffTopDict, PostScript), 0}

// A name-keyed font keeps FontName, PaintType, FontMatrix and Private in its first font
// dictionary, so these rows use owner 1 and the others the top dictionary.
const Row t1FontInfoRows[] = {
    TOP_ROWS_HEAD,
    {"FontName", FD(Text, FontName)},
    TOP_ROWS_BODY,
    {"PaintType", FD(Long, PaintType)},
    {"XUID", Kind::LongArray, 0, offsetof(CffTopDict, XUID), kXuidCapacity},
    {"FontMatrix", Kind::FloatArray, 1, offsetof(CffFontDict, FontMatrix), kMatrixCapacity},
    {"Private", FD(Private, Private)},
};

// Every row here uses owner 0. What belongs to a single font dictionary is reached through the
// FDArray list instead.
const Row cidFontInfoRows[] = {
    TOP_ROWS_HEAD,
    {"CIDFontName", TOP(Text, cid.CIDFontName)},
    TOP_ROWS_BODY,
    {"Registry", TOP(Text, cid.Registry)},
    {"Ordering", TOP(Text, cid.Ordering)},
    {"Supplement", TOP(Long, cid.Supplement)},
    {"CIDFontVersion", TOP(Float, cid.CIDFontVersion)},
    {"CIDFontRevision", TOP(Long, cid.CIDFontRevision)},
    {"CIDCount", TOP(FixedLong, cid.CIDCount)},
    {"UIDBase", TOP(Long, cid.UIDBase)},
    {"XUID", Kind::LongArray, 0, offsetof(CffTopDict, XUID), kXuidCapacity},
    {"FDArray", TOP(FDArray, FDArray)},
};

// Offsets here count from a CffPrivateDict, so this table must be walked with such a record as
// owner 0, never with the top dictionary.
const Row privateRows[] = {
    {"BlueValues", PRIV_ARRAY(BlueValues)},
    {"OtherBlues", PRIV_ARRAY(OtherBlues)},
    {"FamilyBlues", PRIV_ARRAY(FamilyBlues)},
    {"FamilyOtherBlues", PRIV_ARRAY(FamilyOtherBlues)},
    {"BlueScale", PRIV(Float, BlueScale)},
    {"BlueShift", PRIV(Float, BlueShift)},
    {"BlueFuzz", PRIV(Float, BlueFuzz)},
    {"StdHW", PRIV(Float, StdHW)},
    {"StdVW", PRIV(Float, StdVW)},
    {"StemSnapH", PRIV_ARRAY(StemSnapH)},
    {"StemSnapV", PRIV_ARRAY(StemSnapV)},
    {"ForceBold", PRIV(Long, ForceBold)},
    {"LanguageGroup", PRIV(Long, LanguageGroup)},
    {"ExpansionFactor", PRIV(Float, ExpansionFactor)},
    {"initialRandomSeed", PRIV(Float, initialRandomSeed)},
};

#undef TOP_ROWS_HEAD
#undef TOP_ROWS_BODY
#undef PRIV_ARRAY
#undef PRIV
#undef FD
#undef TOP
#undef CFF_CAPACITY

// A DICT integer is held in a long; the node shows 32 bits of it.
int shownInt(long v)
{
    // Where long has 64 bits, 3000000000 is shown as 2147483647 instead of wrapping to a negative
    // number.
    return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// A string that was never set has a null pointer and shows as empty text.
QString stringText(const CffString *s)
{
    return QString::fromLatin1(s->ptr ? s->ptr : "");
}

// Goes through a 32-bit variable because moveValue is told a size of 4 bytes, while a long may
// have 8; assigning afterwards extends the sign properly. On failure the field keeps its value.
bool storeLong(long *field, QZOVffValue *value)
{
    int32_t v = 0;
    if (!value || !QZOVff::moveValue(&v, value, sizeof v))
        return false;
    *field = v;
    return true;
}

// FSType has no DICT operator of its own: a CFF font keeps it as
// "/FSType n def" in its PostScript string.
const char kFsTypeKey[] = "/FSType";

// Finds the first key that is followed by white space and a number. In "/FSTypeX 3 /FSType 8 def"
// the match at 0 is passed over, since an X follows it, and the one at 11 is returned with the
// value 8. Without a match the result is -1 and the value is left alone, so callers preset it.
qsizetype fsTypeAt(const QByteArray &ps, int *value)
{
    for (qsizetype at = ps.indexOf(kFsTypeKey); at >= 0; at = ps.indexOf(kFsTypeKey, at + 1)) {
        const char *p = ps.constData() + at + sizeof kFsTypeKey - 1;
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            continue;
        // strtol leaves end at p when it finds no digits, as in "/FSType def"; such a place is
        // passed over too.
        char *end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p)
            continue;
        *value = shownInt(v);
        return at;
    }
    return -1;
}

// A missing string and a string without the entry both read as 0.
int fsTypeOf(const CffString *ps)
{
    int v = 0;
    fsTypeAt(QByteArray(ps->ptr ? ps->ptr : ""), &v);
    return v;
}

bool storeFsType(CffString *ps, QZOVffValue *value)
{
    int32_t v = 0;
    if (!value || !QZOVff::moveValue(&v, value, sizeof v))
        return false;
    QByteArray text(ps->ptr ? ps->ptr : "");
    int old = 0;
    const qsizetype at = fsTypeAt(text, &old);
    // Also true for a value of 0 when there is no entry, so merely storing an untouched node does
    // not add one to the string.
    if (old == v)
        return true;
    const QByteArray entry = QByteArray(kFsTypeKey) + ' ' + QByteArray::number(v) + " def";
    if (at >= 0) {
        // The old entry is replaced through its "def", and the text around it stays. For "/FSType
        // 8 def" at 0, "def" is found at 10 and 13 characters are replaced. If no "def" follows,
        // the replacement runs to the end of the text.
        const qsizetype defAt = text.indexOf("def", at);
        text.replace(at, defAt < 0 ? text.size() - at : defAt + 3 - at, entry);
    } else {
        text += text.isEmpty() ? entry : ' ' + entry;
    }
    // The string is released with free, so its successor has to come from malloc. It is allocated
    // before the old one is freed, which leaves the record intact when memory runs out.
    auto *copy = static_cast<char *>(std::malloc(size_t(text.size()) + 1));
    if (!copy) {
        postMessage(QCoreApplication::translate("QObject", "[ERROR] QZOVff::moveValue(%1) : out of memory.")
                        .arg(QString::fromLatin1(value->nodePath())),
                    true);
        return false;
    }
    // The extra byte is the terminator that QByteArray keeps behind its data.
    std::memcpy(copy, text.constData(), size_t(text.size()) + 1);
    std::free(ps->ptr);
    ps->ptr = copy;
    return true;
}

// An existing value node is given the new number and added again, so the node itself survives the
// child update; only a missing one is created.
QZOVffValue *keepFloatValue(QZOVffNode *node, const char *name, double value, int accessFlags)
{
    if (QZOVffValue *v = node->findValueChild(name)) {
        v->setFloat(value);
        node->addChild(v);
        return v;
    }
    return new QZOVffValue(node, kTypeFloat, value, name, accessFlags);
}

QZOVffValue *keepTextValue(QZOVffNode *node, const char *name, const QString &text, int accessFlags)
{
    if (QZOVffValue *v = node->findValueChild(name)) {
        v->parseText(text);
        node->addChild(v);
        return v;
    }
    return new QZOVffValue(node, text, name, accessFlags);
}

// Inside a child update: the child of class T under name over record stays
// (given the record again), or a new one is made.
template <class T, class... Args> void keepChild(QZOVffNode *node, const char *name, Args... record)
{
    if (T *kept = QZOVff::find<T>(node, name)) {
        kept->setRecord(record...);
        node->addChild(kept);
    } else if constexpr (sizeof...(Args) == 1) {
        // A class with a single record argument names itself, so the name passed in has to equal
        // that fixed name, or find would miss the node the next time.
        new T(record..., node, 0);
    } else {
        // With an array and its capacity the class serves several fields, so the name goes to the
        // constructor.
        new T(record..., node, name, 0);
    }
}

// Null when the caller has no record for this owner; loadRows and storeRows then skip the row.
void *fieldOf(const Row &row, void *const owners[2])
{
    return owners[row.owner] ? static_cast<char *>(owners[row.owner]) + row.offset : nullptr;
}

// Has to run inside a child update of the node, because each row adds its child again or makes a
// new one.
void loadRows(QZOVffStruct *node, const Row *rows, size_t count, void *const owners[2])
{
    for (size_t k = 0; k < count; ++k) {
        const Row &row = rows[k];
        void *field = fieldOf(row, owners);
        if (!field)
            continue;
        switch (row.kind) {
        case Kind::Text:
            node->addTextValue(row.name, stringText(static_cast<CffString *>(field)), kAccessWrite);
            break;
        case Kind::Long:
        case Kind::FixedLong:
            node->addIntValue(row.name, kTypeLong, shownInt(*static_cast<long *>(field)), false,
                              row.kind == Kind::FixedLong ? kAccessRead : kAccessWrite);
            break;
        case Kind::FsType:
            node->addIntValue(row.name, kTypeLong, fsTypeOf(static_cast<CffString *>(field)), false, kAccessWrite);
            break;
        case Kind::Float:
            node->addFloatValue(row.name, kTypeFloat, double(*static_cast<float *>(field)), kAccessWrite);
            break;
        // An array field begins with its count, which is a long even when the elements are floats.
        // That is why both array kinds pass the field as a pointer to long.
        case Kind::LongArray:
            keepChild<QZOVffCffLongArray>(node, row.name, static_cast<long *>(field), row.capacity);
            break;
        case Kind::FloatArray:
            keepChild<QZOVffCffFloatArray>(node, row.name, static_cast<long *>(field), row.capacity);
            break;
        case Kind::Private:
            keepChild<QZOVffCffPrivateDict>(node, row.name, static_cast<CffPrivateDict *>(field));
            break;
        case Kind::FDArray:
            keepChild<QZOVffCffFDArray>(node, row.name, static_cast<long *>(field));
            break;
        }
    }
}

void storeRows(QZOVffNode *node, const Row *rows, size_t count, void *const owners[2])
{
    for (size_t k = 0; k < count; ++k) {
        const Row &row = rows[k];
        void *field = fieldOf(row, owners);
        QZOVffNode *child = node->child(row.name);
        if (!field || !child)
            continue;
        // Null for the list and struct children. The scalar cases therefore check it, either here
        // or inside storeLong and storeFsType.
        auto *value = qobject_cast<QZOVffValue *>(child);
        switch (row.kind) {
        case Kind::Text:
            if (value)
                QZOVff::moveValue(&static_cast<CffString *>(field)->ptr, value);
            break;
        case Kind::Long:
        case Kind::FixedLong:
            storeLong(static_cast<long *>(field), value);
            break;
        case Kind::FsType:
            storeFsType(static_cast<CffString *>(field), value);
            break;
        case Kind::Float:
            if (value)
                QZOVff::moveValue(field, value, sizeof(float));
            break;
        // These children know their own record and write to it themselves; one that was not loaded
        // has nothing to store.
        case Kind::LongArray:
        case Kind::FloatArray:
        case Kind::Private:
        case Kind::FDArray:
            child->storeIfLoaded();
            break;
        }
    }
}

// The count of a DICT array as far as its field has room.
uint32_t boundedCount(const long *array, int capacity)
{
    return uint32_t(std::clamp<long>(cffArrayCount(array), 0, capacity));
}

} // namespace

// ---- arrays

QZOVffCffLongArray::QZOVffCffLongArray(long *array, int capacity, QZOVffNode *parent, const char *name,
                                       int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // The number of elements of a DICT array is not edited here.
    setEditFlags(0);
    m_columnNames = {"Value"};
    setRecord(array, capacity);
}

// Without an array the capacity becomes 0, so the bounded count is 0 and loadItem and storeItem
// return before they touch an element. A negative capacity is raised to 0, because clamp needs its
// upper bound not to lie below the lower one.
void QZOVffCffLongArray::setRecord(long *array, int capacity)
{
    m_array = array;
    m_capacity = array ? std::max(capacity, 0) : 0;
    setCount(boundedCount(array, m_capacity));
    createListItems();
}

void QZOVffCffLongArray::createListItems()
{
    intValueChild("Value", kTypeLong, kAccessWrite);
}

bool QZOVffCffLongArray::loadItem(uint32_t n)
{
    // The count is taken from the record again on each call, not from the list, so an index that
    // has gone stale is refused.
    if (n >= boundedCount(m_array, m_capacity))
        return false;
    const long *items = static_cast<const long *>(cffArrayItems(m_array, 0));
    beginChildUpdate();
    keepIntValue("Value", kTypeLong, shownInt(items[n]), kAccessWrite);
    endChildUpdate();
    return true;
}

void QZOVffCffLongArray::storeItem()
{
    const int n = currentIndex();
    if (n < 0 || uint32_t(n) >= boundedCount(m_array, m_capacity))
        return;
    storeLong(static_cast<long *>(cffArrayItems(m_array, 0)) + n, findValueChild("Value"));
}

QZOVffCffFloatArray::QZOVffCffFloatArray(long *array, int capacity, QZOVffNode *parent, const char *name,
                                         int accessFlags)
    : QZOVffOTFTabList(parent, name, accessFlags)
{
    // As in the long list, elements can be changed but not added or removed.
    setEditFlags(0);
    m_columnNames = {"Value"};
    setRecord(array, capacity);
}

float *QZOVffCffFloatArray::items() const
{
    // The pointer is derived from the count's address on each call and is meant for use only after
    // the index has been checked.
    return static_cast<float *>(cffArrayItems(m_array, 0));
}

void QZOVffCffFloatArray::setRecord(long *array, int capacity)
{
    m_array = array;
    m_capacity = array ? std::max(capacity, 0) : 0;
    setCount(boundedCount(array, m_capacity));
    createListItems();
}

void QZOVffCffFloatArray::createListItems()
{
    if (!findValueChild("Value"))
        new QZOVffValue(this, kTypeFloat, 0.0, "Value", kAccessWrite);
}

bool QZOVffCffFloatArray::loadItem(uint32_t n)
{
    if (n >= boundedCount(m_array, m_capacity))
        return false;
    beginChildUpdate();
    keepFloatValue(this, "Value", double(items()[n]), kAccessWrite);
    endChildUpdate();
    return true;
}

void QZOVffCffFloatArray::storeItem()
{
    const int n = currentIndex();
    if (n < 0 || uint32_t(n) >= boundedCount(m_array, m_capacity))
        return;
    QZOVff::moveValue(items() + n, findValueChild("Value"), sizeof(float));
}

// ---- Private DICT

QZOVffCffPrivateDict::QZOVffCffPrivateDict(CffPrivateDict *record, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabStruct(parent, "Private", accessFlags)
{
    setRecord(record);
}

// The FDArray list calls this for each item it loads, so one node serves the Private dictionaries
// in turn; marking it unloaded makes it read the new one.
void QZOVffCffPrivateDict::setRecord(void *record)
{
    m_record = static_cast<CffPrivateDict *>(record);
    markUnloaded();
}

void QZOVffCffPrivateDict::loadChildren()
{
    beginChildUpdate();
    // No row of the Private table uses owner 1, so that place stays null.
    void *const owners[2] = {m_record, nullptr};
    if (m_record)
        loadRows(this, privateRows, std::size(privateRows), owners);
    endChildUpdate();
}

void QZOVffCffPrivateDict::storeChildren()
{
    void *const owners[2] = {m_record, nullptr};
    if (m_record)
        storeRows(this, privateRows, std::size(privateRows), owners);
}

// ---- FDArray

QZOVffCffFDArray::QZOVffCffFDArray(long *array, QZOVffNode *parent, int accessFlags)
    : QZOVffOTFTabList(parent, "FDArray", accessFlags)
{
    setEditFlags(0);
    m_columnNames = {"FontName", "PaintType", "FontMatrix", "Private"};
    setRecord(array);
}

// There is no capacity to clamp against here; only a negative count is turned into an empty list.
void QZOVffCffFDArray::setRecord(long *array)
{
    m_array = array;
    setCount(uint32_t(std::max<long>(cffArrayCount(array), 0)));
    createListItems();
}

// The one place where an index is checked against the array: null for a negative index, one past
// the end or an array without items. loadItem and storeItem rely on it.
CffFontDict *QZOVffCffFDArray::fontDict(int n) const
{
    auto *dicts = static_cast<CffFontDict *>(cffArrayItems(m_array, 1));
    return dicts && n >= 0 && n < cffArrayCount(m_array) ? dicts + n : nullptr;
}

void QZOVffCffFDArray::createListItems()
{
    if (!findValueChild("FontName"))
        new QZOVffValue(this, QString(), "FontName", kAccessWrite);
    intValueChild("PaintType", kTypeLong, kAccessWrite);
    // New nested nodes start without a record, so the columns exist before an item is loaded;
    // loadItem then points them at the dictionary it shows.
    if (!QZOVff::find<QZOVffCffFloatArray>(this, "FontMatrix"))
        new QZOVffCffFloatArray(nullptr, 0, this, "FontMatrix", 0);
    if (!QZOVff::find<QZOVffCffPrivateDict>(this, "Private"))
        new QZOVffCffPrivateDict(nullptr, this, 0);
}

bool QZOVffCffFDArray::loadItem(uint32_t n)
{
    CffFontDict *fd = fontDict(int(n));
    if (!fd)
        return false;
    beginChildUpdate();
    keepTextValue(this, "FontName", stringText(&fd->FontName), kAccessWrite);
    keepIntValue("PaintType", kTypeLong, shownInt(fd->PaintType), kAccessWrite);
    // The nested nodes now refer to this dictionary. Their pending edits have to be stored before
    // another item is loaded, since afterwards they would write to the other one.
    keepChild<QZOVffCffFloatArray>(this, "FontMatrix", &fd->FontMatrix.cnt, kMatrixCapacity);
    keepChild<QZOVffCffPrivateDict>(this, "Private", &fd->Private);
    endChildUpdate();
    return true;
}

void QZOVffCffFDArray::storeItem()
{
    CffFontDict *fd = fontDict(currentIndex());
    if (!fd)
        return;
    // Name and paint type are written directly, while the matrix and the Private node store
    // themselves into the dictionary loadItem gave them.
    if (QZOVffValue *name = findValueChild("FontName"))
        moveValue(&fd->FontName.ptr, name);
    storeLong(&fd->PaintType, findValueChild("PaintType"));
    for (const char *name : {"FontMatrix", "Private"})
        if (QZOVffNode *node = child(name))
            node->storeIfLoaded();
}

// ---- FontInfo

QZOVffCffT1FontInfoStruct::QZOVffCffT1FontInfoStruct(UGLRepository *repository, QZOVffNode *parent,
                                                     int accessFlags)
    : QZOVffOTFTabStruct(parent, "FontInfo", accessFlags)
{
    setRecord(repository);
}

// The row table needs both the top dictionary and the first font dictionary. If either is missing,
// both pointers are cleared, so that m_info alone tells the other methods whether there is
// anything to show.
void QZOVffCffT1FontInfoStruct::setRecord(void *repository)
{
    m_repository = static_cast<UGLRepository *>(repository);
    m_info = cffFontInfoOfRepository(m_repository);
    m_fd = m_info ? static_cast<CffFontDict *>(cffArrayItems(&m_info->FDArray.cnt, 1)) : nullptr;
    if (!m_info || !m_fd || cffArrayCount(&m_info->FDArray.cnt) < 1) {
        m_info = nullptr;
        m_fd = nullptr;
    }
    markUnloaded();
}

// Answers with the repository, the same pointer setRecord takes, but only if usable font info was
// found in it.
void *QZOVffCffT1FontInfoStruct::record() const
{
    return m_info ? m_repository : nullptr;
}

void QZOVffCffT1FontInfoStruct::loadChildren()
{
    beginChildUpdate();
    // The order has to match Row::owner: 0 is the top dictionary, 1 the first font dictionary.
    void *const owners[2] = {m_info, m_fd};
    if (m_info)
        loadRows(this, t1FontInfoRows, std::size(t1FontInfoRows), owners);
    endChildUpdate();
}

void QZOVffCffT1FontInfoStruct::storeChildren()
{
    void *const owners[2] = {m_info, m_fd};
    if (m_info)
        storeRows(this, t1FontInfoRows, std::size(t1FontInfoRows), owners);
}

QZOVffCffCIDFontInfoStruct::QZOVffCffCIDFontInfoStruct(UGLRepository *repository, QZOVffNode *parent,
                                                       int accessFlags)
    : QZOVffOTFTabStruct(parent, "FontInfo", accessFlags)
{
    setRecord(repository);
}

// Unlike the name-keyed variant this needs no font dictionary, as its rows stay within the top
// dictionary.
void QZOVffCffCIDFontInfoStruct::setRecord(void *repository)
{
    m_repository = static_cast<UGLRepository *>(repository);
    m_info = cffFontInfoOfRepository(m_repository);
    markUnloaded();
}

void *QZOVffCffCIDFontInfoStruct::record() const
{
    return m_info ? m_repository : nullptr;
}

void QZOVffCffCIDFontInfoStruct::loadChildren()
{
    beginChildUpdate();
    void *const owners[2] = {m_info, nullptr};
    if (m_info)
        loadRows(this, cidFontInfoRows, std::size(cidFontInfoRows), owners);
    endChildUpdate();
}

void QZOVffCffCIDFontInfoStruct::storeChildren()
{
    void *const owners[2] = {m_info, nullptr};
    if (m_info)
        storeRows(this, cidFontInfoRows, std::size(cidFontInfoRows), owners);
}

// ---- the table node's children

namespace {

// Keeps the child of the name when it is a T, else puts a new T there, and
// gives it the repository.
template <class T> void keepTableChild(QZOVffNode *table, const char *name, UGLRepository *repository)
{
    QZOVffNode *current = table->child(name);
    if (current && !qobject_cast<T *>(current)) {
        // A child of the right name but another class is left from the other kind of font. It is
        // deleted before its successor is made, so the table does not hold two children of one
        // name.
        delete current;
        current = nullptr;
    }
    // Built without a repository and given it on the next line, so new and kept nodes take the
    // same path.
    T *node = current ? static_cast<T *>(current) : new T(nullptr, table, 0);
    node->setRecord(repository);
    table->addChild(node);
}

} // namespace

void cffAttachTableChildren(QZOVffNode *table, UGLRepository *repository)
{
    if (!table)
        return;
    // Without a repository the children stay but lose their pointers into the former one. The
    // casts go to the shared base classes, so this covers both kinds of font, and a child that
    // does not exist is passed over.
    if (!repository) {
        if (auto *info = qobject_cast<QZOVffOTFTabStruct *>(table->child("FontInfo")))
            info->setRecord(nullptr);
        if (auto *glyphs = qobject_cast<QZOVffCffGlyphInfoList *>(table->child("GlyphInfo")))
            glyphs->setRecord(nullptr);
        if (auto *encoding = qobject_cast<QZOVffCffEncodingList *>(table->child("Encoding")))
            encoding->setRecord(nullptr);
        return;
    }
    // The classes follow the kind of font the table holds now; a CID-keyed
    // font has no encoding, and the child update drops a former one.
    if (uglGetTargetType(repository) == UGL_TARGET_CID) {
        keepTableChild<QZOVffCffCIDFontInfoStruct>(table, "FontInfo", repository);
        keepTableChild<QZOVffCffCIDGlyphInfoList>(table, "GlyphInfo", repository);
    } else {
        keepTableChild<QZOVffCffT1FontInfoStruct>(table, "FontInfo", repository);
        keepTableChild<QZOVffCffT1GlyphInfoList>(table, "GlyphInfo", repository);
        keepTableChild<QZOVffCffEncodingList>(table, "Encoding", repository);
    }
}
