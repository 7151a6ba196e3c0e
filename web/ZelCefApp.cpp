/*
 * Gives the browser engine its start switches and URL schemes, and passes its requests for
 * message-loop work to the event loop handler.
 */
#include "web/ZelCefApp.h"

#include "web/ZelCefEventLoopHandler.h"

ZelCefApp::ZelCefApp(std::string proxyUrl) : proxyUrl_(std::move(proxyUrl)) {
  // The proxy text must be in place by now, as it decides whether a third switch is added.
  OnBeforeCommandLineProcessing("", switches_);
}

void ZelCefApp::OnBeforeCommandLineProcessing(const std::string &, std::vector<std::string> &commandLine) {
  commandLine.emplace_back("enable-media-stream");
  commandLine.emplace_back("allow-file-access-from-files");
  if (!proxyUrl_.empty()) commandLine.push_back("--proxy-server=" + proxyUrl_);
}

void ZelCefApp::OnRegisterCustomSchemes(std::vector<Scheme> &registrar) {
  registrar.push_back({"zel", 0});
  registrar.push_back({"zelmessage", 0});
}

ZelCefApp *ZelCefApp::GetBrowserProcessHandler() {
  // The returned pointer carries its own reference, which the receiver must release.
  AddRef();
  return this;
}

ZelCefApp *ZelCefApp::GetRenderProcessHandler() {
  AddRef();
  return this;
}

void ZelCefApp::OnBeforeChildProcessLaunch(std::vector<std::string> &) {}

void ZelCefApp::OnScheduleMessagePumpWork(int64_t delayMs) {
  ZelCefEventLoopHandler::getInstance()->scheduleMessagePumpWork(delayMs);
}

void ZelCefApp::OnContextCreated(void *, void *, void *) {}
void ZelCefApp::OnContextReleased(void *, void *, void *) {}
bool ZelCefApp::OnProcessMessageReceived(void *, void *, int, void *) { return false; }
