#pragma once
// The language model of the Language page: one row per script of the
// language table, its languages and character sets as child rows, each with
// its support status once the font's mapped codes have marked the table.
#include "zovselection.h"

#include <QAbstractItemModel>
#include <QItemSelection>
#include <cstdint>
#include <vector>

struct LanguageTable;

class QZOVUnicodeLanguageModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum SupportLevel { NotAvailable = 0, Missing = 1, Faulty = 2, Complete = 3 };

    // A visible script row: the script's index in the table and the
    // positions, in the script's list, of its visible languages, in order.
    struct ScriptRow {
        explicit ScriptRow(int scriptIndex) : m_scriptIndex(scriptIndex) {}
        int scriptIndex() const { return m_scriptIndex; }
        std::vector<int> languages;

    private:
        int m_scriptIndex;
    };

    explicit QZOVUnicodeLanguageModel(QObject *parent = nullptr);
    ~QZOVUnicodeLanguageModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Rebuilds and marks the table with the codes; none (or n = 0) drops the results.
    void setUnicodes(const int32_t *codes = nullptr, int n = 0);
    void setSupportLevelsShown(bool missingScripts, bool missingLanguages, bool faultyLanguages, bool completeLanguages);
    // Over all scripts, shown or not; false (and zeros) without results.
    bool supportCounts(int *complete, int *missing, int *total) const;

    QString selectionTitle(const QItemSelection &selection) const;
    QString missingUnicodesText(const QItemSelection &selection) const;
    ZOVIndexSelection mappedUnicodes(const QItemSelection &selection) const;

    bool computed() const { return m_computed; }
    // Null when the table could not be built.
    const LanguageTable *table() const { return m_table; }
    const std::vector<ScriptRow> &rows() const { return m_rows; }

    // Lines of missing characters written at most; the rest are counted.
    static constexpr int MaxMissingLines = 134217727;

private:
    int languageStatus(int script, int entry) const;
    int scriptStatus(int script, int *complete, int *missing, int *total) const;
    void rebuildTable(const int32_t *codes, int n);
    void rebuildRows();
    void collectMappedUnicodes(const QModelIndex &index, ZOVIndexSelection &selection) const;
    QVariant scriptData(int row, int column, int role) const;
    QVariant languageData(int scriptRow, int row, int column, int role) const;

    LanguageTable *m_table = nullptr;
    bool m_computed = false;
    bool m_showMissingScripts = true;
    bool m_showMissingLanguages = true;
    bool m_showFaultyLanguages = true;
    bool m_showCompleteLanguages = true;
    std::vector<ScriptRow> m_rows;
};
