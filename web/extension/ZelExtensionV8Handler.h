// The extension object window.zel of one script context: callback-style
// requests whose answers come back under process-wide callback ids, and
// calls of the page's global functions asked for by the program. Owned by
// the render-process bindings; its functions in the page hold it weakly.
#pragma once

#include "web/common/bridge_messages.h"
#include "extension_internal.h"

#include <functional>
#include <map>

namespace zel::web {

class ZelExtensionV8Handler : public BridgeV8Handler, public std::enable_shared_from_this<ZelExtensionV8Handler> {
 public:
  struct Registration {
    GRef context;
    // The callback, then the extra arguments appended to every call.
    std::vector<GRef> values;
  };

  // Installs window.zel in the context.
  static std::shared_ptr<ZelExtensionV8Handler> create(BridgePage *browser, int64_t frame, JSCContext *context);
  ~ZelExtensionV8Handler() override;

  bool Execute(const std::string &name, JSCValue *object, const std::vector<JSCValue *> &arguments,
               JSCValue **retval, std::string &exception) override;
  // A checked message from the program: the handled flag.
  bool OnProcessMessageReceived(BridgePage *browser, int64_t frame, const std::string &name,
                                const BridgeList &args);

  size_t callbackCount() const { return callbacks_.size(); }
  // Extension objects alive in the process.
  static int liveCount();

 private:
  using Args = std::vector<JSCValue *>;
  using Function = std::function<void(const std::string &, JSCValue *, const Args &, JSCValue **, std::string &)>;
  ZelExtensionV8Handler(BridgePage *browser, int64_t frame, JSCContext *context);
  void install();

  // The senders.
  void SendGetDictMessage(const Args &args) { sendNamed(args, msg::kGetDictCall); }
  void SendBindInletMessage(const Args &args) { sendNamed(args, msg::kBindInletCall); }
  void SendSetDictMessage(const Args &args);
  void SendOutletMessage(const Args &args) { sendValues(args, msg::kOutletCall); }
  void SendMessage(const Args &args) { sendValues(args, msg::kSendCall); }
  void SendGetZelVersion(const Args &args) { sendId(args, msg::kGetZelVersionCall); }
  void SendGetDraggedFilesMessage(const Args &args) { sendId(args, msg::kGetDraggedFilesCall); }
  void SendGetDroppedFilesMessage(const Args &args) { sendId(args, msg::kGetDroppedFilesCall); }
  void SendOpenFileDialogMessage(const Args &args) { sendId(args, msg::kOpenFileDialogCall); }
  void SendOpenFolderDialogMessage(const Args &args) { sendId(args, msg::kOpenFolderDialogCall); }
  void SendGetThemeMessage(const Args &args) { sendId(args, msg::kGetThemeCall); }
  void SendOnThemeChangeMessage(const Args &args) { sendId(args, msg::kOnThemeChangeCall); }

  // A callback id registered with args[first..] and a message of the id and
  // (named) the text of arg 0.
  void sendNamed(const Args &args, const char *message);
  void sendId(const Args &args, const char *message);
  void registerAndSend(const Args &args, size_t first, const char *message, bool named);
  // One converted value per argument.
  void sendValues(const Args &args, const char *message);

  bool onCallback(const BridgeList &args);
  bool onPageCall(BridgePage *browser, const BridgeList &args);

  std::map<int32_t, Registration> callbacks_;
  std::map<std::string, Function> zelFunctionDefs_;
  BridgePage *browser_;
  int64_t frame_;
  GRef context_;
};

}  // namespace zel::web
