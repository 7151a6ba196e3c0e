/*
 * Copies values recursively between a JavaScriptCore context and bridge values. On the way in,
 * convert sorts a value by kind, recurses through arrays and objects, and carries the chain of
 * enclosing objects plus an optional counter of cut parts. On the way out, toPage builds fresh
 * page objects in the given context, with the recursion depth as its one limit. Wrappers fetched
 * or made during the walk are unreferenced as soon as their content has been copied or attached,
 * so the caller is left holding just the result.
 */
#include "web/common/page_values.h"

#include <jsc/jsc.h>

#include <climits>
#include <cmath>
#include <vector>

namespace zel::web {
namespace {

constexpr const char *kDateTestKey = "zel-date-test";

// instanceof Date, through a function of the context made once.
bool isDate(JSCValue *value) {
  JSCContext *context = jsc_value_get_context(value);
  // The test function hangs on the context object itself, so it is evaluated once per context and
  // released with it. If it cannot be made, the value counts as no date and the next call tries
  // again.
  auto *test = static_cast<JSCValue *>(g_object_get_data(G_OBJECT(context), kDateTestKey));
  if (!test) {
    test = jsc_context_evaluate(context, "(function (v) { return v instanceof Date; })", -1);
    if (!test || !jsc_value_is_function(test)) {
      if (test) g_object_unref(test);
      return false;
    }
    g_object_set_data_full(G_OBJECT(context), kDateTestKey, test, g_object_unref);
  }
  JSCValue *answer = jsc_value_function_call(test, JSC_TYPE_VALUE, value, G_TYPE_NONE);
  const bool date = answer && jsc_value_to_boolean(answer);
  if (answer) g_object_unref(answer);
  return date;
}

BridgeValue convert(JSCValue *value, int depth, std::vector<JSCValue *> &path, PageValueCuts *cuts) {
  if (!value) return BridgeValue::null();
  if (jsc_value_is_boolean(value)) return BridgeValue::boolean(jsc_value_to_boolean(value));
  if (jsc_value_is_number(value)) {
    const double d = jsc_value_to_double(value);
    // 5.0 becomes the int 5, while 2147483648 and 0.5 stay doubles. Negative zero stays a double
    // too, since an int would lose its sign; the finite test comes first because trunc(infinity)
    // equals infinity.
    if (std::isfinite(d) && std::trunc(d) == d && d >= INT32_MIN && d <= INT32_MAX && !(d == 0 && std::signbit(d)))
      return BridgeValue::integer(static_cast<int32_t>(d));
    return BridgeValue::real(d);
  }
  if (jsc_value_is_string(value)) {
    gchar *s = jsc_value_to_string(value);
    BridgeValue v = BridgeValue::string(s ? s : "");
    g_free(s);
    return v;
  }
  const bool array = jsc_value_is_array(value);
  if (!array && !jsc_value_is_object(value)) return BridgeValue::null();
  if (jsc_value_is_typed_array(value) || jsc_value_is_array_buffer(value) || (!array && isDate(value)))
    return BridgeValue::null();
  // The context hands out one wrapper per page object, so a pointer met
  // again on the way down is the object inside itself.
  bool cyclic = false;
  // The path holds just the enclosing objects, so one object referenced by two siblings is
  // converted twice rather than cut.
  for (JSCValue *p : path)
    if (p == value) cyclic = true;
  // The outermost value has depth 0, so containers at depths 0 to 63 are converted and one at 64
  // becomes null. Plain values have returned above and pass at depth 64.
  if (cyclic || depth >= kMaxPageValueDepth) {
    if (cuts) ++cuts->count;
    return BridgeValue::null();
  }
  path.push_back(value);
  BridgeValue result;
  if (array) {
    auto list = BridgeList::create();
    JSCValue *length = jsc_value_object_get_property(value, "length");
    const double n = length ? jsc_value_to_double(length) : 0;
    if (length) g_object_unref(length);
    // A missing, NaN, zero or negative length gives an empty list.
    const guint count = n > 0 && n <= UINT_MAX ? static_cast<guint>(n) : 0;
    for (guint i = 0; i < count; ++i) {
      JSCValue *item = jsc_value_object_get_property_at_index(value, i);
      list->append(convert(item, depth + 1, path, cuts));
      if (item) g_object_unref(item);
    }
    result = BridgeValue::list(list);
  } else {
    auto dict = BridgeDictionary::create();
    gchar **keys = jsc_value_object_enumerate_properties(value);
    for (gchar **k = keys; k && *k; ++k) {
      JSCValue *item = jsc_value_object_get_property(value, *k);
      dict->set(*k, convert(item, depth + 1, path, cuts));
      if (item) g_object_unref(item);
    }
    g_strfreev(keys);
    result = BridgeValue::dictionary(dict);
  }
  // Leaving the object takes it off the path; otherwise a later sibling reference to it would be
  // taken for a cycle.
  path.pop_back();
  return result;
}

JSCValue *toPage(JSCContext *context, const BridgeValue &v, int depth) {
  // A container at depth 64 is still built, with its items at depth 65 becoming null.
  if (depth > kMaxPageValueDepth) return jsc_value_new_null(context);
  switch (v.type()) {
    case BridgeType::Bool:
      return jsc_value_new_boolean(context, v.getBool());
    case BridgeType::Int:
      return jsc_value_new_number(context, v.getInt());
    case BridgeType::Double:
      return jsc_value_new_number(context, v.getDouble());
    case BridgeType::String:
      return jsc_value_new_string(context, v.getString().c_str());
    case BridgeType::Dictionary: {
      JSCValue *object = jsc_value_new_object(context, nullptr, nullptr);
      for (const auto &e : v.getDictionary()->entries()) {
        JSCValue *item = toPage(context, e.second, depth + 1);
        jsc_value_object_set_property(object, e.first.c_str(), item);
        // The container holds its own reference to the item, so the one from toPage is dropped
        // here.
        g_object_unref(item);
      }
      return object;
    }
    case BridgeType::List: {
      JSCValue *array = jsc_value_new_array(context, G_TYPE_NONE);
      const auto &items = v.getList()->items();
      for (size_t i = 0; i < items.size(); ++i) {
        JSCValue *item = toPage(context, items[i], depth + 1);
        jsc_value_object_set_property_at_index(array, static_cast<guint>(i), item);
        g_object_unref(item);
      }
      return array;
    }
    case BridgeType::Invalid:
    case BridgeType::Null:
    case BridgeType::Binary:
      return jsc_value_new_null(context);
  }
  return jsc_value_new_null(context);
}

}  // namespace

BridgeValue CefV8ValueToCefValue(JSCValue *value, PageValueCuts *cuts) {
  std::vector<JSCValue *> path;
  return convert(value, 0, path, cuts);
}

JSCValue *CefValueToCefV8Value(JSCContext *context, const BridgeValue &value) {
  if (!context) return nullptr;
  return toPage(context, value, 0);
}

}  // namespace zel::web
