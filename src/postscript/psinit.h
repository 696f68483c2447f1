#pragma once
// Start-up and reset of an interpreter environment, and running a file through the execution
// loop.
#include "psenv.h"

// PostScript text that every start-up runs with systemdict current, after the operators are
// defined: a library that registers operators above the core gives the names over them here
// (findfont over .findfont). None by default; the text is kept by address.
void PS_Set_Startup_Text(const char *text);
// True when the set-up file was found and run; a null set-up file is none, looked for nowhere.
bool PS_Init(PS_Environment **env, const char *setupFile, const char *setupDirectory);
void PS_Reset(PS_Environment **env);
// True when the file was found and run.
bool PS_Load_File(PS_Environment *env, const PS_String &name);
// The line PS_Load_File writes for a file it does not find.
void PS_Report_Missing_File(const PS_String &name);
PS_Item *PS_Run_Resource_File(PS_Environment *env, const PS_String &name);
void PS_Init_Std_Files(PS_Environment *env);
int PS_Toggle_Testmode(PS_Environment *env);

PS_Item *PS_Function_setoffset(PS_Environment *env);
PS_Item *PS_Function_setconditionhandler(PS_Environment *env);
PS_Item *PS_Function_dump(PS_Environment *env);
