// Offers of crash-recovery logs at start: each log says which document it
// belongs to (its top-level patcher's workspace data), where in it (a box
// path) and which process wrote it, so the logs of a document are found
// together, a running program's logs are left alone and the document's own
// file tells whether a log is stale.

#include "patcheredit/jpatcher_recovery.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

#include "patcheredit/jpatcher_workspace.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/undolog_internal.h"
#include "zel/dictionary.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/post.h"

namespace zel::patcheredit {
namespace {

bool isEmpty(t_symbol *s) { return !s || !s->s_name[0]; }

void freeDictionary(t_dictionary *d) {
  if (d) freeobject(reinterpret_cast<t_object *>(d));
}

struct Log {
  std::string native, name;
  t_symbol *boxpath = nullptr;
  double written = 0;
  t_dictionary *workspace = nullptr;  // inside whole
  t_dictionary *whole = nullptr;      // owned
};

std::string nameOf(const std::string &native) { return native.substr(native.find_last_of('/') + 1); }

// The log's owner, when it has the form this program writes and its writer
// no longer runs; false leaves the log alone.
bool readLog(const std::string &native, Log &log) {
  std::string text;
  if (!undolog::readFile(native, text)) return false;
  t_dictionary *d = dictionary_new();
  if (!d) return false;
  t_symbol *process = nullptr;
  t_object *workspace = nullptr;
  if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) != KERR_NONE ||
      dictionary_getsym(d, ps_process, &process) != KERR_NONE || isEmpty(process) ||
      undolog::processRunning(process->s_name) || dictionary_getdictionary(d, ps_workspace, &workspace) != KERR_NONE ||
      !workspace) {
    freeDictionary(d);
    return false;
  }
  log.native = native;
  log.name = nameOf(native);
  log.whole = d;
  log.workspace = reinterpret_cast<t_dictionary *>(workspace);
  log.written = undolog::modifiedTime(native);
  if (dictionary_getsym(d, ps_boxpath, &log.boxpath) != KERR_NONE || !log.boxpath) log.boxpath = ps_;
  return true;
}

// The document a log belongs to: its file path, or its untitled name.
std::string documentOf(const Log &log) {
  t_symbol *s = nullptr;
  if (dictionary_getsym(log.workspace, ps_filepath, &s) == KERR_NONE && !isEmpty(s)) return s->s_name;
  if (dictionary_getsym(log.workspace, ps_name, &s) == KERR_NONE && !isEmpty(s)) return std::string("\n") + s->s_name;
  return "";
}

bool isFile(const std::string &document) { return !document.empty() && document[0] != '\n'; }

std::string nativeOf(const std::string &document) {
  char native[MAX_PATH_CHARS];
  return path_nameconform(document.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) == 0 ? native : "";
}

double documentTime(const std::string &document) {
  const std::string native = nativeOf(document);
  return native.empty() ? 0 : undolog::modifiedTime(native);
}

// Names a log in the data for the patcher at its box path.
void nameLog(t_dictionary *data, const Log &log) {
  t_dictionary *entry = data;
  if (!isEmpty(log.boxpath)) {
    t_object *subs = nullptr;
    if (dictionary_getdictionary(data, ps_subpatchers, &subs) != KERR_NONE || !subs) {
      subs = reinterpret_cast<t_object *>(dictionary_new());
      dictionary_appenddictionary(data, ps_subpatchers, subs);
    }
    t_object *sub = nullptr;
    auto *subpatchers = reinterpret_cast<t_dictionary *>(subs);
    if (dictionary_getdictionary(subpatchers, log.boxpath, &sub) != KERR_NONE || !sub) {
      sub = reinterpret_cast<t_object *>(dictionary_new());
      dictionary_appenddictionary(subpatchers, log.boxpath, sub);
    }
    entry = reinterpret_cast<t_dictionary *>(sub);
  }
  dictionary_appendsym(entry, ps_logfilename, gensym(log.name.c_str()));
}

void deleteFiles(const std::vector<std::string> &natives) {
  for (const std::string &native : natives) std::remove(native.c_str());
}

// The restore reads a document's logs from one folder: the newest log's.
void moveInto(const std::string &folder, std::string &native) {
  const std::string there = folder + "/" + nameOf(native);
  if (there == native) return;
  if (undolog::modifiedTime(there) == 0 && std::rename(native.c_str(), there.c_str()) == 0) native = there;
}

long collectLogName(t_object *patcher, void *arg) {
  auto *names = static_cast<std::vector<std::string> *>(arg);
  if (t_object *controller = jpatcher_get_controller(patcher))
    if (const char *name = jpatchercontroller_logfilename(controller); name && name[0]) names->push_back(name);
  return 0;
}

}  // namespace

RecoveryOffer::RecoveryOffer(RecoveryOffer &&other) noexcept
    : document(std::move(other.document)), logs(std::move(other.logs)), data(std::exchange(other.data, nullptr)) {}

RecoveryOffer &RecoveryOffer::operator=(RecoveryOffer &&other) noexcept {
  if (this != &other) {
    freeDictionary(data);
    document = std::move(other.document);
    logs = std::move(other.logs);
    data = std::exchange(other.data, nullptr);
  }
  return *this;
}

RecoveryOffer::~RecoveryOffer() { freeDictionary(data); }

std::vector<RecoveryOffer> recovery_find(const std::vector<std::string> &documents) {
  std::vector<std::string> folders = undolog::folders();
  for (const std::string &document : documents) {
    char native[MAX_PATH_CHARS];
    if (path_nameconform(document.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0) continue;
    const std::string text = native;
    const size_t slash = text.find_last_of('/');
    if (slash == std::string::npos || slash == 0) continue;
    const std::string folder = text.substr(0, slash);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  std::map<std::string, std::vector<Log>> byDocument;
  for (const std::string &folder : folders)
    for (const std::string &name : undolog::entries(folder)) {
      if (!jpatcher_workspace_islogname(name.c_str())) continue;
      Log log;
      if (!readLog(folder + "/" + name, log)) continue;
      const std::string document = documentOf(log);
      if (document.empty()) {
        freeDictionary(log.whole);
        continue;
      }
      byDocument[document].push_back(log);
    }

  std::vector<std::pair<double, RecoveryOffer>> found;
  for (auto &[document, logs] : byDocument) {
    std::sort(logs.begin(), logs.end(), [](const Log &a, const Log &b) { return a.written > b.written; });
    std::vector<std::string> natives;
    for (const Log &log : logs) natives.push_back(log.native);
    if (isFile(document)) {
      const double saved = documentTime(document);
      if (saved == 0 || saved > logs.front().written) {
        if (saved == 0)
          object_post(nullptr, "crash recovery: patcher no longer exists at path [%s]", document.c_str());
        else
          object_post(nullptr, "crash recovery: %s was saved after its unsaved changes were logged", document.c_str());
        deleteFiles(natives);
        for (Log &log : logs) freeDictionary(log.whole);
        continue;
      }
    }
    RecoveryOffer offer;
    offer.document = isFile(document) ? nativeOf(document) : document.substr(1);
    // The newest log knows the document's latest windows and saved states.
    offer.data = dictionary_clone(logs.front().workspace);
    for (Log &log : logs) {
      if (offer.data) nameLog(offer.data, log);
      offer.logs.push_back(log.native);
      freeDictionary(log.whole);
    }
    found.emplace_back(logs.front().written, std::move(offer));
  }
  std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
  std::vector<RecoveryOffer> offers;
  for (auto &entry : found) offers.push_back(std::move(entry.second));
  return offers;
}

t_object *recovery_restore(RecoveryOffer &offer) {
  if (!offer.data || offer.logs.empty()) return nullptr;
  const std::string folder = offer.logs.front().substr(0, offer.logs.front().find_last_of('/'));
  for (std::string &native : offer.logs) moveInto(folder, native);
  short id = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(folder.c_str(), &id, name) != 0) return nullptr;
  t_object *patcher = jpatcher_workspace_restoredata_in(offer.data, id);
  std::vector<std::string> taken;
  if (patcher) jpatcher_traverse_flags(patcher, collectLogName, &taken, nullptr, 1);
  std::vector<std::string> left;
  for (const std::string &native : offer.logs)
    if (std::find(taken.begin(), taken.end(), nameOf(native)) == taken.end()) left.push_back(native);
  deleteFiles(left);
  return patcher;
}

void recovery_discard(RecoveryOffer &offer) { deleteFiles(offer.logs); }

}  // namespace zel::patcheredit
