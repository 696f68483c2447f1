/*
 * Rates how well a set of character codes covers the languages of each script and offers the
 * result as a two-level tree. setUnicodes() builds a new table, marks the given codes in it, then
 * rebuilds the visible rows; a change of the display filters rebuilds only the rows. Rows hold
 * positions in the table, not copies, so the table must be replaced before the rows are made.
 * Colours, status texts, the list of missing characters and the selection of mapped ones are
 * worked out from the table's counts and flags on request.
 */
#include "qzovunicodelanguagemodel.h"

#include "languagetable.h"
#include "unicodenametable.h"

#include <QBrush>
#include <QColor>

namespace {

// A script row's index carries -1; a language row's the row of its script.
constexpr quintptr kScriptLevel = quintptr(-1);

QBrush levelBrush(int level)
{
    switch (level) {
    case QZOVUnicodeLanguageModel::Missing:
        return QBrush(Qt::red);
    case QZOVUnicodeLanguageModel::Faulty:
        return QBrush(Qt::yellow);
    case QZOVUnicodeLanguageModel::Complete:
        return QBrush(Qt::green);
    default:
        return QBrush(Qt::gray);
    }
}

QString characterOf(int32_t code)
{
    // Codes outside the Unicode range give an empty text. Those above 0xFFFF become a surrogate
    // pair, hence the conversion from UCS-4.
    if (code < 0 || code > 0x10FFFF)
        return QString();
    const char32_t c = char32_t(code);
    return QString::fromUcs4(&c, 1);
}

} // namespace

QZOVUnicodeLanguageModel::QZOVUnicodeLanguageModel(QObject *parent) : QAbstractItemModel(parent)
{
    // An unmarked table already gives the tree its scripts and languages, with "not available" as
    // their status.
    rebuildTable(nullptr, 0);
    rebuildRows();
}

QZOVUnicodeLanguageModel::~QZOVUnicodeLanguageModel()
{
    LanguageTableFree(&m_table);
}

QModelIndex QZOVUnicodeLanguageModel::index(int row, int column, const QModelIndex &parent) const
{
    // The third language below script row 5 gets row 2 and id 5. The id is a visible row, not a
    // table index, so an index holds only until the next reset. The range is not checked here but
    // in data().
    return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) : kScriptLevel);
}

QModelIndex QZOVUnicodeLanguageModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kScriptLevel)
        return QModelIndex();
    // Parents are in column 0, the one column for which rowCount() reports children.
    return createIndex(int(child.internalId()), 0, kScriptLevel);
}

int QZOVUnicodeLanguageModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    // Language rows carry another id than kScriptLevel and so end up with no children.
    if (parent.internalId() == kScriptLevel && parent.row() >= 0 && size_t(parent.row()) < m_rows.size() &&
        parent.column() == 0)
        return int(m_rows[size_t(parent.row())].languages.size());
    return 0;
}

int QZOVUnicodeLanguageModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant QZOVUnicodeLanguageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return QVariant();
    const QModelIndex up = index.parent();
    // scriptData() and languageData() index the row lists without checks of their own and rely on
    // this one.
    if (index.row() < 0 || index.column() < 0 || index.column() >= columnCount(up) || index.row() >= rowCount(up))
        return QVariant();
    if (up.isValid())
        return languageData(up.row(), index.row(), index.column(), role);
    return scriptData(index.row(), index.column(), role);
}

QVariant QZOVUnicodeLanguageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Script / Language");
    if (section == 1)
        return tr("Status");
    return QVariant();
}

QVariant QZOVUnicodeLanguageModel::scriptData(int row, int column, int role) const
{
    const int script = m_rows[size_t(row)].scriptIndex();
    int complete = 0, missing = 0, total = 0;
    const int level = scriptStatus(script, &complete, &missing, &total);
    if (role == Qt::BackgroundRole)
        return levelBrush(level);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == 0)
        return QString::fromLatin1(m_table->scripts[script].name);
    switch (level) {
    case Faulty:
        // A script is Faulty only when no language is complete, so whatever is not missing is
        // faulty: 10 languages with 7 missing read "3 of 10 languages faulty".
        return tr("%1 of %2 languages faulty").arg(total - missing).arg(total);
    case Complete:
        return tr("%1 of %2 languages complete").arg(complete).arg(total);
    case Missing:
        return tr("all of %1 languages missing").arg(total);
    default:
        return tr("not available");
    }
}

QVariant QZOVUnicodeLanguageModel::languageData(int scriptRow, int row, int column, int role) const
{
    const ScriptRow &r = m_rows[size_t(scriptRow)];
    const int entryIndex = r.languages[size_t(row)];
    const LanguageEntry &entry = m_table->scripts[r.scriptIndex()].entries[entryIndex];
    if (role == Qt::BackgroundRole)
        return levelBrush(languageStatus(r.scriptIndex(), entryIndex));
    if (role != Qt::DisplayRole)
        return QVariant();
    if (column == 0)
        return QString::fromLatin1(entry.name);
    if (!m_computed)
        return tr("not available");
    // 57 of 60 codes give 95.0%. An entry without codes counts as full, which also avoids a
    // division by zero.
    const double percentage = entry.count > 0 ? 100.0 * entry.found / entry.count : 100.0;
    return tr("%1 of %2 unicodes mapped (%3%)").arg(entry.found).arg(entry.count).arg(percentage, 0, 'f', 1);
}

// The limit is a number of codes, not a share: with 500 codes, 480 found leave 20 missing and give
// Faulty, while 479 found leave 21 and give Missing. Nothing missing is Complete.
int QZOVUnicodeLanguageModel::languageStatus(int script, int entry) const
{
    if (!m_computed || !m_table)
        return NotAvailable;
    const LanguageEntry &e = m_table->scripts[script].entries[entry];
    const int missing = e.count - e.found;
    if (missing > 20)
        return Missing;
    if (missing <= 0)
        return Complete;
    return Faulty;
}

// Adds to the counters instead of setting them, so that supportCounts() can sum over the scripts;
// callers start them at 0. Without results they stay untouched. One complete language is enough to
// make the script Complete, and a script is Missing only if no language is better than that.
int QZOVUnicodeLanguageModel::scriptStatus(int script, int *complete, int *missing, int *total) const
{
    if (!m_computed || !m_table)
        return NotAvailable;
    const LanguageScript &s = m_table->scripts[script];
    int completeCount = 0, missingCount = 0;
    for (int j = 0; j < s.count; ++j) {
        const int level = languageStatus(script, j);
        if (level == Missing)
            ++missingCount;
        else if (level == Complete)
            ++completeCount;
    }
    if (complete)
        *complete += completeCount;
    if (missing)
        *missing += missingCount;
    if (total)
        *total += s.count;
    if (completeCount > 0)
        return Complete;
    if (missingCount < s.count)
        return Faulty;
    return Missing;
}

void QZOVUnicodeLanguageModel::setUnicodes(const int32_t *codes, int n)
{
    rebuildTable(codes, n);
    rebuildRows();
}

void QZOVUnicodeLanguageModel::setSupportLevelsShown(bool missingScripts, bool missingLanguages, bool faultyLanguages,
                                                     bool completeLanguages)
{
    // A reset makes views drop their selection and expanded rows, so unchanged filters must not
    // cause one.
    if (missingScripts == m_showMissingScripts && missingLanguages == m_showMissingLanguages &&
        faultyLanguages == m_showFaultyLanguages && completeLanguages == m_showCompleteLanguages)
        return;
    m_showMissingScripts = missingScripts;
    m_showMissingLanguages = missingLanguages;
    m_showFaultyLanguages = faultyLanguages;
    m_showCompleteLanguages = completeLanguages;
    rebuildRows();
}

bool QZOVUnicodeLanguageModel::supportCounts(int *complete, int *missing, int *total) const
{
    int c = 0, m = 0, t = 0;
    if (m_computed && m_table) {
        for (int i = 0; i < m_table->count; ++i)
            scriptStatus(i, &c, &m, &t);
    }
    if (complete)
        *complete = c;
    if (missing)
        *missing = m;
    if (total)
        *total = t;
    return m_computed;
}

void QZOVUnicodeLanguageModel::rebuildTable(const int32_t *codes, int n)
{
    // Marks are set in the table itself, so each set of codes starts from a fresh one. m_computed
    // becomes true only with a table in place; code that has tested m_computed may therefore use
    // m_table.
    LanguageTableFree(&m_table);
    // A table that cannot be built leaves the model without rows: "not available".
    m_table = LanguageTableBuild();
    if (m_table && codes && n > 0) {
        LanguageTableMark(m_table, codes, n);
        m_computed = true;
    } else {
        m_computed = false;
    }
}

void QZOVUnicodeLanguageModel::rebuildRows()
{
    beginResetModel();
    m_rows.clear();
    for (int i = 0; m_table && i < m_table->count; ++i) {
        const LanguageScript &s = m_table->scripts[i];
        ScriptRow row(i);
        int missing = 0;
        for (int j = 0; j < s.count; ++j) {
            const int level = languageStatus(i, j);
            if (level == Missing)
                ++missing;
            // Without results the filters have no say and every language is listed.
            if (level == NotAvailable || (level == Missing && m_showMissingLanguages) ||
                (level == Faulty && m_showFaultyLanguages) || (level == Complete && m_showCompleteLanguages))
                row.languages.push_back(j);
        }
        // A script whose languages are all missing depends on its own filter alone; with missing
        // languages hidden it still shows, but without children. Other scripts need at least one
        // visible language, so a script without entries gets no row.
        const bool allMissing = s.count > 0 && missing == s.count;
        if (allMissing ? m_showMissingScripts : !row.languages.empty())
            m_rows.push_back(std::move(row));
    }
    endResetModel();
}

QString QZOVUnicodeLanguageModel::selectionTitle(const QItemSelection &selection) const
{
    const QModelIndexList indexes = selection.indexes();
    if (indexes.isEmpty())
        return tr("Unicode Glyph Mapping: .../...");
    // Only the first selected index counts, and the names are read from column 0 whichever column
    // it lies in.
    const QModelIndex first = indexes.first();
    const QModelIndex up = first.parent();
    if (up.isValid())
        return tr("Unicode Glyph Mapping: %1/%2")
            .arg(data(index(up.row(), 0), Qt::DisplayRole).toString(),
                 data(index(first.row(), 0, up), Qt::DisplayRole).toString());
    return tr("Unicode Glyph Mapping: %1/...").arg(data(index(first.row(), 0), Qt::DisplayRole).toString());
}

QString QZOVUnicodeLanguageModel::missingUnicodesText(const QItemSelection &selection) const
{
    QString text = selectionTitle(selection);
    const QModelIndexList indexes = selection.indexes();
    if (!m_computed || indexes.isEmpty())
        return text;
    const QModelIndex first = indexes.first();
    const QModelIndex up = first.parent();
    // Script rows get the title alone. The range checks catch a selection made before the rows
    // were last rebuilt.
    if (!up.isValid() || up.row() >= int(m_rows.size()) || first.row() >= rowCount(up))
        return text;
    const ScriptRow &r = m_rows[size_t(up.row())];
    const LanguageEntry &entry = m_table->scripts[r.scriptIndex()].entries[r.languages[size_t(first.row())]];
    const int missing = entry.count - entry.found;
    if (missing <= 0)
        return text + tr("\nAll unicodes mapped, this language is fully supported.");
    text += tr("\nMissing unicodes:");
    int written = 0;
    for (int k = 0; k < entry.count; ++k) {
        if (entry.flags[k])
            continue;
        if (written == MaxMissingLines)
            break;
        ++written;
        // Code 65 is written as 0x0041 'A', followed by its name in brackets.
        text += QStringLiteral("\n0x%1 '%2' (%3)")
                    .arg(uint(entry.codes[k]), 4, 16, QLatin1Char('0'))
                    .arg(characterOf(entry.codes[k]), QString::fromLatin1(UnicodeCharName(entry.codes[k])));
    }
    if (missing > written)
        text += QStringLiteral("\n... (%1 more)").arg(missing - written);
    return text;
}

ZOVIndexSelection QZOVUnicodeLanguageModel::mappedUnicodes(const QItemSelection &selection) const
{
    ZOVIndexSelection mapped;
    const QModelIndexList indexes = selection.indexes();
    if (m_computed && !indexes.isEmpty())
        collectMappedUnicodes(indexes.first(), mapped);
    return mapped;
}

// A language adds its mapped codes; a script calls this for each of its child rows, so languages
// hidden by the filters add nothing.
void QZOVUnicodeLanguageModel::collectMappedUnicodes(const QModelIndex &index, ZOVIndexSelection &selection) const
{
    if (!index.isValid() || !m_table)
        return;
    const QModelIndex up = index.parent();
    if (up.isValid()) {
        if (up.row() >= int(m_rows.size()) || index.row() >= rowCount(up))
            return;
        const ScriptRow &r = m_rows[size_t(up.row())];
        const LanguageEntry &entry = m_table->scripts[r.scriptIndex()].entries[r.languages[size_t(index.row())]];
        // One range per mapped code, added in one step (the selection merges
        // neighbours); runs are joined first so that the step stays short.
        ZOVIndexSelection::RangeList runs;
        for (int k = 0; k < entry.count; ++k) {
            // A negative code would turn into a huge one in the unsigned cast below.
            if (!entry.flags[k] || entry.codes[k] < 0)
                continue;
            const auto code = uint32_t(entry.codes[k]);
            // Mapped codes 65, 66, 67 and 97 become the runs 65-67 and 97-97. A code out of order
            // simply starts a new run.
            if (!runs.empty() && runs.back().last + 1 == code)
                runs.back().last = code;
            else
                runs.emplace_back(code, code);
        }
        selection.addRanges(runs);
        return;
    }
    // The selected index may lie in the status column, where rowCount() gives 0, so the children
    // are reached through column 0.
    const int n = rowCount(index.sibling(index.row(), 0));
    for (int j = 0; j < n; ++j)
        collectMappedUnicodes(this->index(j, 0, index.sibling(index.row(), 0)), selection);
}
