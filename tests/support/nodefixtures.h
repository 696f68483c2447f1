#pragma once
// Small node trees for the node model tests: a root that stands in for a file
// node, a record struct and a list over a vector of records.
#include "qzovfflist.h"
#include "qzovffnode.h"
#include "qzovffstruct.h"
#include "qzovffvalue.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <vector>

struct TestRecord {
    int tag = 0;
    int value = 0;
};

class TestRoot : public QZOVffNode
{
public:
    explicit TestRoot(int accessFlags = 3) : QZOVffNode(nullptr, nullptr, accessFlags)
    {
        setFileNode(this);
        // Children are built by the tests before any load; keep them.
        setLoaded(true);
    }
    void setChanged(const QByteArray &path) override
    {
        QZOVffNode::setChanged(path);
        changes.push_back(path);
    }
    std::vector<QByteArray> changes;
};

// A record whose fields are rebuilt from, and stored back into, plain ints.
class TestStruct : public QZOVffStruct
{
public:
    TestStruct(QZOVffNode *parent, const char *name, TestRecord *rec) : QZOVffStruct(parent, name), rec(rec) {}
    void loadChildren() override
    {
        ++loads;
        beginChildUpdate();
        addIntValue("tag", 10, rec->tag);
        addIntValue("value", 6, rec->value);
        if (withExtra)
            addIntValue("extra", 5, 7);
        endChildUpdate();
    }
    void storeChildren() override
    {
        if (QZOVffValue *v = findValueChild("tag"))
            rec->tag = v->intValue();
        if (QZOVffValue *v = findValueChild("value"))
            rec->value = v->intValue();
    }
    TestRecord *rec;
    bool withExtra = false;
    int loads = 0;
};

class TestList : public QZOVffList
{
public:
    TestList(QZOVffNode *parent, const char *name, std::vector<TestRecord> *items)
        : QZOVffList(parent, name), items(items)
    {
        setEditFlags(EditRemove | EditCopy | EditGrow);
        m_columnNames = {"tag", "value"};
        setCount(uint32_t(items->size()));
    }
    bool loadItem(uint32_t n) override
    {
        ++loads;
        if (n >= items->size())
            return false;
        beginChildUpdate();
        keepInt("tag", 10, (*items)[n].tag);
        keepInt("value", 6, (*items)[n].value);
        endChildUpdate();
        return true;
    }
    // Item fields are refreshed in place, as the record factories do.
    void keepInt(const char *name, int type, int v)
    {
        if (QZOVffValue *c = findValueChild(name)) {
            c->setInt(v);
            addChild(c);
        } else {
            new QZOVffValue(this, type, v, false, name);
        }
    }
    void storeItem() override
    {
        ++stores;
        TestRecord &r = (*items)[size_t(currentIndex())];
        if (QZOVffValue *v = findValueChild("tag"))
            r.tag = v->intValue();
        if (QZOVffValue *v = findValueChild("value"))
            r.value = v->intValue();
    }
    bool removeRange(uint32_t first, uint32_t last) override
    {
        calls.push_back("remove " + std::to_string(first) + "-" + std::to_string(last));
        if (last >= items->size())
            last = uint32_t(items->size()) - 1;
        items->erase(items->begin() + first, items->begin() + last + 1);
        setCount(uint32_t(items->size()));
        return true;
    }
    bool createItem() override
    {
        calls.push_back("create");
        items->push_back(TestRecord());
        setCount(uint32_t(items->size()));
        return true;
    }
    void fixup(int mode) override { calls.push_back("fixup " + std::to_string(mode)); }

    std::vector<TestRecord> *items;
    std::vector<std::string> calls;
    int loads = 0;
    int stores = 0;
};

// Captures what postMessage writes while no application object exists.
class StdoutCapture
{
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    std::string take()
    {
        if (!m_taken) {
            m_text = testing::internal::GetCapturedStdout();
            m_taken = true;
        }
        return m_text;
    }
    ~StdoutCapture() { take(); }

private:
    std::string m_text;
    bool m_taken = false;
};

#include <functional>

// A node whose children come from a builder run inside the child update.
class TestBranch : public QZOVffNode
{
public:
    using Builder = std::function<void(TestBranch *)>;
    TestBranch(QZOVffNode *parent, const char *name, Builder b, int access = 0)
        : QZOVffNode(parent, name, access), build(std::move(b))
    {
    }
    void loadChildren() override
    {
        beginChildUpdate();
        if (build)
            build(this);
        endChildUpdate();
    }
    // The existing child of the name, re-entered in the running update, or a new one.
    template <class T, class... Args>
    T *keep(const char *name, Args &&...args)
    {
        if (T *c = dynamic_cast<T *>(child(name))) {
            addChild(c);
            return c;
        }
        return new T(this, std::forward<Args>(args)...);
    }
    Builder build;
};

// root: "font" { "head" struct, "List" of 4 records, "b" { "leaf" value } }
struct TestTree {
    TestRecord head{1000, -5};
    std::vector<TestRecord> items{{1, 10}, {2, 20}, {3, 30}, {4, 40}};
    TestRoot root;
    TestBranch *font;

    TestTree()
    {
        font = new TestBranch(&root, "font", [this](TestBranch *f) {
            f->keep<TestStruct>("head", "head", &head);
            f->keep<TestList>("List", "List", &items);
            f->keep<TestBranch>("b", "b", [](TestBranch *b) { b->keep<QZOVffValue>("leaf", 5, 7, false, "leaf"); });
        });
    }
};
