#pragma once
// Growable byte buffers, slices into them, whole-file load and save and a
// batch of replacements applied from the end of the text backwards.
// Every function accepts a null record: it then does nothing or answers 3.
#include <cstdint>
#include <cstdio>

enum : int32_t {
    PED_TEXT_OK = 0,
    PED_TEXT_NO_MEMORY = 1,
    PED_TEXT_FILE_ERROR = 2,
    PED_TEXT_NO_BUFFER = 3,
};

struct PedTextBuffer {
    uint32_t count;  // bytes of text; not zero-terminated
    uint8_t *data;
    int32_t status;
};

struct PedTextSlice {
    uint32_t pos;
    uint32_t size;
    PedTextBuffer *pstr;  // not owned; no buffer means empty
};

struct PedEdit {
    int32_t seq;
    PedTextSlice target;
    PedTextSlice replacement;  // inside the list's own texts
};

struct PedEditList {
    uint32_t count;
    PedEdit *items;
    PedTextBuffer texts;
};

// Flags of pedSliceMove and pedSliceOver.
enum : int {
    PED_FROM_START = 1,
    PED_FROM_END = 2,
    PED_SET_END = 4,
};

PedTextBuffer *pedTextBufferNew();
void pedTextBufferDelete(PedTextBuffer **buffer);
void pedTextBufferZero(PedTextBuffer *buffer);
void pedTextBufferRelease(PedTextBuffer *buffer);
uint8_t *pedTextBufferData(const PedTextBuffer *buffer);
uint32_t pedTextBufferCount(const PedTextBuffer *buffer);
int32_t pedTextBufferStatus(const PedTextBuffer *buffer);
int pedTextBufferCharAt(const PedTextBuffer *buffer, uint32_t offset);
void pedTextBufferSetStatus(PedTextBuffer *buffer, int32_t status);
int32_t pedTextBufferClearStatus(PedTextBuffer *buffer);
bool pedTextBufferOk(const PedTextBuffer *buffer);
PedTextBuffer *pedTextBufferResize(PedTextBuffer *buffer, uint32_t n);
PedTextBuffer *pedTextBufferAttach(PedTextBuffer *buffer, uint8_t *data, uint32_t count);
void pedTextBufferDetach(PedTextBuffer *buffer, uint8_t **data, uint32_t *count);

PedTextBuffer *pedTextBufferAppend(PedTextBuffer *buffer, const char *text);
PedTextBuffer *pedTextBufferAppendBytes(PedTextBuffer *buffer, const uint8_t *bytes, uint32_t n);
PedTextBuffer *pedTextBufferAppendSlice(PedTextBuffer *buffer, const PedTextSlice *slice);
PedTextBuffer *pedTextBufferAppendBuffer(PedTextBuffer *buffer, const PedTextBuffer *other);
// Copies the slice's bytes to the end and re-points the slice at the copy.
PedTextSlice *pedTextBufferAppendRepoint(PedTextBuffer *buffer, PedTextSlice *slice);
// Appends a C string; *out covers the appended bytes.
PedTextBuffer *pedTextBufferAppendTextSlice(PedTextBuffer *buffer, const char *text, PedTextSlice *out);

PedTextBuffer *pedTextBufferLoad(PedTextBuffer *buffer, const char *path, bool normalize);
int32_t pedTextBufferSave(const PedTextBuffer *buffer, const char *path);
void pedTextBufferPrint(const PedTextBuffer *buffer);
void pedSlicePrint(const PedTextSlice *slice);
PedTextBuffer *pedTextBufferNormalizeBreaks(PedTextBuffer *buffer);

uint32_t pedSlicePos(const PedTextSlice *slice);
uint32_t pedSliceSize(const PedTextSlice *slice);
uint32_t pedSliceEnd(const PedTextSlice *slice);
PedTextBuffer *pedSliceBuffer(const PedTextSlice *slice);
const uint8_t *pedSliceData(const PedTextSlice *slice);
int pedSliceCharAt(const PedTextSlice *slice, uint32_t index);
PedTextSlice *pedSliceMove(PedTextSlice *slice, int64_t delta, int flags);
PedTextSlice *pedSliceSetBuffer(PedTextSlice *slice, PedTextBuffer *buffer);
PedTextSlice *pedSliceOver(PedTextSlice *slice, PedTextBuffer *buffer, int flags);
PedTextSlice *pedSliceOf(PedTextSlice *slice, PedTextBuffer *buffer, uint32_t start, uint32_t end);
bool pedSliceContains(const PedTextSlice *outer, const PedTextSlice *inner);
PedTextSlice *pedSliceIntersect(const PedTextSlice *a, const PedTextSlice *b, PedTextSlice *result);
PedTextSlice *pedSliceBetween(PedTextSlice *slice, int open, int close);
PedTextSlice *pedSliceWidenToLines(PedTextSlice *slice);
PedTextSlice *pedSliceExtendBack(PedTextSlice *slice);
PedTextSlice *pedSliceNew();
void pedSliceFree(PedTextSlice **slice);
int32_t pedSliceReplace(PedTextSlice *target, PedTextSlice *replacement);
// Slice order: buffer identity, pos, size.
int pedSliceCompare(const PedTextSlice *a, const PedTextSlice *b);

PedEditList *pedEditListNew();
void pedEditListFree(PedEditList **list);
void pedEditListZero(PedEditList *list);
void pedEditListRelease(PedEditList *list);
int32_t pedEditListAdd(PedEditList *list, const PedTextSlice *target, const PedTextSlice *replacement);
int32_t pedEditListAddText(PedEditList *list, const PedTextSlice *target, const char *text);
// Applies and then releases the batch. Overlapping targets are refused as a
// whole: status 4 and the text unchanged.
int32_t pedEditListApply(PedEditList *list);

enum : int32_t { PED_EDITS_OVERLAP = 4 };
