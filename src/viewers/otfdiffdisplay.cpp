/*
 * Compares one table record of the bound font with the same record in the fonts of the other open
 * files. A choice of file or font goes through setOTF, which sets m_file, m_fontIndex and m_xnode
 * together before it refreshes anything that reads them. That and a tab change both end in
 * compareTableAtIndex, which builds the node list anew and hands it to the diff model through the
 * mediator. A change of the open file list refreshes the combos and the comparison but leaves the
 * binding alone.
 */
#include "otfdiffdisplay.h"

#include "qzovffdisplayhelpers.h"
#include "qzovfffont.h"
#include "qzovffnodedictionary.h"
#include "qzovffotf.h"
#include "qzovffotfmainnode.h"
#include "qzovsettings.h"
#include "qzovviewerservices.h"

#include <QSignalBlocker>

namespace {

// The position in this array is the tab index, so the order decides which record a tab compares.
// The space in "CFF " belongs to the four-character table tag.
const char *const kTablePaths[OTFDiffDisplay::kTableCount] = {
    "head/Struct", "hhea/Struct", "vhea/Struct", "OS2/Struct",
    "maxp/Struct", "post/Header", "CFF /FontInfo", "PCLT/Struct",
};

// Without a node dictionary the path itself becomes the tab text, for example "/OTF/head/Struct".
QString tableDescription(const char *path)
{
    const QString full = QStringLiteral("/OTF/") + QLatin1String(path);
    return nodeDictionary ? nodeDictionary->nodeDescription(full) : full;
}

} // namespace

OTFDiffDisplay::OTFDiffDisplay(QWidget *parent, Qt::WindowFlags flags) : OTFDisplay(parent, flags)
{
    setupUi(this);
    // The tabs are added before currentChanged is connected: the first tab of a bar becomes
    // current at once and would start a comparison before the mediator has its model.
    for (const char *path : kTablePaths)
        m_table_tabbar->addTab(tableDescription(path));
    updateWindowTitle(nullptr);
    m_mediator.setup(&m_model, m_diff_table);
    updateFileCombos();

    connect(m_table_tabbar, &QTabBar::currentChanged, this, &OTFDiffDisplay::compareTableAtIndex);
    connect(m_file_combo, &QComboBox::activated, this, &OTFDiffDisplay::chooseFile);
    connect(m_font_combo, &QComboBox::activated, this, &OTFDiffDisplay::chooseFont);
    if (QZOVViewerServices *services = QZOVViewerServices::instance()) {
        if (QObject *notifier = services->fileListNotifier()) {
            connect(notifier, SIGNAL(fileNodesChanged()), this, SLOT(updateFileCombos()));
            connect(notifier, SIGNAL(fileNodesChanged()), this, SLOT(compareTableAtCurrentIndex()));
        }
    }
    // Settings come last, so a tab change they cause reaches compareTableAtIndex.
    readSettings();
}

OTFDiffDisplay::~OTFDiffDisplay() = default;

const char *OTFDiffDisplay::tablePath(int tab)
{
    return tab >= 0 && tab < kTableCount ? kTablePaths[tab] : nullptr;
}

QString OTFDiffDisplay::displayName() const
{
    return tr("Table Comparator");
}

void OTFDiffDisplay::exchangeSettings(bool write)
{
    // A comparator nested in another window has no geometry of its own.
    if (isWindow())
        QZOVSettings::exchangeGeometry(QStringLiteral("/display/otfdiff/geometry"), this, write);
    QZOVSettings::exchange(QStringLiteral("/display/otfdiff/itable"), m_table_tabbar, write);
}

void OTFDiffDisplay::setOTF(QZOVffOTF *file, uint fontIndex)
{
    // Without this, destroying a file shown earlier would still close the window.
    disconnect(m_closeWithFile);
    m_file = file;
    m_fontIndex = file ? fontIndex : 0;
    m_xnode = file ? QZOVffOTF::fontNodeOf(file, int(fontIndex)) : nullptr;
    updateWindowTitle(file);
    followFilePath(this, file, [this] { updateWindowTitle(m_file.data()); });
    // The window is bound to the file it shows now, not to the first one.
    if (file)
        m_closeWithFile = connect(file, &QObject::destroyed, this, &QWidget::close);
    updateFileCombos();
    compareTableAtCurrentIndex();
}

// The bound font's record goes first, then one column per font node found. With font 1 of a
// two-font file bound and a single font also open, the columns are font 1, font 0, then the single
// font. An index outside the tabs or an unbound window passes an empty list, which replaces the
// former columns.
void OTFDiffDisplay::compareTableAtIndex(int index)
{
    std::vector<QZOVffXNode> nodes;
    const char *path = tablePath(index);
    if (path && m_xnode.isValid()) {
        QZOVffXNode first(m_xnode);
        first.setChildPath(path);
        nodes.push_back(first);
        for (QZOVffFile *file : QZOVViewerServices::currentOpenFiles()) {
            QZOVffFont *font = QZOVff::toFont(file);
            if (!font)
                continue;
            // A count of 0 or less still gives one pass with index 0.
            const int count = std::max(font->fontCount(), 1);
            for (int i = 0; i < count; ++i) {
                QZOVffOTFMainNode *fontNode = QZOVffOTF::fontNodeOf(file, i);
                if (!fontNode)
                    continue;
                QZOVffXNode ref(fontNode);
                ref.setChildPath(path);
                // The walk meets the bound font again, which already has its column.
                if (ref != first)
                    nodes.push_back(ref);
            }
        }
    }
    m_mediator.setNodes(nodes);
    m_diff_table->resizeRowsToContents();
    if (!nodes.empty())
        m_mediator.selectOrigin(nodes.front());
}

void OTFDiffDisplay::compareTableAtCurrentIndex()
{
    compareTableAtIndex(m_table_tabbar->currentIndex());
}

void OTFDiffDisplay::updateFileCombos()
{
    fillOpenFileCombo(m_file_combo, false);
    {
        // The entry is found by its file, not by a name two files may share.
        const QSignalBlocker blocker(m_file_combo);
        if (selectFileNodeInCombo(m_file_combo, m_file.data()) < 0)
            m_file_combo->setCurrentIndex(-1);
    }
    fillFontIndexCombo(m_font_combo, m_font_label, m_file.data(), int(m_fontIndex));
}

void OTFDiffDisplay::chooseFile(int comboIndex)
{
    auto *otf = qobject_cast<QZOVffOTF *>(fileNodeFromCombo(m_file_combo, comboIndex));
    if (otf && QZOVffOTF::isFontFileNode(otf)) {
        // Choosing the bound file again must not throw its font index back to 0.
        if (otf != m_file.data())
            setOTF(otf, 0);
        return;
    }
    // Not a font this window can compare: the bound one stays chosen.
    updateFileCombos();
}

void OTFDiffDisplay::chooseFont(int comboIndex)
{
    // A negative index is rejected before the cast, since uint(-1) would differ from m_fontIndex
    // and pass as a new choice.
    auto *otf = qobject_cast<QZOVffOTF *>(m_file.data());
    if (otf && comboIndex >= 0 && uint(comboIndex) != m_fontIndex)
        setOTF(otf, uint(comboIndex));
}
