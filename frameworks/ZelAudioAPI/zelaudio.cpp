// The framework's entry: z_sysinit registers "dsp", makes the one "dsp"
// object, binds it and installs the shut-down task that stops audio and
// frees the wrapper. The program installs the toolkit's wrapper shut-down
// earlier, and quit tasks run newest first, so the wrapper is gone before
// the toolkit's device types are deleted.

#include "zelaudio_internal.h"

namespace zelaudio {
namespace {

Dsp *g_dsp = nullptr;

void shutdownTask(void *) {
  if (g_dsp) g_dsp->client->release();
}

}  // namespace

Dsp *instance() { return g_dsp; }

}  // namespace zelaudio

using namespace zelaudio;

extern "C" {

long z_sysinit(long) {
  if (g_dsp) return 0;
  if (!registerDspClass()) return 0;
  auto *x = static_cast<Dsp *>(object_new(gensym("nobox"), gensym("dsp")));
  if (!x) return 0;
  g_dsp = x;
  gensym("dsp")->s_thing = &x->ob;
  quittask_install(reinterpret_cast<method>(shutdownTask), nullptr);
  // Read back through the symbol, so the log says what the kernel sees.
  t_object *bound = gensym("dsp")->s_thing;
  cpost("ZelAudioAPI: z_sysinit: \"dsp\" bound to a \"%s\" object\n", bound ? object_classname(bound)->s_name : "");

  return 0;
}

t_zel_err zelaudio_setperformhook(t_zelaudio_perform hook, void *arg) {
  if (!g_dsp) return KERR_GENERIC;
  return g_dsp->client->setPerformHook(hook, arg);
}

}  // extern "C"
