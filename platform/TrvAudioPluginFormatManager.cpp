#include "platform/TrvAudioPluginFormatManager.h"

#include <dlfcn.h>

// Plug-ins' own toolkits load fontconfig, whose caches live for the process:
// kept loaded from here on, unloading a plug-in neither loses them nor makes
// the next one build them again.
TrvAudioPluginFormatManager::TrvAudioPluginFormatManager() {
  static void *const fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NODELETE);
  (void)fontconfig;
  manager.addDefaultFormats();
}

JUCE_IMPLEMENT_SINGLETON(TrvAudioPluginFormatManager)
