#pragma once
// The label cell of the node widget: one piece of a row or of a header
// (column title, item number, type name, child name, expander mark, or the
// dictionary's value text or comment). It remembers the node path it stands
// for, paints itself yellow while the selection covers that path, and turns
// clicks into selection changes and squeeze-in toggles.
#include "qzovff.h"

#include <QByteArray>
#include <QLabel>
#include <QPointer>

class QZOVffFile;
class QZOVffNode;
class QZOVffWidget;

class QZOVffLabel : public QLabel, public QZOVff
{
    Q_OBJECT
public:
    enum Kind { Plain = 0, Header = 1, ItemIndex = 2, TypeName = 3, ChildName = 4, Expander = 5, ValueText = 6, Comment = 7 };

    explicit QZOVffLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QZOVffWidget *nodeWidget() const { return m_nodeWidget; }
    const QByteArray &path() const { return m_path; }
    const QByteArray &basePath() const { return m_basePath; }
    int kind() const { return m_kind; }

    void setKind(int kind);
    // The node at the label's path in the node widget's file; null without one.
    QZOVffNode *node() const;
    void setLabelText(const QString &text);
    // Hidden, plain and no longer watching the file, back in the pool.
    void release();

    void showColumnTitle(int column);
    void showHeaderName(const char *name);
    void showIndex(int n);
    void showTypeName(QZOVffNode *node);
    void showChildName(const char *name);
    void showExpander(const char *name);
    void showValueText(QZOVffNode *node);
    void showComment(QZOVffNode *node);

    bool isSelected() const;
    void click(bool shift, bool contextMenu);

public slots:
    void watchFormat(const char *path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void setPath(const QByteArray &path);
    QByteArray widgetPath() const;
    QZOVffFile *ownerFile() const;
    void watchOwner();

    QZOVffWidget *m_nodeWidget;
    QByteArray m_path;
    QByteArray m_basePath;
    int m_kind = -1;
    // The file whose changes kinds 6 and 7 follow.
    QPointer<QZOVffFile> m_watched;
};
