// Names "openfile" binds, reached by "sendtonamed" after what they name is
// freed: the name answers nothing and nothing freed is read. This folder
// also runs under the sanitizers, where a read of the freed object fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zelobj_documents.h"
#include "tests/app/zel_app_testing.h"
#include "tests/support/temp_folder.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

// "#N docthing;" in a message file asks the creation object for a recorder:
// a file that opens as something other than a patcher.
class BoundNames : public ZelApp {
 protected:
  void SetUp() override {
    ZelApp::SetUp();
    static t_class *maker = [] {
      t_class *c = class_new("boundnamesmaker", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(c, zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * { return newRecorder(); }),
                      "docthing", atomtype_gimme, 0);
      return c;
    }();
    creator = static_cast<t_object *>(object_alloc(maker));
    saved = gensym("#N")->s_thing;
    gensym("#N")->s_thing = creator;
    fileformat_add(gensym(".txt"), gensym("TEXT"), 0, gensym("Text"), gensym("text"));
    ASSERT_TRUE(folder.write("made.txt", "#N docthing;"));
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
  }
  void TearDown() override {
    gensym("#N")->s_thing = saved;
    freeobject(creator);
    for (const char *n : {"madename", "madefront"}) gensym(n)->s_thing = nullptr;
    ZelApp::TearDown();
  }
  // Sends to zel and runs what it deferred.
  void sendAndRun(const std::string &text) {
    send(text);
    for (int i = 0; i < 100 && !sched_idledequeue(); ++i) sched_dequeue();
    sched_dequeue();
  }
  std::string open(const char *selector, const char *name) {
    return std::string(selector) + " " + name + " made.txt " + std::to_string(path);
  }
  // What "openfilefront" made is known only to its table: find it registered.
  static std::vector<t_object *> recorders() {
    std::vector<t_object *> out;
    long count = 0;
    t_symbol **names = nullptr;
    object_register_getnames(gensym("nobox"), &count, &names);
    for (long i = 0; i < count; ++i) {
      auto *x = static_cast<t_object *>(object_findregistered(gensym("nobox"), names[i]));
      if (x && object_classname(x) == gensym("zelapptestrecorder")) out.push_back(x);
    }
    sysmem_freeptr(names);
    return out;
  }
  TempFolder folder;
  short path = 0;
  t_object *creator = nullptr;
  t_object *saved = nullptr;
};

TEST_F(BoundNames, OpenfileLetsGoOfWhatIsNoPatcherWhenItIsFreed) {
  sendAndRun(open("openfile", "madename"));
  t_object *made = gensym("madename")->s_thing;
  ASSERT_NE(made, nullptr);
  ASSERT_EQ(object_classname(made), gensym("zelapptestrecorder"));
  sendAndRun("sendtonamed madename hello 1");
  ASSERT_EQ(heard(made).size(), 1u);
  EXPECT_EQ(heard(made)[0].selector, "hello");
  freeobject(made);
  EXPECT_EQ(gensym("madename")->s_thing, nullptr);
  sendAndRun("sendtonamed madename again");
  sendAndRun("sendattr eventinterval madename");
  sendAndRun(open("openfile", "madename"));
  t_object *again = gensym("madename")->s_thing;
  ASSERT_NE(again, nullptr) << "the name is free for the next file";
  freeobject(again);
  EXPECT_EQ(gensym("madename")->s_thing, nullptr);
}

TEST_F(BoundNames, OpenfilefrontLetsGoOfWhatIsNoPatcherWhenItIsFreed) {
  sendAndRun(open("openfilefront", "madefront"));
  const std::vector<t_object *> made = recorders();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(gensym("madefront")->s_thing, nullptr) << "known only through the table";
  freeobject(made[0]);
  EXPECT_FALSE(zel::app::openfronts_remove(gensym("madefront"))) << "the entry went with it";
  sendAndRun(open("openfilefront", "madefront"));
  const std::vector<t_object *> again = recorders();
  ASSERT_EQ(again.size(), 1u) << "opened anew";
  freeobject(again[0]);
}

}  // namespace
}  // namespace zel::test
