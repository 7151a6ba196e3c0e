// What the key dispatch let through while a test ran, one line each:
// "down <character> <keycode> <modifiers>" when key boxes heard it,
// "downflags ..." when only the event notifier's listeners did (parameter
// mapping), "up ...". A listener on the notifier and one "key" box of its
// own tell them apart.
#pragma once

#include <string>
#include <vector>

#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/keyobjects.h"
#include "zel/zel.h"

namespace zel::test::gesture {

class KeyHeard {
 public:
  KeyHeard() {
    key_initclass();
    global_eventnotifier_init();
    notifier_ = gensym("##eventnotifier##")->s_thing;
    ear_ = makeEar(false);
    characterEar_ = makeEar(true);
    if (notifier_) object_attach_byptr_register(ear_, notifier_, gensym("nobox"));
    keyBox_ = static_cast<t_object *>(object_new(gensym("box"), gensym("key")));
    if (keyBox_) {
      outlet_add(outlet_nth(keyBox_, 3), ear_);
      outlet_add(outlet_nth(keyBox_, 0), characterEar_);
    }
  }
  ~KeyHeard() {
    if (keyBox_) freeobject(keyBox_);
    if (notifier_) object_detach_byptr(ear_, notifier_);
    freeobject(ear_);
    freeobject(characterEar_);
  }
  KeyHeard(const KeyHeard &) = delete;
  KeyHeard &operator=(const KeyHeard &) = delete;

  std::vector<std::string> lines;
  // What the key box's character outlet sent.
  std::vector<long> characters;
  long count(const std::string &prefix) const {
    long n = 0;
    for (auto &l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }

 private:
  struct Ear {
    t_object ob;
    KeyHeard *owner;
    bool characters;
  };
  t_object *makeEar(bool characters) {
    auto *e = static_cast<Ear *>(object_alloc(earClass()));
    e->owner = this;
    e->characters = characters;
    return &e->ob;
  }
  static t_class *earClass() {
    static t_class *c = [] {
      t_class *k = class_new("gesturetest_keyheard", nullptr, nullptr, sizeof(Ear), nullptr, 0);
      class_addmethod(k, zel::asMethod(notify), "notify", atomtype_cant, 0);
      class_addmethod(k, zel::asMethod(heardByBoxes), "int", atomtype_long, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    return c;
  }
  static void notify(Ear *x, t_symbol *, t_symbol *msg, void *, void *data) {
    auto *e = static_cast<t_zel_keyevent *>(data);
    if (!e || (msg != gensym("key") && msg != gensym("keyup"))) return;
    const std::string rest = " " + std::to_string((long long)e->character) + " " +
                             std::to_string((long long)e->keycode) + " " + std::to_string((long long)e->modifierbits);
    x->owner->lines.push_back((msg == gensym("key") ? "downflags" : "up") + rest);
  }
  // The key box's code outlet fires right after the notifier.
  static void heardByBoxes(Ear *x, t_atom_long v) {
    if (x->characters) {
      x->owner->characters.push_back((long)v);
      return;
    }
    auto &l = x->owner->lines;
    if (!l.empty() && l.back().rfind("downflags ", 0) == 0) l.back() = "down" + l.back().substr(9);
  }

  t_object *notifier_ = nullptr;
  t_object *ear_ = nullptr;
  t_object *characterEar_ = nullptr;
  t_object *keyBox_ = nullptr;
};

}  // namespace zel::test::gesture
