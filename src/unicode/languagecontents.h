#pragma once
// The rows of the language table: every script's languages and character
// sets with their characters, and the scripts' importance.
#include "languagetable.h"

// Adds every entry with its characters and sets the importance of the
// scripts; 0, or 1 when memory ran out. Bad rows are reported and skipped.
int LanguageContentsAppend(LanguageTable *table);

// The number of entries the rows make.
int LanguageContentsEntryCount();
