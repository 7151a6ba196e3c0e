// "jurl": one HTTP request at a time, described by a dictionary. Without a
// receiver the caller waits for the body as text; with one, a thread named
// "url" makes the request and the answer reaches the receiver's method on
// the main thread. The worker touches no kernel object: the answer crosses
// as a posted toolkit message, and a receiver freed meanwhile is forgotten
// through "notify", so it is never called.

#include <cassert>
#include <cstring>
#include <memory>

#include <juce_events/juce_events.h>

#include "platform/jurl_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/zel.h"

namespace {

using zel::asMethod;

// Freeing a jurl waits this long for its worker, which is never killed
// (a thread killed inside curl leaves its locks held).
constexpr int kFreeWaitMs = 5000;
// The longest time-out a request gets: curl counts whole seconds, so one
// second under the wait lets every worker end by itself first.
constexpr int kLongestRequestMs = 4000;
constexpr int kMostRedirects = 5;

struct t_jurl;

struct Request {
  juce::URL url;
  juce::String mimeType;
  int timeoutMs = 0;
};

// Opens the request; null when it cannot be opened. The status code and,
// when asked, the response headers are filled either way.
std::unique_ptr<juce::InputStream> openRequest(const Request &r, juce::StringPairArray *headers, int *status) {
  juce::String extra;
  if (r.mimeType.isNotEmpty()) extra = "Content-Type: " + r.mimeType + "\r\n";
  // The toolkit makes it a POST when the URL carries POST data.
  const auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                           .withExtraHeaders(extra)
                           .withConnectionTimeoutMs(r.timeoutMs)
                           .withResponseHeaders(headers)
                           .withNumRedirectsToFollow(kMostRedirects)
                           .withStatusCode(status);
  return r.url.createInputStream(options);
}

struct HTTPResponseMessage : juce::Message {
  HTTPResponseMessage(juce::MemoryBlock b, juce::StringPairArray h, int s)
      : body(std::move(b)), headers(std::move(h)), status(s) {}
  juce::MemoryBlock body;
  juce::StringPairArray headers;
  int status;
};

struct Receiver {
  t_jurl *owner = nullptr;
  t_object *object = nullptr;
  juce::String method;
};

class ConnectionWorker : public juce::Thread, public juce::MessageListener {
 public:
  ConnectionWorker(Request request, Receiver receiver)
      : juce::Thread("url"), request_(std::move(request)), receiver_(std::move(receiver)) {}

  ~ConnectionWorker() override {
    signalThreadShouldExit();
    waitForThreadToExit(-1);
    if (receiver_.object) object_detach_byptr(receiver_.owner, receiver_.object);
  }

  void run() override {
    juce::StringPairArray headers;
    int status = 0;
    juce::MemoryBlock body;
    if (auto stream = openRequest(request_, &headers, &status)) stream->readIntoMemoryBlock(body);
    postMessage(new HTTPResponseMessage(std::move(body), std::move(headers), status));
  }

  // The receiver may free the jurl, and with it this worker, from inside
  // its method: nothing of this object is touched after the call.
  void handleMessage(const juce::Message &message) override {
    const auto &response = static_cast<const HTTPResponseMessage &>(message);
    delivered_ = true;
    t_jurl *owner = receiver_.owner;
    t_object *receiver = receiver_.object;
    if (!receiver) {
      object_free(owner);
      return;
    }
    auto *headers = hashtab_fromstringpair(response.headers);
    const juce::String text =
        juce::String::fromUTF8(static_cast<const char *>(response.body.getData()),
                               static_cast<int>(response.body.getSize()));
    const juce::String name = receiver_.method.isEmpty() ? juce::String("response") : receiver_.method;
    object_method(receiver, gensym(name.toRawUTF8()), owner, const_cast<char *>(text.toRawUTF8()), headers,
                  reinterpret_cast<void *>(static_cast<t_atom_long>(response.status)));
    if (headers) object_free(headers);
  }

  bool outstanding() const { return isThreadRunning() || !delivered_; }
  t_object *receiver() const { return receiver_.object; }
  void forgetReceiver() { receiver_.object = nullptr; }

 private:
  Request request_;
  Receiver receiver_;
  bool delivered_ = false;
};

struct t_jurl {
  t_object ob;
  ConnectionWorker *worker;
};

t_class *g_class = nullptr;

void *jurl_new() {
  auto *x = static_cast<t_jurl *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->worker = nullptr;
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

void jurl_free(t_jurl *x) {
  delete x->worker;  // waits for a running request, which its time-out ends
  x->worker = nullptr;
  object_unregister(x);
}

bool hasControlCharacters(const juce::String &text) {
  for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    if (*p < 0x20 || *p == 0x7f) return true;
  return false;
}

juce::String textOf(t_dictionary *d, const char *key) {
  const char *text = nullptr;
  if (dictionary_getstring(d, gensym(key), &text) != KERR_NONE || !text) return {};
  return juce::String::fromUTF8(text);
}

void addParameters(juce::URL &url, t_dictionary *params) {
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(params, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    t_atom value;
    if (dictionary_getatom(params, keys[i], &value) != KERR_NONE) continue;
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(1, &value, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) {
      url = url.withParameter(juce::String::fromUTF8(keys[i]->s_name), juce::String::fromUTF8(text));
      sysmem_freeptr(text);
    }
  }
  dictionary_freekeys(params, count, keys);
}

void jurl_dictionary(t_jurl *x, t_dictionary *d, char **result) {
  if (result) *result = nullptr;
  if (x->worker && x->worker->outstanding()) {
    error("url is busy");
    return;
  }
  if (!d || !dictionary_hasentry(d, gensym("url"))) {
    object_error(&x->ob, "dictionary: no url");
    return;
  }
  Request request;
  request.url = juce::URL(textOf(d, "url"));
  // curl also reaches files and other services; nothing here needs them.
  const juce::String scheme = request.url.getScheme().toLowerCase();
  if (scheme != "http" && scheme != "https") {
    object_error(&x->ob, "dictionary: unsupported url scheme");
    return;
  }
  t_object *params = nullptr;
  if (dictionary_getdictionary(d, gensym("params"), &params) == KERR_NONE && params)
    addParameters(request.url, reinterpret_cast<t_dictionary *>(params));
  if (dictionary_hasentry(d, gensym("postdata"))) {
    request.url = request.url.withPOSTData(textOf(d, "postdata"));
    request.mimeType = textOf(d, "postdatamimetype");
    if (request.mimeType.isEmpty()) request.mimeType = "application/json";
    // A line break in the type would add headers of the caller's choosing.
    if (hasControlCharacters(request.mimeType)) {
      object_error(&x->ob, "dictionary: postdatamimetype holds a control character");
      return;
    }
  }
  t_atom_long timeout = 0;
  dictionary_getlong(d, gensym("timeout"), &timeout);
  t_object *receiver = nullptr;
  dictionary_getobject(d, gensym("receiver"), &receiver);

  if (receiver) {
    request.timeoutMs = (timeout > 0 && timeout <= kLongestRequestMs) ? static_cast<int>(timeout) : kLongestRequestMs;
    delete x->worker;
    x->worker = new ConnectionWorker(std::move(request), Receiver{x, receiver, textOf(d, "receiver_method")});
    // Registers an unregistered receiver, so its freeing is always heard.
    object_attach_byptr_register(x, receiver, ps_nobox);
    x->worker->startThread();
    return;
  }
  if (!result) return;
  request.timeoutMs = timeout > 0 ? static_cast<int>(timeout) : kLongestRequestMs;
  int status = 0;
  auto stream = openRequest(request, nullptr, &status);
  if (!stream) return;
  const juce::String text = stream->readEntireStreamAsString();
  if (text.isEmpty()) return;
  const size_t length = text.getNumBytesAsUTF8();
  auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(length + 1)));
  if (!block) return;
  std::memcpy(block, text.toRawUTF8(), length + 1);
  *result = block;
}

void jurl_notify(t_jurl *x, t_symbol *, t_symbol *message, void *sender, void *) {
  if (message != ps_free || !x->worker || sender != x->worker->receiver()) return;
  // The receiver is read on the main thread without a lock.
  assert(systhread_ismainthread());
  x->worker->forgetReceiver();
}

}  // namespace

t_hashtab *hashtab_fromstringpair(const juce::StringPairArray &pairs) {
  t_hashtab *table = hashtab_new(0);
  if (!table) return nullptr;
  const auto &names = pairs.getAllKeys();
  const auto &values = pairs.getAllValues();
  for (int i = 0; i < names.size(); ++i)
    hashtab_storesym(table, gensym(names[i].toRawUTF8()), gensym(values[i].toRawUTF8()));
  return table;
}

namespace zel::platform::jurl {

void initclass() {
  if (g_class || class_findbyname(ps_nobox, gensym("jurl"))) return;
  t_class *c = class_new("jurl", asMethod(jurl_new), asMethod(jurl_free), sizeof(t_jurl), nullptr, 0);
  class_addmethod(c, asMethod(jurl_dictionary), "dictionary", atomtype_cant, 0);
  class_addmethod(c, asMethod(jurl_notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace zel::platform::jurl
