#pragma once
// Diagnostic output on standard output: the item printer (an empty operation), the dumps of
// dictionaries, stacks, arrays, strings, paths, items and the environment, and the point
// statistics of captured Signets.
#include "pspath.h"

void PS_Print_Item(PS_Item *item, int width);
void PS_Dump_Dict(PS_Item *dict, int width);
void PS_Dump_Stack(PS_Item *stack, int width);
void PS_Dump_Array(PS_Item *array, int width);
void PS_Dump_String_Item(PS_Item *string);
void PS_Dump_String(const PS_String &text);
void PS_Dump_Char(char c, int &column);
void PS_Dump_Path(const PS_Subpath *path);
void PS_Dump_Item(PS_Item *item, int width);
void PS_Dump_Environment(PS_Environment *env);

void TGF_Contour_Statistics(const TGF_Contour *contour, int32_t &points, int32_t &corners, int32_t &curves,
                            int32_t &tangents);
void TGF_Tree_Statistics(const TGF_Contour *contours, bool outer, int32_t &count, int32_t &inner, int32_t &outers,
                         int32_t &points, int32_t &corners, int32_t &curves, int32_t &tangents);
void TGF_Signet_Statistics(const TGF_Signet *signet, int32_t &count, int32_t &inner, int32_t &outers,
                           int32_t &points, int32_t &corners, int32_t &curves, int32_t &tangents);
int PS_Print_Statistics(PS_Environment *env);
int PS_Memory_Report(bool flag);
