// The jweb box: a web page in every patcher view of the box. One client and
// one renderer serve the whole box; each view gets its own CefComponent.
// Box state is touched on the main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "zel/zel.h"

class CefComponent;
class CefJuceImageRenderer;
class ZelCefClient;

struct t_cweb_view {
  t_object *view;
  juce::Component::SafePointer<CefComponent> component;
};

struct t_cweb {
  t_jbox box;
  void *outlet;
  t_symbol *url;
  t_symbol *title;
  ZelCefClient *client;
  CefJuceImageRenderer *renderer;
  // One entry per view; the views own the components.
  std::vector<t_cweb_view> *components;
  t_atom_long rendermode;
  t_object *owner;
  t_object *findview;
  std::string *findtext;
  t_symbol *patcher_title_prefix;
  char patcher_title;
  char findrestart;
};

extern "C" {
// Registers "jweb" and "zelcefbrowser" and starts the engine, once.
void cweb_initclass(void);
}

namespace zel::web {

// Longest address loaded or built (bytes, the terminator not counted).
constexpr size_t kMaxAddress = 2047;
// Limits of a page's link path.
constexpr size_t kMaxSegmentBytes = 1023;
constexpr size_t kMaxSegments = 1024;

t_class *cwebClass();

// ---- jweb.cpp
// The visibility rule: shown when the view's top view is locked or the
// page is not on-screen.
bool cwebShownIn(t_cweb *x, t_object *view);
void cwebApplyVisibility(t_cweb *x, t_object *view);
t_object *cwebViewOfComponent(juce::Component *c);

// ---- jweb_address.cpp
// Percent-decoding ("+" stays): false, and out untouched, when the result
// would hold a NUL byte.
bool percentDecode(const std::string &in, std::string &out, bool plusIsBlank = false);
// The short "file://name" form for a file beside the top patcher or in the
// search path; other addresses unchanged.
std::string shortenAddress(t_cweb *x, const std::string &url);
// The address a component loads: a relative file address found in the
// search path becomes absolute; empty (with a console error) when it
// cannot be loaded as it stands.
bool addressToLoad(t_cweb *x, const std::string &url, std::string &out);
void cwebDoRead(t_cweb *x, t_symbol *s, short argc, t_atom *argv);
void cwebRead(t_cweb *x, t_symbol *s, long argc, t_atom *argv);
void cwebReadfile(t_cweb *x, t_symbol *s, long argc, t_atom *argv);
// Stores the url and loads it into every component.
void cwebSetUrl(t_cweb *x, t_symbol *url);
void cwebLoadInto(t_cweb *x, CefComponent *c);

// ---- jweb_urlcallback.cpp
// The atoms of a link path; false (with one console error) past a limit.
bool linkAtoms(t_cweb *x, const std::string &path, std::vector<t_atom> &out);
// The address a reference search loads; false when none can be made.
bool searchAddress(t_cweb *x, const std::string &path, std::string &out);
void cwebUrlCallback(t_cweb *x, const char *scheme, const char *path);

// ---- jweb_find.cpp
void addFindMethods(t_class *c);
void cwebFind(t_cweb *x, const std::string &text, bool forward, bool next);

// ---- jweb_paint.cpp
void cwebPaint(t_cweb *x, t_object *view);
bool cwebDrawsPlaceholder(t_cweb *x, t_object *view);

}  // namespace zel::web
