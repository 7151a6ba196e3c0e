#include "tests/parameters/param_api_testing.h"

#include <algorithm>

#include "zel/jpatcher_document.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/qelem.h"

namespace zel::test {

namespace {

t_class *watcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("paramapiwatcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, asMethod(+[](Watcher *w, t_symbol *, t_symbol *msg, void *, void *data) -> void * {
                      if (w->heard) w->heard->push_back(msg->s_name);
                      if (w->data) w->data->push_back(data);
                      return nullptr;
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

Watcher *newWatcher(std::vector<std::string> *heard, std::vector<void *> *data) {
  auto *w = static_cast<Watcher *>(object_alloc(watcherClass()));
  w->heard = heard;
  w->data = data;
  return w;
}

long countOf(const std::vector<std::string> &heard, const char *message) {
  return (long)std::count(heard.begin(), heard.end(), std::string(message));
}

void ParamByName::TearDown() {
  for (t_object *o : made_) object_free(o);
  made_.clear();
  ParamTest::TearDown();
}

t_object *ParamByName::load(const std::string &json) {
  paramBoxClass();
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  loadbang_dequeue();
  if (p) patchers_.push_back(p);
  return p;
}

std::string ParamByName::box(const std::string &id, const std::string &name, const std::string &extra) {
  return R"({"box":{"zelclass":"newobj","text":"paramtestbox","id":")" + id +
         R"(","saved_object_attributes":{"parameter_enable":1},"saved_attribute_attributes":{"valueof":{"parameter_longname":")" +
         name + "\"}}" + extra + "}}";
}

std::string ParamByName::doc(const std::string &boxes, const std::string &lines) {
  return R"({"patcher":{"boxes":[)" + boxes + R"(],"lines":[)" + lines + "]}}";
}

zel::parameters::t_param_object *ParamByName::rec(t_object *p, const char *id) {
  t_object *b = jpatcher_getboxfromid(p, gensym(id));
  return b ? record(jbox_get_object(b)) : nullptr;
}

void ParamByName::gatherSwap(t_object *p) {
  t_object *hub = hubOf(p);
  object_method(hub, gensym("gather"), (void *)0);
  object_method(hub, gensym("swap"));
}

std::string ParamByName::banks(t_object *hub) {
  std::string out;
  for (auto *b : zel::parameters::param_hub_items<zel::parameters::t_param_bank>(
           zel::parameters::param_banks_getbanks(hub))) {
    if (!out.empty()) out += "; ";
    out += (b->placeholder ? "*" : "") + std::to_string(b->index) + " " +
           (b->name && b->name->s_name[0] ? b->name->s_name : "~") + ":";
    for (t_symbol *s : b->slots) out += std::string(" ") + s->s_name;
  }
  return out;
}

std::vector<t_atom> ParamByName::atoms(const std::string &text) {
  long n = 0;
  t_atom *a = nullptr;
  atom_setparse(&n, &a, text.c_str());
  std::vector<t_atom> out(a, a + n);
  sysmem_freeptr(a);
  return out;
}

void ParamByName::runQueue() {
  for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
  sched_dequeue();
}

}  // namespace zel::test
