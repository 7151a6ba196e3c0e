// The projects' test seam. Included by tests and by the files that define
// these, never by other program code.
#pragma once

#include <cstddef>
#include <ctime>

namespace zel::projects {

// The moment archive names are stamped with; null: the clock.
void setArchiveTimeForTests(const std::tm *t);
// Forgets the default folders.
void resetDefaultFoldersForTests();
// The most folders one walk of a slot enters; 0 restores the default.
void setMostWalkFoldersForTests(size_t most);
// When the last save-by-name bar disappeared, in the bar's milliseconds.
void projectsaveSetDisappearedForTests(long long ms);

}  // namespace zel::projects
