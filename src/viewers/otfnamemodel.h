/*
 * Pairs a flat two-column model with the delegate that edits its string column. The other node
 * references are derived from m_font, so setFontNode changes them together. Listeners follow
 * altChanged for pending edits and checkChanged for new verdicts, while the delegate talks to the
 * model through its roles and setData.
 */
#pragma once
// The strings of a font's 'name' table with edits kept pending until they are
// applied, each checked against the OpenType naming guidelines for its ID.
#include "qzovffxnode.h"

#include <QAbstractItemModel>
#include <QItemDelegate>
#include <QList>
#include <QString>

class QZOVffNode;

class OTFNameModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    // The state of one row; reload creates it and recheck fills in the last two fields.
    struct Entry {
        int recordIndex = -1;
        // Empty means that the row is not edited.
        QString pendingText;
        QString message;
        int status = 0; // 0 not checked, 1 fits, 2 does not fit
    };

    explicit OTFNameModel(QObject *parent = nullptr);
    ~OTFNameModel() override;

    void setFontNode(QZOVffNode *node, int fontIndex);
    void setFontNodeFromReference(int fontIndex);
    // Refers to the member itself, so the result follows later calls of setFontNode.
    const QZOVffXNode &fontReference() const { return m_font; }

    int recordIndexOf(const QModelIndex &index) const;
    QString recordLabel(const QModelIndex &index) const;
    QString checkMessage(const QModelIndex &index) const;
    int checkStatus(const QModelIndex &index) const;
    bool hasPendingTexts() const;
    void clear();
    void applyNames();
    void reload();
    void recheck();

    // The text of the first record with these ids, pending edits included.
    QString nameStringOf(int platform, int encoding, int language, int nameID, bool *found) const;
    bool checkGuidelines(const QString &text, int record, QString &message) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // The argument tells whether any row still has an edit that is not applied.
    void altChanged(bool pending);
    void checkChanged();

public slots:
    void watchFormat();

private:
    int recordCount() const;
    QString storedText(int record) const;
    QString effectiveText(int row) const;
    QString cffFontName() const;
    bool hasCff() const;

    // Its formatChanged signal drives watchFormat.
    QZOVffXNode m_font;
    QZOVffXNode m_names;
    QZOVffXNode m_macStyle;
    QZOVffXNode m_fsSelection;
    QZOVffXNode m_weightClass;
    QZOVffXNode m_italicAngle;
    // Rebuilt as a whole by reload, so a reference to an entry must not be kept across a call that
    // may change the font.
    QList<Entry> m_entries;
};

class OTFNameDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit OTFNameDelegate(QObject *parent = nullptr) : QItemDelegate(parent) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};
