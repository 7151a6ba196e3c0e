// The page object ZelAPI of one script context: promise-style queries that
// the program answers, and the handlers to which a patcher sends messages.
// Owned by the render-process bindings; its functions in the page hold it
// weakly.
#pragma once

#include "extension_internal.h"

#include <atomic>
#include <functional>
#include <map>

namespace zel::web {

class ZelAPIV8Handler : public BridgeV8Handler, public std::enable_shared_from_this<ZelAPIV8Handler> {
 public:
  // One pending request of the page.
  class Query {
   public:
    Query(int32_t id, JSCContext *context, JSCValue *request);
    int32_t id() const { return id_; }
    JSCContext *context() const { return context_.context(); }
    std::string getRequest() const;
    // Page values cut while converting (too deep or cyclic) are counted
    // in *cuts.
    BridgeValue getArgs(int *cuts) const;
    bool isPersistent() const;
    void handleSuccess(const BridgeValue &value) const;
    void handleFailure(const BridgeValue &value) const;

   private:
    void call(const char *member, const BridgeValue &value) const;
    int32_t id_;
    GRef context_;
    GRef request_;
  };

  struct HandlerFunction {
    std::string name;
    GRef function;
    GRef context;
  };

  // Installs window.ZelAPI in the context and runs the prelude there.
  static std::shared_ptr<ZelAPIV8Handler> create(BridgePage *browser, int64_t frame, JSCContext *context);
  ~ZelAPIV8Handler() override;

  bool Execute(const std::string &name, JSCValue *object, const std::vector<JSCValue *> &arguments,
               JSCValue **retval, std::string &exception) override;
  // A checked message from the program: true for a query reply.
  bool OnProcessMessageReceived(BridgePage *browser, int64_t frame, const std::string &name,
                                const BridgeList &args);
  void handleAnything(const BridgeList &list);
  // A null function matches every function of the name.
  void removeHandler(const std::string &name, JSCValue *function);

  // Sends a warning line through the "warn" query; its answer finds no
  // query and is ignored.
  static void postWarning(BridgePage *browser, const std::string &text);
  // The next query id of the process.
  static int32_t takeQueryID();

  size_t pendingQueryCount() const { return queries_.size(); }
  size_t handlerCount() const { return handlers_.size(); }
  // Page objects alive in the process.
  static int liveCount();

 private:
  using Function = std::function<void(const std::string &, JSCValue *, const std::vector<JSCValue *> &,
                                      JSCValue **, std::string &)>;
  ZelAPIV8Handler(BridgePage *browser, JSCContext *context);
  void install();
  void addFunctionsToZelAPIObject(JSCValue *object);
  void sendQuery(const std::vector<JSCValue *> &arguments, std::string &exception);
  void addHandler(const std::vector<JSCValue *> &arguments, std::string &exception);
  void addHandlers(const std::vector<JSCValue *> &arguments, std::string &exception);
  void removeHandlerCall(const std::vector<JSCValue *> &arguments, std::string &exception);
  void removeHandlers(const std::vector<JSCValue *> &arguments, std::string &exception);
  void onQueryReply(const BridgeList &args);

  std::vector<HandlerFunction> handlers_;
  std::map<int32_t, std::unique_ptr<Query>> queries_;
  std::map<std::string, Function> zelAPIFunctionDefs_;
  BridgePage *browser_;
  GRef context_;
};

}  // namespace zel::web
