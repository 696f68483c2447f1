#pragma once
// The path queries and clipping operators: flattenpath, reversepath, strokepath, charpath,
// clippath, pathbbox, pathforall, initclip, clip and eoclip. Nothing is rendered or clipped:
// the clip path is only kept, so that clippath can give it back.
#include "psenv.h"

#define PS_PATH_QUERY_OPERATORS(X)                                                                   \
    X(flattenpath) X(reversepath) X(strokepath) X(charpath) X(clippath) X(pathbbox) X(pathforall)     \
    X(initclip) X(clip) X(eoclip)

#define PS_DECLARE_PATH_QUERY_OPERATOR(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_PATH_QUERY_OPERATORS(PS_DECLARE_PATH_QUERY_OPERATOR)
#undef PS_DECLARE_PATH_QUERY_OPERATOR
