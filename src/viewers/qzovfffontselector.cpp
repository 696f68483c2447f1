/*
 * Keeps one chosen file and font index in step with two combo boxes, either of which may be
 * absent. A change in the file combo refills the index combo and ends in updateSelection, as do a
 * change in the index combo, a change in the list of open files and a call to setSelection. There
 * the combos are read back, compared with the stored file, reference and index, and differences
 * are gathered in m_changed, which leads to a single announcement.
 */
#include "qzovfffontselector.h"

#include "qzovffdisplayhelpers.h"
#include "qzovfffile.h"
#include "qzovfffont.h"
#include "qzovviewerservices.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>


QZOVffFontSelector::QZOVffFontSelector(QObject *parent, QComboBox *fileCombo, QComboBox *indexCombo,
                                       QAbstractButton *openButton)
    : QObject(parent), m_fileCombo(fileCombo), m_indexCombo(indexCombo), m_openButton(openButton)
{
    // A new file goes through the refill of the index combo first, since the old entries describe
    // the fonts of the previous file; a new index needs no refill and goes straight to
    // updateSelection.
    if (fileCombo)
        connect(fileCombo, &QComboBox::currentIndexChanged, this, &QZOVffFontSelector::updateFontindexCombo);
    if (indexCombo)
        connect(indexCombo, &QComboBox::currentIndexChanged, this, &QZOVffFontSelector::updateSelection);
    if (openButton) {
        QZOVViewerServices *services = QZOVViewerServices::instance();
        QAction *open = services ? services->openAction() : nullptr;
        if (open)
            connect(openButton, &QAbstractButton::clicked, open, &QAction::trigger);
        else
            openButton->hide();
    }
    connect(&m_fontReference, qOverload<>(&QZOVffXNode::formatChanged), this, &QZOVffFontSelector::formatChanged);
    connect(&m_fontReference, &QZOVffXNode::attachmentChanged, this, &QZOVffFontSelector::attachmentChanged);
    if (QZOVViewerServices *services = QZOVViewerServices::instance()) {
        QObject *notifier = services->fileListNotifier();
        // The notifier is known just as a QObject, so the signal is connected by its text; looking
        // it up in the meta-object first avoids a failed connect and its runtime warning.
        if (notifier && notifier->metaObject()->indexOfSignal("fileNodesChanged()") >= 0)
            connect(notifier, SIGNAL(fileNodesChanged()), this, SLOT(updateWidgets()));
    }
    // Sets the starting selection. It runs inside the constructor, before a creator can connect to
    // selectionChanged, so the initial state has to be read through fileNode() and fontIndex().
    updateWidgets();
}

QZOVffFile *QZOVffFontSelector::fileNode() const
{
    return qobject_cast<QZOVffFile *>(m_fontReference.owner());
}

QZOVffFont *QZOVffFontSelector::font() const
{
    return toFont(m_fontReference.owner());
}

void QZOVffFontSelector::setEnabled(bool on)
{
    if (m_fileCombo)
        m_fileCombo->setEnabled(on);
    if (m_indexCombo)
        m_indexCombo->setEnabled(on);
}

void QZOVffFontSelector::fillOpenFileCombo(QComboBox *combo)
{
    if (!combo)
        return;
    // The chosen file stays chosen wherever the refill puts it.
    QZOVffFile *kept = fileNodeFromCombo(combo);
    if (!QZOVViewerServices::instance()) {
        const QSignalBlocker blocker(combo);
        combo->clear();
        return;
    }
    ::fillOpenFileCombo(combo, false);
    if (kept) {
        // Restoring the choice is no new choice: without the blocker a changed position would emit
        // currentIndexChanged and start an update in the middle of the refill.
        const QSignalBlocker blocker(combo);
        selectFileNodeInCombo(combo, kept);
    }
}

QZOVffFile *QZOVffFontSelector::fileNodeFromCombo(QComboBox *combo, int index)
{
    return ::fileNodeFromCombo(combo, index);
}

int QZOVffFontSelector::selectFileNodeInCombo(QComboBox *combo, QZOVffFile *file)
{
    return ::selectFileNodeInCombo(combo, file);
}

void QZOVffFontSelector::fillFontIndexCombo(QComboBox *combo, QZOVffFile *file, int fontIndex)
{
    ::fillFontIndexCombo(combo, nullptr, file, fontIndex);
}

// Passing the current file and index again returns without a signal, so a listener may hand back
// what it was just told without causing a loop. Otherwise the combos are set with their signals
// blocked, and updateSelection reads them back, so with combos present the values they hold are
// the ones announced.
void QZOVffFontSelector::setSelection(QZOVffFile *file, uint fontIndex)
{
    if (file != m_fileNode) {
        m_fileNode = file;
        m_fontReference = file;
        m_hasFile = file != nullptr;
        m_changed = true;
    }
    if (int(fontIndex) != m_fontIndex) {
        m_fontIndex = int(fontIndex);
        m_changed = true;
    }
    if (!m_changed)
        return;
    {
        const QSignalBlocker fileBlocker(m_fileCombo.data());
        const QSignalBlocker indexBlocker(m_indexCombo.data());
        selectFileNodeInCombo(m_fileCombo, file);
        fillFontIndexCombo(m_indexCombo, file, int(fontIndex));
    }
    updateSelection();
}

void QZOVffFontSelector::updateWidgets()
{
    fillOpenFileCombo(m_fileCombo);
    updateFontindexCombo();
}

void QZOVffFontSelector::updateFontindexCombo()
{
    fillFontIndexCombo(m_indexCombo, fileNodeFromCombo(m_fileCombo), -1);
    updateSelection();
}

void QZOVffFontSelector::updateSelection()
{
    if (m_fileCombo) {
        QZOVffFile *file = fileNodeFromCombo(m_fileCombo);
        // Both are compared because either can lose the file on its own: the guarded pointer
        // becomes null when the object is destroyed, and the reference can drop its owner.
        if (file != m_fileNode || m_fontReference.owner() != file) {
            m_fileNode = file;
            m_fontReference = file;
            m_changed = true;
        }
    } else if (m_hasFile) {
        // With no file combo to ask, the stored file itself is tested. It counts as closed when it
        // was destroyed, when the reference let go of it, or when services exist and no longer
        // list it as open.
        QZOVffFile *current = m_fileNode.data();
        const bool closed = !current || m_fontReference.owner() != current
                            || (QZOVViewerServices::instance()
                                && !QZOVViewerServices::currentOpenFiles().contains(current));
        if (closed) {
            m_fileNode = nullptr;
            m_fontReference = static_cast<QZOVffNode *>(nullptr);
            m_changed = true;
        }
    }
    m_hasFile = !m_fileNode.isNull();
    if (m_indexCombo) {
        // An empty combo reports -1, which is taken as index 0.
        const int index = std::max(m_indexCombo->currentIndex(), 0);
        if (index != m_fontIndex) {
            m_fontIndex = index;
            m_changed = true;
        }
    } else {
        // Without an index combo the stored index is held below the number of fonts, where a count
        // of -1 stands for one font. Index 3 with a file of two fonts becomes 1.
        QZOVffFont *f = font();
        int count = f ? f->fontCount() : 0;
        if (f && count == -1)
            count = 1;
        if (m_fontIndex >= count)
            m_fontIndex = count - 1;
    }
    if (m_changed) {
        // Cleared before the signal goes out, so that a listener that calls setSelection from its
        // slot begins with a clear flag and its own change is judged separately.
        m_changed = false;
        emit selectionChanged(fileNode(), uint(m_fontIndex));
    }
}
