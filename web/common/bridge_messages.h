// The one table of the bridge's messages between the program and the page
// side in its web processes: each message's name, its direction and its
// argument layout. Both sides check every message they read against its row
// before they use a single argument, and build the arguments they send in
// the same GVariant form, so a row cannot drift between them.
//
// A message is a WebKitUserMessage: the name below and, as parameters, a
// GVariant tuple with one "v" per argument holding that argument's bridge
// value (BridgeValueToGVariant); no parameters at all is an empty list.
//
// Ids: query ids and callback ids are taken from two counters of each web
// process, both starting at 0 in every new web process. The program side
// keeps the callback ids of inlet bindings and of the theme listener after
// the page that made them, so it drops them when its main frame starts a
// new load; a page of a new process would otherwise hear answers meant for
// an older page under the same ids.
#pragma once

#include "web/common/BridgeValue.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zel::web {

enum class BridgeDirection { ToBrowser, ToRenderer };

// What one argument slot accepts.
enum class BridgeArg { Int, Bool, String, Dictionary, Any };

// A row: the leading arguments have the kinds in args (the first typedCount
// of them); every message has at least minCount arguments and at most
// maxCount (kAnyCount: no limit), any further ones being values.
struct BridgeMessageRow {
  const char *name;
  BridgeDirection direction;
  int minCount;
  int maxCount;
  int typedCount;
  BridgeArg args[3];
};

constexpr int kAnyCount = -1;

// The rows, ended by one whose name is null.
extern const BridgeMessageRow kBridgeMessages[];

// Names, so that a sender cannot misspell one.
namespace msg {
constexpr const char *kSendQueryToBrowser = "sendQueryToBrowser";
constexpr const char *kSendQueryToRenderer = "sendQueryToRenderer";
constexpr const char *kGetDictCall = "zel_getDict_call";
constexpr const char *kSetDictCall = "zel_setDict_call";
constexpr const char *kOutletCall = "zel_outlet_call";
constexpr const char *kBindInletCall = "zel_bindInlet_call";
constexpr const char *kGetZelVersionCall = "zel_getZelVersion_call";
constexpr const char *kGetDraggedFilesCall = "zel_getDraggedFiles_call";
constexpr const char *kGetDroppedFilesCall = "zel_getDroppedFiles_call";
constexpr const char *kOpenFileDialogCall = "zel_openFileDialog_call";
constexpr const char *kOpenFolderDialogCall = "zel_openFolderDialog_call";
constexpr const char *kSendCall = "zel_send_call";
constexpr const char *kGetThemeCall = "zel_getTheme_call";
constexpr const char *kOnThemeChangeCall = "zel_onThemeChange_call";
constexpr const char *kV8MessageReturnValue = "zel_v8_message_return_value";
constexpr const char *kV8Callback = "zel_v8_callback";
constexpr const char *kRemoveV8Callback = "zel_remove_v8_callback";
constexpr const char *kOnAnything = "OnAnything";
constexpr const char *kV8Message = "zel_v8_message";
}  // namespace msg

// The row of a name, or null for a name that is not the bridge's.
const BridgeMessageRow *FindBridgeMessage(const std::string &name);

// Whether the arguments fit the row: count and the kinds of the typed ones.
bool BridgeMessageFits(const BridgeMessageRow &row, const BridgeList &args);

// The parameters of a message: a new floating reference.
GVariant *BridgeMessageArgumentsToGVariant(const BridgeList &args);
// Back from parameters (null: no arguments); null when they are not a
// tuple of variants.
std::shared_ptr<BridgeList> BridgeMessageArgumentsFromGVariant(GVariant *parameters);

// A message read and checked: its row and its arguments.
struct BridgeMessage {
  const BridgeMessageRow *row = nullptr;
  std::shared_ptr<BridgeList> args;
};

// Reads a message travelling in the given direction; an unknown name, a
// row of the other direction, parameters of another form or arguments that
// do not fit the row give a message without a row, and why in *error.
BridgeMessage DecodeBridgeMessage(const char *name, GVariant *parameters, BridgeDirection direction,
                                  std::string *error = nullptr);

}  // namespace zel::web
