#pragma once
// Reading a record's contours through its contour table, and the questions
// asked of single points: which contour holds them, their neighbours along
// it, the directions in and out. Contours are numbered from 0 here.
#include "rwbcharacter.h"

int16_t *rwb_contour_entry(const RwbCharacter *rec, int k, int *first, int *count);
int rwb_get_contour_count(const RwbCharacter *rec);
int16_t *rwb_contour_access(RwbCharacter *rec, int k, int write, short *sense, short *nesting, short *reserved,
                            unsigned short *points, int *first);
int rwb_get_contour_range(const RwbCharacter *rec, int k, int *first, int *last, int *closed);
int rwb_contour_of_point(const RwbCharacter *rec, int n);
int rwb_contour_inside(const RwbCharacter *rec, int a, int b);
int rwb_contour_bbox(const RwbCharacter *rec, int k, float *xmin, float *xmax, float *ymin, float *ymax);
int rwb_point_neighbours(RwbCharacter *rec, int n, int *prev, int *next);
int rwb_point_tangents(RwbCharacter *rec, int n, float *in_x, float *in_y, float *out_x, float *out_y);
