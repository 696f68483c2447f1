#pragma once
// The clipboard window: lists the entries of the application's clipboard
// ring, previews the highlighted entry's outline, makes an entry current,
// removes the current one, clears the ring, and pastes the current entry into
// the window that was active before by triggering that window's Paste command.
#include "qzovclipdisplayform.h"
#include "qzovdisplay.h"

#include <QPointer>

class QAction;
class QPushButton;
class QZOVClipboard;

class QZOVClipDisplay : public QZOVDisplay, public Ui::QZOVClipDisplay
{
    Q_OBJECT
public:
    explicit QZOVClipDisplay(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void exchangeSettings(bool write) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    QPushButton *pasteButton() const;
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *deleteButton() const { return m_deleteButton; }
    QAction *pasteTarget() const { return m_pasteTarget; }
    QWidget *lastWindow() const { return m_lastWindow; }

    // The combo's title of an entry: the name of its last block, a node
    // path told by the node dictionary's description.
    static QString entryTitle(const QZOVClipboard &entry);

public slots:
    void updateShortcuts();
    void updateGraphics(int index);
    void updateGraphics();
    void updateClipboardCombo();
    void updateClipboardComboCurrent();
    void updateClipboardComboText();
    void removeClipboard();
    void clearClipring();
    void paste();

protected:
    void changeEvent(QEvent *event) override;

private:
    void findPasteTarget();
    void updatePasteButton();

    QPointer<QWidget> m_lastWindow;
    QPointer<QAction> m_pasteTarget;
    QPushButton *m_clearButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
};
