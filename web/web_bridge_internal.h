// What the two halves of the program's side of the bridge share: sending to
// the page, the registered dictionaries, and page values to the box's outlet.
#pragma once

#include <cstdint>

#include "web/common/BridgeValue.h"
#include "zel/zel.h"

class ZelCefClient;

namespace zel::web {

// Sends to the page of the view when the arguments fit the message's row.
void sendToPage(void *view, const char *name, const BridgeList &args);
// "zel_v8_callback": the id, the remove flag, then the values.
void sendCallback(void *view, int32_t id, bool remove, const BridgeList &values);
// The content of the dictionary registered under the name (empty when none,
// and *found false).
BridgeValue registeredDictionaryContent(t_symbol *name, bool *found);
// Replaces the whole content of the registered dictionary; false when none
// is registered under the name. *newContent (may be null): what it holds now.
bool replaceRegisteredDictionary(t_symbol *name, const BridgeDictionary &content, BridgeValue *newContent);
// The values as atoms to the box's "v8_outlet"; dictionaries and arrays as
// named references when asked, released once the call has returned.
void outletToBox(ZelCefClient *client, const BridgeList &values, bool namedReferences);

}  // namespace zel::web
