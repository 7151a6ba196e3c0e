// The lessons' and reference pages' test seam. Included by tests and
// benchmarks and by the files that define these (lessonbrowser.cpp,
// classinfo_provider.cpp), never by other program code.
#pragma once

#include <vector>

#include "browser/learning/lesson.h"
#include "zel/zel.h"

namespace zel::learning {

// Folders every later harvest reads instead of the packages' (an empty list
// gives the packages back).
void lessonbrowser_setfolders(const std::vector<short> &folders);
// The sorted list of every harvested lesson.
const std::vector<t_lesson *> &lessonbrowser_lessons();

// Cached entries of the class-information provider and its set collections.
long classinfo_provider_cachecount(t_object *provider);
long classinfo_provider_collectioncount(t_object *provider);
// Puts an entry into the cache and a collection into a slot (nothing in the
// program fills them).
void classinfo_provider_fill(t_object *provider, t_symbol *classname, t_object *info, long slot, t_object *collection);

}  // namespace zel::learning
