// What the bridge objects of a web process share: the page they belong to
// as they see it, the native functions they install, and the logging of
// page exceptions. The objects need JavaScriptCore and GLib only, so tests
// run them over a context of their own with a page that records.
#pragma once

#include "web/common/BridgeValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _JSCValue JSCValue;
typedef struct _JSCContext JSCContext;
typedef struct _JSCException JSCException;

namespace zel::web {

// A page of the web process: a WebKitWebPage in the extension.
class BridgePage {
 public:
  virtual ~BridgePage() = default;
  // Sends a message to the program through the page; a page without a
  // main frame drops it.
  virtual void sendToBrowser(const std::string &name, const BridgeList &args) = 0;
  // The main frame's id, and its script context (a new reference; null
  // when there is no main frame).
  virtual int64_t mainFrameId() = 0;
  virtual JSCContext *mainFrameContext() = 0;
};

// The one operation behind every native function of the bridge objects.
class BridgeV8Handler {
 public:
  virtual ~BridgeV8Handler() = default;
  // retval: a new reference or left null (undefined); a non-empty
  // exception is thrown from the call.
  virtual bool Execute(const std::string &name, JSCValue *object, const std::vector<JSCValue *> &arguments,
                       JSCValue **retval, std::string &exception) = 0;
};

// A function named name whose calls go to the handler's Execute. It holds
// the handler weakly: the bindings own the objects, and a context that
// held them would keep itself alive through them. A new reference.
JSCValue *CreateBridgeFunction(JSCContext *context, const char *name, std::weak_ptr<BridgeV8Handler> handler);

// Calls fn with the arguments and no receiver. A page exception is logged
// in the web process and cleared, and the result is null, so that one
// throwing page function never stops a walk over the others.
JSCValue *CallPageFunction(JSCValue *fn, const std::vector<JSCValue *> &arguments, const char *who);

// What a page threw, as text: a page may throw any value, null among them,
// which has no message.
std::string PageExceptionText(JSCException *exception);

// Logs a line of the page side (standard error of the web process).
void LogPageSide(const char *who, const std::string &text);

// The prelude's text, embedded at build time: lines without their ends,
// ended by null.
struct BuiltinModule {
  const char *name;
  const char *const *lines;
};
extern const BuiltinModule kPreludeTexts[];
std::string ZelAPIPreludeText();

// Holds one reference to a GObject (a JSCValue or JSCContext).
class GRef {
 public:
  GRef() = default;
  explicit GRef(void *object, bool take = false);
  GRef(const GRef &other);
  GRef &operator=(const GRef &other);
  ~GRef();
  void *get() const { return object_; }
  JSCValue *value() const { return static_cast<JSCValue *>(object_); }
  JSCContext *context() const { return static_cast<JSCContext *>(object_); }

 private:
  void *object_ = nullptr;
};

}  // namespace zel::web
