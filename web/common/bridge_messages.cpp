/*
 * Holds the table of bridge messages and checks what arrives against it. A sender packs its
 * argument list into a tuple of boxed values; on receipt DecodeBridgeMessage finds the row by
 * name, compares the direction, unpacks the tuple and tests the arguments against the row. The
 * first step that does not hold ends the decoding. The table is constant, so the functions share
 * no changing state.
 */
#include "web/common/bridge_messages.h"

#include <glib.h>

#include <cstring>
#include <vector>

namespace zel::web {

using A = BridgeArg;
constexpr BridgeDirection kUp = BridgeDirection::ToBrowser;
constexpr BridgeDirection kDown = BridgeDirection::ToRenderer;

// The counts are what the receiving side accepts: where it needs "at least"
// so many arguments the row has no upper limit.
const BridgeMessageRow kBridgeMessages[] = {
    {msg::kSendQueryToBrowser, kUp, 3, 3, 3, {A::Int, A::String, A::Any}},
    {msg::kGetDictCall, kUp, 2, kAnyCount, 2, {A::Int, A::String}},
    {msg::kSetDictCall, kUp, 2, kAnyCount, 1, {A::String}},
    {msg::kOutletCall, kUp, 1, kAnyCount, 0, {}},
    {msg::kBindInletCall, kUp, 2, kAnyCount, 2, {A::Int, A::String}},
    {msg::kGetZelVersionCall, kUp, 1, kAnyCount, 1, {A::Int}},
    {msg::kGetDraggedFilesCall, kUp, 1, 1, 1, {A::Int}},
    {msg::kGetDroppedFilesCall, kUp, 1, 1, 1, {A::Int}},
    {msg::kOpenFileDialogCall, kUp, 1, kAnyCount, 1, {A::Int}},
    {msg::kOpenFolderDialogCall, kUp, 1, kAnyCount, 1, {A::Int}},
    {msg::kSendCall, kUp, 1, kAnyCount, 1, {A::String}},
    {msg::kGetThemeCall, kUp, 1, 1, 1, {A::Int}},
    // No arguments clears the theme listener.
    {msg::kOnThemeChangeCall, kUp, 0, kAnyCount, 1, {A::Int}},
    {msg::kV8MessageReturnValue, kUp, 2, kAnyCount, 1, {A::Int}},
    {msg::kSendQueryToRenderer, kDown, 3, 3, 2, {A::Int, A::Bool}},
    {msg::kV8Callback, kDown, 2, kAnyCount, 2, {A::Int, A::Bool}},
    {msg::kRemoveV8Callback, kDown, 1, kAnyCount, 1, {A::Int}},
    {msg::kOnAnything, kDown, 1, kAnyCount, 1, {A::String}},
    {msg::kV8Message, kDown, 2, kAnyCount, 2, {A::Int, A::String}},
    {nullptr, kUp, 0, 0, 0, {}},
};

namespace {

// Kinds match strictly: a Double does not pass for Int, nor a null for any typed kind. Any takes
// null too and refuses just invalid values, which is also what an unrecognised GVariant type turns
// into.
bool kindFits(BridgeArg kind, const BridgeValue &v) {
  switch (kind) {
    case A::Int:
      return v.type() == BridgeType::Int;
    case A::Bool:
      return v.type() == BridgeType::Bool;
    case A::String:
      return v.type() == BridgeType::String;
    case A::Dictionary:
      return v.type() == BridgeType::Dictionary;
    case A::Any:
      return v.isValid();
  }
  return false;
}

}  // namespace

const BridgeMessageRow *FindBridgeMessage(const std::string &name) {
  // The row with the null name is what ends this loop, so new rows belong before it.
  for (const BridgeMessageRow *row = kBridgeMessages; row->name; ++row)
    if (name == row->name) return row;
  return nullptr;
}

// Looks at top-level arguments, not at values nested inside them. typedCount must stay within the
// three slots of args.
bool BridgeMessageFits(const BridgeMessageRow &row, const BridgeList &args) {
  const size_t n = args.size();
  if (n < static_cast<size_t>(row.minCount)) return false;
  if (row.maxCount != kAnyCount && n > static_cast<size_t>(row.maxCount)) return false;
  for (size_t i = 0; i < n; ++i) {
    // Typed slots beyond minCount are optional, but checked when present. The theme change row has
    // minCount 0 and one typed Int: no arguments fit, (5) and (5, "x") fit, ("x") does not.
    const BridgeArg kind = i < static_cast<size_t>(row.typedCount) ? row.args[i] : A::Any;
    if (!kindFits(kind, args.get(i))) return false;
  }
  return true;
}

GVariant *BridgeMessageArgumentsToGVariant(const BridgeList &args) {
  const auto &items = args.items();
  std::vector<GVariant *> children(items.size());
  // Boxing gives every argument the same outer type, so an Int and a String travel as "(vv)". The
  // tuple takes over the floating children.
  for (size_t i = 0; i < items.size(); ++i) children[i] = g_variant_new_variant(BridgeValueToGVariant(items[i]));
  return g_variant_new_tuple(children.data(), children.size());
}

// An empty list and null mean different things to the caller: no arguments against a malformed
// message. The parameters are borrowed.
std::shared_ptr<BridgeList> BridgeMessageArgumentsFromGVariant(GVariant *parameters) {
  auto list = BridgeList::create();
  if (!parameters) return list;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE_TUPLE)) return nullptr;
  const gsize n = g_variant_n_children(parameters);
  for (gsize i = 0; i < n; ++i) {
    GVariant *child = g_variant_get_child_value(parameters, i);
    const bool boxed = g_variant_is_of_type(child, G_VARIANT_TYPE_VARIANT);
    if (boxed) {
      GVariant *inner = g_variant_get_variant(child);
      list->append(BridgeValueFromGVariant(inner));
      g_variant_unref(inner);
    }
    // Released before the early return, so that a child that is not boxed, as the first one in
    // "(iv)", does not leak.
    g_variant_unref(child);
    if (!boxed) return nullptr;
  }
  return list;
}

BridgeMessage DecodeBridgeMessage(const char *name, GVariant *parameters, BridgeDirection direction,
                                  std::string *error) {
  // Writes the reason on failure alone; after a success *error keeps its old content, so callers
  // test the row.
  auto fail = [&](const char *why) {
    if (error) *error = why;
    return BridgeMessage();
  };
  // Has to come first: the lookup builds a std::string from name, which a null pointer does not
  // allow.
  if (!name) return fail("no name");
  const BridgeMessageRow *row = FindBridgeMessage(name);
  if (!row) return fail("unknown message");
  if (row->direction != direction) return fail("message of the other direction");
  std::shared_ptr<BridgeList> args = BridgeMessageArgumentsFromGVariant(parameters);
  if (!args) return fail("parameters are not a tuple of variants");
  if (!BridgeMessageFits(*row, *args)) return fail("arguments do not fit the message");
  BridgeMessage m;
  m.row = row;
  m.args = std::move(args);
  return m;
}

}  // namespace zel::web
