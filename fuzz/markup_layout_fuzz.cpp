// Markup text from patches (a markup box's text, the reference sidebar's
// details): any bytes parse, whole or up to the error, into runs and links
// of a hypertext view, with defined elements whose patterns hold "%n" and
// "%s%s", without a crash; every link lies inside the view's text.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "texteditor/markup/layout.h"
#include "texteditor/markup/markup.h"
#include "zel/zel.h"

namespace {

// Longer inputs are parsed but not laid out: the word wrap of a long text
// is the layout's cost, not the parser's.
constexpr size_t kLayoutBytes = 4096;

struct World {
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
  t_hashtab *elements = nullptr;
  World() {
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(0x21);
    markup_initclass();
    elements = hashtab_new(0);
    const t_jrgba red{1, 0, 0, 1}, none{0, 0, 0, 0};
    define("o", "object %s", 1, &none);
    define("m", "%n%s%s", 1, &red);
    define("at", "attribute %s", 0, &red);
  }
  void define(const char *tag, const char *pattern, long islink, const t_jrgba *c) {
    hashtab_storeflags(elements, gensym(tag),
                       reinterpret_cast<t_object *>(element_new(gensym(tag), gensym(pattern), islink, 1, 0, 1, c)), 1);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static World *world = new World;  // kept: JUCE shut down among the statics would free its list twice
  const std::string text(reinterpret_cast<const char *>(data), size);
  MarkupComponent view(nullptr, true);
  auto *l = static_cast<t_layout *>(object_new(gensym("nobox"), gensym("layout")));
  if (!l) return 0;
  const t_jrgba black{0, 0, 0, 1}, blue{0, 0, 1, 1};
  object_method(l, gensym("setcomponent"), &view);
  object_method(l, gensym("setinitialfont"), gensym("Liberation Sans"), (void *)(intptr_t)12, &black);
  object_method(l, gensym("setlinkstyle"), (void *)(intptr_t)0, (void *)(intptr_t)1, &blue);
  object_method(l, gensym("initparsing"), text.c_str(), world->elements);
  object_method(l, gensym("parse"));
  freeobject(&l->ob);
  HypertextComponent *h = view.getLayout();
  const int length = h->getText().getText().length();
  for (int i = 0; i < h->getNumLinks(); ++i) {
    const auto *link = h->getLink(i);
    if (link->start < 0 || link->end < link->start - 1 || link->end >= length) std::abort();
  }
  if (size <= kLayoutBytes) {
    view.setSize(300, 120);
    for (int i = 0; i < h->getNumLinks(); ++i) (void)h->getLinkBounds(i);
  }
  return 0;
}
