#pragma once
// An outline as it would be in a target format on a coarser grid of g units
// per body: converted where the formats differ, every coordinate on the
// grid. Each entry takes (record, grid, reserved, eps) and returns the
// converter's status.
#include "rwbcharacter.h"

// Every coordinate to the nearest multiple of unit / g (halves away from
// zero); nothing for g = 0. Returns 0.
int rwb_round_to_grid(RwbCharacter *rec, int grid);
int rwb_zrtobe_grid(RwbCharacter *rec, int grid, int reserved, float eps);
int rwb_zrtoqq_grid(RwbCharacter *rec, int grid, int reserved, float eps);
int rwb_grid_be(RwbCharacter *rec, int grid, int reserved = 0, float eps = 0);
int rwb_grid_betoqq(RwbCharacter *rec, int grid, int reserved = 0, float eps = 0);
int rwb_grid_qq(RwbCharacter *rec, int grid, int reserved = 0, float eps = 0);
int rwb_grid_qqtobe(RwbCharacter *rec, int grid, int reserved = 0, float eps = 0);
