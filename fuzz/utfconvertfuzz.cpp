// Drives the Unicode encoding conversions over any bytes with targets of
// exactly their size on the heap, so that the sanitizers see every read or
// write past a buffer; a strict UTF-8 input that converts whole must come
// back unchanged through UTF-32 and through UTF-16.
#include "utfconvertfuzz.h"

#include "utfconvert.h"

#include <cstring>
#include <memory>

namespace {

template <class From, class To>
using Conversion = int (*)(const From **, const From *, To **, To *, int);

// Converts the whole source into a target of room units; the units written.
template <class From, class To>
size_t convert(Conversion<From, To> f, const From *source, size_t count, size_t room, int flags,
               std::unique_ptr<To[]> &target, int *result)
{
    target.reset(new To[room > 0 ? room : 1]);
    const From *s = source;
    To *t = target.get();
    *result = f(&s, source + count, &t, target.get() + room, flags);
    return size_t(t - target.get());
}

template <class From, class To>
void everyRoom(Conversion<From, To> f, const From *source, size_t count)
{
    // Room for the worst case, for half of it and for none.
    const size_t rooms[] = {count * 4 + 4, count / 2, 0};
    for (int flags : {UtfStrict, UtfLenient}) {
        for (size_t room : rooms) {
            std::unique_ptr<To[]> target;
            int result = 0;
            convert(f, source, count, room, flags, target, &result);
        }
    }
}

} // namespace

int fuzzUtfConvert(const uint8_t *data, size_t size)
{
    // Each input in a block of its own size, so that a read past its end is seen.
    std::unique_ptr<uint8_t[]> utf8(new uint8_t[size > 0 ? size : 1]);
    if (size)
        std::memcpy(utf8.get(), data, size);
    const size_t units16 = size / 2, units32 = size / 4;
    std::unique_ptr<uint16_t[]> utf16(new uint16_t[units16 > 0 ? units16 : 1]);
    std::unique_ptr<uint32_t[]> utf32(new uint32_t[units32 > 0 ? units32 : 1]);
    if (units16)
        std::memcpy(utf16.get(), data, units16 * 2);
    if (units32)
        std::memcpy(utf32.get(), data, units32 * 4);

    everyRoom<uint8_t, uint16_t>(Utf8ToUtf16, utf8.get(), size);
    everyRoom<uint8_t, uint32_t>(Utf8ToUtf32, utf8.get(), size);
    everyRoom<uint16_t, uint8_t>(Utf16ToUtf8, utf16.get(), units16);
    everyRoom<uint16_t, uint32_t>(Utf16ToUtf32, utf16.get(), units16);
    everyRoom<uint32_t, uint8_t>(Utf32ToUtf8, utf32.get(), units32);
    everyRoom<uint32_t, uint16_t>(Utf32ToUtf16, utf32.get(), units32);
    for (size_t i = 0; i < size; ++i)
        IsLegalUtf8Sequence(utf8.get() + i, utf8.get() + size);

    int result = 0;
    std::unique_ptr<uint32_t[]> decoded;
    const size_t codes = convert<uint8_t, uint32_t>(Utf8ToUtf32, utf8.get(), size, size, UtfStrict, decoded, &result);
    if (result != UtfConversionOk)
        return 0;
    std::unique_ptr<uint8_t[]> back;
    const size_t bytes = convert<uint32_t, uint8_t>(Utf32ToUtf8, decoded.get(), codes, size, UtfStrict, back, &result);
    if (result != UtfConversionOk || bytes != size || (size && std::memcmp(back.get(), data, size) != 0))
        return -2;
    std::unique_ptr<uint16_t[]> halves;
    const size_t units = convert<uint8_t, uint16_t>(Utf8ToUtf16, utf8.get(), size, size, UtfStrict, halves, &result);
    if (result != UtfConversionOk)
        return -2;
    const size_t again = convert<uint16_t, uint8_t>(Utf16ToUtf8, halves.get(), units, size, UtfStrict, back, &result);
    if (result != UtfConversionOk || again != size || (size && std::memcmp(back.get(), data, size) != 0))
        return -2;
    return 0;
}

#ifdef KYV_UTF_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzUtfConvert(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
