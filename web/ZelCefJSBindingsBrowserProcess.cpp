#include "web/ZelCefJSBindingsBrowserProcess.h"

#include <cstring>
#include <utility>
#include <vector>

#include "web/ZelCefClient.h"
#include "web/bridge_values.h"
#include "web/cef_startup.h"
#include "web/common/bridge_messages.h"
#include "web/web_bridge_internal.h"
#include "web/webengine_testing.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdialog.h"
#include "zel/value_registry.h"
#include "zel_version.h"

namespace zel::web {
namespace {

BridgeSendObserver &observer() {
  static BridgeSendObserver o;
  return o;
}

constexpr t_fourcc kFolderType = (t_fourcc)'f' << 24 | (t_fourcc)'o' << 16 | (t_fourcc)'l' << 8 | (t_fourcc)'d';

// The object named by the box's "owner" attribute, or null.
t_object *ownerOf(t_object *box) {
  if (!box || !object_attr_get(box, ps_owner)) return nullptr;
  return static_cast<t_object *>(object_attr_getobj(box, ps_owner));
}

}  // namespace

void setBridgeSendObserverForTests(BridgeSendObserver o) { observer() = std::move(o); }

void sendToPage(void *view, const char *name, const BridgeList &args) {
  if (!view) return;
  // What we send fits the table, as the page side checks on arrival.
  const BridgeMessageRow *row = FindBridgeMessage(name);
  if (!row || row->direction != BridgeDirection::ToRenderer || !BridgeMessageFits(*row, args)) {
    zellogger_log(nullptr, 4, "ZelCefJSBindingsBrowserProcess: %s does not fit its row, not sent", name);
    return;
  }
  if (observer()) observer()(view, name, args);
  engine().send_message(view, name, BridgeMessageArgumentsToGVariant(args));
}

void sendCallback(void *view, int32_t id, bool remove, const BridgeList &values) {
  BridgeList args;
  args.append(BridgeValue::integer(id));
  args.append(BridgeValue::boolean(remove));
  for (const BridgeValue &v : values.items()) args.append(v);
  sendToPage(view, msg::kV8Callback, args);
}

BridgeValue registeredDictionaryContent(t_symbol *name, bool *found) {
  auto d = BridgeDictionary::create();
  t_object *o = name ? dictobj_findregistered_retain(name) : nullptr;
  if (found) *found = o != nullptr;
  if (o) {
    SetDictionaryFromZelDictionary(reinterpret_cast<t_dictionary *>(o), *d);
    dictobj_release(o);
  }
  return BridgeValue::dictionary(d);
}

bool replaceRegisteredDictionary(t_symbol *name, const BridgeDictionary &content, BridgeValue *newContent) {
  t_object *o = name ? dictobj_findregistered_retain(name) : nullptr;
  if (!o) return false;
  auto *d = reinterpret_cast<t_dictionary *>(o);
  SetZelDictionaryFromDictionary(content, d);
  if (newContent) {
    auto now = BridgeDictionary::create();
    SetDictionaryFromZelDictionary(d, *now);
    *newContent = BridgeValue::dictionary(now);
  }
  dictobj_release(o);
  return true;
}

void outletToBox(ZelCefClient *client, const BridgeList &values, bool namedReferences) {
  long count = 0;
  t_atom *atoms = nullptr;
  SetAtomsFromList(values, &count, &atoms);
  if (namedReferences) ReplaceObjectsWithNamedReferences(&count, &atoms);
  // The box may free itself from its outlet: nothing of it is touched
  // after the call, and the atoms (with their named dictionaries) go once.
  t_object *box = client ? client->owner() : nullptr;
  if (box && count > 0 && atoms && zgetfn(box, ps_v8_outlet))
    object_method(box, ps_v8_outlet, reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms);
  FreeAtomsAndObjectsInAtoms(count, atoms);
}

std::string chosenItemsJson(const std::vector<std::pair<std::string, bool>> &items) {
  std::string out = "[ ";
  bool first = true;
  for (const auto &item : items) {
    if (!first) out += ", ";
    first = false;
    out += "{ \"kind\" : \"";
    out += item.second ? "folder" : "file";
    out += "\",\"path\" : \"";
    appendJsonEscaped(out, item.first);
    out += "\"}";
  }
  return out + " ]";
}

}  // namespace zel::web

using zel::web::BridgeDictionary;
using zel::web::BridgeList;
using zel::web::BridgeType;
using zel::web::BridgeValue;
namespace msg = zel::web::msg;

struct ZelCefJSBindingsBrowserProcess::Impl {
  ZelCefClient *client;
  int32_t themeListenerId = 0;
  bool themeListenerSet = false;
  ZelAPIBrowserProcessMessageHandler queryHandler;
  std::map<std::string, int32_t> inletBindings;
  // One chooser per browser at a time: a page cannot stack modal dialogs.
  bool choosing = false;

  explicit Impl(ZelCefClient *c) : client(c), queryHandler(c) {}

  t_object *box() const { return client ? client->owner() : nullptr; }

  bool dispatch(void *view, const std::string &name, const BridgeList &args);
  void OnAnything(t_symbol *s, long argc, t_atom *argv);
  void SendCurrentTheme(void *view, int32_t id, bool remove);
  void openChooser(void *view, int32_t id);
  void fileList(void *view, const BridgeList &args, bool clear);
};

bool ZelCefJSBindingsBrowserProcess::Impl::dispatch(void *view, const std::string &name, const BridgeList &args) {
  using namespace zel::web;
  if (queryHandler.OnProcessMessageReceived(view, name, args)) return true;
  const size_t n = args.size();
  const BridgeValue &a0 = args.get(0);
  const BridgeValue &a1 = args.get(1);
  if (name == msg::kGetDictCall) {
    if (n >= 2 && a0.type() == BridgeType::Int && a1.type() == BridgeType::String) {
      BridgeList values;
      values.append(registeredDictionaryContent(gensym(a1.getString().c_str()), nullptr));
      sendCallback(view, a0.getInt(), true, values);
    }
    return true;
  }
  if (name == msg::kSetDictCall) {
    if (n >= 2 && a0.type() == BridgeType::String && a1.type() == BridgeType::Dictionary)
      replaceRegisteredDictionary(gensym(a0.getString().c_str()), *a1.getDictionary(), nullptr);
    return true;
  }
  if (name == msg::kOutletCall) {
    if (n >= 1) outletToBox(client, args, false);
    return true;
  }
  if (name == msg::kBindInletCall) {
    if (n >= 2 && a0.type() == BridgeType::Int && a1.type() == BridgeType::String)
      inletBindings[a1.getString()] = a0.getInt();
    return true;
  }
  if (name == msg::kGetZelVersionCall) {
    if (n >= 1 && a0.type() == BridgeType::Int) {
      BridgeList values;
      values.append(BridgeValue::string(ZEL_VERSION_TEXT));
      sendCallback(view, a0.getInt(), true, values);
    }
    return true;
  }
  if (name == msg::kGetDraggedFilesCall || name == msg::kGetDroppedFilesCall) {
    if (n != 1) return false;
    fileList(view, args, name == msg::kGetDroppedFilesCall);
    return true;
  }
  if (name == msg::kOpenFileDialogCall || name == msg::kOpenFolderDialogCall) {
    if (n >= 1 && a0.type() == BridgeType::Int) openChooser(view, a0.getInt());
    return true;
  }
  if (name == msg::kV8MessageReturnValue) {
    if (n >= 2 && a0.type() == BridgeType::Int) {
      long count = 0;
      t_atom *atoms = nullptr;
      SetAtomsFromListOffset(args, 1, &count, &atoms);
      t_object *owner = ownerOf(box());
      if (owner && zgetfn(owner, ps_retval))
        object_method(owner, ps_retval, reinterpret_cast<void *>(static_cast<t_ptr_int>(a0.getInt())),
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms);
      FreeAtomsAndObjectsInAtoms(count, atoms);
    }
    return false;
  }
  if (name == msg::kSendCall) {
    if (n >= 1) {
      long count = 0;
      t_atom *atoms = nullptr;
      SetAtomsFromList(args, &count, &atoms);
      t_object *owner = ownerOf(box());
      if (owner && zgetfn(owner, ps_send))
        object_method(owner, ps_send, reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms);
      FreeAtomsAndObjectsInAtoms(count, atoms);
    }
    return false;
  }
  if (name == msg::kGetThemeCall) {
    if (n == 1 && a0.type() == BridgeType::Int) SendCurrentTheme(view, a0.getInt(), true);
    return true;
  }
  if (name == msg::kOnThemeChangeCall) {
    if (themeListenerSet) {
      BridgeList removed;
      removed.append(BridgeValue::integer(themeListenerId));
      sendToPage(view, msg::kRemoveV8Callback, removed);
    }
    if (n >= 1 && a0.type() == BridgeType::Int) {
      themeListenerId = a0.getInt();
      themeListenerSet = true;
    } else {
      themeListenerSet = false;
    }
    return false;
  }
  return false;
}

void ZelCefJSBindingsBrowserProcess::Impl::fileList(void *view, const BridgeList &args, bool clear) {
  using namespace zel::web;
  const BridgeValue &id = args.get(0);
  if (id.type() != BridgeType::Int || !client) return;
  BridgeList values;
  values.append(BridgeValue::string(client->draggedFiles()));
  if (clear) client->clearDraggedFiles();
  sendCallback(view, id.getInt(), true, values);
}

void ZelCefJSBindingsBrowserProcess::Impl::openChooser(void *view, int32_t id) {
  using namespace zel::web;
  std::vector<std::pair<std::string, bool>> items;
  if (!choosing) {
    choosing = true;
    t_linklist *list = nullptr;
    const short cancelled = jdialog_choosefilesandfolders(&list, 0);
    choosing = false;
    if (cancelled == 0 && list) {
      const long count = static_cast<long>(linklist_getsize(list));
      for (long i = 0; i < count; ++i) {
        auto *e = static_cast<const t_jdialog_fileentry *>(linklist_getindex(list, i));
        if (!e || e->path == 0) continue;
        char full[MAX_PATH_CHARS] = "";
        char conformed[MAX_PATH_CHARS] = "";
        if (path_topathname(e->path, e->name, full) != 0) continue;
        if (path_nameconform(full, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0) continue;
        items.emplace_back(conformed, e->type == kFolderType);
      }
    }
    if (list) object_free(list);
  }
  BridgeList values;
  values.append(BridgeValue::string(chosenItemsJson(items)));
  sendCallback(view, id, true, values);
}

void ZelCefJSBindingsBrowserProcess::Impl::SendCurrentTheme(void *view, int32_t id, bool remove) {
  using namespace zel::web;
  auto d = BridgeDictionary::create();
  if (t_dictionary *theme = jcolor_create_current_theme_dictionary(2)) {
    SetDictionaryFromZelDictionary(theme, *d);
    object_free(theme);
  }
  BridgeList values;
  values.append(BridgeValue::dictionary(d));
  sendCallback(view, id, remove, values);
}

void ZelCefJSBindingsBrowserProcess::Impl::OnAnything(t_symbol *s, long argc, t_atom *argv) {
  using namespace zel::web;
  void *view = client ? client->browser() : nullptr;
  if (!view || !s) return;
  if (argc < 0 || !argv) argc = 0;
  auto bound = inletBindings.find(s->s_name);
  if (bound != inletBindings.end()) {
    BridgeList args;
    args.setSize(2);
    args.set(0, BridgeValue::integer(bound->second));
    args.set(1, BridgeValue::boolean(false));
    SetListFromAtoms(argc, argv, args, 2);
    sendToPage(view, msg::kV8Callback, args);
  }
  // A "dictionary" and a registered name travel as the dictionary itself.
  t_symbol *dictionary = ps_dictionary;
  std::vector<t_atom> second;
  std::vector<t_object *> retained;
  second.reserve(static_cast<size_t>(argc));
  for (long i = 0; i < argc; ++i) {
    const t_atom &a = argv[i];
    if (atom_gettype(&a) == atomtype_sym && atom_getsym(&a) == dictionary && i + 1 < argc &&
        atom_gettype(&argv[i + 1]) == atomtype_sym) {
      if (t_object *d = dictobj_findregistered_retain(atom_getsym(&argv[i + 1]))) {
        t_atom o;
        atom_setobj(&o, d);
        second.push_back(o);
        retained.push_back(d);
        ++i;
        continue;
      }
    }
    second.push_back(a);
  }
  BridgeList args;
  args.setSize(1);
  args.set(0, BridgeValue::string(s->s_name));
  SetListFromAtoms(static_cast<long>(second.size()), second.data(), args, 1);
  for (t_object *d : retained) dictobj_release(d);
  sendToPage(view, msg::kOnAnything, args);
}

// ---- the public class

ZelCefJSBindingsBrowserProcess::ZelCefJSBindingsBrowserProcess(ZelCefClient *client)
    : impl_(std::make_unique<Impl>(client)) {}

ZelCefJSBindingsBrowserProcess::~ZelCefJSBindingsBrowserProcess() = default;

bool ZelCefJSBindingsBrowserProcess::OnProcessMessageReceived(void *view, const std::string &name,
                                                              const BridgeValue &arguments) {
  std::shared_ptr<BridgeList> list = arguments.getList();
  const BridgeList none;
  return impl_->dispatch(view, name, list ? *list : none);
}

void ZelCefJSBindingsBrowserProcess::OnAnything(t_symbol *s, long argc, t_atom *argv) { impl_->OnAnything(s, argc, argv); }

void ZelCefJSBindingsBrowserProcess::SendCurrentTheme(bool removeAfterCall) {
  if (!impl_->themeListenerSet || !impl_->client || !impl_->client->browser()) return;
  impl_->SendCurrentTheme(impl_->client->browser(), impl_->themeListenerId, removeAfterCall);
}

void ZelCefJSBindingsBrowserProcess::OnMainFrameLoadStart() {
  impl_->inletBindings.clear();
  impl_->themeListenerSet = false;
}

bool ZelCefJSBindingsBrowserProcess::choosing() const { return impl_->choosing; }

bool ZelCefJSBindingsBrowserProcess::answersAtOnce(const std::string &name) const {
  return impl_->choosing && (name == msg::kOpenFileDialogCall || name == msg::kOpenFolderDialogCall);
}
