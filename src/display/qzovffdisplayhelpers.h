#pragma once
// Free helpers shared by the windows that show nodes, fonts and glyphs: the
// question before a changed file closes, window titles, and combo boxes over
// the open files and the fonts of a file. They keep no state of their own
// beyond the replaceable close question.
#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QObject;
class QWidget;
class QZOVffFile;
class QZOVffFont;
class QZOVffNode;
class QZOVffXNode;

// Puts a question to the user and returns the button chosen. The default
// shows a QMessageBox::question; tests replace it.
using QZOVffQuestion = std::function<QMessageBox::StandardButton(
    QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton)>;

// Replaces the question of confirmFileClose; an empty function brings the
// message box back. Returns the previous one.
QZOVffQuestion setFileCloseQuestion(QZOVffQuestion question);

// True when closing may go on: the file is unchanged, the user declined to
// save or discarded, or the save really wrote the file.
bool confirmFileClose(QZOVffFile *file, QWidget *parent);

// The application name, the title, the path of the node's file (or "no
// file"), " (read only)" for a read-only node, then the glyph index and the
// glyph's label or name unless the index is -1.
QString glyphWindowTitle(const QString &title, QZOVffNode *node, int glyphIndex);
QString displayWindowTitle(const QZOVffXNode &ref);
void setDisplayTitle(QWidget *window, const QString &title, QZOVffNode *node);
// Runs retitle each time the file of the node takes another path (a Save
// As, or its undoing when the write failed), for as long as owner lives. A
// later call for the same owner replaces the earlier one; a null node stops
// following. A widget is retitled only while it is a window: embedded, it
// carries the title its host gives it.
void followFilePath(QObject *owner, QZOVffNode *node, std::function<void()> retitle);
void deleteChildMediators(QObject *object);
inline void deleteChildWidgets(QObject *object) { deleteChildMediators(object); }

QZOVffFile *findOpenFileNode(const QString &path);
void connectToOpenAction(QAbstractButton *button);
// Each entry carries its file node, so entries keep naming their own file
// while other files open and close.
void fillOpenFileCombo(QComboBox *combo, bool fullPaths);
// The open file of an entry (index -1: the current one); null when that file
// is no longer open.
QZOVffFile *fileNodeFromCombo(QComboBox *combo, int index = -1);
int selectFileNodeInCombo(QComboBox *combo, QZOVffFile *file);

// One entry per font of a collection; combo and label hidden for a single
// font or a file that is no font.
void fillFontIndexCombo(QComboBox *combo, QLabel *label, QZOVffFile *file, int fontIndex);
// Entry 0 the glyph index order, then the font's keys, then the stroke-data
// orders; the entry with the text is selected, else the fallback. True when
// the text was found. The combo's signals are not blocked.
bool fillGlyphKeyCombo(QComboBox *combo, QZOVffFont *font, int fontIndex, const QString &text, int fallbackIndex);
void setGlyphKeyLabel(QLabel *label, QZOVffFile *file, int fontIndex);

// Sfnt kinds get the three ascender/descender sources, others one choice.
void setAscenderModeButtons(QWidget *first, QWidget *second, QWidget *third, int fileKind);
void setAscenderModeActions(QObject *first, QObject *second, QObject *third, int fileKind);

void collectChildValues(std::vector<int> &values, QZOVffNode *node, const char *name, bool append);

// The wait cursor for as long as it lives, restored on every way out.
struct QZOVWaitCursor {
    QZOVWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~QZOVWaitCursor() { QApplication::restoreOverrideCursor(); }
    QZOVWaitCursor(const QZOVWaitCursor &) = delete;
    QZOVWaitCursor &operator=(const QZOVWaitCursor &) = delete;
};
