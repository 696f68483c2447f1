/*
 * Presents the name records of one font as a two-column table, holds edits as pending text per row
 * and judges each text by the guidelines for its ID. setFontNode binds the references and calls
 * reload, which builds one entry per record and lets recheck fill in verdicts and messages. An
 * edit passes through setData into its entry, and checks read effectiveText, so names that depend
 * on each other are compared in their edited form. applyNames writes the pending texts into the
 * font, and watchFormat answers changes in the font with a reload or a recheck.
 */
#include "otfnamemodel.h"

#include "nodepath.h"
#include "qzovffnode.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovffotfnodedict.h"
#include "qzovffselection.h"
#include "qzovlayoutviewservices.h"

#include <QBrush>
#include <QRegularExpression>
#include <QTextEdit>

#include <utility>
#include <vector>

namespace {

// An ID without a case here, such as 1, gives an empty string, and checkGuidelines then puts no
// paragraph in front of its verdict.
QString explanation(int nameID)
{
    switch (nameID) {
    case 2:
        return OTFNameModel::tr(
            "The Font Subfamily name distiguishes the font in a group with the same Font Family name (name ID 1). "
            "It is meant for style variants of families of up to four fonts: \"Regular\", \"Italic\", \"Bold\" and "
            "\"Bold Italic\". \"Regular\" belongs to a font whose fsSelection has neither the italic nor the bold "
            "bit, whose macStyle is 0, whose usWeightClass is at most 400 and whose italic angle is 0.");
    case 4:
        return OTFNameModel::tr(
            "The Full font name should be a combination of strings 1 and 2. The subfamily is left out when it is "
            "\"Regular\". In a CFF OpenType font the Microsoft full name should equal the PostScript FontName of "
            "the CFF table.");
    case 5:
        return OTFNameModel::tr(
            "Version string should begin with the syntax 'Version <number>.<number>' (upper case, lower case or "
            "mixed), one blank after the word and one to five digits on either side of the period. Any text may "
            "follow the version number.");
    case 6:
        return OTFNameModel::tr(
            "The PostScript name string must be no longer than 63 characters and is restricted to the printable "
            "ASCII characters 33 to 126 without '[', ']', '(', ')', '{', '}', '<', '>', '/' and '%'. The "
            "Macintosh (1;0;0) and the Microsoft (3;1;1033) PostScript names must both exist and be equal; in a "
            "CFF OpenType font they must also equal the CFF PostScript FontName.");
    case 7:
        return OTFNameModel::tr(
            "Trademark is used to save any trademark notice/information for this font. It should not merely "
            "repeat the copyright notice of name ID 0.");
    default:
        return QString();
    }
}

// The lower bound of 33 also shuts out the blank (32): "My Font" is refused, "MyFont-Bold" is
// accepted. An empty text passes because the loop finds nothing to reject, and the length is left
// to the caller.
bool permittedPostScriptName(const QString &text)
{
    static const QString excluded = QStringLiteral("[](){}<>/%");
    for (const QChar c : text)
        if (c.unicode() < 33 || c.unicode() > 126 || excluded.contains(c))
            return false;
    return true;
}

} // namespace

OTFNameModel::OTFNameModel(QObject *parent) : QAbstractItemModel(parent)
{
    // qOverload<> picks the signal without arguments. m_font is a member that setFontNode merely
    // reassigns, so this single connection serves whichever font is shown later.
    connect(&m_font, qOverload<>(&QZOVffXNode::formatChanged), this, &OTFNameModel::watchFormat);
}

OTFNameModel::~OTFNameModel() = default;

// A null node, or one that yields no font node, clears m_font. The other references are then reset
// from the cleared one, so none of them keeps pointing into the previous font.
void OTFNameModel::setFontNode(QZOVffNode *node, int fontIndex)
{
    QZOVffOTFMainNode *font = node ? QZOVffOTF::fontNodeOf(node, fontIndex) : nullptr;
    if (font)
        m_font.assignNode(font);
    else
        m_font.clear();
    // Each reference is assigned from m_font before it gets its path, which is therefore counted
    // from the font node. Without a font the path is left out.
    const auto relative = [this](QZOVffXNode &ref, const char *path) {
        ref.assign(m_font);
        if (!m_font.isNull())
            ref.setChildPath(path);
    };
    relative(m_names, "name/List");
    relative(m_macStyle, "head/Struct/macStyle");
    relative(m_fsSelection, "OS2/Struct/fsSelection");
    relative(m_weightClass, "OS2/Struct/usWeightClass");
    relative(m_italicAngle, "post/Header/italicAngle");
    // Has to come last: it counts the records through m_names, and its recheck reads the style and
    // weight references bound just above.
    reload();
}

// Switches to another font index while keeping the node. The node is fetched from m_font before
// setFontNode reassigns that reference.
void OTFNameModel::setFontNodeFromReference(int fontIndex)
{
    setFontNode(m_font.node(), fontIndex);
}

// A missing list and a negative item count both become 0, so callers can loop and test ranges
// without a special case.
int OTFNameModel::recordCount() const
{
    if (!m_names.hasListNode())
        return 0;
    return std::max(0, m_names.itemCount());
}

QString OTFNameModel::storedText(int record) const
{
    return m_names.itemValueText(record, "nameString");
}

// An empty pendingText marks a row as unedited, and the stored text then stands in. The checks and
// the view both go through here, which keeps what is judged equal to what is shown.
QString OTFNameModel::effectiveText(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return QString();
    const Entry &e = m_entries[row];
    return e.pendingText.isEmpty() ? storedText(e.recordIndex) : e.pendingText;
}

bool OTFNameModel::hasPendingTexts() const
{
    for (const Entry &e : m_entries)
        if (!e.pendingText.isEmpty())
            return true;
    return false;
}

// Builds the entries anew, so pending edits are dropped. Row r gets record r, a mapping
// nameStringOf relies on.
void OTFNameModel::reload()
{
    const int n = recordCount();
    beginResetModel();
    m_entries.clear();
    for (int r = 0; r < n; ++r) {
        Entry e;
        e.recordIndex = r;
        m_entries.append(e);
    }
    {
        // recheck emits dataChanged, which views must not receive in the middle of a reset. The
        // blocker holds back its checkChanged as well, so that signal is sent after endResetModel.
        const QSignalBlocker quiet(this);
        recheck();
    }
    endResetModel();
    emit checkChanged();
    emit altChanged(false);
}

// Goes over all rows even after a single edit, because verdicts depend on other rows: a new ID 2
// text can turn the verdict on the ID 4 name of the same platform, encoding and language.
void OTFNameModel::recheck()
{
    // Without entries there is no valid index to announce below.
    if (m_entries.isEmpty())
        return;
    for (int row = 0; row < m_entries.size(); ++row) {
        QString message;
        const bool fits = checkGuidelines(effectiveText(row), m_entries[row].recordIndex, message);
        m_entries[row].message = message;
        // checkGuidelines also returns true for IDs it has no rule for, so 1 means that no breach
        // was found, not that a test was passed.
        m_entries[row].status = fits ? 1 : 2;
    }
    emit dataChanged(index(0, 0), index(int(m_entries.size()) - 1, 1));
    emit checkChanged();
}

// An index from another model, such as a proxy, is turned away like an invalid one, since its row
// could mean a different entry. The result is then -1, which recordLabel reads as no selection.
int OTFNameModel::recordIndexOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return -1;
    return m_entries[index.row()].recordIndex;
}

// The order of the tests decides the text: an empty table is reported before a missing selection.
// What remains is an entry whose record has gone from the table; record 7 in a table of 5 gives
// "index 7 out of range 0 - 4".
QString OTFNameModel::recordLabel(const QModelIndex &index) const
{
    const int r = recordIndexOf(index);
    const int count = recordCount();
    if (r >= 0 && r < count)
        return nameRecordLabel(m_names, r);
    if (count == 0)
        return tr("'name' table is empty");
    if (r == -1)
        return tr("no name string selected");
    return tr("'name' table index %1 out of range 0 - %2.").arg(r).arg(count - 1);
}

QString OTFNameModel::checkMessage(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return QString();
    return m_entries[index.row()].message;
}

// An unusable index gives 0, the same value as an entry not yet checked.
int OTFNameModel::checkStatus(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return 0;
    return m_entries[index.row()].status;
}

// Discards the pending edits; the font itself is not touched. The recheck is needed because the
// verdicts still refer to the discarded texts.
void OTFNameModel::clear()
{
    if (m_entries.isEmpty())
        return;
    for (Entry &e : m_entries)
        e.pendingText.clear();
    recheck();
    emit altChanged(false);
}

void OTFNameModel::applyNames()
{
    if (m_entries.isEmpty())
        return;
    // Taken out first: each write announces a change, and a change at the
    // list reloads the entries.
    std::vector<std::pair<int, QString>> writes;
    // Record number and text are copied instead of keeping references to entries, which a reload
    // during the writes would leave dangling.
    for (Entry &e : m_entries)
        if (!e.pendingText.isEmpty()) {
            writes.emplace_back(e.recordIndex, e.pendingText);
            e.pendingText.clear();
        }
    for (const auto &[record, text] : writes)
        m_names.setChildString(record, "nameString", text, true);
    // The entries may have been rebuilt by the writes, so whether there are any is tested again.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_entries.size()) - 1, 1));
    emit altChanged(hasPendingTexts());
}

// A linear search in which the first match wins. The found flag tells a missing record from one
// whose string is empty, since both return an empty text. A record beyond the entries is answered
// with its stored text.
QString OTFNameModel::nameStringOf(int platform, int encoding, int language, int nameID, bool *found) const
{
    if (found)
        *found = false;
    const int count = recordCount();
    for (int r = 0; r < count; ++r) {
        if (m_names.itemIntValue(r, "platformID") != platform || m_names.itemIntValue(r, "encodingID") != encoding
            || m_names.itemIntValue(r, "languageID") != language || m_names.itemIntValue(r, "nameID") != nameID)
            continue;
        if (found)
            *found = true;
        // Row r stands for record r.
        return r < m_entries.size() ? effectiveText(r) : storedText(r);
    }
    return QString();
}

// Table tags have four characters, so the blank after CFF belongs to the name.
bool OTFNameModel::hasCff() const
{
    return m_font.childNode("CFF ") != nullptr;
}

// FontName is preferred, and CIDFontName is asked for only if FontName cannot be read. The result
// is empty without a CFF table or when neither can be read.
QString OTFNameModel::cffFontName() const
{
    if (!hasCff())
        return QString();
    bool ok = false;
    const QString name = m_font.childValueText("CFF /FontInfo/FontName", &ok);
    if (ok)
        return name;
    const QString cid = m_font.childValueText("CFF /FontInfo/CIDFontName", &ok);
    return ok ? cid : QString();
}

// Builds message from up to three parts separated by blank lines: the explanation of the ID, the
// values compared, and the verdict. Only text comes from the caller; other names are fetched
// through nameStringOf, so their pending edits count too.
bool OTFNameModel::checkGuidelines(const QString &text, int record, QString &message) const
{
    // Having no record is not a breach of the guidelines, hence true.
    if (record < 0 || record >= recordCount()) {
        message = tr("No name string selected.");
        return true;
    }
    const int platform = m_names.itemIntValue(record, "platformID");
    const int encoding = m_names.itemIntValue(record, "encodingID");
    const int language = m_names.itemIntValue(record, "languageID");
    const int nameID = m_names.itemIntValue(record, "nameID");
    message.clear();
    const QString about = explanation(nameID);
    if (!about.isEmpty())
        message = about + QStringLiteral("\n\n");
    // Stays true where no rule applies, so a name without guideline information is not marked as a
    // misfit.
    bool fits = true;
    QString verdict;
    switch (nameID) {
    case 2: {
        // The test below looks for the English word "Regular", so only the English sets of the two
        // platforms are judged.
        if (!((platform == 3 && language == 1033) || (platform == 1 && language == 0))) {
            verdict = tr("No OTF guideline information available about Font Subfamily names with Platform "
                         "ID/Language ID other than 3/1033 (Microsoft, English (American)) or 1/0 (Macintosh, "
                         "English).");
            break;
        }
        const uint32_t fsSelection = uint32_t(m_fsSelection.intValue());
        const uint32_t macStyle = uint32_t(m_macStyle.intValue());
        const int weight = m_weightClass.intValue();
        QString fsText, macText, weightText;
        QZOVffOTFNodeDict::fsSelectionText(fsText, fsSelection);
        QZOVffOTFNodeDict::macStyleText(macText, macStyle);
        QZOVffOTFNodeDict::weightClassText(weightText, weight);
        message += tr("Current style/weight settings : fsSelection = %1 (%2), macStyle = %3 (%4), usWeightClass = "
                      "%5 (%6), italicAngle = %7.")
                       .arg(m_fsSelection.valueText(), fsText, m_macStyle.valueText(), macText,
                            m_weightClass.valueText(), weightText, m_italicAngle.valueText())
                   + QStringLiteral("\n\n");
        // 0x21 covers bits 0 and 5, the italic and bold bits of fsSelection. A weight of 400 still
        // counts as regular, 401 does not.
        const bool regular = (fsSelection & 0x21) == 0 && weight <= 400 && m_italicAngle.intValue() == 0
                             && macStyle == 0;
        // Compares two truth values, so a text fits when both agree. At weight 700 "Regular" is a
        // misfit, while "Bold" fits, as would any other word, because only the use of "Regular" is
        // tested.
        fits = (text == QLatin1String("Regular")) == regular;
        verdict = fits ? tr("This Font Subfamily name seems to fit the OTF guidelines.")
                       : tr("This Font Subfamily name does not fit the OTF guidelines.");
        break;
    }
    case 4: {
        QString expected;
        if (platform == 3 && hasCff()) {
            expected = cffFontName();
            message += tr("PostScript FontName of this CFF OpenType font is \"%1\".").arg(expected);
        } else {
            // Both parts are taken from the same platform, encoding and language as the name under
            // test. Family "Foo" with "Bold" gives "Foo Bold", with "Regular" just "Foo".
            const QString family = nameStringOf(platform, encoding, language, 1, nullptr);
            const QString subfamily = nameStringOf(platform, encoding, language, 2, nullptr);
            expected = subfamily == QLatin1String("Regular") ? family : family + QLatin1Char(' ') + subfamily;
            message += tr("Font Family name (ID 1 ) is \"%1\", Font Subfamily name (ID 2) is \"%2\".")
                           .arg(family, subfamily);
        }
        message += QStringLiteral("\n\n");
        fits = text == expected;
        verdict = fits ? tr("This Full font name string seems to fit the OTF guidelines.")
                       : tr("This Full font name string does not fit the OTF guidelines.");
        break;
    }
    case 5: {
        // Static, so the pattern is built once and not for each row of each recheck. It is
        // anchored at the start only: "Version 1.002; beta" matches, "Version 1" lacks the period
        // and does not.
        static const QRegularExpression version(QStringLiteral("^(VERSION|version|Version) [0-9]{1,5}\\.[0-9]{1,5}"));
        fits = version.match(text).hasMatch();
        verdict = fits ? tr("This version string seems to fit the OTF guidelines.")
                       : tr("This version string does not fit the OTF guidelines.");
        break;
    }
    case 6: {
        // In this case an empty verdict means no objection so far. The first failing test fills
        // it, and fits turns true only if it is still empty at the end.
        fits = false;
        // Empty when the other platform's name exists and is the same. The
        // lookup runs here, not as an argument beside its own found flag:
        // arguments are evaluated in no set order.
        const auto counterpartVerdict = [this, &text](int p, int e, int l, const QString &missing,
                                                      const QString &differs) {
            bool exists = false;
            const QString other = nameStringOf(p, e, l, 6, &exists);
            if (!exists)
                return missing;
            return other != text ? differs.arg(other) : QString();
        };
        // 63 characters pass, 64 do not.
        if (text.size() >= 64) {
            verdict = tr("This PostScript name string does not fit the OTF guidelines because it's longer than 63 "
                         "characters.");
        } else if (!permittedPostScriptName(text)) {
            verdict = tr("This PostScript name string does not fit the OTF guidelines because it's not restricted "
                         "to the permitted character subset.");
        } else if (platform == 1 && encoding == 0 && language == 0) {
            verdict = counterpartVerdict(
                3, 1, 1033,
                tr("This Macintosh PostScript name string does not fit the OTF guidelines because the respective "
                   "Microsoft PostScript name string does not exist."),
                tr("This Macintosh PostScript name string does not fit the OTF guidelines because it differs from "
                   "the respective Microsoft PostScript name string \"%1\"."));
        } else if (platform == 3 && encoding == 1 && language == 1033) {
            verdict = counterpartVerdict(
                1, 0, 0,
                tr("This Microsoft PostScript name string does not fit the OTF guidelines because the respective "
                   "Macintosh PostScript name string does not exist."),
                tr("This Microsoft PostScript name string does not fit the OTF guidelines because it differs from "
                   "the respective Macintosh PostScript name string \"%1\"."));
        } else {
            verdict = tr("This PostScript name string does not fit the OTF guidelines because it's none of the "
                         "required (Platform;Encoding;Language) sets.");
        }
        // Runs only for a name that passed the tests above, so an earlier and more basic objection
        // is not overwritten.
        if (verdict.isEmpty() && hasCff() && text != cffFontName())
            verdict = tr("This PostScript name string does not fit the OTF guidelines because it differs from the "
                         "CFF PostScript FontName \"%1\".")
                          .arg(cffFontName());
        if (verdict.isEmpty()) {
            fits = true;
            verdict = tr("This PostScript name string seems to fit the OTF guidelines.");
        }
        break;
    }
    case 7: {
        const QString notice = nameStringOf(platform, encoding, language, 0, nullptr);
        fits = text != notice;
        verdict = fits ? tr("This Trademark string seems to fit the OTF guidelines.")
                       : tr("This Trademark string does not fit the OTF guidelines because it exactly matches the "
                            "copyright notice in the name ID 0 string.");
        break;
    }
    default:
        verdict = tr("No OTF guideline information available about this name string.");
        break;
    }
    message += verdict;
    return fits;
}

// The row and column limits here also protect the other methods, which test an index against the
// upper row bound only.
QModelIndex OTFNameModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= m_entries.size() || column < 0 || column > 1)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex OTFNameModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

// A valid parent has no rows, which tells views that this is a flat table and not a tree.
int OTFNameModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int OTFNameModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant OTFNameModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= m_entries.size())
        return QVariant();
    const Entry &e = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() == 0 ? nameRecordKey(m_names, e.recordIndex) : effectiveText(index.row());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignTop);
    case Qt::BackgroundRole:
        // The state shows in the key column: gray for unchecked, red for a misfit, no brush for a
        // fit. Red text in the string column means something else, a pending edit.
        if (index.column() == 0 && e.status == 0)
            return QBrush(Qt::gray);
        if (index.column() == 0 && e.status == 2)
            return QBrush(Qt::red);
        return QVariant();
    case Qt::ForegroundRole:
        if (index.column() == 1 && !e.pendingText.isEmpty())
            return QBrush(Qt::red);
        return QVariant();
    default:
        return QVariant();
    }
}

bool OTFNameModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.model() != this || index.column() != 1
        || index.row() >= m_entries.size())
        return false;
    Entry &e = m_entries[index.row()];
    const QString text = value.toString();
    // Typing the stored text again takes the edit back: with "Foo" stored, changing "Foo Bold" to
    // "Foo" leaves nothing pending.
    e.pendingText = text == storedText(e.recordIndex) ? QString() : text;
    // This also emits dataChanged for all rows, so setData sends none of its own.
    recheck();
    emit altChanged(hasPendingTexts());
    return true;
}

QVariant OTFNameModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal) {
        if (section == 0)
            return QStringLiteral("[p;e;l;id]");
        if (section == 1)
            return tr("Name String");
        return QVariant();
    }
    // The vertical header shows the record number, which counts from 0, instead of the default
    // numbering from 1.
    if (section >= 0 && section < m_entries.size())
        return m_entries[section].recordIndex;
    return QVariant();
}

// The key column gets no flags at all, so selecting and editing happen in the string column only.
Qt::ItemFlags OTFNameModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() != 1)
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

// A change at or below the name list reloads the entries, which drops pending edits. A change of
// one of the four style values, or of a node above the list, only repeats the checks and keeps the
// edits.
void OTFNameModel::watchFormat()
{
    QZOVffNode *owner = m_font.owner();
    QZOVffSelection *change = owner ? owner->lastChangeSelection() : nullptr;
    if (!change || !change->hasNodepath())
        return;
    const char *changed = change->nodepath();
    const char *list = m_names.path();
    if (nodePathStartsWith(changed, list)) {
        reload();
        return;
    }
    // As a QByteArray the path is compared by its characters; two plain char pointers would be
    // compared by address.
    const QByteArray path(changed);
    if (path == m_macStyle.path() || path == m_fsSelection.path() || path == m_weightClass.path()
        || path == m_italicAngle.path() || nodePathStartsWith(list, changed))
        recheck();
}

// The string column asks for half as much again in both directions, 100 x 16 becoming 150 x 24,
// which leaves the text editor more room.
QSize OTFNameDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize size = QItemDelegate::sizeHint(option, index);
    if (index.isValid() && index.column() > 0)
        return size * 1.5;
    return size;
}

// A QTextEdit takes several lines, so strings with line breaks can be edited. The frame is removed
// to leave the cell's space to the text.
QWidget *OTFNameDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *edit = new QTextEdit(parent);
    edit->setFrameStyle(0);
    return edit;
}

// The model answers the edit role with the effective text, so reopening an edited cell continues
// from the pending text.
void OTFNameDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QTextEdit *>(editor))
        edit->setPlainText(index.data(Qt::EditRole).toString());
}

// Goes through setData, so closing the editor on the stored text leaves no pending edit behind.
void OTFNameDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QTextEdit *>(editor))
        if (model)
            model->setData(index, edit->toPlainText(), Qt::EditRole);
}
