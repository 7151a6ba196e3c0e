// key and keyup: the dispatch's answer, what the event notifier's listeners
// hear, the outlets' order and values, and the shortcut list.
#include <algorithm>
#include <string>
#include <vector>

#include "objects/message/internals.h"
#include "tests/objects/message/message_testing.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/keyobjects.h"

namespace zel::test {
namespace {

std::vector<std::string> &notified() {
  static std::vector<std::string> log;
  return log;
}

// Attached to the global event notifier: "<key|keyup> c p m k" per event.
struct Listener {
  t_object ob;
};
t_class *listenerClass() {
  static t_class *c = [] {
    t_class *k = class_new("keytest_listener", zel::asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("keytest_listener")));
                           }),
                           nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](Listener *, t_symbol *, t_symbol *msg, void *, void *data) {
                      if (msg != gensym("key") && msg != gensym("keyup")) return;
                      auto *e = static_cast<t_zel_keyevent *>(data);
                      notified().push_back(std::string(msg->s_name) + " " + std::to_string((long long)e->character) +
                                           " " + std::to_string((long long)e->platformcode) + " " +
                                           std::to_string((long long)e->modifierbits) + " " +
                                           std::to_string((long long)e->keycode));
                    }),
                    "notify", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class KeyDispatch : public MessageTest {
 protected:
  void SetUp() override {
    MessageTest::SetUp();
    key_initclass();
    keyup_initclass();
    global_eventnotifier_init();
    notifier_ = gensym("##eventnotifier##")->s_thing;
    ASSERT_NE(notifier_, nullptr);
    listenerClass();
    listener_ = static_cast<t_object *>(object_new(gensym("nobox"), gensym("keytest_listener")));
    ASSERT_NE(listener_, nullptr);
    object_attach_byptr_register(listener_, notifier_, gensym("nobox"));
    notified().clear();
  }
  void TearDown() override {
    object_detach_byptr(listener_, notifier_);
    freeobject(listener_);
    MessageTest::TearDown();
  }
  t_object *notifier_ = nullptr;
  t_object *listener_ = nullptr;
};

TEST_F(KeyDispatch, WithoutKeyBoxesOnlyTheNotifierHears) {
  EXPECT_EQ(zel_unicodekeydown_flags('a', 38, 0, 65, 0), 0);
  EXPECT_EQ(zel_unicodekeydown('b', 56, 2, 66), 0);
  EXPECT_EQ(zel_unicodekeyup('a', 38, 0, 65), 0);
  EXPECT_EQ(notified(), (std::vector<std::string>{"key 97 38 0 65", "key 98 56 2 66", "keyup 97 38 0 65"}));
  // A keyup box does not make key-down heard, nor the other way round.
  Probe &up = probe(make("keyup"));
  EXPECT_EQ(zel_unicodekeydown('a', 38, 0, 65), 0);
  EXPECT_EQ(zel_unicodekeyup('a', 38, 0, 65), 1);
  EXPECT_EQ(up.take(), (std::vector<std::string>{"3 int 65", "2 int 0", "1 int 38", "0 int 97"}));
}

TEST_F(KeyDispatch, EventsAndOutletsTable) {
  Probe &down = probe(make("key"));
  const struct {
    long character, platform, modifiers, keycode, flags;
    long answer;
    std::vector<std::string> out;
    bool notifierHears;
  } rows[] = {
      // Right to left: code, modifiers, platform code, character.
      {'a', 38, 0, 65, 0, 1, {"3 int 65", "2 int 0", "1 int 38", "0 int 97"}, true},
      {'A', 38, 1 | 2, 65, 0, 1, {"3 int 65", "2 int 768", "1 int 38", "0 int 65"}, true},
      {'o', 32, 8, 79, 0, 1, {"3 int 79", "2 int 2048", "1 int 32", "0 int 111"}, true},
      {'c', 54, 4, 67, 0, 1, {"3 int 67", "2 int 4096", "1 int 54", "0 int 99"}, true},
      {'x', 53, 0x100, 88, 0, 1, {"3 int 88", "2 int 1024", "1 int 53", "0 int 120"}, true},
      // Bits outside the five are dropped.
      {'y', 29, 0x10 | 0x40 | 0x800 | 2, 89, 0, 1, {"3 int 89", "2 int 512", "1 int 29", "0 int 121"}, true},
      // An arrow: no character.
      {0, 111, 0, 30, 0, 1, {"3 int 30", "2 int 0", "1 int 111"}, true},
      // No platform code.
      {'q', -1, 0, 81, 0, 1, {"3 int 81", "2 int 0", "0 int 113"}, true},
      // The bit 0x200 is consumed without output.
      {'z', 52, 0x200, 90, 0, 1, {}, true},
      // Flags bit 0: the notifier's listeners only.
      {'m', 58, 0, 77, 1, 1, {}, true},
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::to_string(r.character) + "/" + std::to_string(r.modifiers) + "/" + std::to_string(r.flags));
    notified().clear();
    EXPECT_EQ(zel_unicodekeydown_flags(r.character, r.platform, r.modifiers, r.keycode, r.flags), r.answer);
    EXPECT_EQ(down.take(), r.out);
    EXPECT_EQ(notified().size(), r.notifierHears ? 1u : 0u);
  }
}

TEST_F(KeyDispatch, KeyupReportsReleasesAndIgnoresTheFlags) {
  Probe &up = probe(make("keyup"));
  Probe &down = probe(make("key"));
  EXPECT_EQ(zel_unicodekeyup_flags('A', 38, 1 | 2, 65), 1);
  EXPECT_EQ(up.take(), (std::vector<std::string>{"3 int 65", "2 int 768", "1 int 38", "0 int 65"}));
  EXPECT_EQ(zel_unicodekeyup(0, 113, 0, 28), 1);
  EXPECT_EQ(up.take(), (std::vector<std::string>{"3 int 28", "2 int 0", "1 int 113"}));
  EXPECT_EQ(zel_unicodekeyup('z', 52, 0x200, 90), 1);
  EXPECT_TRUE(up.take().empty());
  EXPECT_TRUE(down.take().empty()) << "key boxes hear no release";
  EXPECT_EQ(notified(), (std::vector<std::string>{"keyup 65 38 3 65", "keyup 0 113 0 28", "keyup 122 52 512 90"}));
}

TEST_F(KeyDispatch, EveryBoxHearsAndFreeingOneLeavesTheOthers) {
  t_object *a = make("key");
  t_object *b = make("key");
  Probe &pa = probe(a);
  Probe &pb = probe(b);
  const std::vector<std::string> all{"3 int 65", "2 int 0", "1 int 38", "0 int 97"};
  EXPECT_EQ(zel_unicodekeydown('a', 38, 0, 65), 1);
  EXPECT_EQ(pa.take(), all);
  EXPECT_EQ(pb.take(), all);
  // Freed by hand: the fixture forgets it first.
  owned_.erase(std::find(owned_.begin(), owned_.end(), a));
  probes_.erase(probes_.begin());
  freeobject(a);
  EXPECT_EQ(zel_unicodekeydown('a', 38, 0, 65), 1);
  EXPECT_EQ(pb.take(), all);
  owned_.erase(std::find(owned_.begin(), owned_.end(), b));
  probes_.clear();
  freeobject(b);
  EXPECT_EQ(zel_unicodekeydown('a', 38, 0, 65), 0) << "no key box left";
}

TEST_F(KeyDispatch, KeyBoxesHaveNoInletAndTakeKeys) {
  t_object *x = make("key");
  EXPECT_EQ(inlet_count(x), 0);
  EXPECT_EQ(outlet_count(x), 4);
  EXPECT_NE(zgetfn(x, gensym("(keyboard)")), nullptr);
  EXPECT_EQ(object_attr_getlong(class_getmethod_object(object_class(x), gensym("(keyboard)")), gensym("documentable")),
            1);
  char text[512] = "";
  object_method(x, gensym("assist"), nullptr, (void *)2, (void *)2, text);
  EXPECT_STREQ(text, "Modifier Keys of Key Pressed");
  object_method(make("keyup"), gensym("assist"), nullptr, (void *)2, (void *)0, text);
  EXPECT_STREQ(text, "ASCII Code of Key Released");
}

TEST_F(KeyDispatch, ShortcutAppendsOneEntryPerMessage) {
  const long before = zel::message::shortcutList() ? (long)linklist_getsize(zel::message::shortcutList()) : 0;
  std::vector<t_atom> atoms = atomsOf("k open mypatch.zelpat 2");
  shortcut_addentry(atoms.data(), (long)atoms.size() - 1, atoms.data() + 1);
  ASSERT_NE(zel::message::shortcutList(), nullptr);
  ASSERT_EQ(linklist_getsize(zel::message::shortcutList()), before + 1);
  struct Entry {
    t_atom first;
    t_symbol *rest;
  };
  auto *e = static_cast<Entry *>(linklist_getindex(zel::message::shortcutList(), before));
  EXPECT_EQ(atom_getsym(&e->first), gensym("k"));
  EXPECT_STREQ(e->rest->s_name, "open mypatch.zelpat 2");
}

}  // namespace
}  // namespace zel::test
