// Feeds any bytes to the Unihan text reader the way the build's converter
// uses it, several files' texts at once, then writes the database and reads
// it back: what the program reads must be what the converter wrote.
#include "unihantextfuzz.h"

#include "unihan.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool sameRecords(const UnihanDatabase *a, const UnihanDatabase *b)
{
    if (a->count != b->count)
        return false;
    for (int32_t i = 0; i < a->count; ++i) {
        const UnihanRecord &x = a->records[i], &y = b->records[i];
        if (x.code != y.code || x.pairCount != y.pairCount)
            return false;
        for (int32_t k = 0; k < x.pairCount; ++k)
            if (std::strcmp(x.pairs[k].keyword, y.pairs[k].keyword) || std::strcmp(x.pairs[k].value, y.pairs[k].value))
                return false;
    }
    return true;
}

} // namespace

int fuzzUnihanText(const uint8_t *data, size_t size)
{
    std::vector<const char *> texts;
    std::vector<size_t> lengths;
    const char *p = reinterpret_cast<const char *>(data);
    size_t start = 0;
    for (size_t i = 0; i <= size && texts.size() < 8; ++i) {
        if (i == size || data[i] == 0) {
            texts.push_back(p + start);
            lengths.push_back(i - start);
            start = i + 1;
        }
    }
    int32_t skipped = 0;
    UnihanDatabase *db = unihan_from_text(texts.data(), lengths.data(), int(texts.size()), &skipped);
    if (!db)
        return 0;
    const int records = db->count;
    // One file per process: parallel fuzzing jobs must not share it.
    const std::string path = "/tmp/kyv-unihanfuzz-" + std::to_string(getpid()) + ".db";
    int result = records;
    if (binarize(db, path.c_str()) == 0) {
        UnihanDatabase *back = readbinary(path.c_str());
        if (!back || !sameRecords(db, back))
            result = -2;
        if (back)
            unihan_free(back);
    }
    std::remove(path.c_str());
    unihan_free(db);
    return result;
}

#ifdef KYV_UNIHAN_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (fuzzUnihanText(data, size) == -2)
        __builtin_trap();
    return 0;
}
#endif
