// The file operators. Files are only ever read: no operator creates, writes, deletes or renames
// a file of the host, and a file opened with (w) has no output stream.
#include "psfileops.h"

#include "psconfine.h"
#include "psdict.h"
#include "pserror.h"
#include "psexec.h"
#include "psfile.h"
#include "psopshared.h"
#include "psscan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

// Lets PostScript programs open, read, rewind and run files, and answers write, delete and rename
// requests with checks and errors. A null return means success; an error item is returned before
// the code here has popped an operand. File names are merged into a full path, checked for
// permission and only then searched for or opened. The reading operators draw on one stream
// position per file, so they can be mixed freely, and reaching the end closes the file. Operand
// depth 1 is the top of the stack.
const PS_String kDefault(".PS");

// Null both for a missing record and for a record without an output stream, so callers test one
// pointer.
std::FILE *outputOf(const PS_File_Record *r)
{
    return r ? static_cast<std::FILE *>(r->output) : nullptr;
}

// Null also when the operand is not a file, since PS_File_Of tests the type.
PS_File_Record *fileOperand(PS_Environment *env, int32_t depth)
{
    return PS_File_Of(PS_Get_Operand(env, depth));
}

void pushInteger(PS_Environment *env, int32_t v)
{
    PS_Push_New(env, PS_Create_Integer_Item(env, v));
}

void pushBoolean(PS_Environment *env, bool v)
{
    PS_Push_New(env, PS_Create_Boolean_Item(env, v));
}

// At the end of the data PS_File_Get_Char closes the file and gives PS_EOT; later calls find no
// stream and give it again.
char nextChar(PS_Environment *env, PS_Item *file)
{
    return PS_File_Next_Char(env, file, PS_File_Of(file));
}

// Tells a real end from a data byte equal to PS_EOT: the stream is freed or marked not good only
// when its bytes run out or the file is closed.
bool endedAt(PS_Item *file)
{
    const PS_File_Record *r = PS_File_Of(file);
    return !r || !r->stream || !r->stream->good;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The characters of a string operand's interval, writable.
char *stringChars(PS_Item *string)
{
    PS_String_Interval *iv = string->value.string;
    // An empty string gives null; the readers index the result only while filled is below the
    // length.
    if (!iv || !iv->body || iv->length < 1)
        return nullptr;
    // The pointer leads into the operand's own body, so what a reader stores changes that string
    // in place.
    return iv->body->text[iv->start];
}

// Positions from filled on become blanks.
void blankFrom(PS_Item *string, int32_t filled)
{
    char *text = stringChars(string);
    const int32_t n = PS_String_Length(string);
    // A string of 10 with 4 characters read gets blanks at positions 4 to 9; a full one is left
    // alone.
    if (text && filled < n)
        std::memset(text + filled, ' ', size_t(n - filled));
}

// write, writestring and writehexstring: the access, the stream and each byte written.
PS_Item *writeBytes(PS_Environment *env, const uint8_t *bytes, int32_t n, bool hex)
{
    // The file lies at depth 2 for every caller, below the string or the integer to write.
    PS_File_Record *r = fileOperand(env, 2);
    // The access is tested before the stream: a file opened with (r) gives invalidaccess, one
    // opened with (w) but lacking an output stream gives ioerror.
    if (!r || !(r->access == "w"))
        return PS_Error(env, "invalidaccess");
    std::FILE *out = outputOf(r);
    if (!out)
        return PS_Error(env, "ioerror");
    static const char digits[] = "0123456789abcdef";
    for (int32_t i = 0; i < n; ++i) {
        bool ok;
        // High half first, in lower case: byte 167 is written as a7.
        if (hex)
            ok = std::fputc(digits[bytes[i] >> 4], out) != EOF && std::fputc(digits[bytes[i] & 15], out) != EOF;
        else
            ok = std::fputc(bytes[i], out) != EOF;
        // Bytes written before the failing one stay written.
        if (!ok || std::ferror(out))
            return PS_Error(env, "ioerror");
    }
    return nullptr;
}

PS_Item *writeString(PS_Environment *env, bool hex)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_FILE))
        return e;
    const PS_String text = PS_String_Text(PS_Get_Operand(env, 1));
    if (PS_Item *e = writeBytes(env, reinterpret_cast<const uint8_t *>(text.data() ? text.data() : ""),
                                text.length(), hex))
        return e;
    // Dropped only after every byte is out, so a failed write leaves both operands in place.
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    return nullptr;
}

// Pops string and file, pushes the string item itself and the flag.
void answerString(PS_Environment *env, bool flag)
{
    // The string is held while the file beneath it is dropped, then goes back: the stack ends with
    // the string and the flag above it.
    PS_Item *string = PS_Pop_Operand(env);
    PS_Drop_Operand(env);
    PS_Push_Back(env, string);
    pushBoolean(env, flag);
}

// Passes on the path that the search found. Without it PS_Open_File_Item would merge the name with
// the current file name and could open another file.
PS_Item *openFound(PS_Environment *env, const PS_String &path, PS_Item *name, PS_Item *access, PS_Item **file)
{
    return PS_Open_File_Item(env, &path, name, access, file);
}

} // namespace

PS_Item *PS_Function_file(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_STRING))
        return e;
    // The access string is on top, the name below it.
    PS_Item *access = PS_Get_Operand(env, 1), *name = PS_Get_Operand(env, 2);
    const PS_String mode = PS_String_Text(access);
    PS_Item *file = nullptr;
    PS_Item *e = nullptr;
    if (mode == "r") {
        // The path decides first: a file the drawing may not read is not even looked for.
        PS_String path;
        // kDefault supplies only an extension: with /home as working directory, fig becomes
        // /home/fig.PS, while a/b.eps stays as it is.
        PS_Merge_Path(path, PS_String_Text(name), kDefault);
        if (!PS_File_Read_Allowed(env, PS_String_Text(name), path))
            return PS_Error(env, "invalidfileaccess");
        if (!PS_Find_File(path, PS_String_Text(name), kDefault))
            return PS_Error(env, "undefinedfilename");
        e = openFound(env, path, name, access, &file);
    } else if (mode == "w") {
        // On this branch PS_Create_File_Item resolves the name, so a missing directory or
        // extension comes from the current file name and not from kDefault.
        if (!PS_File_Change_Allowed(env, PS_String_Text(name)))
            return PS_Error(env, "invalidfileaccess");
        // Opened for reading all the same: nothing of the host is created or truncated.
        e = PS_Create_File_Item(env, name, access, &file);
    } else {
        return PS_Error(env, "invalidfileaccess");
    }
    if (e)
        return e;
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    // PS_Open_File_Item has given up its creation reference, so the stack takes the item over
    // without a release here.
    PS_Push_New(env, file);
    return nullptr;
}

PS_Item *PS_Function_closefile(PS_Environment *env)
{
    // A wrong or missing operand is no error for closefile: the error item is released and success
    // returned.
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE)) {
        PS_Release_Item(env, &e);
        return nullptr;
    }
    PS_Item *file = PS_Pop_Operand(env);
    PS_File_Record *r = PS_File_Of(file);
    if (r && r->eexecActive) {
        // Inside an eexec section: the decryption ends and the file reads on in clear.
        r->eexecActive = 0;
    } else {
        // Closing frees the stream but keeps the record, so other holders of the item still have a
        // file, one that reads as ended.
        PS_Item *e = PS_Close_File(env, file);
        PS_Release_Item(env, &e);
    }
    PS_Release_Item(env, &file);
    return nullptr;
}

PS_Item *PS_Function_deletefile(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    // Permission comes before the search, so a refused drawing cannot tell from the error whether
    // the file exists.
    if (!PS_File_Change_Allowed(env, PS_String_Text(PS_Get_Operand(env, 1))))
        return PS_Error(env, "invalidfileaccess");
    PS_String path;
    if (!PS_Find_File(path, PS_String_Text(PS_Get_Operand(env, 1)), kDefault))
        return PS_Error(env, "undefinedfilename");
    if (!PS_Delete_File(path, kDefault))
        return PS_Error(env, "ioerror");
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_renamefile(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_STRING))
        return e;
    // The old name is the lower operand, the new name the top one. Only the old one is checked and
    // searched for here.
    if (!PS_File_Change_Allowed(env, PS_String_Text(PS_Get_Operand(env, 2))))
        return PS_Error(env, "invalidfileaccess");
    PS_String path;
    if (!PS_Find_File(path, PS_String_Text(PS_Get_Operand(env, 2)), kDefault))
        return PS_Error(env, "undefinedfilename");
    if (!PS_Rename_File(path, PS_String_Text(PS_Get_Operand(env, 1))))
        return PS_Error(env, "ioerror");
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_read(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE))
        return e;
    // One operand goes and up to two come, the byte and the flag, so one more place is needed.
    if (!PS_Operand_Room(env, 1))
        return PS_Error(env, "stackoverflow");
    PS_Item *file = PS_Pop_Operand(env);
    const char c = nextChar(env, file);
    PS_Release_Item(env, &file);
    // The cast keeps bytes above 127 positive: 228 is pushed as 228, not as -28. At the end only
    // false is pushed.
    if (c != PS_EOT)
        pushInteger(env, static_cast<uint8_t>(c));
    pushBoolean(env, c != PS_EOT);
    return nullptr;
}

PS_Item *PS_Function_write(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_INTEGER, PS_TYPE_FILE))
        return e;
    // Only the low eight bits count: 300 writes 44 and -1 writes 255.
    const uint8_t byte = uint8_t(PS_Get_Operand(env, 1)->value.integer & 255);
    if (PS_Item *e = writeBytes(env, &byte, 1, false))
        return e;
    PS_Drop_Operand(env);
    PS_Drop_Operand(env);
    return nullptr;
}

PS_Item *PS_Function_readhexstring(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_FILE))
        return e;
    // Both operands stay on the stack while reading, which keeps the string alive behind the text
    // pointer.
    PS_Item *string = PS_Get_Operand(env, 1), *file = PS_Get_Operand(env, 2);
    char *text = stringChars(string);
    const int32_t n = PS_String_Length(string);
    int32_t filled = 0;
    bool ended = false;
    // An empty string reads nothing from the file and answers true.
    while (filled < n && !ended) {
        char d[2];
        int got = 0;
        while (got < 2) {
            const char c = nextChar(env, file);
            if (c == PS_EOT) {
                ended = true;
                break;
            }
            // Anything but a hexadecimal digit is skipped, even between the two digits of a byte:
            // 4, blank, 1 gives the byte 65.
            if (isHex(c))
                d[got++] = c;
        }
        // A lone digit before the end is dropped.
        if (got == 2)
            text[filled++] = char(PS_Hex_Byte(d[0], d[1]));
    }
    // Charged for the whole length even after an early end, because the positions not read are
    // blanked.
    PS_Charge_Work(env, n);
    blankFrom(string, filled);
    // Data that end exactly with the string still answer true; the next call answers false.
    answerString(env, filled == n);
    return nullptr;
}

PS_Item *PS_Function_writehexstring(PS_Environment *env)
{
    return writeString(env, true);
}

PS_Item *PS_Function_readstring(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_FILE))
        return e;
    PS_Item *string = PS_Get_Operand(env, 1), *file = PS_Get_Operand(env, 2);
    char *text = stringChars(string);
    const int32_t n = PS_String_Length(string);
    int32_t filled = 0;
    // The end of the file ends the reading, as it does for the other readers.
    while (filled < n) {
        // Clear bytes arrive translated by PS_File_Char_Of, a tab as a blank and a line feed as
        // 13; decrypted bytes arrive unchanged.
        const char c = nextChar(env, file);
        // Decrypted eexec bytes include 4, the end-of-file character: only a file whose stream
        // is gone has ended.
        if (c == PS_EOT && endedAt(file))
            break;
        text[filled++] = c;
    }
    PS_Charge_Work(env, n);
    blankFrom(string, filled);
    answerString(env, filled == n);
    return nullptr;
}

PS_Item *PS_Function_writestring(PS_Environment *env)
{
    return writeString(env, false);
}

namespace {

// True when one of the eight bytes is not a character that stands for itself: a control (a line
// end or the tab that reads as a blank) or 127 or 128. Each test finds whether some byte is
// zero, below 32 or equal to a value; a borrow only starts at a byte that passes it.
inline bool changesOrEnds(uint64_t w)
{
    constexpr uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    // The exclusive or turns a byte of 127, or of 128, into zero, so both tests become a search
    // for a zero byte.
    const uint64_t v127 = w ^ (ones * 127), v128 = w ^ highs;
    // For the test below 32: 9 less 32 sets the top bit and is found; 65 less 32 does not; 200
    // less 32 does, but the complement of 200 clears it. Only zero or not zero counts, since a
    // borrow can also mark bytes above a true hit.
    return (((w - ones * 32) & ~w) | ((v127 - ones) & ~v127) | ((v128 - ones) & ~v128)) & highs;
}

#if defined(__SSE2__)
// changesOrEnds for sixteen bytes: one below 32, or 127 or 128 (less 127, below 2). Offset by
// 128, the bytes' unsigned order is the signed one that the comparisons take.
inline bool changesOrEnds16(const uint8_t *p)
{
    // The stream position can be any offset, so the load must not require alignment.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(v, flip), _mm_set1_epi8(char(32 ^ 0x80)));
    // The subtraction wraps: 127 becomes 0, 128 becomes 1, 129 becomes 2 and 126 becomes 255, so
    // one comparison with 2 finds both values.
    const __m128i near127 = _mm_sub_epi8(v, _mm_set1_epi8(127));
    const __m128i del = _mm_cmplt_epi8(_mm_xor_si128(near127, flip), _mm_set1_epi8(char(2 ^ 0x80)));
    return _mm_movemask_epi8(_mm_or_si128(control, del)) != 0;
}
#endif

} // namespace

PS_Item *PS_Function_readline(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING, PS_TYPE_FILE))
        return e;
    PS_Item *string = PS_Get_Operand(env, 1), *file = PS_Get_Operand(env, 2);
    char *text = stringChars(string);
    const int32_t n = PS_String_Length(string);
    // The record is looked up once: only the end of the file, after which nothing more is read,
    // closes it.
    PS_File_Record *r = PS_File_Of(file);
    char c;
    // Line ends before the text are skipped. This drops the second half of a CR LF pair left by
    // the previous call, and it also means that empty lines are never delivered.
    do
        c = PS_File_Next_Char(env, file, r);
    while (c == 13 || c == 10);
    int32_t filled = 0;
    // Each round stores one character, copies what follows in bulk where it can, then fetches the
    // next one. A full string stops the loop with the next character already in c.
    while (c != 13 && c != 10 && c != PS_EOT && filled < n) {
        text[filled++] = c;
        // The clear bytes that follow in the stream are copied in one loop, up to a line end.
        PS_Input_Stream *s = r && !r->eexecActive ? r->stream : nullptr;
        if (s && s->good) {
            const uint8_t *data = s->data;
            int32_t at = s->position;
            const int32_t size = s->size;
            while (filled < n && at < size) {
#if defined(__SSE2__)
                // Both the string and the stream must have 16 bytes left, so neither is overrun. A
                // block that passes the test equals its translation and can be copied raw.
                if (n - filled >= 16 && size - at >= 16 && !changesOrEnds16(data + at)) {
                    std::memcpy(text + filled, data + at, 16);
                    filled += 16;
                    at += 16;
                    continue;
                }
#endif
                // Takes over where 16 bytes do not fit or hold a special byte; the bytes around
                // that one then go singly.
                if (n - filled >= 8 && size - at >= 8) {
                    uint64_t w;
                    std::memcpy(&w, data + at, 8);
                    if (!changesOrEnds(w)) {
                        std::memcpy(text + filled, data + at, 8);
                        filled += 8;
                        at += 8;
                        continue;
                    }
                }
                const char next = PS_File_Char_Of(data[at]);
                // The line end is not consumed here: the fetch after the loop takes it and so ends
                // the outer loop.
                if (next == 13 || next == 10)
                    break;
                text[filled++] = next;
                ++at;
            }
            // Must be written back before the next PS_File_Next_Char, which reads from the
            // stream's own position.
            s->position = at;
        }
        c = PS_File_Next_Char(env, file, r);
    }
    // Charged before the length test, so a line that is too long is paid for as well.
    PS_Charge_Work(env, filled);
    // An ordinary character left over means the line did not fit: with a string of 5, abcdef stops
    // at f and fails, while abcde ends with the line end in c and succeeds.
    if (c != 13 && c != 10 && c != PS_EOT)
        return PS_Error(env, "rangecheck");
    blankFrom(string, filled);
    // A last line without a line end answers false, yet its characters are in the string.
    answerString(env, c != PS_EOT);
    return nullptr;
}

PS_Item *PS_Function_bytesavailable(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE))
        return e;
    // The record is asked before the drop, which may release the file.
    const bool output = outputOf(fileOperand(env, 1)) != nullptr;
    PS_Drop_Operand(env);
    pushInteger(env, output ? 123 : -1);
    return nullptr;
}

PS_Item *PS_Function_flush(PS_Environment *env)
{
    PS_Item *out = PS_Dict_Get(env->systemdict, PS_String("%stdout"));
    // Null when the entry is missing or no file; the host's standard output is flushed instead.
    std::FILE *stream = outputOf(PS_File_Of(out));
    PS_Release_Item(env, &out);
    if (stream)
        return std::fflush(stream) == 0 ? nullptr : PS_Error(env, "ioerror");
    std::cout << std::endl;
    return nullptr;
}

PS_Item *PS_Function_flushfile(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE))
        return e;
    PS_Item *file = PS_Pop_Operand(env);
    // The unread rest is given up by closing: later reads find the end at once, and resetfile
    // cannot bring the data back.
    PS_Item *e = PS_Close_File(env, file);
    PS_Release_Item(env, &e);
    PS_Release_Item(env, &file);
    return nullptr;
}

PS_Item *PS_Function_resetfile(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE))
        return e;
    PS_Item *file = PS_Pop_Operand(env);
    if (PS_File_Record *r = PS_File_Of(file))
        if (r->stream) {
            r->stream->position = 0;
            // Needed as well as the position: rawByte clears the mark at the end and then refuses
            // every read.
            r->stream->good = 1;
        }
    PS_Release_Item(env, &file);
    return nullptr;
}

PS_Item *PS_Function_status(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_FILE | PS_TYPE_STRING))
        return e;
    PS_Item *operand = PS_Pop_Operand(env);
    if (operand->type == PS_TYPE_STRING) {
        PS_String path;
        // A confined drawing learns nothing of files it may not read, and they are not looked for.
        PS_Merge_Path(path, PS_String_Text(operand), kDefault);
        pushBoolean(env, PS_File_Read_Allowed(env, PS_String_Text(operand), path) &&
                             PS_Find_File(path, PS_String_Text(operand), kDefault));
    } else {
        std::printf(">>> PS_Function_status von File ist nicht vollst\xe4ndig !!!\n");
        std::fflush(stdout);
    }
    PS_Release_Item(env, &operand);
    return nullptr;
}

PS_Item *PS_Function_run(PS_Environment *env)
{
    if (PS_Item *e = PS_Check_Operands(env, PS_TYPE_STRING))
        return e;
    // Tested before the file is opened, so nothing has to be undone when the execution stack is
    // full.
    if (PS_Exec_Full(env))
        return PS_Error(env, "limitcheck");
    PS_Item *name = PS_Get_Operand(env, 1);
    PS_String path;
    // Names are relative to the running file: inside /d/a.ps, the name b becomes /d/b.ps.
    PS_Merge_Path(path, PS_String_Text(name), env->currentFileName);
    if (!PS_File_Read_Allowed(env, PS_String_Text(name), path))
        return PS_Error(env, "invalidfileaccess");
    if (!PS_Find_File(path, PS_String_Text(name), env->currentFileName))
        return PS_Error(env, "undefinedfilename");
    PS_Item *access = PS_Create_String_Item(env, PS_String("r"));
    PS_Ref_Item(access);
    PS_Item *file = nullptr;
    PS_Item *e = openFound(env, path, name, access, &file);
    // Released before the error test, so both outcomes give up the reference taken above.
    PS_Release_Item(env, &access);
    if (e)
        return e;
    // The name goes before the run, so the program started does not find it on the operand stack.
    PS_Drop_Operand(env);
    // This reference keeps the file alive until PS_Run is back, whatever becomes of its entry on
    // the execution stack.
    PS_Ref_Item(file);
    PS_Push_Exec(env, file);
    PS_Run(env);
    PS_Release_Item(env, &file);
    return nullptr;
}

PS_Item *PS_Function_currentfile(PS_Environment *env)
{
    // Searched from the top down, so the innermost running file is found and procedures above it
    // are passed over.
    for (int32_t d = 1; d <= PS_Stack_Height(env->execStack); ++d) {
        PS_Item *entry = PS_Get_Exec(env, d);
        if (entry && entry->type == PS_TYPE_FILE) {
            if (!PS_Operand_Room(env, 1))
                return PS_Error(env, "stackoverflow");
            // The running item itself is pushed, not a copy: reading from it takes the bytes that
            // the interpreter would execute next.
            PS_Push_Operand(env, entry);
            return nullptr;
        }
    }
    return PS_Error(env, "stackunderflow");
}
