/*
 * Supplies the test boxes and the fixture with which the preset tests build and drive patchers.
 * patcherJson turns box and cord lists into a patcher document, load() makes a patcher of it,
 * object() finds a box's object by id, and send() or sendSym() pass it messages. Three box classes
 * record what reaches them: prtestbox answers "preset" with an item, prsilent keeps the integers
 * it gets, and prstorage logs storage commands and reports a slot list. SetUp registers these
 * classes, so it has to run before the first load.
 */
#include "tests/parameters/preset_testing.h"

#include <cstdio>

#include "zel/application.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"
#include "zel/preset.h"
#include "zel/proxy.h"

namespace zel::test {
namespace {

using zel::asMethod;

template <class T>
T *newBox(t_class *c, long argc, t_atom *argv) {
  if (!object_dictionaryarg(argc, argv)) return nullptr;
  // The constructors never set the plain counters and fields, which therefore depend on
  // object_alloc giving zeroed memory; a fresh PrBox thus has answer 0.
  auto *x = static_cast<T *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, boxflag_drawfirstin, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  // The box is its own object, so PresetTest::object() leads from an id back to this same struct
  // and the tests may cast the result to T.
  x->box.object = &x->box.ob;
  return x;
}

t_class *uiClass(const char *name, method make, method free, long size) {
  t_class *c = class_new(name, make, free, size, nullptr, atomtype_gimme, 0);
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, boxflag_drawfirstin);
  return c;
}

// An answer other than 0 or 1 is counted in asks but adds no item. The letters of "ossf" type the
// four arguments, an object, two symbols and a float; with the length in front, the item has 5
// atoms.
void prBoxPreset(PrBox *x) {
  ++x->asks;
  if (x->answer == 0)
    preset_int(&x->box.ob, x->value);
  else if (x->answer == 1)
    preset_store("ossf", &x->box.ob, object_classname(&x->box.ob), gensym("float"), 0.1);
}

// The value and the count are set before the message goes back, so they hold even when the preset
// refuses it. clearall is sent without arguments, the other selectors with reenterArg.
void prBoxInt(PrBox *x, t_atom_long v) {
  x->value = v;
  ++x->ints;
  if (x->reenter && x->preset) {
    t_atom a;
    atom_setlong(&a, x->reenterArg);
    object_method_typed(x->preset, x->reenter, x->reenter == gensym("clearall") ? 0 : 1, &a, nullptr);
  }
}

void prBoxFloat(PrBox *x, double f) {
  x->lastfloat = f;
  ++x->floats;
}

}  // namespace

t_class *prBoxClass() {
  static t_class *c = [] {
    // The constructor lambda has to become a plain function pointer and so can't capture k; it
    // reads the class from this static, which is set before prBoxClass first returns.
    static t_class *self = nullptr;
    t_class *k = uiClass(
        "prtestbox", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *x = newBox<PrBox>(self, argc, argv);
          if (!x) return nullptr;
          // Adds the second inlet that lets two cords run from one preset outlet to the same box.
          x->proxy = proxy_new(x, 1, &x->inlet);
          jbox_ready(&x->box.ob);
          return x;
        }),
        asMethod(+[](PrBox *x) {
          jbox_free(&x->box.ob);
          if (x->proxy) proxy_delete(x->proxy);
        }),
        sizeof(PrBox));
    class_addmethod(k, asMethod(prBoxPreset), "preset", 0);
    class_addmethod(k, asMethod(prBoxInt), "int", atomtype_long, 0);
    class_addmethod(k, asMethod(prBoxFloat), "float", atomtype_float, 0);
    class_addattr(k, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(PrBox, level)));
    class_register(gensym("box"), k);
    self = k;
    return k;
  }();
  return c;
}

t_class *prRecorderClass() {
  static t_class *c = [] {
    static t_class *self = nullptr;
    t_class *k = uiClass(
        "prsilent", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *x = newBox<PrRecorder>(self, argc, argv);
          if (!x) return nullptr;
          // A pointer, because object_alloc runs no C++ constructor for a vector member; the free
          // function deletes it.
          x->heard = new std::vector<t_atom_long>();
          jbox_ready(&x->box.ob);
          return x;
        }),
        asMethod(+[](PrRecorder *x) {
          jbox_free(&x->box.ob);
          delete x->heard;
        }),
        sizeof(PrRecorder));
    class_addmethod(k, asMethod(+[](PrRecorder *x, t_atom_long n) { x->heard->push_back(n); }), "int", atomtype_long,
                    0);
    class_register(gensym("box"), k);
    self = k;
    return k;
  }();
  return c;
}

t_class *prStorageClass() {
  static t_class *c = [] {
    static t_class *self = nullptr;
    t_class *k = uiClass(
        "prstorage", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
          auto *x = newBox<PrStorage>(self, argc, argv);
          if (!x) return nullptr;
          x->calls = new std::vector<std::string>();
          x->used = new std::vector<t_atom_long>();
          jbox_ready(&x->box.ob);
          return x;
        }),
        asMethod(+[](PrStorage *x) {
          jbox_free(&x->box.ob);
          delete x->calls;
          delete x->used;
        }),
        sizeof(PrStorage));
    auto record = asMethod(+[](PrStorage *x, t_symbol *s, long argc, t_atom *argv) {
      // One function serves four messages and takes the name from s; a message without arguments
      // logs the name alone, such as "delete".
      std::string line = s->s_name;
      if (argc) line += " " + atomsText(argc, argv);
      x->calls->push_back(line);
    });
    for (const char *m : {"store", "delete", "read", "write"}) class_addmethod(k, record, m, atomtype_gimme, 0);
    class_addmethod(k, asMethod(+[](PrStorage *x, t_atom_long n) { x->calls->push_back("int " + std::to_string(n)); }),
                    "int", atomtype_long, 0);
    // The array is made one atom larger than the list, so that an empty list still gets memory. No
    // pointer to it is kept here, so freeing it falls to the caller.
    class_addmethod(k, asMethod(+[](PrStorage *x, long *count, t_atom **atoms) -> t_atom_long {
                      *count = (long)x->used->size();
                      *atoms = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom) * (*count + 1)));
                      for (long i = 0; i < *count; ++i) atom_setlong(*atoms + i, (*x->used)[(size_t)i]);
                      return 0;
                    }),
                    "usedslotlist", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](PrStorage *, t_atom_long n) -> t_symbol * {
                      return n == 2 ? gensym("chorus") : nullptr;
                    }),
                    "slotname_get", atomtype_cant, 0);
    class_register(gensym("box"), k);
    self = k;
    return k;
  }();
  return c;
}

std::string patcherJson(const std::vector<DocBox> &boxes, const std::vector<DocLine> &lines,
                        const std::string &extra) {
  std::string out = R"({"patcher":{"rect":[0,0,600,400],)" + (extra.empty() ? "" : extra + ",") + R"("boxes":[)";
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Nothing is escaped, so ids, class names and extra have to be valid inside JSON as they are;
    // extra is inserted as ready members.
    const DocBox &b = boxes[i];
    char rect[160];
    std::snprintf(rect, sizeof rect, "[%g,%g,%g,%g]", b.x, b.y, b.w, b.h);
    out += std::string(i ? "," : "") + R"({"box":{"id":")" + b.id + R"(","zelclass":")" + b.zelclass +
           R"(","patching_rect":)" + rect + (b.extra.empty() ? "" : "," + b.extra) + "}}";
  }
  out += R"(],"lines":[)";
  for (size_t i = 0; i < lines.size(); ++i) {
    const DocLine &l = lines[i];
    out += std::string(i ? "," : "") + R"({"patchline":{"source":[")" + l.from + "\"," + std::to_string(l.outlet) +
           R"(],"destination":[")" + l.to + "\"," + std::to_string(l.inlet) + "]}}";
  }
  return out + "]}}";
}

void PresetTest::SetUp() {
  ParamTest::SetUp();
  // The built-in objects ("send", "pack", ...), once per program.
  static const bool internals = [] {
    zel_internals_init();
    return true;
  }();
  (void)internals;
  zel::presets::jpreset_initclass();
  prBoxClass();
  prRecorderClass();
  prStorageClass();
}

t_object *PresetTest::load(const std::string &json) {
  // The #P symbol is cleared on both sides of the load, so that no patcher bound to it carries
  // over into this load or the next.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  if (p) patchers_.push_back(p);
  return p;
}

t_object *PresetTest::object(t_object *patcher, const char *id) {
  t_object *box = patcher ? jpatcher_getboxfromid(patcher, gensym(id)) : nullptr;
  return box ? jbox_get_object(box) : nullptr;
}

void PresetTest::send(void *x, const char *selector, std::vector<t_atom_long> numbers) {
  std::vector<t_atom> atoms(numbers.size());
  for (size_t i = 0; i < numbers.size(); ++i) atom_setlong(&atoms[i], numbers[i]);
  object_method_typed(x, gensym(selector), (long)atoms.size(), atoms.data(), nullptr);
}

void PresetTest::sendSym(void *x, const char *selector, std::vector<std::string> words) {
  std::vector<t_atom> atoms;
  for (auto &w : words) {
    t_atom a;
    char *end = nullptr;
    const long n = std::strtol(w.c_str(), &end, 10);
    // A word counts as a number only when strtol reads all of it: "2" becomes an integer,
    // "file.json" a symbol. An empty word also leaves end at the terminator, hence the extra test.
    if (end && !*end && !w.empty())
      atom_setlong(&a, n);
    else
      atom_setsym(&a, gensym(w.c_str()));
    atoms.push_back(a);
  }
  object_method_typed(x, gensym(selector), (long)atoms.size(), atoms.data(), nullptr);
}

std::string PresetTest::slotText(zel::presets::t_jpreset *x, t_atom_long n) {
  auto *s = zel::presets::jpreset_slot(x, n);
  long count = 0;
  t_atom *atoms = nullptr;
  // A slot that doesn't exist and a stored slot without items both give "", so stored() is needed
  // to tell them apart.
  if (!s || !s->data || atomarray_getatoms(s->data, &count, &atoms) != KERR_NONE) return "";
  std::string out;
  for (long i = 0; i < count; ++i) {
    if (i) out += " ";
    if (atoms[i].a_type == atomtype_obj)
      out += atoms[i].a_w.w_obj ? "<obj>" : "<null>";
    else
      out += atomsText(1, atoms + i);
  }
  return out;
}

}  // namespace zel::test
