#include "psfile.h"

#include "psconfine.h"
#include "pserror.h"
#include "psscan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

uint32_t le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

// The bytes from start, at most count of them, cut at the end of the file: a section whose
// length runs past the end keeps what is there.
void take(std::vector<uint8_t> &out, const uint8_t *file, uint64_t size, uint64_t start, uint64_t count)
{
    if (start >= size)
        return;
    if (count > size - start)
        count = size - start;
    out.insert(out.end(), file + start, file + start + count);
}

// The data bytes of a DOS EPS, PFB or POST file into out; false for any other file, whose data
// are its bytes as they are.
bool unpack(const uint8_t *f, uint64_t size, std::vector<uint8_t> &out)
{
    if (size >= 2 && f[0] == 197 && f[1] == 208) {
        if (size >= 12)
            take(out, f, size, le32(f + 4), le32(f + 8));
        return true;
    }
    if (size >= 1 && f[0] == 128) {
        uint64_t at = 0;
        // Each segment: 128, a type byte, a 32-bit length, the data; the end segment has no length.
        while (at + 6 <= size && f[at + 1] != 3) {
            const uint64_t length = le32(f + at + 2);
            take(out, f, size, at + 6, length);
            at += 6 + length;
        }
        return true;
    }
    const unsigned value = size >= 6 ? unsigned(f[4]) | unsigned(f[5]) << 8 : 0xffff;
    if (size >= 6 && (value == 0 || value == 1 || value == 2 || value == 5 || value == 256)) {
        uint64_t at = 6;
        unsigned type = value;
        uint64_t length = be32(f);
        for (;;) {
            if (type == 1 || type == 2) {
                // A length below 2 ends the reading: it would wrap below the header's own bytes.
                if (length < 2)
                    return true;
                take(out, f, size, at, length - 2);
                at += length - 2;
            } else if (type == 0 || type == 256) {
                if (length < 6)
                    return true;
                at += length - 6;
            }
            if (type == 5 || at + 6 > size)
                return true;
            length = be32(f + at);
            type = unsigned(f[at + 4]) | unsigned(f[at + 5]) << 8;
            at += 6;
        }
    }
    return false;
}

PS_Input_Stream *newStream(PS_Environment *env, const uint8_t *data, uint64_t size)
{
    if (size > uint64_t(INT32_MAX))
        return nullptr;
    PS_Input_Stream *s = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_Input_Stream)), &s);
    if (!s)
        return nullptr;
    s->size = int32_t(size);
    if (s->size > 0) {
        PS_Alloc(env, s->size, &s->data);
        if (!s->data) {
            PS_Free(env, int32_t(sizeof(PS_Input_Stream)), &s);
            return nullptr;
        }
        std::memcpy(s->data, data, size_t(size));
    }
    s->good = 1;
    return s;
}

bool rawByte(PS_Input_Stream *s, uint8_t &b)
{
    if (!s || !s->good || s->position >= s->size) {
        if (s)
            s->good = 0;
        return false;
    }
    b = s->data[s->position++];
    return true;
}

bool isHexDigit(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One cipher byte: as it is, or two hexadecimal digits with anything else between skipped.
bool cipherByte(PS_File_Record *r, uint8_t &c)
{
    if (r->eexecBinary)
        return rawByte(r->stream, c);
    uint8_t d[2];
    for (uint8_t &digit : d) {
        do {
            if (!rawByte(r->stream, digit))
                return false;
        } while (!isHexDigit(digit));
    }
    c = PS_Hex_Byte(char(d[0]), char(d[1]));
    return true;
}

std::string cText(const PS_String &s)
{
    return std::string(s.data() ? s.data() : "", s.length());
}

// A name with a zero byte would open the file that its part before the zero names: the path
// merge keeps the parts as zero-terminated texts.
bool hasZero(const PS_String &name)
{
    return cText(name).find('\0') != std::string::npos;
}

// Only a regular file is a file to read: a directory opens under stdio but has no bytes.
bool readable(const PS_String &path)
{
    const std::string p = cText(path);
    if (p.empty() || hasZero(path))
        return false;
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

PS_Input_Stream *PS_Open_Input_Bytes(PS_Environment *env, const uint8_t *bytes, int64_t size)
{
    std::vector<uint8_t> data;
    // A plain file's bytes are the stream's without a copy between.
    if (size > 0 && !unpack(bytes, uint64_t(size), data))
        return newStream(env, bytes, uint64_t(size));
    return newStream(env, data.data(), data.size());
}

PS_Input_Stream *PS_Open_Input(PS_Environment *env, const PS_String &path, PS_Item *file)
{
    PS_File_Record *r = PS_File_Of(file);
    if (r)
        r->byteCount = 0;
    std::FILE *f = std::fopen(cText(path).c_str(), "rb");
    if (!f)
        return nullptr;
    // The file is read whole in chunks of our own: a stdio buffer would only add a copy and the
    // calls that size and fill it.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n = 0;
    // A regular file is read at once into a buffer of its size; what it may have grown by since
    // comes after in chunks.
    struct stat st;
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT32_MAX) {
        // Read straight into the stream's block, which a plain file keeps as it is: no cleared
        // buffer and no copy. A file packed in segments, read short or grown goes the long way.
        const int32_t size = int32_t(st.st_size);
        auto *block = static_cast<uint8_t *>(VM_Alloc_Uncleared(size, PS_Heap(env)));
        const size_t got = block ? std::fread(block, 1, size_t(size), f) : 0;
        std::vector<uint8_t> unpacked;
        if (block && got == size_t(size) && (n = std::fread(chunk, 1, sizeof chunk, f)) == 0 &&
            !unpack(block, uint64_t(size), unpacked)) {
            std::fclose(f);
            PS_Input_Stream *s = nullptr;
            PS_Alloc(env, int32_t(sizeof(PS_Input_Stream)), &s);
            if (!s) {
                VM_Free(size, block, PS_Heap(env));
                return nullptr;
            }
            s->data = block;
            s->size = size;
            s->good = 1;
            if (r)
                r->byteCount = s->size;
            return s;
        }
        if (block) {
            bytes.assign(block, block + got);
            VM_Free(size, block, PS_Heap(env));
            // The chunk read after the block, if any, comes next.
            if (got == size_t(size) && n > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < size_t(INT32_MAX)) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // A short chunk is the end (or an error): asking again would only be told so once more.
        if (n < sizeof chunk && (std::feof(f) || std::ferror(f)))
            break;
    }
    std::fclose(f);
    PS_Input_Stream *s = PS_Open_Input_Bytes(env, bytes.data(), int64_t(bytes.size()));
    if (r && s)
        r->byteCount = s->size;
    return s;
}

void PS_Free_Input(PS_Environment *env, PS_Input_Stream **stream)
{
    if (!stream || !*stream)
        return;
    if ((*stream)->data)
        PS_Free(env, (*stream)->size, &(*stream)->data);
    PS_Free(env, int32_t(sizeof(PS_Input_Stream)), stream);
}

PS_Item *PS_Create_File_Item(PS_Environment *env, PS_Item *name, PS_Item *access, PS_Item **file)
{
    return PS_Open_File_Item(env, nullptr, name, access, file);
}

PS_Item *PS_Open_File_Item(PS_Environment *env, const PS_String *path, PS_Item *name, PS_Item *access,
                           PS_Item **file)
{
    *file = nullptr;
    PS_Item *item = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_Item)), &item);
    if (!item)
        return PS_Error(env, "VMerror");
    item->type = PS_TYPE_FILE;
    PS_File_Record *r = nullptr;
    PS_Alloc(env, int32_t(sizeof(PS_File_Record)), &r);
    if (!r) {
        PS_Free(env, int32_t(sizeof(PS_Item)), &item);
        return PS_Error(env, "VMerror");
    }
    item->value.pointer = r;
    PS_Ref_Item(item);
    if (name && name->type == PS_TYPE_STRING)
        r->fileName = PS_String_Text(name);
    if (access && access->type == PS_TYPE_STRING)
        r->access = PS_String_Text(access);
    r->savedFileName = env->currentFileName;
    PS_String resolved;
    if (path)
        resolved = *path;
    else
        PS_Merge_Path(resolved, r->fileName, env->currentFileName);
    env->currentFileName = resolved;
    // Every file item passes here, whichever operator or comment asked for it: a confined drawing
    // is refused before the file is looked at.
    if (!PS_File_Read_Allowed(env, r->fileName, resolved)) {
        PS_Release_Item(env, &item);
        return PS_Error(env, "invalidfileaccess");
    }
    r->stream = readable(resolved) && !hasZero(r->fileName) ? PS_Open_Input(env, resolved, item) : nullptr;
    if (!r->stream) {
        PS_Release_Item(env, &item);
        return PS_Error(env, "ioerror");
    }
    // The caller takes over the creation's reference, as with a token of reference count 0.
    --item->refs;
    *file = item;
    return nullptr;
}

void PS_Free_File_Record(PS_Environment *env, PS_File_Record **record)
{
    if (!record || !*record)
        return;
    PS_File_Record *r = *record;
    if (env)
        env->currentFileName = r->savedFileName;
    PS_Free_Input(env, &r->stream);
    r->fileName.clear();
    r->access.clear();
    r->spare.clear();
    r->savedFileName.clear();
    PS_Free(env, int32_t(sizeof(PS_File_Record)), record);
}

PS_Item *PS_Close_File(PS_Environment *env, PS_Item *file)
{
    PS_File_Record *r = PS_File_Of(file);
    if (!r)
        return PS_Error(env, "ioerror");
    PS_Free_Input(env, &r->stream);
    r->byteCount = 0;
    return nullptr;
}

bool PS_File_Read_Byte(PS_Environment *env, PS_Item *file, uint8_t &byte)
{
    (void)env;
    PS_File_Record *r = PS_File_Of(file);
    if (!r || !r->stream)
        return false;
    if (!r->eexecActive)
        return rawByte(r->stream, byte);
    uint8_t c;
    if (!cipherByte(r, c))
        return false;
    byte = PS_Eexec_Decrypt(c, &r->eexecKey);
    return true;
}

char PS_File_Get_Char(PS_Environment *env, PS_Item *file)
{
    PS_File_Record *r = PS_File_Of(file);
    if (!r || !r->stream)
        return PS_EOT;
    uint8_t b;
    if (r->eexecActive) {
        uint8_t c;
        if (!cipherByte(r, c)) {
            PS_Item *e = PS_Close_File(env, file);
            PS_Release_Item(env, &e);
            return PS_EOT;
        }
        return char(PS_Eexec_Decrypt(c, &r->eexecKey));
    }
    if (!rawByte(r->stream, b)) {
        PS_Item *e = PS_Close_File(env, file);
        PS_Release_Item(env, &e);
        return PS_EOT;
    }
    return PS_File_Char_Of(b);
}

void PS_Start_Eexec(PS_Environment *env, PS_Item *file)
{
    PS_File_Record *r = PS_File_Of(file);
    if (!r || !r->stream)
        return;
    uint8_t b[4];
    do {
        if (!PS_File_Read_Byte(env, file, b[0]))
            return;
    } while (b[0] == 9 || b[0] == 10 || b[0] == 13);
    for (int i = 1; i < 4; ++i)
        if (!PS_File_Read_Byte(env, file, b[i]))
            return;
    r->eexecKey = 55665;
    if (isHexDigit(b[0]) && isHexDigit(b[1]) && isHexDigit(b[2]) && isHexDigit(b[3])) {
        PS_Eexec_Decrypt(PS_Hex_Byte(char(b[0]), char(b[1])), &r->eexecKey);
        PS_Eexec_Decrypt(PS_Hex_Byte(char(b[2]), char(b[3])), &r->eexecKey);
        r->eexecActive = 1;
        r->eexecBinary = 0;
        uint8_t drop;
        PS_File_Read_Byte(env, file, drop);
        PS_File_Read_Byte(env, file, drop);
    } else {
        for (uint8_t c : b)
            PS_Eexec_Decrypt(c, &r->eexecKey);
        r->eexecActive = 1;
        r->eexecBinary = 1;
    }
}

bool PS_Split_Path(const PS_String &path, PS_String &directory, PS_String &name, PS_String &extension)
{
    const std::string p = cText(path);
    const size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && slash != std::string::npos && dot < slash)
        dot = std::string::npos;
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    extension = dot == std::string::npos ? "" : p.substr(dot).c_str();
    name = p.substr(nameStart, (dot == std::string::npos ? p.size() : dot) - nameStart).c_str();
    directory = slash == std::string::npos || slash == 0 ? "" : p.substr(0, slash + 1).c_str();
    return true;
}

namespace {

// A part of a path as PS_Split_Path gives it: cut at its first zero byte.
struct PathPart {
    const char *p = nullptr;
    int32_t n = 0;
};

PathPart partOf(const char *p, size_t n)
{
    const void *zero = std::memchr(p, 0, n);
    return {p, int32_t(zero ? static_cast<const char *>(zero) - p : ptrdiff_t(n))};
}

// The directory, name and extension of a path as PS_Split_Path splits it, without copies.
void splitParts(const PS_String &path, PathPart &directory, PathPart &name, PathPart &extension)
{
    const char *p = path.data() ? path.data() : "";
    const size_t n = path.length();
    size_t slash = std::string::npos, dot = std::string::npos;
    for (size_t i = n; i-- > 0 && slash == std::string::npos;) {
        if (p[i] == '/')
            slash = i;
        else if (p[i] == '.' && dot == std::string::npos)
            dot = i;
    }
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    extension = dot == std::string::npos ? PathPart{p, 0} : partOf(p + dot, n - dot);
    name = partOf(p + nameStart, (dot == std::string::npos ? n : dot) - nameStart);
    directory = slash == std::string::npos || slash == 0 ? PathPart{p, 0} : partOf(p, slash + 1);
}

} // namespace

bool PS_Merge_Path(PS_String &result, const PS_String &name, const PS_String &defaults)
{
    // The parts point into the texts merged: a result that is one of them is written apart.
    if (&result == &name || &result == &defaults) {
        PS_String merged(result.heap());
        PS_Merge_Path(merged, name, defaults);
        result = merged;
        return true;
    }
    // The parts of the name over those of the defaults, over the working directory (taken whole,
    // however long, and only when neither gives a directory). Each part is as PS_Split_Path gives
    // it, so the result is the one of splitting both and joining the parts.
    PathPart directory, base, extension;
    for (const PS_String *over : {&defaults, &name}) {
        if (over->isEmpty())
            continue;
        PathPart d, n, e;
        splitParts(*over, d, n, e);
        if (d.n > 0)
            directory = d;
        if (n.n > 0)
            base = n;
        if (e.n > 0)
            extension = e;
    }
    std::string cwd;
    if (directory.n == 0) {
        std::vector<char> buffer(1024);
        while (!getcwd(buffer.data(), buffer.size())) {
            if (buffer.size() > (1u << 20)) {
                buffer[0] = 0;
                break;
            }
            buffer.resize(buffer.size() * 2);
        }
        cwd = buffer.data();
        cwd += '/';
        directory = {cwd.data(), int32_t(std::min<size_t>(cwd.size(), size_t(PS_String::kMaxLength)))};
    }
    // Joined part by part, as the parts were once appended.
    result = "";
    result.append(directory.p, directory.n);
    result.append(base.p, base.n);
    result.append(extension.p, extension.n);
    return true;
}

bool PS_Build_Path(PS_String &result, const PS_String &name, const PS_String &first, const PS_String &second,
                   int32_t flags)
{
    PS_String over, merged;
    PS_Merge_Path(over, first, second);
    PS_Merge_Path(merged, name, over);
    PS_String d, n, e;
    PS_Split_Path(merged, d, n, e);
    result = "";
    if (flags & 4)
        result += d;
    if (flags & 8)
        result += n;
    if (flags & 16)
        result += e;
    return true;
}

bool PS_Find_File(PS_String &out, const PS_String &name, const PS_String &defaults)
{
    PS_Merge_Path(out, name, defaults);
    // Asked, not opened: the answer must not depend on opening a file the drawing may not read.
    return readable(out) && !hasZero(name) && ::access(cText(out).c_str(), R_OK) == 0;
}

bool PS_Delete_File(const PS_String &, const PS_String &)
{
    return false;
}

bool PS_Rename_File(const PS_String &, const PS_String &)
{
    return false;
}
