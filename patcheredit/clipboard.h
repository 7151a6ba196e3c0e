// The "clipboard" class (nobox) and its text tests. Main thread only.
#pragma once

#include <string>

namespace zel::patcheredit {

void clipboard_initclass();
// 1 for a JSON or compressed patcher fragment, 2 for copied attributes, else 0.
long clipboard_ishandlejson(const std::string &text);
// 1 for old-format patcher text, else 0.
long clipboard_ishandlebinbuf(const std::string &text);
// The data-type bits and the object count (cached against the change numbers).
long clipboardDatatypes();
long clipboardObjectcount();
// Forgets both cached answers (tests that change the clipboard behind the
// layer's back).
void clipboardResetCaches();
// How often the clipboard text was read (tests of the caches).
long clipboardTextReads();
// While set, no clipboard object can be made (tests of that failure).
void clipboardRefuseInstances(bool refuse);

}  // namespace zel::patcheredit
