#pragma once
// The language model of the Language page: one row per script of the
// language table, its languages as child rows. The rows come with the
// language table; until then the model has none.
#include <QAbstractItemModel>
#include <cstdint>
#include <vector>

class QZOVUnicodeLanguageModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    class ScriptRow
    {
    public:
        explicit ScriptRow(int scriptIndex);
        ~ScriptRow();

        int scriptIndex() const { return m_scriptIndex; }
        // Positions, within the script's language list, of the languages shown.
        std::vector<int32_t> &languages() { return m_languages; }
        const std::vector<int32_t> &languages() const { return m_languages; }

    private:
        std::vector<int32_t> m_languages;
        int32_t m_scriptIndex;
    };

    explicit QZOVUnicodeLanguageModel(QObject *parent = nullptr);
    ~QZOVUnicodeLanguageModel() override;

    const std::vector<ScriptRow> &scriptRows() const { return m_rows; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<ScriptRow> m_rows;
};
