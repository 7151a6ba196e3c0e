// The URL request class "jurl" and the header table it hands receivers;
// registered together with "ipcwrapper" by jipcwrapper_initclass.
#pragma once

#include <juce_core/juce_core.h>

#include "zel/zel_types.h"

struct _hashtab;

namespace zel::platform::jurl {

// Registers "jurl" in the "nobox" name space once.
void initclass();

}  // namespace zel::platform::jurl

// A new hashtab of symbol to symbol, one entry per name and value of the
// pairs (null when memory runs out); the caller frees it with object_free.
// It takes a toolkit type, so it lives here rather than with the kernel's
// hash tables, which know nothing of the toolkit.
struct _hashtab *hashtab_fromstringpair(const juce::StringPairArray &pairs);
