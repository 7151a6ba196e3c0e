// Requests to the schemes "zel" and "zelmessage" never load anything: the
// URL, split at its first colon, goes to the owner of the view's client as
// "zelurlcallback", and the request completes at once with an empty body.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "zel/zel.h"

class ZelSchemeHandler {
 public:
  explicit ZelSchemeHandler(t_object *owner) : owner_(owner) {}

  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

  // Hands the URL to the owner; always handled at once.
  virtual bool Open(const std::string &url, bool &handleRequest);
  virtual bool ProcessRequest(const std::string &url);
  // The body's length: always 0, and no redirection.
  virtual void GetResponseHeaders(int64_t &responseLength, std::string &redirectUrl);
  virtual void Cancel() {}

  t_object *owner() const { return owner_; }

 protected:
  virtual ~ZelSchemeHandler() = default;

 private:
  t_object *owner_;
  std::atomic<int32_t> refs_{1};
};

class ZelSchemeHandlerFactory {
 public:
  ZelSchemeHandlerFactory() = default;
  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

  // A handler when the view belongs to a client of ours with an owner;
  // null otherwise. The scheme is not looked at.
  virtual ZelSchemeHandler *Create(void *view, const std::string &schemeName, const std::string &url);

 protected:
  virtual ~ZelSchemeHandlerFactory() = default;

 private:
  std::atomic<int32_t> refs_{1};
};
