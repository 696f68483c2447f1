/*
 * Presents an array as a tree node and adapts the selection operations of QZOVffNode to index
 * ranges. A subclass sets the count, fills loadItem and storeItem, and may add range editing.
 * Users step through the items with the non-virtual select calls, which invoke those hooks.
 */
#pragma once
// A node over an array that shows one item at a time: the children of the list
// are the fields of its current item.
#include "qzovffnode.h"

#include <string>
#include <vector>

class QZOVffList : public QZOVffNode
{
    Q_OBJECT
public:
    QZOVffList(QZOVffNode *parent, const char *name, int accessFlags = 0);

    bool canRemoveSelection(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    bool canCopySelection(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    bool canPasteClipboard(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    bool canGrowSelection(const QZOVffSelection &sel) override;
    bool removeSelection(const QZOVffSelection &sel, int fixupMode, bool notify) override;
    bool copySelection(QZOVClipboard *clip, const QZOVffSelection &sel) override;
    void loadChildren() override;
    void storeChildren() override;
    void updateNodePath() override;
    bool grow(const QZOVffSelection &sel) override;
    void dumpXml(QTextStream &out, int itemLimit, const char *attrName = nullptr,
                 const char *attrValue = nullptr) override;

    virtual bool hasCurrentItem() const;
    virtual const std::vector<std::string> &columnNames() const;
    // Gives up the current item without storing it, so a caller that wants its edits kept stores
    // first, as selectItem does.
    virtual void setCount(uint32_t n);
    virtual bool loadItem(uint32_t n);
    virtual void storeItem();
    virtual bool removeRange(uint32_t first, uint32_t last);
    virtual bool copyRange(QZOVClipboard *clip, uint32_t first, uint32_t last);
    virtual bool createItem();

    bool selectItem(int n);
    bool unselectItem() { return selectItem(-1); }
    bool selectFirstItem() { return selectItem(0); }
    bool selectNextItem();
    uint32_t count() const { return m_count; }
    // Gives -1 for an unloaded list even when m_current still remembers an index to reload.
    int currentIndex() const { return isLoaded() ? m_current : -1; }

protected:
    std::vector<std::string> m_columnNames;

private:
    bool namesThis(const QZOVffSelection &sel);

    uint32_t m_count = 0;
    // -1 stands for no item; selectItem sets other values only after checking them against
    // m_count.
    int32_t m_current = -1;
};
