#pragma once
// File items: the whole file read into memory and unpacked from DOS EPS, PFB or POST segments,
// the character source of executed files, eexec decryption and the file-name handling.
#include "psenv.h"

// The input stream over the collected data bytes.
struct PS_Input_Stream {
    uint8_t *data;
    int32_t size;
    int32_t position;
    uint8_t good;
};

struct PS_File_Record {
    PS_String fileName;
    PS_String access;
    PS_String spare;
    PS_String savedFileName;
    int32_t byteCount;
    uint8_t eexecActive;
    uint8_t eexecBinary;
    uint16_t eexecKey;
    PS_Input_Stream *stream;
    // An stdio stream when set; no function of the interpreter sets one.
    void *output;
};

PS_Item *PS_Create_File_Item(PS_Environment *env, PS_Item *name, PS_Item *access, PS_Item **file);
// The same for the file at path exactly as given (none: the name merged with the current file
// name), so that the file opened is the one a search found.
PS_Item *PS_Open_File_Item(PS_Environment *env, const PS_String *path, PS_Item *name, PS_Item *access,
                           PS_Item **file);
// Reads the file into a new stream and sets the record's byte count; none when it cannot be read.
PS_Input_Stream *PS_Open_Input(PS_Environment *env, const PS_String &path, PS_Item *file);
// The same over bytes already in memory (what a file of those bytes would deliver).
PS_Input_Stream *PS_Open_Input_Bytes(PS_Environment *env, const uint8_t *bytes, int64_t size);
void PS_Free_Input(PS_Environment *env, PS_Input_Stream **stream);
PS_Item *PS_Close_File(PS_Environment *env, PS_Item *file);
char PS_File_Get_Char(PS_Environment *env, PS_Item *file);
// The character a clear byte of a file stands for: tab a blank, other controls a line end.
inline char PS_File_Char_Of(uint8_t b)
{
    if ((b >= 32 && b <= 126) || b >= 129)
        return char(b);
    return b == 9 ? ' ' : char(13);
}
// PS_File_Get_Char of the file whose record is r, a clear byte inside the stream taken at once:
// the readers of lines and strings take every byte of a file through it.
inline char PS_File_Next_Char(PS_Environment *env, PS_Item *file, PS_File_Record *r)
{
    PS_Input_Stream *s = r ? r->stream : nullptr;
    if (s && !r->eexecActive && s->good && s->position < s->size)
        return PS_File_Char_Of(s->data[s->position++]);
    return PS_File_Get_Char(env, file);
}
bool PS_File_Read_Byte(PS_Environment *env, PS_Item *file, uint8_t &byte);
void PS_Start_Eexec(PS_Environment *env, PS_Item *file);
// Frees a file item's record and gives the environment back the file name it had before.
void PS_Free_File_Record(PS_Environment *env, PS_File_Record **record);
// Every token of a running file asks it: inline.
inline PS_File_Record *PS_File_Of(PS_Item *file)
{
    return file && file->type == PS_TYPE_FILE ? static_cast<PS_File_Record *>(file->value.pointer) : nullptr;
}

bool PS_Split_Path(const PS_String &path, PS_String &directory, PS_String &name, PS_String &extension);
bool PS_Merge_Path(PS_String &result, const PS_String &name, const PS_String &defaults);
bool PS_Build_Path(PS_String &result, const PS_String &name, const PS_String &first, const PS_String &second,
                   int32_t flags);
// True when the merged path names a regular file that opens for reading; out holds it either way.
bool PS_Find_File(PS_String &out, const PS_String &name, const PS_String &defaults);
// A PostScript program cannot delete or rename the user's files: nothing is touched and the
// answer is false, which the operators report as ioerror.
bool PS_Delete_File(const PS_String &path, const PS_String &defaults);
bool PS_Rename_File(const PS_String &oldPath, const PS_String &newName);
