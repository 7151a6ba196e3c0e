// How the patcher library's boxes reach the class of their text field
// ("textfield" in "nobox"), which the tools layer above them registers. The
// tools layer hands its class registration over when the library loads, so
// a box made before the ordered start-up (a test, a plug-in's init) still
// gets its field. Never included by plug-ins.
#pragma once

namespace zel::patcher {

using ClassInit = void (*)();

// The registration boxes run before they make a field; the last one set wins.
void setTextfieldClassInit(ClassInit init);
// Runs it (again is harmless). Before one is set it does nothing, and boxes
// then make no field.
void initTextfieldClass();

}  // namespace zel::patcher
