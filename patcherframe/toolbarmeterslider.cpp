// The class "toolbarmeterslider": the output meter control. It makes the
// audio framework's global mixer object, an output gain control named after
// the top patcher's mixer owner and a meter, once each, and frees them with
// itself (the gain control after detaching from it).
#include <cstdio>

#include "patcherframe/ToolbarAudioPowerComponent.h"
#include "patcherframe/ToolbarMeterSliderComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

using namespace zel::patcherframe::controls;

namespace {

t_class *g_class = nullptr;
constexpr size_t kNameBytes = 512;

t_object *make(const char *classname, long argc, t_atom *argv) {
  return static_cast<t_object *>(object_new_typed(ps_nobox, gensym(classname), argc, argv));
}

void sendPatcher(t_object *to, std::initializer_list<t_symbol *> names) {
  t_atom atoms[5];
  long n = 0;
  for (t_symbol *s : names) atom_setsym(atoms + n++, s);
  object_method_typed(to, ps_patcher, n, atoms, nullptr);
}

// Each step only while its object is still missing.
void toolbarmeterslider_setup(t_toolbarmeterslider *x) {
  if (!x->owner) x->owner = toolbaraudio_findowner(toolbarcontrol_currentview(x->base.item));
  if (!x->owner) return;
  t_symbol *unique = object_attr_getsym(x->owner, ps_uniquename);
  if (!unique) unique = ps_;
  if (!x->global) x->global = make("mixer_global", 0, nullptr);
  if (!x->gain) {
    char name[kNameBytes];
    std::snprintf(name, sizeof name, "%s.OutputGain", unique->s_name);
    t_atom a;
    atom_setsym(&a, gensym(name));
    if ((x->gain = make("mixer_gaincontrol", 1, &a))) {
      if (x->global) sendPatcher(x->global, {unique, ps_audiooutput, ps_Output, ps_gaincontrol, gensym(name)});
      toolbarcontrol_attach(&x->base.ob, x->gain);
    }
  }
  if (!x->meter && (x->meter = make("mixer_audiometer", 0, nullptr)))
    sendPatcher(x->meter, {unique, ps_audiooutput, ps_Output});
}

void toolbarmeterslider_getgain(t_toolbarmeterslider *x, double *out) {
  if (out) *out = x->gain ? object_attr_getfloat(x->gain, ps_gain) : 0.0;
}

void toolbarmeterslider_setgain(t_toolbarmeterslider *x, t_atom_long knob) {
  if (x->gain) object_attr_setfloat(x->gain, ps_gain, toolbarmeter_gainforknob((int)knob));
}

// The peaks in dB, left and right (-200 for a channel not given); 0 when
// there is no meter or its value cannot be read. The list is freed on
// every path.
t_atom_long toolbarmeterslider_peaks(t_toolbarmeterslider *x, double *dbs) {
  if (!x->meter || !dbs) return 0;
  long argc = 0;
  t_atom *argv = nullptr;
  const t_zel_err err = object_attr_getvalueof(x->meter, ps_peakvalue, &argc, &argv);
  if (err == KERR_NONE) {
    if (argc > 0) dbs[0] = atom_getfloat(argv);
    if (argc > 1) dbs[1] = atom_getfloat(argv + 1);
  }
  if (argv) sysmem_freeptr(argv);
  return err == KERR_NONE ? 1 : 0;
}

void *toolbarmeterslider_new(void *item, void *definition) { return toolbarcontrol_alloc(g_class, item, definition); }

void toolbarmeterslider_free(t_toolbarmeterslider *x) {
  if (x->gain) {
    toolbarcontrol_detach(&x->base.ob, x->gain);
    object_free(x->gain);
  }
  if (x->meter) object_free(x->meter);
  if (x->global) object_free(x->global);
  x->gain = x->meter = x->global = nullptr;
  x->owner = nullptr;
}

void toolbarmeterslider_createcomponent(t_toolbarmeterslider *x, juce::Component **out) {
  auto *c = new ToolbarMeterSliderComponent(x->base.item, &x->base.ob, x->base.definition);
  toolbarcontrol_handover(&x->base, c, out);
  // An item made enabled hears no enablement change: start as enabled now.
  if (c->isEnabled()) c->start();
}

t_zel_err toolbarmeterslider_notify(t_toolbarmeterslider *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->gain || sender != x->gain) return KERR_NONE;
  if (msg == ps_free || msg == ps_willfree) {
    x->gain = nullptr;
    return KERR_NONE;
  }
  if (msg != ps_attr_modified || toolbarcontrol_attrname(data) != ps_gain) return KERR_NONE;
  toolbarmeterslider_setup(x);
  double gain = 0;
  toolbarmeterslider_getgain(x, &gain);
  if (auto *c = dynamic_cast<ToolbarMeterSliderComponent *>(x->base.component))
    c->setValue(toolbarmeter_knobforgain(gain));
  return KERR_NONE;
}

}  // namespace

void toolbarmeterslider_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbarmeterslider", sizeof(t_toolbarmeterslider),
                                        zel::asMethod(toolbarmeterslider_new), zel::asMethod(toolbarmeterslider_free));
  class_addmethod(c, zel::asMethod(toolbarmeterslider_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarmeterslider_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarmeterslider_setup), "setup", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarmeterslider_getgain), "getgain", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarmeterslider_setgain), "setgain", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarmeterslider_peaks), "peaks", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
