// Reading the command line and open requests. Arguments are read in order;
// a deep link or a host-launch switch ends the reading. A file argument that
// is not absolute is taken relative to the current folder (shells pass
// relative paths).

#include <cstdio>

#include "app/ZelApplication.h"
#include "app/dropload.h"
#include "app/startup.h"
#include "app/zelobj_internal.h"
#include "zel/host/symbols.h"
#include "zel/post.h"

namespace {

constexpr const char *kDeepLinkScheme = "trvzel://";

// The sub-path with "+" read as a blank and %-escapes decoded.
juce::String decodeSubPath(const juce::String &raw) {
  return juce::URL::removeEscapeChars(raw.replaceCharacter('+', ' '));
}

void openDeepLink(const juce::String &argument) {
  const juce::String rest = argument.substring((int)std::strlen(kDeepLinkScheme));
  const int slash = rest.indexOfChar('/');
  const juce::String domain = slash < 0 ? rest : rest.substring(0, slash);
  const juce::String subPath = slash < 0 ? juce::String() : decodeSubPath(rest.substring(slash + 1));
  if (subPath.isEmpty()) {
    object_warn(nullptr, "couldn't handle URL \"%s\", missing argument", argument.toRawUTF8());
    return;
  }
  const juce::String first = subPath.upToFirstOccurrenceOf("/", false, false);
  t_zelobj *app = zel::app::instance();
  if (!app) return;
  t_atom args[2];
  atom_setsym(&args[0], gensym(domain.toRawUTF8()));
  atom_setsym(&args[1], gensym(first.toRawUTF8()));
  object_method_typed(app, ps_deeplink, 2, args, nullptr);
}

bool isHostLaunch(const juce::String &argument) {
  long port = 0;
  return argument == "/szs" || std::sscanf(argument.toRawUTF8(), "zft_%ld", &port) == 1;
}

void openFile(const juce::String &argument) {
  const juce::File file = juce::File::isAbsolutePath(argument)
                              ? juce::File(argument)
                              : juce::File::getCurrentWorkingDirectory().getChildFile(argument);
  // Paths read a backslash as a folder separator: such a file cannot be
  // reached by its name, and the user is told so.
  if (file.getFileName().containsChar('\\')) {
    error("Zel: unable to open %s: a backslash in a file name reads as a folder separator",
          argument.toRawUTF8());
    return;
  }
  short path = 0;
  char name[MAX_FILENAME_CHARS] = {};
  if (path_frompathname(file.getFullPathName().toRawUTF8(), &path, name) != 0) {
    cpost("Zel: unable to open %s\n", argument.toRawUTF8());
    return;
  }
  dropload(name, path);
}

}  // namespace

void ZelApplication::processCommandLine(const juce::StringArray &arguments) {
  for (int i = 0; i < arguments.size(); ++i) {
    const juce::String argument = arguments[i].trim().unquoted();
    if (argument.startsWith(kDeepLinkScheme)) {
      openDeepLink(argument);
      return;
    }
    if (isHostLaunch(argument)) {
      g_zel_trelostartup = true;
      return;
    }
    if (argument.startsWithChar('-')) {
      if (argument == "--log") ++i;
      continue;
    }
    if (argument.isEmpty()) continue;
    openFile(argument);
  }
}
