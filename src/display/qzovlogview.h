#pragma once
// A read-only view of text lines: paints only the visible lines, scrolls by
// whole lines, finds a regular expression line by line and saves its text.
#include <QAbstractScrollArea>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;

class QZOVLogView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum AppendFlag {
        AppendToLast = 1,
        NewLineAfter = 2,
        Refresh = 4
    };

    // Asks for the name of the file to save to; an empty name cancels.
    using SaveFileNameProvider = std::function<QString(
        QWidget *parent, const QString &caption, const QString &directory, const QString &filter)>;

    explicit QZOVLogView(QWidget *parent = nullptr);

    // The widgets are borrowed; any of them may be null.
    void setButtons(QAbstractButton *clearButton, QAbstractButton *saveButton,
                    QAbstractButton *findButton, QLineEdit *findField, QLabel *statusLabel,
                    const QString &saveCaption);
    void appendText(const QString &text, int flags);

    QString text() const;
    const QStringList &lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }

    int visibleLineCount() const;
    int firstVisibleLine() const;
    int lastVisibleLine() const;
    int matchLine() const { return m_matchLine; }
    int matchColumn() const { return m_matchColumn; }
    int matchLength() const { return m_matchLength; }

    // Replaces the platform save dialog; a null provider restores it.
    void setSaveFileNameProvider(SaveFileNameProvider provider);
    // The timer that brings the line range back after a find.
    const QTimer &statusTimer() const { return m_statusTimer; }

signals:
    void lineRangeChanged();
    void lineClicked(int line);
    void lineFound(int line);

public slots:
    void setText(const QString &text);
    void addLine(const QString &text);
    void addString(const QString &text);
    void clearText();
    void saveText();
    void findExpression();
    void updateFindButton();
    void showLineRange();
    void showLineFound(int line);
    void showLineClicked(int line);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize availableSize() const;
    int lineHeight() const;
    void updateVerticalRange();
    void updateHorizontalRange();
    void makeLineVisible(int line);
    void forgetMatch();

    // Guarded: an owner may delete its controls before the view.
    QPointer<QAbstractButton> m_clearButton;
    QPointer<QAbstractButton> m_saveButton;
    QPointer<QAbstractButton> m_findButton;
    QPointer<QLineEdit> m_findField;
    QPointer<QLabel> m_statusLabel;
    QString m_saveCaption;
    QStringList m_lines;
    QRegularExpression m_findExpression;
    QTimer m_statusTimer;
    int m_matchLine = 0;
    int m_matchColumn = 0;
    int m_matchLength = 0;
    SaveFileNameProvider m_saveFileName;
};
