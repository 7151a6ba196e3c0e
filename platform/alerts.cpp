// The program's alerts (zel/alert.h). Every alert goes through
// wind_advise_impl. Texts are formatted into fixed buffers
// and cut at a UTF-8 character boundary when too long. The one waiting
// warning of another thread is guarded by a lock: any thread may raise it,
// the main thread shows and clears it.

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/cocoa_utils.h"
#include "zel/alert.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

constexpr size_t kMessageBytes = 256;      // ouchstring, advise
constexpr size_t kSaveMessageBytes = 2048;  // wind_advise

std::atomic<bool> g_noSave{false}, g_noCancel{false};

std::mutex g_pendingLock;
char g_pending[kMessageBytes] = "";

// Drops a last character that the byte limit cut in two.
void cutAtCharacter(char *text) {
  size_t len = std::strlen(text);
  if (len == 0) return;
  size_t lead = len - 1;
  while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
  unsigned char c = static_cast<unsigned char>(text[lead]);
  size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (lead + need > len) text[lead] = 0;
}

void formatInto(char *out, size_t size, const char *fmt, va_list args) {
  if (!fmt) {
    *out = 0;
    return;
  }
  int n = std::vsnprintf(out, size, fmt, args);
  if (n >= (int)size) cutAtCharacter(out);
}

short show(const char *message, const char *explanation, const char *b1, const char *b2, const char *b3,
           bool e1 = true, bool e2 = true, bool e3 = true) {
  return wind_advise_impl(nullptr, message, explanation, b1, b2, b3, e1, e2, e3);
}

void deferredWarning(t_object *, t_symbol *, long, t_atom *) { warn_exec(); }

// The native window of a window object, when it has one.
void *nativeWindow(t_object *window) {
  method fn = window ? my_object_getmethod(window, ps_getsyswind) : nullptr;
  return fn ? zel::invoke(fn, window) : nullptr;
}

}  // namespace

extern "C" {

void ouchstring(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  ouchstring_va(fmt, args);
  va_end(args);
}

void ouchstring_va(const char *fmt, va_list args) {
  char text[kMessageBytes];
  formatInto(text, sizeof text, fmt, args);
  if (systhread_ismainthread()) {
    show(text, "", "OK", nullptr, nullptr);
    return;
  }
  {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    if (g_pending[0]) return;
    std::memcpy(g_pending, text, sizeof text);
  }
  defer(nullptr, asMethod(deferredWarning), nullptr, 0, nullptr);
}

void warn_exec(void) {
  char text[kMessageBytes];
  {
    std::lock_guard<std::mutex> hold(g_pendingLock);
    std::memcpy(text, g_pending, sizeof text);
  }
  show(text, "", "OK", nullptr, nullptr);
  std::lock_guard<std::mutex> hold(g_pendingLock);
  g_pending[0] = 0;
}

short advise(const char *fmt, ...) {
  char text[kMessageBytes];
  va_list args;
  va_start(args, fmt);
  formatInto(text, sizeof text, fmt, args);
  va_end(args);
  return show(text, "", "Yes", "No", "Cancel");
}

short advise_explain(const char *message, const char *explanation, const char *b1, const char *b2,
                     const char *b3) {
  return show(message, explanation, b1, b2, b3);
}

short wind_advise_explain(t_object *window, const char *message, const char *explanation, const char *b1,
                          const char *b2, const char *b3) {
  return wind_advise_impl(nativeWindow(window), message, explanation, b1, b2, b3, 1, 1, 1);
}

short wind_advise(t_object *window, const char *fmt, ...) {
  char text[kSaveMessageBytes];
  va_list args;
  va_start(args, fmt);
  formatInto(text, sizeof text, fmt, args);
  va_end(args);
  void *native = nativeWindow(window);
  bool save = !g_noSave.exchange(false), cancel = !g_noCancel.exchange(false);
  return wind_advise_impl(native, text, nullptr, "Save", "Cancel", "Don't Save", save, cancel, 1);
}

void wind_nosave(void) { g_noSave.store(true); }
void wind_nocancel(void) { g_noCancel.store(true); }
void wind_nocancel_clear(void) { g_noCancel.store(false); }

}  // extern "C"
