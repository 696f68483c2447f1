#pragma once
// The host's file system as the interpreter's file operators and font loading reach it: the
// existence test over the name search of psfile.h, deletion and renaming that touch nothing, and
// a few utilities that no operator reaches (name patterns, a new folder, a program run without a
// shell, a file copy, the current folder's text).
#include "psfile.h"

// True when the name, completed from the default ("abc" with ".PS" is abc.PS in the working
// folder), names a file that opens for reading; path receives the completed name either way.
inline bool PS_File_Exists(PS_String &path, const PS_String &name, const PS_String &defaults)
{
    return PS_Find_File(path, name, defaults);
}
// Nothing is deleted or renamed: both answer false, which the operators report as ioerror.
inline bool PS_File_Delete(const PS_String &path) { return PS_Delete_File(path, PS_String("")); }
inline bool PS_File_Rename(const PS_String &oldPath, const PS_String &newName)
{
    return PS_Rename_File(oldPath, newName);
}

// "%" matches any one character, "*" any run (also none), every other character itself; the
// pattern must cover the whole name.
bool PS_Name_Matches(const PS_String &name, const PS_String &pattern);
bool PS_Make_Directory(const PS_String &path);
// Runs argv[0] with the arguments argv[1..] (null-terminated) as a process of its own, no shell
// in between, and waits for its end; true when it ran to its end.
bool PS_Run_Program(const char *const *argv);
// Copies in chunks of 1024 bytes; true when every byte was written.
bool PS_Copy_File(const PS_String &source, const PS_String &target);
// The empty text stands for the current folder.
bool PS_Current_Directory_Text(PS_String &text);
