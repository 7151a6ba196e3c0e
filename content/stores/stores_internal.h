// Helpers shared by the content stores (collections, snippets, prototypes
// and the object categories), and their seams for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "zel/zel.h"

namespace zel::stores {

constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

// False (with one warning naming the caller) for a collection name that
// would reach outside its folder as a file name.
bool collectionNameIsSafe(t_symbol *name, const char *what);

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
