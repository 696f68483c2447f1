#pragma once
// The glyph-to-glyph substitutions of GSUB, one list node per subtable, named
// "Substitution": single (glyph and substitute), multiple (glyph and its
// sequence), alternate (glyph and its alternates) and ligature (ligature glyph
// and its components). Glyph ids are shown read-only; what the tree stores
// into them reaches the model, except a covered glyph, which only a coverage
// edit could move and which is therefore refused.
#include "layoutflatlists.h"
#include "layoutlists.h"
#include "layoutmodel.h"
#include "qzovffotftablist.h"

class QZOVffLayoutIndexList;
class QZOVffValue;

class QZOVffGSUBLut1GIDSUBList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGSUBLut1GIDSUBList(SubTableStruct *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGSUBLut1GIDSUBList() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(SubTableStruct *record);
    SubTableStruct *record() const { return m_record; }
    GSUBLut1GIDSUBList *list() const { return m_list; }

private:
    void storeSubstitute(uint32_t n, uint16_t substitute);
    bool toFormat2();

    SubTableStruct *m_record = nullptr;
    GSUBLut1GIDSUBList *m_list = nullptr;
};

// Shared by the multiple and alternate lists: the coverage glyphs beside the
// record's own counted glyph arrays, one array per item.
class QZOVffGSUBCoverageSetList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    ~QZOVffGSUBCoverageSetList() override;

    void createListItems() override;
    void storeItem() override;

protected:
    QZOVffGSUBCoverageSetList(QZOVffNode *parent, const char *setName, int accessFlags);
    // Coverage null or no sets: no items.
    void rebuild(const CoverageTable *coverage, uint16_t sets);
    void loadSet(uint32_t n, uint16_t glyphCount, uint16_t *glyphs);
    QZOVffLayoutIndexList *setList() const;
    CoverageIndexList *coverage() { return &m_coverage; }

private:
    void showSet(uint16_t glyphCount, uint16_t *glyphs);

    const char *m_setName;
    CoverageIndexList m_coverage{};
    // The current item's array as the index list reads it; emptied whenever
    // the array may be gone.
    CoverageIndexList m_set{};
};

class QZOVffGSUBLut2GIDMULList : public QZOVffGSUBCoverageSetList
{
    Q_OBJECT
public:
    QZOVffGSUBLut2GIDMULList(MultipleSubstSubtable *record, QZOVffNode *parent, int accessFlags = 0);

    bool loadItem(uint32_t n) override;
    void setRecord(MultipleSubstSubtable *record);
    MultipleSubstSubtable *record() const { return m_record; }
    // Glyph n is the covered glyph of sequence n of the record.
    CoverageIndexList *list() { return coverage(); }

private:
    MultipleSubstSubtable *m_record = nullptr;
};

class QZOVffGSUBLut3GIDALTList : public QZOVffGSUBCoverageSetList
{
    Q_OBJECT
public:
    QZOVffGSUBLut3GIDALTList(AlternateSubstSubtable *record, QZOVffNode *parent, int accessFlags = 0);

    bool loadItem(uint32_t n) override;
    void setRecord(AlternateSubstSubtable *record);
    AlternateSubstSubtable *record() const { return m_record; }

private:
    AlternateSubstSubtable *m_record = nullptr;
};

class QZOVffGSUBLut4LigatureList : public QZOVffOTFTabList
{
    Q_OBJECT
public:
    QZOVffGSUBLut4LigatureList(LigatureSubstSubtable *record, QZOVffNode *parent, int accessFlags = 0);
    ~QZOVffGSUBLut4LigatureList() override;

    void createListItems() override;
    bool loadItem(uint32_t n) override;
    void storeItem() override;
    void setRecord(LigatureSubstSubtable *record);
    LigatureSubstSubtable *record() const { return m_record; }
    GSUBLut4LigatureList *list() const { return m_list; }

private:
    void storeLigature(uint32_t n);

    LigatureSubstSubtable *m_record = nullptr;
    GSUBLut4LigatureList *m_list = nullptr;
    CoverageIndexList m_components{};
};
