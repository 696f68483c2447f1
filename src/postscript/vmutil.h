#pragma once
// VM_UTIL: the memory module of the PostScript interpreter and of the contour records. Every block
// is zeroed, freed with the size it was asked with, and counted; blocks carry no header. A heap
// handle of null means the general allocator; otherwise a private arena of our own.
#include <cstdint>

struct VM_Arena;
typedef VM_Arena *VM_Heap;

void *VM_Alloc(int32_t size, VM_Heap heap);
// As VM_Alloc, but the bytes are left as they were: for a block whose every byte the caller
// writes before reading it.
void *VM_Alloc_Uncleared(int32_t size, VM_Heap heap);
void VM_Free(int32_t size, void *block, VM_Heap heap);
void VM_Report();
void LIB_Signal(uint32_t code);
void VM_Zero(int32_t size, void *block);
void VM_Fill(int32_t size, void *block, unsigned char byte);
void VM_Copy(int32_t size, const void *source, void *destination);
void VM_Copy_Fill(int32_t n, const void *source, unsigned char fill, int32_t size, void *destination);
inline void VM_Fill_Copy(int32_t n, const void *source, unsigned char fill, int32_t size, void *destination)
{
    VM_Copy_Fill(n, source, fill, size, destination);
}
void *VM_Realloc(int32_t oldSize, int32_t newSize, void *block, VM_Heap heap);
void VM_Append(const void *source, int32_t size, void **block, int32_t *used, VM_Heap heap);
bool VM_Create_Heap(VM_Heap *heap, int32_t initialSize);
bool VM_Destroy_Heap(VM_Heap *heap);
void VM_Check_Heap(VM_Heap heap);

// Block sizes are 32-bit: a count of records is turned into bytes here, and a product that does
// not fit is no block (-1), never a short one.
int32_t VM_Array_Size(int64_t count, int64_t recordSize);

// The counters (bytes in use, peak, in use at the last report).
int64_t VM_Bytes_Used();
// The counters themselves: the count of kept blocks runs for every item made and freed, inline.
struct VM_Counters {
    int64_t used, peak, reported;
};
extern VM_Counters VM_Count;
// Blocks a caller keeps for reuse leave the count while kept and rejoin it when reused.
inline void VM_Count_Kept(int64_t bytes)
{
    VM_Count.used -= bytes;
    if (VM_Count.used > VM_Count.peak)
        VM_Count.peak = VM_Count.used;
}
int64_t VM_Bytes_Peak();
int64_t VM_Bytes_Reported();

// Tests make the n-th allocation from now fail (0 = none fail); each failure counts.
void VM_Set_Fail_After(int32_t n);
int32_t VM_Failures();

template <typename T> inline void VM_New(int32_t size, T **pointer, VM_Heap heap = nullptr)
{
    *pointer = static_cast<T *>(VM_Alloc(size, heap));
}
template <typename T> inline void VM_Delete(int32_t size, T **pointer, VM_Heap heap = nullptr)
{
    VM_Free(size, *pointer, heap);
    *pointer = nullptr;
}
template <typename T> inline void VM_Resize(int32_t oldSize, int32_t newSize, T **pointer, VM_Heap heap = nullptr)
{
    *pointer = static_cast<T *>(VM_Realloc(oldSize, newSize, *pointer, heap));
}
