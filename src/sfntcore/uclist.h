#pragma once
// Code lists: the one way an encoding is handed over, as pairs (code, glyph)
// where a code is a number, a number with a variation selector or a name, and
// a glyph is an index or a name. The list owns its entries, not the names.
#include "dynarray.h"
#include "sfntstatus.h"

#include <cstdint>

enum uclType : int32_t {
    UCLNumType = 0,
    UCLVarType = 1,
    UCLNamType = 2,
    UCLNoType = 3,
};

// Flags of uclList.
enum : uint32_t {
    UCL_SORTED = 1, // ascending code order: the sorted search applies
    UCL_CHARCODES = 2, // the codes are character codes of an encoding
};

struct uclValue {
    int32_t type;
    union {
        uint32_t number;
        const char *name;
    };
    uint32_t selector; // UCLVarType only, else 0
};

struct uclGid {
    int32_t type;
    union {
        uint32_t number;
        const char *name;
    };
};

struct uclItem {
    uclValue code;
    uclGid gid;
};

struct uclList {
    uint32_t flags;
    int32_t ctype;
    int32_t gtype;
    uint32_t csize;
    uint32_t vsize;
    uint32_t gsize;
    uint32_t cursor;
    uint32_t count;
    uclItem *entries;
};

// Member 0 of a uclList: its entries, compared code then GID, or GID then code.
dynArray *uclEntriesAccess(void *owner, int index, dynArray *d, int mode);
dynArray *uclEntriesAccessByGid(void *owner, int index, dynArray *d, int mode);

uclList *uclAlloc();
void uclInit(uclList *l);
void uclClear(uclList *l);
void uclFree(uclList **l);
// 0 ok, 1 failure, 3 no list.
int uclSetCount(uclList *l, uint32_t n);
void uclRewind(uclList *l);
int uclSetCountRewind(uclList *l, uint32_t n);
uclItem *uclNextEntry(uclList *l);
void uclTrim(uclList *l);
void uclSetFlags(uclList *l, uint32_t bits, int mode);
uint32_t uclTestFlags(const uclList *l, uint32_t bits);
void uclSetCodeType(uclList *l, int32_t type, uint32_t size);
void uclSetVarCodeType(uclList *l, uint32_t csize, uint32_t vsize);
void uclSetGidType(uclList *l, int32_t type, uint32_t size);
// Flag bit 1: GID-then-code order; bit 0: drop entries equal to the one kept
// before them.
void uclSort(uclList *l, int flags);
// 0 ok, 1 out of memory, 3 any other failure or no destination.
int uclCopy(uclList *dst, const uclList *src);
void uclDump(const uclList *l);

uint32_t uclCount(const uclList *l);
int32_t uclCodeType(const uclList *l);
int32_t uclGidType(const uclList *l);
uint32_t uclCodeSize(const uclList *l);
uint32_t uclVarSize(const uclList *l);
uint32_t uclGidSize(const uclList *l);
uclItem *uclEntry(const uclList *l, uint32_t n);
uclValue *uclEntryCodeAt(const uclList *l, uint32_t n);
uclGid *uclEntryGidAt(const uclList *l, uint32_t n);
uclValue *uclEntryCode(uclItem *e);
uclGid *uclEntryGid(uclItem *e);
int32_t uclValueType(const uclValue *v);
int32_t uclGidValueType(const uclGid *g);
uint32_t uclValueNumber(const uclValue *v);
uint32_t uclValueSelector(const uclValue *v);
const char *uclValueString(const uclValue *v);
const char *uclGidString(const uclGid *g);
int64_t uclGidNumber(const uclGid *g);
void uclValueSetNumber(uclValue *v, uint32_t number);
void uclValueSetVar(uclValue *v, uint32_t number, uint32_t selector);
void uclValueSetString(uclValue *v, const char *name);
void uclValueReset(uclValue *v, int32_t type);
void uclGidSetNumber(uclGid *g, uint32_t number);
void uclGidSetString(uclGid *g, const char *name);
void uclGidReset(uclGid *g, int32_t type);
void uclValueCopy(uclValue *dst, const uclValue *src);
void uclEntrySetGid(uclItem *e, const uclGid *g);
bool uclIsNumericType(int32_t type);
void uclGidToText(char *buffer, int size, const uclGid *g);

// Searches: index of the first match or -1.
int32_t uclFindCode(const uclList *l, const uclValue *code);
int32_t uclFindCodeLinear(const uclList *l, const uclValue *code);
int32_t uclFindCodeVar(const uclList *l, const uclValue *code);
int32_t uclFindSelector(const uclList *l, const uclValue *code);
int32_t uclFindCodeNear(const uclList *l, const uclValue *code, int32_t *before, int32_t *after);
int32_t uclFindGidFrom(const uclList *l, const uclGid *gid, int32_t start);
int32_t uclFindGidSorted(const uclList *l, const uclGid *gid, int32_t start);
int32_t uclFindCodeGid(const uclList *l, const uclValue *code, const uclGid *gid);
int32_t uclFindCodeVarGid(const uclList *l, const uclValue *code, const uclGid *gid);
int32_t uclFindSelectorGid(const uclList *l, const uclValue *code, const uclGid *gid);

// The value type passed between the font interface and the user interface.
class ZOVCodeGidList
{
public:
    ZOVCodeGidList();
    ZOVCodeGidList(const ZOVCodeGidList &other);
    ~ZOVCodeGidList();
    ZOVCodeGidList &operator=(const ZOVCodeGidList &other);

    void clear();
    void sort(int flags);
    // Access for filling in place; unlock ends it.
    uclList *lock() { return &m_list; }
    void unlock() {}

    uint32_t count() const { return uclCount(&m_list); }
    uclValue codeAt(uint32_t n) const;
    uclGid gidAt(uint32_t n) const;
    int32_t codeType() const { return uclCodeType(&m_list); }
    int32_t gidType() const { return uclGidType(&m_list); }
    uint32_t codeSize() const { return uclCodeSize(&m_list); }
    uint32_t varSize() const { return uclVarSize(&m_list); }
    bool isSorted() const { return uclTestFlags(&m_list, UCL_SORTED) != 0; }
    bool hasCharCodes() const { return uclTestFlags(&m_list, UCL_CHARCODES) != 0; }

    int32_t findCode(const uclValue &code) const { return uclFindCode(&m_list, &code); }
    int32_t findCodeLinear(const uclValue &code) const { return uclFindCodeLinear(&m_list, &code); }
    int32_t findCodeVar(const uclValue &code) const { return uclFindCodeVar(&m_list, &code); }
    int32_t findSelector(const uclValue &code) const { return uclFindSelector(&m_list, &code); }
    int32_t findCodeNear(const uclValue &code, int32_t *before, int32_t *after) const
    {
        return uclFindCodeNear(&m_list, &code, before, after);
    }
    int32_t findGidFrom(const uclGid &gid, int32_t start) const { return uclFindGidFrom(&m_list, &gid, start); }
    int32_t findGidSorted(const uclGid &gid, int32_t start) const { return uclFindGidSorted(&m_list, &gid, start); }
    int32_t findCodeGid(const uclValue &code, const uclGid &gid) const { return uclFindCodeGid(&m_list, &code, &gid); }
    int32_t findCodeVarGid(const uclValue &code, const uclGid &gid) const
    {
        return uclFindCodeVarGid(&m_list, &code, &gid);
    }
    int32_t findSelectorGid(const uclValue &code, const uclGid &gid) const
    {
        return uclFindSelectorGid(&m_list, &code, &gid);
    }

private:
    uclList m_list;
};
