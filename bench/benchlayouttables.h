/*
 * Building a Tables looks up five tables by tag in the open font and gives each one found to its
 * decoder; the destructor releases the results, so a Tables has to outlive every use of its
 * pointers.
 */
#pragma once
// The tables the feature-file export writes, decoded from the open font as
// the export command decodes them, and released together.
#include "qzovffotfmainnode.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

struct Tables {
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr, *gsub = nullptr;
    NameTable *name = nullptr;
    explicit Tables(QZOVffOTFMainNode *font)
    {
        SfntTableEntry *e = nullptr;
        // Each call shares e, so a table's decoder must run before the next lookup; a table not
        // found leaves its member null.
        auto has = [&](const char *tag) { return font->findTable(SfntStringToTag(tag), &e) == 0 && e; };
        if (has("BASE"))
            SfntExtIntBaseHeader(e->data, e->length, &base);
        if (has("GDEF"))
            SfntExtIntGdefTables(e->data, e->length, &gdef);
        if (has("GPOS"))
            SfntExtIntGpos(e->data, e->length, &gpos);
        if (has("GSUB"))
            SfntExtIntGsub(e->data, e->length, &gsub);
        if (has("name"))
            SfntExtIntName(e->data, e->length, &name);
    }
    ~Tables()
    {
        SfntFreeBaseRecord(&base);
        SfntFreeGdefClassDefs(&gdef);
        freeGposTable(&gpos);
        freeGsubTable(&gsub);
        SfntFreeName(&name);
    }
    // A copy would release the same records twice.
    Tables(const Tables &) = delete;
    Tables &operator=(const Tables &) = delete;
};
