/*
 * Looks up BASE, GDEF, GPOS, GSUB and name in the given font and decodes each one it finds. A
 * table that is absent leaves its pointer null, and a decoder's non-zero result fails the running
 * test without stopping it. The destructor hands all five pointers to their release functions, so
 * copying is deleted to keep a single owner.
 */
#pragma once
// The layout, BASE and name records of one font of an open file, decoded
// from its tables as they stand and released together.
#include "qzovffotfmainnode.h"

#include "layoutdecode.h"
#include "layoutrelease.h"
#include "sfntbase.h"
#include "sfntfile.h"
#include "sfntgdef.h"
#include "sfntname.h"
#include "sfntnum.h"

#include <gtest/gtest.h>

struct FontTables {
    BaseTables *base = nullptr;
    GdefTables *gdef = nullptr;
    LayoutTable *gpos = nullptr;
    LayoutTable *gsub = nullptr;
    NameTable *name = nullptr;
    explicit FontTables(QZOVffOTFMainNode *font)
    {
        // Shared by the steps below: has() fills it, and the decode right after reads the entry
        // just found.
        SfntTableEntry *e = nullptr;
        auto has = [&](const char *tag) { return font->findTable(SfntStringToTag(tag), &e) == 0 && e; };
        if (has("BASE"))
            EXPECT_EQ(SfntExtIntBaseHeader(e->data, e->length, &base), 0);
        if (has("GDEF"))
            EXPECT_EQ(SfntExtIntGdefTables(e->data, e->length, &gdef), 0);
        if (has("GPOS"))
            EXPECT_EQ(SfntExtIntGpos(e->data, e->length, &gpos), 0);
        if (has("GSUB"))
            EXPECT_EQ(SfntExtIntGsub(e->data, e->length, &gsub), 0);
        if (has("name"))
            EXPECT_EQ(SfntExtIntName(e->data, e->length, &name), 0);
    }
    ~FontTables()
    {
        SfntFreeBaseRecord(&base);
        SfntFreeGdefClassDefs(&gdef);
        freeGposTable(&gpos);
        freeGsubTable(&gsub);
        SfntFreeName(&name);
    }
    FontTables(const FontTables &) = delete;
    FontTables &operator=(const FontTables &) = delete;
};
