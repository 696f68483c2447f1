/*
 * Holds the entries in a vector with three indices: the highest slot in use, the current slot and
 * the slot that advance wrote last. Slot 0 counts as in use from the start. Subclasses learn of
 * changes through two virtual hooks.
 */
#pragma once
// A fixed number of entries, one current; once full, advancing reuses the
// oldest slot.
#include <vector>

template <class T>
class zovring
{
public:
    zovring() : m_slots(1) {}
    virtual ~zovring() = default;

    void setCapacity(int n)
    {
        if (n < 1)
            n = 1;
        // Must run before the resize, while the slots that setLast clears still exist.
        if (m_last >= n)
            setLast(n - 1);
        m_slots.resize(size_t(n));
    }
    int capacity() const { return int(m_slots.size()); }

    void setLast(int n)
    {
        if (n == m_last || n < 0 || n >= capacity())
            return;
        for (int i = n + 1; i <= m_last; ++i)
            m_slots[size_t(i)] = T();
        if (n < m_current)
            setCurrent(n);
        m_last = n;
        stackChanged();
    }
    int last() const { return m_last; }

    void setCurrent(int n)
    {
        if (n != m_current && n >= 0 && n <= m_last) {
            m_current = n;
            currentChanged();
        }
    }
    int currentIndex() const { return m_current; }

    T &at(int n) { return m_slots[size_t(n)]; }
    T &current() { return m_slots[size_t(m_current)]; }

    T &advance()
    {
        if (m_last + 1 < capacity()) {
            setLast(m_last + 1);
            m_write = m_last;
        } else {
            // With capacity 3 and all slots in use, a write index of 2 wraps to 0 and then goes to
            // 1.
            m_write = m_write >= m_last ? 0 : m_write + 1;
        }
        setCurrent(m_write);
        return current();
    }

    void remove(int n)
    {
        if (n < 0 || n > m_last)
            return;
        if (n < m_last) {
            for (int i = n; i < m_last; ++i)
                m_slots[size_t(i)] = m_slots[size_t(i) + 1];
            // The index stays the same but now names the entry that moved down, so the hook has to
            // run.
            if (m_current >= n && m_current < m_last)
                currentChanged();
        }
        if (m_last > 0)
            setLast(m_last - 1);
        else
            m_slots[0] = T();
    }
    void removeCurrent() { remove(m_current); }

protected:
    virtual void currentChanged() {}
    virtual void stackChanged() {}

private:
    std::vector<T> m_slots;
    int m_current = 0;
    int m_write = 0;
    int m_last = 0;
};
