#pragma once
// File access of a drawing being imported: an EPS file is a program, and one from a stranger
// must not read or change the user's files. While a drawing is confined, files open for
// reading only when they are the drawing itself, "PS_SETUP.PS", or lie in the drawing's own
// folder and are named there by a relative path without ".."; nothing is written, deleted
// or renamed. Each refused path is reported once per conversion. Every answer comes from the
// path alone (its folder, "..", links resolved), before the file is opened, so that a file
// outside is never opened at all.
#include "psstring.h"

struct PS_Environment;

// Confines env's file access to the drawing at path; a null path lifts the confinement.
void PS_Confine_Files(const PS_Environment *env, const char *drawing);
bool PS_Files_Confined(const PS_Environment *env);
// Whether env may read the file at path (found or not) for the name the program gave; a refusal
// prints its "[WARNING] " line the first time for that path. A file in the folder that does not
// exist is allowed: the caller finds it missing.
bool PS_File_Read_Allowed(const PS_Environment *env, const PS_String &name, const PS_String &path);
// A write, deletion or renaming of name: refused (and reported once) while confined.
bool PS_File_Change_Allowed(const PS_Environment *env, const PS_String &name);
// Whether the font search may look for the font file at path: while confined, only a file of the
// working folder with the extension ".XDPS$OUTLINE", which may then be read for the rest of the
// conversion; any other path is refused (and reported once).
bool PS_Allow_Font_File(const PS_Environment *env, const PS_String &path);
