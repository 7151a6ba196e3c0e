// Page values (JavaScriptCore's JSCValue) to bridge values and back, inside
// a page's context: in the web extension, and in tests over a JSCContext of
// their own. No kernel calls.
#pragma once

#include "web/common/BridgeValue.h"

typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;

namespace zel::web {

// A page value is outside input: nesting deeper than this many levels, and
// an object met again inside itself, become null.
constexpr int kMaxPageValueDepth = 64;

// Parts of a page value cut while converting it (too deep or cyclic); the
// caller warns once when it is not zero.
struct PageValueCuts {
  int count = 0;
};

// A boolean is a bool; a number that is integral and within the 32-bit
// range an int, any other number a double (so an unsigned value above
// the int range arrives as a double); a string a string; an array a list
// in index order; a date, a typed array or an array buffer null; any other
// object a dictionary of its keys; null, undefined and the rest null.
BridgeValue CefV8ValueToCefValue(JSCValue *value, PageValueCuts *cuts = nullptr);

// Bool, int, double and string to the same kinds; a dictionary to a plain
// object; a list to an array of the same length; null, invalid and binary
// to null. A new reference the caller unrefs.
JSCValue *CefValueToCefV8Value(JSCContext *context, const BridgeValue &value);

}  // namespace zel::web
