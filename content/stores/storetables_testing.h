// The content stores' test seam: counts, resets and the categories' table
// as tests read it. Included by tests and by the files that define these,
// never by other program code.
#pragma once

#include <vector>

#include "zel/zel.h"

namespace zel::stores {

// Snippets: how many times the drag test has read a snippet file.
long snippetReadsForTests();
// Forgets the drag test's remembered answer.
void snippetForgetForTests();

// Prototypes: drops the table so a test can gather again.
void prototypeResetForTests();

// Object categories: drops the table and its structures; the collections
// of typed objects are dropped too (restored at the next class start).
void objdataResetForTests();
// The category names in the table's sorted order, and one record.
std::vector<t_symbol *> objdataCategoryNames();
t_object *objdataCategory(t_symbol *name);
// Runs the object collections' save at once.
void objectcollectionSaveForTests();
void objectcollectionResetForTests();

}  // namespace zel::stores
