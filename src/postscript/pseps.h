#pragma once
// The EPS conversion: a fresh interpreter runs the file with stroke, fill and eofill captured,
// and the painted contours come back as outline points with metrics and bounding box.
#include "psenv.h"

// The program-wide environment that every conversion replaces.
extern PS_Environment *PS_Program_Environment;

// 0 success; 1 the outline exceeds the point or contour limits; 3 the run took more steps, time or
// memory than the budget (an endless loop, a procedure calling itself); 4 a painted coordinate
// is not a finite number; 17 no work buffer, or more points than the capacity.
int PS_Convert_EPS(const char *fileName, float *header, int16_t *types, float *x, float *y, int32_t capacity);
void PS_EPS_Init_Header(float *header);
void PS_EPS_Run_File(const char *fileName);
int PS_EPS_Collect_Points(float *header, int16_t *types, float *x, float *y);
int PS_EPS_Add_Contour_Tree(const TGF_Contour *level, float *header, int16_t *types, float *x, float *y);
int PS_EPS_Add_Contour(const TGF_Contour *contour, float *header, int16_t *types, float *x, float *y);

// The errors of the last conversion's program that no stopped context caught: how many, and the
// first one's name and offending command (empty when the operand it left was no name).
struct PS_EPS_Error_Report {
    int count;
    char name[32];
    char command[64];
};
void PS_EPS_Last_Errors(PS_EPS_Error_Report *report);

// Steps a conversion may take before every run is ended (10^8 unless set; 0 restores it).
void PS_EPS_Set_Step_Budget(int64_t steps);
// Seconds of processor time a conversion's run may take (5 unless set; 0 restores it).
void PS_EPS_Set_Time_Budget(double seconds);
// Frees the program-wide environment, breaking the cycles its dictionaries hold, and the
// conversion's work buffers.
void PS_EPS_Free_Environment();
// How many environments conversions have started afresh; one that reuses the kept start-up adds none.
int PS_EPS_Startups();
void PS_Release_Environment(PS_Environment **env);

constexpr int32_t PS_EPS_MAX_POINTS = 30000;
constexpr int32_t PS_EPS_MAX_CONTOURS = 5000;
constexpr int PS_EPS_BUDGET_SPENT = 3;
constexpr int PS_EPS_NOT_A_NUMBER = 4;
// Bytes of interpreter memory in use past which a conversion's run ends.
constexpr int64_t PS_EPS_MAX_HEAP_BYTES = int64_t(512) << 20;
