/*
 * Helpers that tie open font files to the windows showing them: asking before a close, composing
 * titles and keeping them current, filling combo boxes and reading numbers out of nodes. The set
 * of open files comes from the viewer services, and file combos keep guarded pointers that are
 * checked against that set whenever an entry is read. Titles start from any node, which is first
 * traced to its file. State kept here is the replaceable close question and, per window, one child
 * object that follows the file's path.
 */
#include "qzovffdisplayhelpers.h"

#include "qzovdisplay.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovfflist.h"
#include "qzovffmediator.h"
#include "qzovffvalue.h"
#include "qzovffxnode.h"
#include "qzovfilehelpers.h"
#include "qzovnodetypes.h"
#include "qzovviewerservices.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QZOVffDisplay", text);
}

QZOVffQuestion &fileCloseQuestion()
{
    // Created on first use, so it can be set at any time during start-up. While it is empty, ask
    // falls back to a message box.
    static QZOVffQuestion question;
    return question;
}

QMessageBox::StandardButton ask(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (const QZOVffQuestion &q = fileCloseQuestion())
        return q(parent, title, text, buttons, defaultButton);
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

QList<QZOVffFile *> openFiles()
{
    return QZOVViewerServices::currentOpenFiles();
}

QZOVffFile *fileOfEntry(QComboBox *combo, int index)
{
    // The guarded pointer turns null once the file is deleted, so an old entry gives null instead
    // of a dangling address.
    const QPointer<QObject> p = combo->itemData(index, Qt::UserRole).value<QPointer<QObject>>();
    auto *file = qobject_cast<QZOVffFile *>(p.data());
    // A file that was closed but not yet deleted is no answer either.
    return file && openFiles().contains(file) ? file : nullptr;
}

QString readOnlyNote(const QZOVffNode *node)
{
    return node && node->isReadOnly() ? tr(" (read only)") : QString();
}

QZOVffFile *fileOfNode(QZOVffNode *node)
{
    if (!node)
        return nullptr;
    // The node may be the file itself, so that is tried before asking for its file node.
    if (auto *file = qobject_cast<QZOVffFile *>(node))
        return file;
    return qobject_cast<QZOVffFile *>(node->fileNode());
}

// The three texts of the ascender/descender choices for a file kind.
QStringList ascenderModeTexts(int fileKind)
{
    // Both lists have three entries because setAscenderModeActions reads 0 to 2; an empty text
    // means the choice is not offered.
    if (isSfntKind(fileKind))
        return {tr("hhea asc/dsc"), tr("typo asc/dsc"), tr("win asc/dsc")};
    return {tr("Font Metrics"), QString(), QString()};
}

} // namespace

// Returns the previous question so that a caller can put it back. An empty function brings the
// message box back.
QZOVffQuestion setFileCloseQuestion(QZOVffQuestion question)
{
    QZOVffQuestion previous = std::move(fileCloseQuestion());
    fileCloseQuestion() = std::move(question);
    return previous;
}

// True means the file may be closed. An unchanged or null file passes without a question.
bool confirmFileClose(QZOVffFile *file, QWidget *parent)
{
    if (!file || !file->isChanged())
        return true;
    if (parent)
        showAndRaise(parent);
    const QString title = tr("File Close");
    // Nothing can be stored in a read-only file, so the choice is only to discard or cancel.
    if (file->isReadOnly()) {
        const QString text = tr("Discard changes to read only file \"%1\"?").arg(file->filePath());
        return ask(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) !=
               QMessageBox::Cancel;
    }
    const QString text = tr("Save changes to file \"%1\"?").arg(file->filePath());
    const QMessageBox::StandardButton answer =
        ask(parent, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel)
        return false;
    // Only Yes stores; any answer other than Yes or Cancel goes on to close without storing.
    if (answer == QMessageBox::Yes) {
        file->storeChildren();
        // A store that did not write leaves the changed flag set; closing
        // then would lose the edits.
        if (file->isChanged())
            return false;
    }
    return true;
}

// With title "Glyph", file "a.ttf" and glyph 36 labelled "A", the application name is followed by
// " Glyph - a.ttf - 36 - A".
QString glyphWindowTitle(const QString &title, QZOVffNode *node, int glyphIndex)
{
    QZOVffFile *file = fileOfNode(node);
    QString s = QCoreApplication::applicationName();
    if (!title.isEmpty())
        s += QLatin1Char(' ') + title;
    s += QStringLiteral(" - ") + (file ? file->filePath() : tr("no file"));
    s += readOnlyNote(node);
    // An index of -1 stands for no glyph and ends the title after the file part.
    if (glyphIndex == -1)
        return s;
    s += QStringLiteral(" - ") + QString::number(glyphIndex);
    if (QZOVffFont *font = QZOVff::toFont(file)) {
        const ZOVGid gid{uint32_t(glyphIndex)};
        // The label is preferred and the glyph name is the substitute; if both are empty, the
        // title ends with the number.
        QString label = font->glyphLabel(gid, 0);
        if (label.isEmpty())
            label = font->glyphNameOfGid(uint32_t(glyphIndex), 0);
        if (!label.isEmpty())
            s += QStringLiteral(" - ") + label;
    }
    return s;
}

QString displayWindowTitle(const QZOVffXNode &ref)
{
    QString s = QCoreApplication::applicationName();
    // If the owner is not a file, path and read-only note are left out, but the node's value can
    // still follow.
    if (auto *file = qobject_cast<QZOVffFile *>(ref.owner())) {
        s += QStringLiteral(" - ") + file->filePath();
        if (file->isReadOnly())
            s += tr("(read only)");
        s += ref.pathString();
    }
    if (QZOVffNode *node = ref.node()) {
        const QString value = dictValueText(node);
        if (!value.isEmpty())
            s += QStringLiteral(" - ") + value;
    }
    return s;
}

void setDisplayTitle(QWidget *window, const QString &title, QZOVffNode *node)
{
    if (!window)
        return;
    QString s = QCoreApplication::applicationName() + QLatin1Char(' ') + title;
    if (QZOVffFile *file = fileOfNode(node))
        s += QStringLiteral(" - ") + file->filePath() + readOnlyNote(node);
    window->setWindowTitle(s);
}

namespace {

// A child of the window it retitles, so the connection ends with the window.
class FilePathFollower : public QObject
{
public:
    explicit FilePathFollower(QObject *owner) : QObject(owner) { setObjectName(name()); }
    // The class has no Q_OBJECT, so findChild cannot search for its type. It is found by this
    // name, and dynamic_cast then confirms the type.
    static QString name() { return QStringLiteral("qzov_file_path_follower"); }

    QPointer<QZOVffFile> file;
    std::function<void()> retitle;
};

} // namespace

// Keeps at most one follower per owner. It does not call retitle itself, so the caller sets the
// first title.
void followFilePath(QObject *owner, QZOVffNode *node, std::function<void()> retitle)
{
    if (!owner)
        return;
    QZOVffFile *file = fileOfNode(node);
    auto *follower =
        dynamic_cast<FilePathFollower *>(owner->findChild<QObject *>(FilePathFollower::name(), Qt::FindDirectChildrenOnly));
    // For the same file only the callback is exchanged; a second connection would retitle twice
    // for each change of path.
    if (follower && file && follower->file == file) {
        follower->retitle = std::move(retitle);
        return;
    }
    // Deleting the follower also ends its connection to the former file. A node without a file
    // thus stops the following.
    delete follower;
    if (!file)
        return;
    follower = new FilePathFollower(owner);
    follower->file = file;
    follower->retitle = std::move(retitle);
    // The follower is the context object, so the lambda cannot run after it is gone. A widget
    // embedded in another window is skipped, as it has no title bar of its own; an owner that is
    // not a widget is always told.
    QObject::connect(file, &QZOVffFile::filePathChanged, follower, [follower] {
        auto *widget = qobject_cast<QWidget *>(follower->parent());
        if (follower->retitle && (!widget || widget->isWindow()))
            follower->retitle();
    });
}

void deleteChildMediators(QObject *object)
{
    if (!object)
        return;
    // Collected first: deleting a mediator may take others of its children with it.
    QList<QPointer<QZOVffMediator>> found;
    for (QZOVffMediator *m : object->findChildren<QZOVffMediator *>(Qt::FindChildrenRecursively))
        found.append(m);
    // A mediator that went with an earlier one has left a null guard, and deleting null does
    // nothing.
    for (const QPointer<QZOVffMediator> &m : found)
        delete m.data();
}

// Compares the path texts exactly, so two spellings of one location count as different files.
QZOVffFile *findOpenFileNode(const QString &path)
{
    for (QZOVffFile *file : openFiles())
        if (file && file->filePath() == path)
            return file;
    return nullptr;
}

void connectToOpenAction(QAbstractButton *button)
{
    if (!button)
        return;
    QZOVViewerServices *services = QZOVViewerServices::instance();
    QAction *open = services ? services->openAction() : nullptr;
    // Without an open action a click could do nothing, so the button is hidden.
    if (!open) {
        button->hide();
        return;
    }
    QObject::connect(button, &QAbstractButton::clicked, open, &QAction::trigger);
}

void fillOpenFileCombo(QComboBox *combo, bool fullPaths)
{
    if (!combo || !QZOVViewerServices::instance())
        return;
    // No change signal reaches the caller, who must read the new selection afterwards. The current
    // text is saved before clear wipes it; if it is no longer listed, entry 0 is selected.
    const QSignalBlocker blocker(combo);
    const QString kept = combo->currentText();
    combo->clear();
    for (QZOVffFile *file : openFiles()) {
        if (!file)
            continue;
        // The stored type must be exactly QPointer to QObject, since fileOfEntry asks the variant
        // for that type.
        combo->addItem(fullPaths ? file->filePath() : file->fileName(),
                       QVariant::fromValue(QPointer<QObject>(file)));
    }
    selectComboText(combo, kept, 0);
}

QZOVffFile *fileNodeFromCombo(QComboBox *combo, int index)
{
    if (!combo)
        return nullptr;
    // -1 means the current entry; in an empty combo that is -1 as well, and the range test gives
    // null.
    if (index == -1)
        index = combo->currentIndex();
    if (index < 0 || index >= combo->count())
        return nullptr;
    return fileOfEntry(combo, index);
}

int selectFileNodeInCombo(QComboBox *combo, QZOVffFile *file)
{
    if (!combo || !file)
        return -1;
    for (int i = 0; i < combo->count(); ++i) {
        if (fileOfEntry(combo, i) == file) {
            combo->setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

void fillFontIndexCombo(QComboBox *combo, QLabel *label, QZOVffFile *file, int fontIndex)
{
    // Stays -1 if there is no combo or the file is no font, which hides the label; a combo without
    // a font is hidden too.
    int count = -1;
    if (combo) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        QZOVffFont *font = QZOVff::toFont(file);
        count = font ? font->fontCount() : -1;
        for (int i = 0; i < count; ++i)
            combo->addItem(font->fontName(i));
        // A negative index counts as 0, and one past the end leaves the selection as it is. With
        // fewer than two fonts there is nothing to choose, so the combo is disabled.
        const int wanted = fontIndex < 0 ? 0 : fontIndex;
        if (wanted < combo->count())
            combo->setCurrentIndex(wanted);
        combo->setEnabled(combo->count() >= 2);
        combo->setVisible(count >= 0);
    }
    if (label)
        label->setVisible(combo && count >= 0);
}

bool fillGlyphKeyCombo(QComboBox *combo, QZOVffFont *font, int fontIndex, const QString &text, int fallbackIndex)
{
    if (!combo)
        return false;
    combo->clear();
    if (font) {
        // Entry 0 is the name for key -1, so key k stands at k + 1. With three keys, the stroke
        // data names start at entry 4.
        combo->addItem(font->keyName(fontIndex, -1));
        const int keys = font->keyCount(fontIndex);
        for (int key = 0; key < keys; ++key)
            combo->addItem(font->keyName(fontIndex, key));
        if (QZOVViewerServices *services = QZOVViewerServices::instance())
            for (const QString &name : services->strokeDataKeyNames())
                combo->addItem(name);
    }
    // Without a font the combo stays empty and the result is false. Signals are not blocked, so
    // listeners see the refill as well.
    if (combo->count() == 0)
        return false;
    return selectComboText(combo, text, fallbackIndex);
}

void setGlyphKeyLabel(QLabel *label, QZOVffFile *file, int fontIndex)
{
    if (!label)
        return;
    QZOVffFont *font = QZOVff::toFont(file);
    label->setText(font ? font->encodingName(fontIndex, -1) + tr(":") : QString());
}

void setAscenderModeButtons(QWidget *first, QWidget *second, QWidget *third, int fileKind)
{
    setAscenderModeActions(first, second, third, fileKind);
}

// For a kind that is not sfnt, the first object shows "Font Metrics" and the other two are
// unchecked, disabled and hidden. Null objects and other types match no cast and are skipped.
void setAscenderModeActions(QObject *first, QObject *second, QObject *third, int fileKind)
{
    const QStringList texts = ascenderModeTexts(fileKind);
    QObject *objects[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        const QString &text = texts.at(i);
        const bool on = !text.isEmpty();
        if (auto *action = qobject_cast<QAction *>(objects[i])) {
            action->setText(text);
            if (!on)
                action->setChecked(false);
            action->setEnabled(on);
            action->setVisible(on);
        } else if (auto *box = qobject_cast<QCheckBox *>(objects[i])) {
            box->setText(text);
            if (!on)
                box->setChecked(false);
            box->setEnabled(on);
            box->setVisible(on);
        } else if (auto *lab = qobject_cast<QLabel *>(objects[i])) {
            lab->setText(text);
            lab->setEnabled(on);
            lab->setVisible(on);
        }
    }
}

void collectChildValues(std::vector<int> &values, QZOVffNode *node, const char *name, bool append)
{
    // Cleared before the node is tested, so a null node gives an empty result unless append is
    // set.
    if (!append)
        values.clear();
    if (!node)
        return;
    // A value node supplies its own number and name is not used, so name may be null here.
    if (auto *value = qobject_cast<QZOVffValue *>(node)) {
        values.push_back(value->intValue());
        return;
    }
    if (!name)
        return;
    auto *list = qobject_cast<QZOVffList *>(node);
    if (!list) {
        // The children have to be loaded before one can be looked up by name.
        node->ensureLoaded();
        if (auto *child = qobject_cast<QZOVffValue *>(node->child(name)))
            values.push_back(child->intValue());
        return;
    }
    for (uint32_t i = 0; i < list->count(); ++i) {
        // The list looks up child in the item selected last, so each item is selected first. Items
        // that cannot be selected or lack such a value add nothing: the result can be shorter than
        // the list, and positions need not match item numbers.
        if (!list->selectItem(int(i)))
            continue;
        if (auto *child = qobject_cast<QZOVffValue *>(list->child(name)))
            values.push_back(child->intValue());
    }
}
