/*
 * Keeps a tree of named registries, each pointing to a value it does not delete. A rebuild runs
 * prepareUpdate, then updateChild for each child to keep or add, then finishUpdate, which drops
 * the children not entered again. m_updating guards that order: a call made in the wrong phase is
 * reported to stderr and refused. Child registries are deleted by finishUpdate(true), by clear and
 * by their parent's destructor, so they must come from new.
 */
#pragma once
// Child registry of a node: finds children by name and lets a node rebuild its
// children while keeping the ones that still exist.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

template <class T>
class zovnode
{
public:
    explicit zovnode(T *value) : m_value(value) {}

    ~zovnode()
    {
        // An open update is closed first, because clear() does nothing while m_updating is set and
        // the children would stay allocated.
        if (m_updating) {
            checkState(false);
            report(" : destructor called within update.\n");
            finishUpdate(true);
        }
        // Skipped while the parent is updating, since removeChild would refuse; in that case
        // dropChild must have unlinked this node beforehand.
        if (m_parent && !m_parent->m_updating)
            m_parent->removeChild(m_name);
        clear();
    }

    zovnode(const zovnode &) = delete;
    zovnode &operator=(const zovnode &) = delete;

    const std::string &name() const { return m_name; }
    T *value() const { return m_value; }
    void setValue(T *v) { m_value = v; }
    zovnode *parent() const { return m_parent; }
    bool isUpdating() const { return m_updating; }
    size_t count() const { return m_children.size(); }

    // Null can mean an unknown name or a child whose value is null; findRegistry tells the two
    // apart.
    T *find(const std::string &name) const
    {
        auto it = m_children.find(name);
        return it == m_children.end() ? nullptr : it->second->m_value;
    }

    zovnode *findRegistry(const std::string &name) const
    {
        auto it = m_children.find(name);
        return it == m_children.end() ? nullptr : it->second;
    }

    // Children in recorded update order, or in name order when none is recorded.
    std::vector<zovnode *> children() const
    {
        // Within an update this holds only the children entered so far: with a, b and c present
        // and only c entered, the result is c alone. Before the first entry all three come back in
        // name order.
        if (!m_order.empty())
            return m_order;
        std::vector<zovnode *> out;
        out.reserve(m_children.size());
        for (auto &kv : m_children)
            out.push_back(kv.second);
        return out;
    }

    bool prepareUpdate()
    {
        if (!checkState(false)) {
            report(" : prepare update request within update.\n");
            return false;
        }
        // m_children is left alone, so find still reaches the old children during the update and
        // the caller can enter them again.
        m_order.clear();
        m_orderNames.clear();
        m_updateIndex.clear();
        m_updating = true;
        return true;
    }

    bool updateChild(const std::string &name, zovnode *child)
    {
        if (!checkState(true)) {
            report(" : update child request out of update.\n");
            return false;
        }
        setChild(name, child);
        // A name entered twice in one update keeps its first position.
        if (m_updateIndex.find(name) == m_updateIndex.end()) {
            // Only the presence of the key matters later; the stored number is not read.
            m_updateIndex[name] = int(m_updateIndex.size());
            m_order.push_back(child);
            m_orderNames.push_back(name);
        } else {
            for (size_t i = 0; i < m_orderNames.size(); ++i)
                if (m_orderNames[i] == name)
                    m_order[i] = child;
        }
        return true;
    }

    bool addChild(const std::string &name, zovnode *child)
    {
        if (!checkState(false)) {
            report(" : add child request within update.\n");
            return false;
        }
        // The recorded order would lack the new child, so it is discarded and children() falls
        // back to name order.
        m_order.clear();
        m_orderNames.clear();
        m_updateIndex.clear();
        setChild(name, child);
        return true;
    }

    // Shows beforehand what finishUpdate would drop, so it must be called before that.
    std::vector<zovnode *> obsoleteValues() const
    {
        std::vector<zovnode *> out;
        if (!checkState(true)) {
            report(" : obsolete value list request out of update.\n");
            return out;
        }
        for (auto &kv : m_children)
            if (m_updateIndex.find(kv.first) == m_updateIndex.end())
                out.push_back(kv.second);
        return out;
    }

    bool finishUpdate(bool deleteObsolete)
    {
        if (!checkState(true)) {
            report(" : finish update request out of update.\n");
            return false;
        }
        for (auto it = m_children.begin(); it != m_children.end();) {
            if (m_updateIndex.find(it->first) == m_updateIndex.end()) {
                zovnode *reg = it->second;
                // The entry is erased and the parent link cut before the delete, so the child's
                // destructor cannot reach back into the map being walked.
                it = m_children.erase(it);
                if (reg)
                    reg->m_parent = nullptr;
                if (deleteObsolete)
                    delete reg;
            } else {
                ++it;
            }
        }
        m_updating = false;
        return true;
    }

    bool removeChild(const std::string &name)
    {
        if (!checkState(false)) {
            report((" : remove child \"" + name + "\" request within update.\n").c_str());
            return false;
        }
        // Outside an update a non-empty m_order covers the children exactly, so the list is
        // replayed without the name: b, a, c minus a leaves b, c. The child itself is not deleted.
        if (!m_order.empty()) {
            std::vector<zovnode *> order = m_order;
            std::vector<std::string> names = m_orderNames;
            auto it = m_children.find(name);
            // Nulling the entry makes finishUpdate below erase it without touching the registry,
            // which may be in the middle of its destructor.
            if (it != m_children.end())
                it->second = nullptr;
            prepareUpdate();
            for (size_t i = 0; i < order.size(); ++i)
                if (names[i] != name)
                    updateChild(names[i], order[i]);
            finishUpdate(false);
        } else {
            m_children.erase(name);
        }
        return true;
    }

    // Takes a child registry out of this one at once, in or out of an update,
    // without deleting it; used when a child node dies while its parent rebuilds.
    void dropChild(zovnode *child)
    {
        // The pointer is compared too, so another registry that has taken over the name stays in
        // place.
        auto it = m_children.find(child->m_name);
        if (it != m_children.end() && it->second == child)
            m_children.erase(it);
        for (size_t i = 0; i < m_order.size();) {
            if (m_order[i] == child) {
                m_order.erase(m_order.begin() + long(i));
                m_orderNames.erase(m_orderNames.begin() + long(i));
            } else {
                ++i;
            }
        }
        // If the key stayed, a later updateChild with this name would look for a position that is
        // gone and never record the child.
        if (m_updating)
            m_updateIndex.erase(child->m_name);
        child->m_parent = nullptr;
    }

    void clear()
    {
        if (m_updating)
            return;
        // With nothing entered between the two calls every child counts as obsolete and is
        // deleted.
        prepareUpdate();
        finishUpdate(true);
    }

private:
    void setChild(const std::string &name, zovnode *child)
    {
        // The child must not be null, as its name and parent are written here.
        m_children[name] = child;
        child->m_name = name;
        child->m_parent = this;
    }

    bool checkState(bool mustBeUpdating) const
    {
        if (m_updating == mustBeUpdating)
            return true;
        report(mustBeUpdating ? " : update not prepared.\n" : " : update not finished.\n");
        return false;
    }

    void report(const char *text) const
    {
        fprintf(stderr, "[zovnode error] %s%s", m_name.c_str(), text);
        fflush(stderr);
    }

    std::string m_name;
    zovnode *m_parent = nullptr;
    T *m_value;
    std::vector<zovnode *> m_order;
    std::vector<std::string> m_orderNames;
    std::map<std::string, zovnode *> m_children;
    std::map<std::string, int> m_updateIndex;
    bool m_updating = false;
};
