// The process-wide decisions the browser engine asks for: the switches of
// its start (applied by the engine module as WebKit settings and proxy),
// the program's two URL schemes, and the message-loop work. Reference
// counted; it deletes itself at 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ZelCefApp {
 public:
  explicit ZelCefApp(std::string proxyUrl = {});

  void AddRef() { refs_.fetch_add(1); }
  void Release() {
    if (refs_.fetch_sub(1) == 1) delete this;
  }
  int32_t refCount() const { return refs_.load(); }

  // The switch texts of every process: "enable-media-stream",
  // "allow-file-access-from-files" and, with a proxy, "--proxy-server="
  // followed by the whole proxy text.
  virtual void OnBeforeCommandLineProcessing(const std::string &processType, std::vector<std::string> &commandLine);
  // "zel" then "zelmessage", with no option bits.
  struct Scheme {
    std::string name;
    int options;
  };
  virtual void OnRegisterCustomSchemes(std::vector<Scheme> &registrar);
  virtual ZelCefApp *GetBrowserProcessHandler();
  virtual ZelCefApp *GetRenderProcessHandler();
  virtual void OnBeforeChildProcessLaunch(std::vector<std::string> &commandLine);
  virtual void OnScheduleMessagePumpWork(int64_t delayMs);
  // Page side: runs in the web extension (the bridge); nothing here yet.
  virtual void OnContextCreated(void *browser, void *frame, void *context);
  virtual void OnContextReleased(void *browser, void *frame, void *context);
  virtual bool OnProcessMessageReceived(void *browser, void *frame, int sourceProcess, void *message);

  const std::string &proxyUrl() const { return proxyUrl_; }
  // The switch list made for the browser process.
  const std::vector<std::string> &switches() const { return switches_; }

 protected:
  virtual ~ZelCefApp() = default;

 private:
  std::string proxyUrl_;
  std::vector<std::string> switches_;
  std::atomic<int32_t> refs_{1};
};
