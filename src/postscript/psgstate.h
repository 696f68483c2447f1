#pragma once
// The graphics state operators: gsave, grestore, initgraphics and the set and current operators
// of line, colour, screen and transfer parameters. Nothing is rendered: values are stored,
// checked and handed back.
#include "pspath.h"

#define PS_GSTATE_OPERATORS(X)                                                                       \
    X(gsave) X(grestore) X(grestoreall) X(initgraphics) X(setlinewidth) X(currentlinewidth)           \
    X(setlinecap) X(currentlinecap) X(setlinejoin) X(currentlinejoin) X(setmiterlimit)                \
    X(currentmiterlimit) X(setdash) X(currentdash) X(setflat) X(currentflat) X(setgray) X(currentgray) \
    X(sethsbcolor) X(currenthsbcolor) X(setrgbcolor) X(currentrgbcolor) X(setscreen) X(currentscreen) \
    X(settransfer) X(currenttransfer) X(setblackgeneration) X(currentblackgeneration) X(setcmykcolor)  \
    X(currentcmykcolor) X(setcolorscreen) X(currentcolorscreen) X(setcolortransfer)                   \
    X(currentcolortransfer) X(setundercolorremoval) X(currentundercolorremoval)

#define PS_DECLARE_OPERATOR(name) PS_Item *PS_Function_##name(PS_Environment *env);
PS_GSTATE_OPERATORS(PS_DECLARE_OPERATOR)
