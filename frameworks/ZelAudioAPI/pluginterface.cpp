// The host's plug-in interface, reached through the methods of whatever
// object the host stores under "##pluginterface##".

#include "zel/zel.h"
#include "zelaudio.h"

// Events are passed as an array, so the size is also the stride: 8 + 8 + 4 + 4 + 8 + 8 = 40.
static_assert(sizeof(t_parambuffer_event) == 40, "the host reads 40-byte events");
// The four-byte value at 16 ends at 20; the padding field fills the gap that puts ramp at 24.
static_assert(offsetof(t_parambuffer_event, time) == 0 && offsetof(t_parambuffer_event, parameter) == 8 &&
                  offsetof(t_parambuffer_event, value) == 16 && offsetof(t_parambuffer_event, ramp) == 24 &&
                  offsetof(t_parambuffer_event, reserved) == 32,
              "the host reads the fields at fixed offsets");

namespace {

// The selectors are looked up once; after that nothing here locks.
method methodOf(t_object *x, t_symbol *name) { return x ? zgetfn(x, name) : nullptr; }

}  // namespace

extern "C" {

t_object *pluginterface_audiobuffer(t_object *pluginterface) {
  // The static inside the lambda is set on the first call, which runs gensym; later calls just
  // read the pointer.
  method m = methodOf(pluginterface, [] { static t_symbol *const s = gensym("audiobuffer"); return s; }());
  // A null result can be handed straight to audiobuffer_server_getschedtime, which then does
  // nothing.
  return m ? reinterpret_cast<t_object *(*)(t_object *)>(reinterpret_cast<void (*)()>(m))(pluginterface) : nullptr;
}

void audiobuffer_server_getschedtime(t_object *audiobuffer, double *time) {
  method m = methodOf(audiobuffer, [] { static t_symbol *const s = gensym("getschedtime"); return s; }());
  // Without a method, *time keeps its old value, so callers should set it beforehand to detect
  // that.
  if (m && time) reinterpret_cast<void (*)(t_object *, double *)>(reinterpret_cast<void (*)()>(m))(audiobuffer, time);
}

t_object *pluginterface_automationoutput_audio(t_object *pluginterface) {
  method m = methodOf(pluginterface, [] { static t_symbol *const s = gensym("automationoutput_audio"); return s; }());
  return m ? reinterpret_cast<t_object *(*)(t_object *)>(reinterpret_cast<void (*)()>(m))(pluginterface) : nullptr;
}

long parambuffer_write(t_object *output, long flag, long count, t_parambuffer_event *events) {
  method m = methodOf(output, [] { static t_symbol *const s = gensym("write"); return s; }());
  // 0 here means nothing was sent; otherwise the answer is whatever the object's "write" returns.
  // events must hold at least count entries.
  if (!m || count <= 0 || !events) return 0;
  return reinterpret_cast<long (*)(t_object *, long, long, t_parambuffer_event *)>(reinterpret_cast<void (*)()>(m))(output, flag, count, events);
}

}  // extern "C"
