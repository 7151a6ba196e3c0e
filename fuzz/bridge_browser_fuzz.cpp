// Messages from a page as the program reads them: the first byte picks a
// message name of the table (or one it does not know), the rest is a
// serialized GVariant of type "v" whose content is the message's
// parameters. Whatever the decoder lets through goes to the program's side
// of the bridge of a client whose owner is a box with an outlet and an
// owner of its own. Nothing may crash or leak, a named dictionary lent to
// the outlet must resolve during the outlet call, and no name may outlive
// the request.
#include <glib.h>

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_world.h"
#include "uikit/jdialog.h"
#include "web/ZelCefClient.h"
#include "web/common/bridge_messages.h"
#include "zel/value_registry.h"
#include "zel/zel.h"

namespace {

struct Box {
  t_object ob;
  t_object *owner;
};

std::vector<t_symbol *> g_lent;

void v8Outlet(Box *, long argc, t_atom *argv) {
  for (long i = 0; i + 1 < argc; ++i) {
    if (atom_getsym(argv + i) != gensym("dictionary") || atom_gettype(argv + i + 1) != atomtype_sym) continue;
    t_symbol *name = atom_getsym(argv + i + 1);
    t_object *d = dictobj_findregistered_retain(name);
    // A name the page itself sent resolves to nothing.
    if (!d) continue;
    g_lent.push_back(name);
    dictobj_release(d);
  }
}

void heard(t_object *, long, t_atom *) {}
void heardReturn(t_object *, t_atom_long, long, t_atom *) {}

short cancel(const char *, short, t_linklist **, void *, const t_fourcc *, long, long) { return 1; }

struct World {
  World() {
    zel::fuzzing::World::get();
    t_class *owner = class_new("bridgefuzzowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(owner, reinterpret_cast<method>(heard), "send", atomtype_cant, 0);
    class_addmethod(owner, reinterpret_cast<method>(heardReturn), "retval", atomtype_cant, 0);
    class_register(gensym("nobox"), owner);
    t_class *box = class_new("bridgefuzzbox", nullptr, nullptr, sizeof(Box), nullptr, 0);
    class_addmethod(box, reinterpret_cast<method>(v8Outlet), "v8_outlet", atomtype_cant, 0);
    class_addattr(box, attr_offset_new("owner", gensym("object"), 0, nullptr, nullptr, offsetof(Box, owner)));
    class_register(gensym("nobox"), box);
    auto *b = static_cast<Box *>(object_alloc(box));
    b->owner = static_cast<t_object *>(object_alloc(owner));
    client = new ZelCefClient(&b->ob);
    client->AddRef();
    zel::uikit::dialogs::installPanels(&panels);
  }
  ZelCefClient *client;
  const zel::uikit::dialogs::PanelFunctions panels{nullptr, nullptr, cancel, nullptr};
  // Stands for the page's view: answers go to no engine.
  int view = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static World *world = new World();
  if (size < 1) return 0;
  size_t rows = 0;
  while (zel::web::kBridgeMessages[rows].name) ++rows;
  const char *name = data[0] < rows ? zel::web::kBridgeMessages[data[0]].name : "unknown_message";
  GBytes *bytes = g_bytes_new(data + 1, size - 1);
  GVariant *boxed = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  g_bytes_unref(bytes);
  GVariant *parameters = g_variant_get_variant(boxed);
  const zel::web::BridgeMessage m =
      zel::web::DecodeBridgeMessage(name, parameters, zel::web::BridgeDirection::ToBrowser);
  if (m.row) {
    g_lent.clear();
    world->client->OnProcessMessageReceived(&world->view, m.row->name, zel::web::BridgeValue::list(m.args));
    // Nothing else registers dictionaries here: every name that resolved
    // during the outlet call was lent by the bridge, and is gone now.
    for (t_symbol *lent : g_lent)
      if (dictobj_findregistered_retain(lent)) __builtin_trap();
  }
  g_variant_unref(parameters);
  g_variant_unref(boxed);
  return 0;
}
