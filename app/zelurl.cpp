// The download box "zelurl": "set_dictionary" with a request dictionary
// ("http_method" "get", "url", "filename_out"), a completion function and a
// file name runs the GET on a thread of its own into "filename_out" and
// calls the completion on the main thread with a response dictionary
// ("status", "body", "content_length_download"). Only https is fetched,
// with the peer's certificate and name checked. libcurl is opened on the
// first download, so a run that downloads nothing never loads it.

#include "app/zelurl.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

// Downloads files over https off the main thread, with one heap Result carrying a request from
// start to end: setDictionary makes it, fetch fills it on its own thread, and finish reports from
// it and deletes it. A refused request skips the thread but still reaches finish through
// defer_low, so success and failure are reported by the same route. Downloads share a table of
// libcurl functions, filled once, and a certificate path guarded by a mutex. zelurl_initclass has
// to run first, since zelurlNew returns null until g_class is set.
struct Curl {
  decltype(&curl_easy_init) init = nullptr;
  decltype(&curl_easy_setopt) setopt = nullptr;
  decltype(&curl_easy_perform) perform = nullptr;
  decltype(&curl_easy_getinfo) getinfo = nullptr;
  decltype(&curl_easy_cleanup) cleanup = nullptr;
  decltype(&curl_easy_strerror) strerror = nullptr;
  bool ok = false;
};

const Curl &curl() {
  // The static initializer runs once even when several download threads arrive together; the
  // others wait for it. That also keeps curl_global_init to a single call. The library handle is
  // never closed, so the pointers stay valid until the process ends.
  static Curl c = [] {
    Curl out;
    void *lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return out;
    out.init = reinterpret_cast<decltype(out.init)>(dlsym(lib, "curl_easy_init"));
    out.setopt = reinterpret_cast<decltype(out.setopt)>(dlsym(lib, "curl_easy_setopt"));
    out.perform = reinterpret_cast<decltype(out.perform)>(dlsym(lib, "curl_easy_perform"));
    out.getinfo = reinterpret_cast<decltype(out.getinfo)>(dlsym(lib, "curl_easy_getinfo"));
    out.cleanup = reinterpret_cast<decltype(out.cleanup)>(dlsym(lib, "curl_easy_cleanup"));
    out.strerror = reinterpret_cast<decltype(out.strerror)>(dlsym(lib, "curl_easy_strerror"));
    auto global = reinterpret_cast<decltype(&curl_global_init)>(dlsym(lib, "curl_global_init"));
    out.ok = out.init && out.setopt && out.perform && out.getinfo && out.cleanup && out.strerror && global &&
             global(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return out;
  }();
  return c;
}

// Guards g_trustedCertificate, which download threads read while another thread may set it.
std::mutex g_hookLock;
std::string g_trustedCertificate;

struct t_zelurl {
  t_object ob;
};
t_class *g_class = nullptr;

// What the thread hands back to the main thread.
struct Result {
  t_zelurl_completion completion;
  t_symbol *filename;
  std::string body;
  long status = 0;      // 0: no answer
  double length = -1;   // bytes written, -1 when nothing was
  std::string failure;  // why nothing was fetched
};

// libcurl expects the number of bytes taken and stops the transfer when it differs from what it
// offered. With size 1 and count 16384, a full disk that takes 4096 returns 4096, and
// curl_easy_perform then fails with a write error.
size_t writeToFile(char *data, size_t size, size_t count, void *file) {
  return std::fwrite(data, size, count, static_cast<FILE *>(file)) * size;
}

void finish(t_zelurl *x, t_symbol *, short, t_atom *argv) {
  auto *r = static_cast<Result *>(atom_getobj(argv));
  if (!r->failure.empty()) object_error(&x->ob, "%s", r->failure.c_str());
  t_dictionary *response = dictionary_new();
  if (response) {
    if (r->status) {
      dictionary_appendlong(response, ps_status, r->status);
      dictionary_appendsym(response, ps_body, gensym(r->body.c_str()));
    }
    // A length of 0 is a real answer, an empty file, and is reported; -1 leaves the key out.
    if (r->length >= 0) dictionary_appendlong(response, ps_content_length_download, (t_atom_long)r->length);
    // The response is freed right after this call, so a completion may use it only until it
    // returns.
    if (r->completion) r->completion(&x->ob, response, r->filename);
    object_free(response);
  }
  delete r;
}

void fetch(t_zelurl *x, std::string url, std::string out, Result *r) {
  const Curl &c = curl();
  std::string ca;
  {
    std::lock_guard<std::mutex> hold(g_hookLock);
    // Copied so that the lock is not held for the length of the transfer.
    ca = g_trustedCertificate;
  }
  if (!c.ok) {
    r->failure = "url: no download library (libcurl) could be opened";
  } else if (CURL *h = c.init()) {
    // Data goes to a side file first, so a failed transfer leaves an existing target as it was.
    std::string partial = out + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) {
      r->failure = "url: cannot write " + out;
    } else {
      c.setopt(h, CURLOPT_URL, url.c_str());
      c.setopt(h, CURLOPT_PROTOCOLS_STR, "https");
      c.setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
      c.setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
      c.setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      c.setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
      if (!ca.empty()) c.setopt(h, CURLOPT_CAINFO, ca.c_str());
      c.setopt(h, CURLOPT_WRITEFUNCTION, writeToFile);
      c.setopt(h, CURLOPT_WRITEDATA, file);
      // Keeps libcurl from using signals for its timeouts, which does not work well with several
      // threads.
      c.setopt(h, CURLOPT_NOSIGNAL, 1L);
      CURLcode done = c.perform(h);
      // Closing flushes the buffered bytes, so it has to come before the rename.
      std::fclose(file);
      long status = 0;
      curl_off_t length = 0;
      c.getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      c.getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &length);
      if (done != CURLE_OK) {
        r->failure = std::string("url: ") + url + ": " + c.strerror(done);
        std::remove(partial.c_str());
      } else {
        // An HTTP error is still a completed transfer here: a 404 page is stored in the target and
        // reported with status 404, so the completion has to look at the status.
        r->status = status;
        r->body = out;
        // Only a complete answer takes the target's place.
        if (std::rename(partial.c_str(), out.c_str()) == 0)
          r->length = (double)length;
        else
          std::remove(partial.c_str());
      }
    }
    c.cleanup(h);
  }
  t_atom a;
  atom_setobj(&a, r);
  defer_low(x, zel::asMethod(finish), nullptr, 1, &a);
}

// A missing key and an empty value both come back as "", so callers test only for empty.
std::string textAt(t_dictionary *d, const char *key) {
  t_symbol *s = nullptr;
  return dictionary_getsym(d, gensym(key), &s) == 0 && s ? s->s_name : "";
}

void setDictionary(t_zelurl *x, t_dictionary *request, t_zelurl_completion completion, t_symbol *filename) {
  if (!x || !request) return;
  const std::string method = textAt(request, "http_method"), url = textAt(request, "url"),
                    out = textAt(request, "filename_out");
  auto *r = new Result{completion, filename ? filename : ps_, {}, 0, -1, {}};
  // A missing method counts as "get". The comparison is case-sensitive, so "GET" is refused.
  if (!method.empty() && method != "get")
    r->failure = "url: only get requests are made, not " + method;
  else if (url.rfind("https://", 0) != 0)
    r->failure = "url: " + url + ": only https addresses are downloaded (a project can run code)";
  else if (out.empty())
    r->failure = "url: no output file for " + url;
  if (!r->failure.empty()) {
    t_atom a;
    atom_setobj(&a, r);
    defer_low(x, zel::asMethod(finish), nullptr, 1, &a);
    return;
  }
  std::thread(fetch, x, url, out, r).detach();
}

void *zelurlNew(void) { return g_class ? object_alloc(g_class) : nullptr; }

}  // namespace

extern "C" {

void zelurl_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("zelurl", zel::asMethod(zelurlNew), nullptr, sizeof(t_zelurl), nullptr, 0);
  if (!c) return;
  // The method takes plain C pointers instead of atoms, hence atomtype_cant.
  class_addmethod(c, zel::asMethod(setDictionary), "set_dictionary", atomtype_cant, 0);
  // Not a box of patchers: made by name in "nobox", once.
  class_register(ps_nobox, c);
  g_class = c;
}

void zelurl_settrustedcertificate(const char *pemfile) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  g_trustedCertificate = pemfile ? pemfile : "";
}

}  // extern "C"
