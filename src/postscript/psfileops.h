#pragma once
// The file operators: file, closefile, deletefile, renamefile, read, write, readhexstring,
// writehexstring, readstring, writestring, readline, bytesavailable, flush, flushfile,
// resetfile, status, run and currentfile.
#include "psenv.h"

#define PS_FILE_OPERATORS(X)                                                                         \
    X(file) X(closefile) X(deletefile) X(renamefile) X(read) X(write) X(readhexstring)                \
    X(writehexstring) X(readstring) X(writestring) X(readline) X(bytesavailable) X(flush)              \
    X(flushfile) X(resetfile) X(status) X(run) X(currentfile)

#define PS_DECLARE_FILE_OPERATOR(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_FILE_OPERATORS(PS_DECLARE_FILE_OPERATOR)
#undef PS_DECLARE_FILE_OPERATOR
