#pragma once
// The dictionaries of a CFF font below its 'CFF ' node: "FontInfo" (the top
// DICT, with the first font dictionary's Private DICT for a name-keyed font
// or the FDArray of a CID-keyed one), shown over the copy of the top
// dictionary that the glyph repository's CFF source keeps and the CFF
// writer reads back. No node here reads or writes CFF bytes.
#include "qzovffotftablist.h"
#include "qzovffotftabnode.h"

struct CffTopDict;
struct CffFontDict;
struct CffPrivateDict;
struct UGLRepository;

// The top dictionary copy of the repository's target, null when source 0 is
// not a CFF source.
CffTopDict *cffFontInfoOfRepository(UGLRepository *repository);

// An integer array of a DICT (count word, then its values): one item per
// element, shown as "Value". The number of elements never changes here.
class QZOVffCffLongArray : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    // capacity: the elements the record has room for, a bound on its count.
    QZOVffCffLongArray(long *array, int capacity, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(long *array, int capacity);
    long *record() const { return m_array; }

private:
    long *m_array = nullptr;
    int m_capacity = 0;
};

// A real array of a DICT (count word, then single-precision values).
class QZOVffCffFloatArray : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffCffFloatArray(long *array, int capacity, QZOVffNode *parent, const char *name, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(long *array, int capacity);
    long *record() const { return m_array; }

private:
    float *items() const;

    long *m_array = nullptr;
    int m_capacity = 0;
};

class QZOVffCffPrivateDict : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCffPrivateDict(CffPrivateDict *record, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *record) override;
    void *record() const override { return m_record; }

private:
    CffPrivateDict *m_record = nullptr;
};

// The font dictionaries of a CID-keyed font, one item each.
class QZOVffCffFDArray : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    // array: the FDArray member of the top dictionary (count, then records).
    QZOVffCffFDArray(long *array, QZOVffNode *parent, int accessFlags = 0);

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(long *array);
    long *record() const { return m_array; }

private:
    CffFontDict *fontDict(int n) const;

    long *m_array = nullptr;
};

// "FontInfo" of a name-keyed font: the top DICT's values, and the name,
// paint type, matrix and Private DICT of its one font dictionary.
class QZOVffCffT1FontInfoStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCffT1FontInfoStruct(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *repository) override;
    // Null when the repository has no CFF font information.
    void *record() const override;

private:
    UGLRepository *m_repository = nullptr;
    CffTopDict *m_info = nullptr;
    CffFontDict *m_fd = nullptr;
};

// "FontInfo" of a CID-keyed font: the top DICT's values, its ROS and CID
// values and the FDArray.
class QZOVffCffCIDFontInfoStruct : public QZOVffOTFTabStruct
{
    Q_OBJECT
public:
    QZOVffCffCIDFontInfoStruct(UGLRepository *repository, QZOVffNode *parent, int accessFlags = 0);

    void loadChildren() override;
    void storeChildren() override;
    void setRecord(void *repository) override;
    void *record() const override;

private:
    UGLRepository *m_repository = nullptr;
    CffTopDict *m_info = nullptr;
};

// The 'CFF ' table node's hook for the dictionary and glyph nodes below it:
// inside the table node's child update, keeps or makes "FontInfo",
// "GlyphInfo" and (name-keyed) "Encoding" of the classes the repository's
// target needs and gives them the repository; with a null repository (the
// table node freeing its record) the kept nodes let go of it, so that none
// shows a freed repository.
void cffAttachTableChildren(QZOVffNode *table, UGLRepository *repository);
