// See chooser_testing.h.
#include "tests/dataview/chooser_testing.h"

#include <cstdio>

#include "tests/support/json_fixture.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/outlet.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::test::dataview {
namespace {

struct Recorder {
  t_object ob;
  long outlet;
  std::vector<std::string> *log;
};

std::string atomText(const t_atom &a) {
  char b[64];
  switch (atom_gettype(&a)) {
    case atomtype_long:
      std::snprintf(b, sizeof b, "%ld", (long)atom_getlong(&a));
      return b;
    case atomtype_float:
      std::snprintf(b, sizeof b, "%g", atom_getfloat(&a));
      return b;
    case atomtype_sym:
      return atom_getsym(&a)->s_name;
    case atomtype_comma:
      return ",";
    default:
      return "?";
  }
}

std::string joinAtoms(long argc, const t_atom *argv) {
  std::string out;
  for (long i = 0; i < argc; ++i) out += (i ? " " : "") + atomText(argv[i]);
  return out;
}

void say(Recorder *r, const std::string &text) {
  if (r->log) r->log->push_back(std::to_string(r->outlet) + ": " + text);
}

t_class *recorderClass() {
  // The initializer of a static local runs once, so the class is registered on the first call and
  // shared by every recorder after that.
  static t_class *c = [] {
    t_class *k = class_new("chooserrecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    // Ints have a handler of their own and are logged without a selector: 2 from outlet 0 becomes
    // "0: 2". Messages that land in "anything" keep their selector in front.
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_atom_long n) { say(r, std::to_string((long)n)); }), "int",
                    atomtype_long, 0);
    class_addmethod(k, zel::asMethod(+[](Recorder *r, t_symbol *s, long argc, t_atom *argv) {
                      const std::string rest = joinAtoms(argc, argv);
                      say(r, std::string(s ? s->s_name : "") + (rest.empty() ? "" : " " + rest));
                    }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void playerSay(TestPlayer *p, const std::string &line) {
  if (p->log) p->log->push_back(line);
}

t_class *g_players[2] = {nullptr, nullptr};

// A constructor receives no class pointer, so each N compiles to its own function that finds its
// class in g_players[N].
template <int N>
void *newPlayer(t_symbol *, long, t_atom *) {
  return g_players[N] ? object_alloc(g_players[N]) : nullptr;
}

template <int N>
t_class *playerClass(const char *name) {
  t_class *k = class_new(name, zel::asMethod(newPlayer<N>),
                         nullptr, sizeof(TestPlayer), nullptr, atomtype_gimme, 0);
  // The handshake: the player looks up the object bound to the "__controller__" symbol and sends
  // it "link" with itself. It logs first, so the request shows even when nothing is bound.
  class_addmethod(k, zel::asMethod(+[](TestPlayer *p) {
                    playerSay(p, "__controller__");
                    if (t_object *c = gensym("__controller__")->s_thing) object_method(c, gensym("link"), p);
                  }),
                  "__controller__", 0);
  class_addmethod(k, zel::asMethod(+[](TestPlayer *p, t_symbol *s, long argc, t_atom *argv) {
                    const std::string rest = joinAtoms(argc, argv);
                    playerSay(p, std::string(s->s_name) + (rest.empty() ? "" : " " + rest));
                  }),
                  "anything", atomtype_gimme, 0);
  class_addmethod(k, zel::asMethod(+[](TestPlayer *p, t_atom_long *state, double *pos, t_atom_long *) {
                    // Results go back through the caller's pointers, and a null one is skipped.
                    if (state) *state = p->state;
                    if (pos) *pos = p->position;
                  }),
                  "getplaystate", atomtype_cant, 0);
  class_addattr(k, attr_offset_new("automatic", gensym("long"), 0, nullptr, nullptr,
                                   (long)offsetof(TestPlayer, automatic)));
  class_register(gensym("box"), k);
  g_players[N] = k;
  return k;
}

}  // namespace

void ChooserTest::SetUp() {
  UiBoxesTest::SetUp();
  chooser_initclass();
  // SetUp runs before each test, but the static keeps the player classes to one registration per
  // process.
  static bool players = [] {
    playerClass<0>("sfplay~");
    playerClass<1>("rvx.movie");
    return true;
  }();
  (void)players;
}

// Logs are cut first, so a message sent during teardown is dropped by say(). The recorders are
// freed last, because outlets may still point at them while the base class tears down.
void ChooserTest::TearDown() {
  for (t_object *r : recorders) reinterpret_cast<Recorder *>(r)->log = nullptr;
  chooser_setqueryfunction(nullptr);
  UiBoxesTest::TearDown();
  for (t_object *r : recorders) freeobject(r);
  recorders.clear();
}

t_object *ChooserTest::chooser(const std::string &extra) {
  // The extra text is spliced in before the closing brace, so it must be empty or start with a
  // comma.
  t_object *c = box(R"({"zelclass":"chooser","patching_rect":[10,10,160,120])" + extra + "}");
  if (!c) return nullptr;
  for (long n = 0; n < 6; ++n) {
    auto *r = static_cast<Recorder *>(object_alloc(recorderClass()));
    r->outlet = n;
    r->log = &outs;
    recorders.push_back(&r->ob);
    outlet_add(outlet_nth(c, n), r);
  }
  return c;
}

void ChooserTest::send(t_object *x, const std::string &text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text.c_str());
  // Text must start with a symbol: "int 2" sends int with the argument 2, while a bare "2" sends
  // nothing.
  if (n > 0 && atom_gettype(a) == atomtype_sym) object_method_typed(x, atom_getsym(a), n - 1, a + 1, nullptr);
  if (a) sysmem_freeptr(a);
}

std::string ChooserTest::items(t_object *x) {
  long n = 0;
  t_atom *a = nullptr;
  object_attr_getvalueof(x, gensym("items"), &n, &a);
  const std::string out = joinAtoms(n, a);
  if (a) sysmem_freeptr(a);
  return out;
}

void ChooserTest::setAttr(t_object *x, const std::string &name, const std::string &value) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, value.c_str());
  object_attr_setvalueof(x, gensym(name.c_str()), n, a);
  if (a) sysmem_freeptr(a);
}

std::vector<std::string> ChooserTest::takeOuts() {
  std::vector<std::string> got;
  got.swap(outs);
  return got;
}

std::vector<std::string> ChooserTest::posted() {
  std::vector<std::string> out;
  for (const auto &l : console.take()) out.push_back(l.text);
  return out;
}

TestPlayer *ChooserTest::player(t_object *c, const char *cls) {
  t_object *b = box(std::string(R"({"zelclass":"newobj","text":")") + cls + R"(","patching_rect":[200,10,60,22]})");
  if (!b) return nullptr;
  auto *p = reinterpret_cast<TestPlayer *>(jbox_get_object(b));
  // Set before the cord is made, so whatever connecting sends to the player is logged.
  p->log = &playerLog;
  cord = jpatcher_doconnectobj(patcher, c, 4, b, 0);
  if (!cord) return nullptr;
  return p;
}

std::string ChooserTest::pathText(const std::string &folder) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  char text[MAX_PATH_CHARS] = "";
  // Converting to a path and back gives the spelling the path layer uses; a folder it can't
  // resolve gives "".
  if (path_frompathname(folder.c_str(), &path, name) != 0) return "";
  path_topathname(path, "", text);
  return text;
}

}  // namespace zel::test::dataview
