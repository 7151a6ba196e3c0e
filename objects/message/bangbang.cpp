// bangbang (alias "b"): any message sends "bang" from every outlet, the
// rightmost first.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Turns an incoming message into one bang per outlet. The constructor settles the count and fills
// the outlets array once; the handler then walks that array from the highest index down to 0, and
// the assist text follows the same order. The count has to stay between 1 and kMaxOutlets, because
// it bounds the walks over the array.
constexpr long kMaxOutlets = 40;

struct t_bangbang {
  t_object ob;
  long count;
  void *outlets[kMaxOutlets];  // outlets[k] is outlet k from the left
};

t_class *g_class = nullptr;

void *bangbangNew(t_atom_long n) {
  auto *x = static_cast<t_bangbang *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The array has room for 40: an argument of 50 gives 40 outlets, while 0 or a negative number
  // gives 2.
  x->count = n <= 0 ? 2 : (n > kMaxOutlets ? kMaxOutlets : (long)n);
  // Each new outlet lands to the left of those made before it, so creating from the highest index
  // down leaves index 0 leftmost.
  for (long k = x->count - 1; k >= 0; --k) x->outlets[k] = outlet_new(x, "bang");
  return x;
}

void bangbangBang(t_bangbang *x) {
  for (long k = x->count - 1; k >= 0; --k) zel::outlet::sendBang(x->outlets[k]);
}

void bangbangAssist(t_bangbang *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", "Any Message, Repeated as One or More bangs");
  else if (arg == x->count - 1)
    assistf(dst, "%s", "First bang Output");
  else if (arg == 0)
    assistf(dst, "%s", "Last bang Output");
  else
    assistf(dst, "%s", "bang Output After Right Outlet");
}

}  // namespace

void bangbang_initclass() {
  t_class *c = class_new("bangbang", asMethod(bangbangNew), nullptr, sizeof(t_bangbang), nullptr, atomtype_deflong, 0);
  if (!c) return;
  class_addmethod(c, asMethod(bangbangBang), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(bangbangBang), "bang", 0);
  class_addmethod(c, asMethod(bangbangBang), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(bangbangBang), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(bangbangAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_b);
  g_class = c;
}

}  // namespace zel::message
