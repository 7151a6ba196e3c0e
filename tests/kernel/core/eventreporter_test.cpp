#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kernel/core/eventreporter_internal.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/obex_internal.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::TestConsole;

// Stand-ins of a patcher and a project: symbol and object attributes.
struct Named {
  // Must stay the first member, because a Named pointer is used as a t_object pointer and the
  // other way round.
  t_object ob;
  t_symbol *filename;
  t_object *project;
  t_symbol *name;
};

t_class *namedClass(const char *name) {
  // A class registered by an earlier call is reused, so several objects can share a name without
  // registering it twice.
  t_class *c = class_findbyname(gensym("nobox"), gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, nullptr, sizeof(Named), nullptr, 0);
  class_addattr(c, attr_offset_new("filename", gensym("symbol"), 0, nullptr, nullptr, offsetof(Named, filename)));
  class_addattr(c, attr_offset_new("project", gensym("object"), 0, nullptr, nullptr, offsetof(Named, project)));
  class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Named, name)));
  class_register(gensym("nobox"), c);
  return c;
}

Named *make(const char *cls) {
  auto *x = static_cast<Named *>(object_alloc(namedClass(cls)));
  object_obex_enforce(x);
  // An object left with these starting names is reported as patcher_untitled or project_untitled.
  x->filename = gensym("");
  x->name = gensym("");
  return x;
}

// The patcher library's answer: every patcher is its own top patcher.
struct TopIsSelf : zel::DefaultJpatcherInterface {
  t_object *jpatcher_get_toppatcher(t_object *patcher) override { return patcher; }
};

std::string describe(t_object *reporter) {
  t_atom atoms[6];
  zel::eventcontext::describe(reporter, atoms);
  std::string out;
  for (const t_atom &a : atoms) {
    if (!out.empty()) out += " ";
    // Long atoms become digits; the rest are read as symbols, so each must hold one.
    out += atom_gettype(&a) == atomtype_long ? std::to_string(atom_getlong(&a)) : atom_getsym(&a)->s_name;
  }
  return out;
}

class EventReporter : public testing::Test {
 protected:
  TopIsSelf patchers;
  std::vector<Named *> objects;
  void SetUp() override {
    ASSERT_EQ(obex_init(), KERR_NONE);
    set_jpatcher_interface(&patchers);
  }
  void TearDown() override {
    // The interface object is a member of the fixture and dies with it, so the global pointer must
    // be cleared here.
    set_jpatcher_interface(nullptr);
    for (Named *x : objects) freeobject(&x->ob);
  }
  // The fixture owns the result and frees it in TearDown; tests must not free it themselves.
  Named *object(const char *cls) {
    objects.push_back(make(cls));
    return objects.back();
  }
};

TEST_F(EventReporter, WithoutAContextItSaysSo) {
  TestConsole console;
  EXPECT_EQ(describe(nullptr), "<none> <none> 0 <none> <none> <none>");
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "no event context");
}

TEST_F(EventReporter, DescribesTheCurrentContext) {
  Named *patcher = object("jpatcher");
  patcher->filename = gensym("song.zlp");
  Named *project = object("project");
  Named *box = object("eventreporter_box");
  // The box reaches its patcher through this entry, which is how song.zlp gets into the rows for
  // the box.
  object_obex_storeflags(box, gensym("#P"), &patcher->ob, ownflag_data);
  Named *untitled = object("jpatcher");
  Named *lone = object("project");
  lone->name = gensym("live");

  struct Row {
    t_atom_long cls, code, value;
    t_object *x;
    t_object *project;  // the patcher's project, when it has one
    const char *expected;
  };
  // A patcher or project that is itself the context's object fills its own column: untitled gives
  // patcher_untitled, and lone gives no patcher but the project name live. Class 11 and code 8192
  // fall back to class_other and variant_other.
  const Row rows[] = {
      {2, 512, 0, &box->ob, nullptr, "class_ui variant_mouse 0 eventreporter_box song.zlp <none>"},
      {2, 512, 0, &box->ob, &project->ob, "class_ui variant_mouse 0 eventreporter_box song.zlp project_untitled"},
      {8, 1025, 3, &untitled->ob, nullptr, "class_loading variant_loadbang 3 jpatcher patcher_untitled <none>"},
      {11, 8192, 0, &lone->ob, nullptr, "class_other variant_other 0 project <none> live"},
      {4, 0, 0, nullptr, nullptr, "class_scheduler variant_none 0 <none> <none> <none>"},
      {6, 1027, 0, nullptr, nullptr, "class_audio variant_tzdv 0 <none> <none> <none>"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.expected);
    // Set for each row, null included, so the project of the second row does not carry over into
    // later ones.
    patcher->project = row.project;
    eventcontext_begin(row.cls, row.code, row.value, row.x);
    EXPECT_EQ(describe(nullptr), row.expected);
    eventcontext_end();
  }
}

}  // namespace
