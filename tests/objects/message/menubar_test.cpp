// menubar without a window: outlets, the script messages and their errors,
// item texts, saving, and loading the saved script back.
#include <algorithm>
#include <string>
#include <vector>

#include "objects/message/internals.h"
#include "objects/message/menubar_internal.h"
#include "tests/objects/message/message_testing.h"
#include "zel/binbuf.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

namespace mb = zel::message::menubar;

class Menubar : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    menubar_initclass();
  }
  // Sends "<selector> <atoms>" to the box.
  void send(t_object *x, const std::string &text) {
    std::vector<t_atom> atoms = atomsOf(text);
    ASSERT_FALSE(atoms.empty());
    object_method_typed(x, atom_getsym(atoms.data()), (long)atoms.size() - 1, atoms.data() + 1, nullptr);
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
    return out;
  }
  static std::string saved(t_object *x) {
    t_binbuf *b = binbuf_new();
    object_method(x, gensym("save"), b);
    t_handle h = sysmem_newhandle(0);
    t_ptr_size size = 0;
    binbuf_totext(b, h, &size);
    std::string text(*h, size);
    sysmem_freehandle(h);
    std::replace(text.begin(), text.end(), '\r', '\n');
    freeobject(reinterpret_cast<t_object *>(b));
    return text;
  }
  // Sends every "#X" message of a saved text to the box bound to "#X".
  void load(const std::string &text) {
    std::string::size_type start = 0;
    while (start < text.size()) {
      auto end = text.find(';', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      start = end + 1;
      const auto p = line.find("#X ");
      if (p == std::string::npos) continue;
      t_object *target = gensym("#X")->s_thing;
      ASSERT_NE(target, nullptr) << line;
      send(target, line.substr(p + 3));
    }
  }
  static mb::Menubar *rec(t_object *x) { return reinterpret_cast<mb::Menubar *>(x); }
  static const mb::MbItem *itemOf(t_object *x, long slot, long k) {
    t_linklist *l = rec(x)->slots[slot - 1].items;
    return l ? static_cast<mb::MbItem *>(linklist_getindex(l, k)) : nullptr;
  }
};

TEST_F(Menubar, OutletsAndMenuCount) {
  const struct {
    const char *args;
    long count;
  } rows[] = {{"", 4}, {"6 0", 6}, {"3", 4}, {"5", 5}, {"64", 64}, {"65", 64}, {"-2", 4}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.args);
    t_object *x = make("menubar", r.args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(outlet_count(x), r.count);
    EXPECT_EQ(rec(x)->count, r.count);
  }
  char text[512] = "";
  t_object *x = make("menubar", "6 0");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)1, text);
  EXPECT_STREQ(text, "File Menu Item Index Chosen");
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)5, text);
  EXPECT_STREQ(text, "Menu 6 Item Index Chosen");
}

TEST_F(Menubar, MenutitleChecksTheSlot) {
  t_object *x = make("menubar", "6 0");
  console_.take();
  send(x, "about My Patch");
  send(x, "menutitle 6 Tools");
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(rec(x)->slots[5].init);
  EXPECT_EQ(rec(x)->slots[5].display, gensym("Tools"));
  send(x, "menutitle 7 Far");
  EXPECT_EQ(errors(), std::vector<std::string>{"menutitle: index must be <= 6 (was 7)"});
  send(x, "menutitle 4 Near");
  EXPECT_EQ(errors(), std::vector<std::string>{"menutitle: index must be >= 5 (was 4)"});
  send(x, "menutitle -3 Negative");
  EXPECT_EQ(errors(), std::vector<std::string>{"menutitle: index must be >= 5 (was -3)"});
  send(x, "item 5 1 Nothing");
  EXPECT_EQ(errors(), std::vector<std::string>{"item: menu 5 not initialized with menutitle message"});
  send(x, "item 99 1 Far");
  send(x, "item -1 1 Negative");
  EXPECT_EQ(errors(), (std::vector<std::string>{"item: 99 illegal as item number", "item: -1 illegal as item number"}));
  send(x, "item 6");
  send(x, "about");
  EXPECT_EQ(errors(), (std::vector<std::string>{"item: bad or missing arguments", "about: bad or missing arguments"}));
  send(x, "markitem 6 1 1");
  EXPECT_EQ(errors(), std::vector<std::string>{"markitem no longer supported"});
  send(x, "end");
  for (const char *m : {"menutitle 6 Again", "item 6 1 One", "file 1 Open", "edit 1 Copy"}) send(x, m);
  EXPECT_EQ(errors(), (std::vector<std::string>{"menutitle: not reading a script", "item: not reading a script",
                                                "file: not reading a script", "edit: not reading a script"}));
  EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "\"end\" lets go of \"#X\"";
}

TEST_F(Menubar, ItemTexts) {
  const struct {
    const char *text;
    const char *stored;
    long shortcut;
    bool enabled;
  } rows[] = {
      {"(Print/P", "Print", 'P', false},
      {"Print/P", "Print", 'P', true},
      {"(Print", "Print", 0, false},
      {"a/P", "a", 'P', true},
      {"/P", "/P", 0, true},  // too short for a shortcut
      {"Up/ ", "Up/ ", 0, true},
      {"Caf\xc3\xa9/\xc3\xa9", "Caf\xc3\xa9/\xc3\xa9", 0, true},  // not one printable character
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.text);
    t_symbol *out = nullptr;
    long shortcut = -1;
    char enabled = -1;
    mb::parseItemText(r.text, &out, &shortcut, &enabled);
    EXPECT_STREQ(out->s_name, r.stored);
    EXPECT_EQ(shortcut, r.shortcut);
    EXPECT_EQ(enabled != 0, r.enabled);
  }
  // Bounded, and never half of a two-byte character.
  std::string longText(mb::kMaxItemText - 2, 'a');
  longText += "\xc3\xa9\xc3\xa9";
  t_symbol *out = nullptr;
  long shortcut = 0;
  char enabled = 0;
  mb::parseItemText(longText.c_str(), &out, &shortcut, &enabled);
  const std::string got = out->s_name;
  EXPECT_LT(got.size(), (size_t)mb::kMaxItemText);
  EXPECT_EQ(got, std::string(mb::kMaxItemText - 2, 'a'));
}

TEST_F(Menubar, SaveWritesTheScriptAndLoadingRebuildsIt) {
  t_object *x = make("menubar", "6 3");
  for (const char *m : {"about My Patch", "saveas 4", "newitem 7", "closeitem 0", "file 1 \"(Print/P\"",
                        "edit 2 Paste", "menutitle 5 Tools", "item 5 1 Fast", "item 5 2 \"(Slow/S\"",
                        "menutitle 6 More", "end"})
    send(x, m);
  send(x, "append 5 3 Gone");
  send(x, "appendpermanent 5 4 Kept");
  const std::string text = saved(x);
  EXPECT_EQ(text,
            "#N menubar 6 3;\n"
            "#X about \"My Patch\";\n"
            "#X newitem 7;\n"
            "#X saveas 4;\n"
            "#X closeitem 0;\n"
            "#X file 1 (Print/P;\n"
            "#X edit 2 Paste;\n"
            "#X menutitle 5 Tools;\n"
            "#X item 5 1 Fast;\n"
            "#X item 5 2 (Slow/S;\n"
            "#X item 5 4 Kept;\n"
            "#X menutitle 6 More;\n"
            "#X end;\n");
  const mb::MbItem *print = itemOf(x, 2, 0);
  ASSERT_NE(print, nullptr);
  EXPECT_STREQ(print->text->s_name, "Print");
  EXPECT_EQ(print->shortcut, 'P');
  EXPECT_FALSE(print->enabled);

  t_object *y = make("menubar", "6 3");
  ASSERT_EQ(gensym("#X")->s_thing, y);
  load(text);
  EXPECT_EQ(saved(y), text);
  EXPECT_TRUE(rec(y)->finished);
  EXPECT_EQ(object_method(y, gensym("enableclose")), nullptr) << "Close left off";
  t_object *z = make("menubar");
  send(z, "about Z");
  send(z, "end");
  EXPECT_NE(object_method(z, gensym("enableclose")), nullptr);
  EXPECT_EQ(saved(z), "#N menubar 4 0;\n#X about Z;\n#X closeitem;\n#X end;\n");
}

TEST_F(Menubar, FreedBeforeEndLetsGoOfTheScriptBinding) {
  t_object *x = make("menubar", "5");
  send(x, "about Damaged");
  ASSERT_EQ(gensym("#X")->s_thing, x);
  owned_.pop_back();
  freeobject(x);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr);
}

std::vector<std::string> &appHeard() {
  static std::vector<std::string> log;
  return log;
}
t_object *fakeApplication() {
  static t_class *c = [] {
    t_class *k = class_new("mbtest_app", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](t_object *, t_symbol *s, long, t_atom *) { appHeard().push_back(s->s_name); }),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

TEST_F(Menubar, MenuChoicesLeaveThroughTheirMenusOutlets) {
  t_object *x = make("menubar", "6 0");
  Probe &p = probe(x);
  for (const char *m : {"about A", "saveas 4", "menutitle 6 Tools", "item 6 3 Three", "end"}) send(x, m);
  t_object *receiver = gensym("menubar")->s_thing;
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(object_classname(receiver), gensym("mbreceiver"));
  auto choose = [&](const std::string &text) { send(receiver, text); };
  choose("customabout 0");
  EXPECT_TRUE(p.take().empty()) << "not attached: its menus are not up";
  mb::attach(rec(x));
  // The editing layer files each item under its menu item's identifier.
  const mb::MbItem *three = itemOf(x, 6, 0);
  ASSERT_NE(three, nullptr);
  hashtab_store(rec(x)->table, mb::itemKey(4711), reinterpret_cast<t_object *>(const_cast<mb::MbItem *>(three)));
  const struct {
    const char *message;
    std::vector<std::string> out;
  } rows[] = {
      {"customabout 0", {"0 int 1"}},
      {"customsave 12", {"1 int 3"}},
      {"customsaveas 13", {"1 int 4"}},
      {"windowmenuindex 2", {"3 int 2"}},
      {"u8812 4711", {"5 int 3"}},
      {"u8813 999", {}},  // no such item
      {"customclose 1", {}},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(r.message);
    choose(r.message);
    EXPECT_EQ(p.take(), r.out);
  }
  // Without "newitem" and "open": the application object makes or opens a patcher.
  t_object *app = fakeApplication();
  t_object *was = gensym("zel")->s_thing;
  gensym("zel")->s_thing = app;
  appHeard().clear();
  choose("customnew 1");
  choose("customopen 2");
  EXPECT_EQ(appHeard(), (std::vector<std::string>{"newjpatcher", "jopen"}));
  send(x, "newitem 7");
  send(x, "open 8");
  choose("customnew 1");
  choose("customopen 2");
  EXPECT_EQ(p.take(), (std::vector<std::string>{"1 int 7", "1 int 8"}));
  EXPECT_EQ(appHeard().size(), 2u);
  gensym("zel")->s_thing = was;
  freeobject(app);
  // Freed: the receiver no longer knows the box.
  owned_.erase(std::find(owned_.begin(), owned_.end(), x));
  probes_.clear();
  freeobject(x);
  EXPECT_FALSE(mb::attached(reinterpret_cast<mb::Menubar *>(x)));
  choose("customabout 0");
}

}  // namespace
}  // namespace zel::test
