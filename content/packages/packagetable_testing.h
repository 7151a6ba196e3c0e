// The packages' test seam. Included by tests and by the files that define
// these, never by other program code.
#pragma once

namespace zel::packages {

// The roots in place of the program's own folders (0 for none).
void setRootsForTests(short factory, short application, short install);
// Forgets the table, the roots and the extras.
void resetForTests();
// While on, the packages are not gathered at start-up, as in safe mode.
void setUnitTestMode(bool on);
void resetExtrasForTests();

}  // namespace zel::packages
