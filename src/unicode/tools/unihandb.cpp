// Builds the binary Unihan database from the consortium's text files
// (Unihan_*.txt, or the same compressed with bzip2 as Debian ships them):
//   kyv-unihandb OUTPUT INPUT...
// Exits 1, saying why, when an input cannot be read or has a line of
// another form, or when the output cannot be written.
#include "unihan.h"
#include "zovalloc.h"

#include <bzlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Appends the file's bytes to *bytes. fread gives 0 both at the end and on an error, so ferror,
// asked before fclose ends the stream, tells the two apart; a false return may leave part of the
// file appended.
bool readFile(const char *path, std::string *bytes)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    char buffer[1 << 16];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, n);
    const bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// A file may hold several bzip2 streams one after the other.
bool decompress(const std::string &packed, std::string *text)
{
    size_t used = 0;
    while (used < packed.size()) {
        bz_stream stream;
        // Zeroed allocator fields make bzip2 use malloc and free.
        memset(&stream, 0, sizeof stream);
        if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
            return false;
        stream.next_in = const_cast<char *>(packed.data() + used);
        stream.avail_in = unsigned(packed.size() - used);
        int status = BZ_OK;
        char buffer[1 << 16];
        while (status == BZ_OK) {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            status = BZ2_bzDecompress(&stream);
            text->append(buffer, sizeof buffer - stream.avail_out);
            // Running out of input with output room to spare means the stream is cut short: the
            // decoder would go on giving BZ_OK and the loop would not end. A full buffer is no
            // such sign, since more output may still be waiting.
            if (status == BZ_OK && stream.avail_in == 0 && stream.avail_out != 0)
                status = BZ_UNEXPECTED_EOF;
        }
        // What the decoder left unread belongs to the next stream: of 100 packed bytes with
        // avail_in at 30, the next stream starts at 70.
        used = packed.size() - stream.avail_in;
        BZ2_bzDecompressEnd(&stream);
        if (status != BZ_STREAM_END)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s OUTPUT INPUT...\n", argv[0]);
        return 1;
    }
    std::vector<std::string> texts;
    for (int i = 2; i < argc; ++i) {
        std::string bytes;
        if (!readFile(argv[i], &bytes)) {
            fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
            return 1;
        }
        const size_t length = strlen(argv[i]);
        if (length > 4 && strcmp(argv[i] + length - 4, ".bz2") == 0) {
            std::string text;
            if (!decompress(bytes, &text)) {
                fprintf(stderr, "%s: %s is not a whole bzip2 file\n", argv[0], argv[i]);
                return 1;
            }
            bytes.swap(text);
        }
        texts.push_back(std::move(bytes));
    }
    // Pointers are taken only once texts has stopped growing: a growing vector moves its strings,
    // and the bytes of a short string may lie inside the string object itself.
    std::vector<const char *> pieces;
    std::vector<size_t> lengths;
    for (const std::string &t : texts) {
        pieces.push_back(t.data());
        lengths.push_back(t.size());
    }
    int32_t skipped = 0;
    UnihanDatabase *db = unihan_from_text(pieces.data(), lengths.data(), int(pieces.size()), &skipped);
    if (!db) {
        fprintf(stderr, "%s: the Unihan text cannot be read (see above)\n", argv[0]);
        return 1;
    }
    // The status is held back so that db->count can still be printed and db freed whether or not
    // the write succeeded.
    const int status = binarize(db, argv[1]);
    printf("%s: %d code points, %d properties of keywords without an id left out\n", argv[1], int(db->count),
           int(skipped));
    unihan_free(db);
    if (status != 0) {
        fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
