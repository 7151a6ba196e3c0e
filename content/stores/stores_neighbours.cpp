// Least forms of what the content stores need from parts not built yet.

#include "content/stores/stores_neighbours_internal.h"

#include "zel/searchpath.h"

namespace zel::stores::neighbours {

const char *jdrag_itemtext(t_object *drag, long index) {
  if (!drag || !zgetfn(drag, gensym("getitemstring"))) return nullptr;
  return static_cast<const char *>(object_method(drag, gensym("getitemstring"), (void *)(t_ptr_int)index));
}

void jdrag_location(t_object *drag, long index, t_pt *out) {
  *out = t_pt{0, 0};
  if (drag && zgetfn(drag, gensym("getlocation")))
    object_method(drag, gensym("getlocation"), (void *)(t_ptr_int)index, out);
}

std::string patcherview_exportimage_base64(t_object *, t_object *, const std::vector<t_object *> &) { return ""; }

namespace {
short g_interfacesForTests = 0;
}  // namespace

void setInterfacesFolderForTests(short folder) { g_interfacesForTests = folder; }

short applicationInterfaces() {
  short folder = g_interfacesForTests;
  if (!folder && path_sysnameinpath("interfaces", &folder) != 0) return 0;
  return folder;
}

short translation_getinterfacepath(const char *name) {
  const short folder = applicationInterfaces();
  if (!folder) return 0;
  return path_exists(folder, name) ? folder : 0;
}

}  // namespace zel::stores::neighbours
