// File-usage lists: the messages each function appends, read back atom by
// atom and evaluated with "#CX" bound to a recorder, and the asking of an
// object and its box's script painter.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::test::TestConsole;

// A list's atoms as text: symbols as they are, integers as numbers, ";" for
// the end of a message.
std::vector<std::string> atomsOf(t_binbuf *list) {
  std::vector<std::string> out;
  // Both start at 0 and are handed back to binbuf_getatom on each call, which keeps its place in
  // them; they must therefore live outside the loop and not be changed between calls.
  t_atom_long type = 0, value = 0;
  t_atom a;
  while (binbuf_getatom(list, &type, &value, &a) == 0) {
    if (a.a_type == atomtype_sym)
      out.push_back(a.a_w.w_sym->s_name);
    else if (a.a_type == atomtype_long)
      out.push_back(std::to_string(a.a_w.w_long));
    else if (a.a_type == atomtype_semi)
      out.push_back(";");
    else
      out.push_back("<type " + std::to_string(a.a_type) + ">");
  }
  return out;
}

using Atoms = std::vector<std::string>;

// An object with an obex store, a "fileusage" method when its class has one,
// and an "anything" method that records the messages it gets.
struct Probe {
  // The object header has to stay the first member, because Probe pointers and t_object pointers
  // are cast to each other.
  t_object ob;
  t_hashtab *store;
  // Not owned: it points to a vector of the test, and null means that nothing is recorded.
  std::vector<std::string> *heard;
};

// The flag 7 and the name are fixed, so a test can tell from the list that this method ran.
void probeFileusage(Probe *, t_binbuf *list) { fileusage_addfilename(list, 7, "probe.txt"); }

// The receiver is not part of the line: a message to #CX with addfolder, 4 and 0 is kept as
// "addfolder 4 0".
void probeAnything(Probe *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; ++i) {
    line += " ";
    line += argv[i].a_type == atomtype_sym ? argv[i].a_w.w_sym->s_name : std::to_string(atom_getlong(&argv[i]));
  }
  if (x->heard) x->heard->push_back(line);
}

// A class is made once per process and found by name afterwards, so reports and ui count only on
// the first call for a name. Tests that share a name, such as fileusage_silent, must pass the same
// flags.
t_class *probeClass(const char *name, bool reports, bool ui) {
  t_class *c = class_findbyname(gensym("nobox"), gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, nullptr, sizeof(Probe), nullptr, 0);
  // Tells the class where each object keeps its store; the painter and #B entries used below go
  // there.
  class_obexoffset_set(c, offsetof(Probe, store));
  // The cast drops the function's signature, so the compiler cannot notice a mismatch: the
  // parameters must agree with what fileutils_fileusage passes.
  if (reports) class_addmethod(c, (method)(void (*)(void))probeFileusage, "fileusage", atomtype_cant, 0);
  class_addmethod(c, (method)(void (*)(void))probeAnything, "anything", atomtype_gimme, 0);
  if (ui) class_set_ui(c);
  class_register(gensym("nobox"), c);
  return c;
}

Probe *newProbe(const char *name, bool reports, bool ui = false) {
  auto *p = static_cast<Probe *>(object_alloc(probeClass(name, reports, ui)));
  // Set by hand because probeAnything follows any pointer here that is not null.
  if (p) p->heard = nullptr;
  return p;
}

class FileUsage : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ASSERT_EQ(obex_init(), KERR_NONE);
    startPaths();
    list = binbuf_new();
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    // The list is an object itself and is freed while the world is still up, before the base class
    // takes it down.
    freeobject(reinterpret_cast<t_object *>(list));
    PathWorld::TearDown();
  }

  t_binbuf *list = nullptr;
  // As a member it exists before SetUp runs, so it also catches what is posted while the world
  // starts.
  TestConsole console;
};

TEST_F(FileUsage, EachFunctionAppendsOneMessageToCX) {
  mkdirs("lib");
  short lib = id("lib");
  ASSERT_NE(lib, 0);
  // In the first case the name is a full path, but the message carries only take.wav and takes the
  // folder from the id given. addpathname, by contrast, keeps the whole path.
  struct Case {
    std::function<void(t_binbuf *)> call;
    Atoms atoms;
  } cases[] = {
      {[&](t_binbuf *l) { fileusage_addfile(l, 3, "Root:/x/y/take.wav", lib); },
       {"#CX", "addfile", "3", "take.wav", std::to_string(lib), ";"}},
      {[](t_binbuf *l) { fileusage_addfilename(l, 1, "loop.aif"); }, {"#CX", "addfilename", "1", "loop.aif", ";"}},
      {[](t_binbuf *l) { fileusage_addpathname(l, 0, "Root:/a/b.txt"); },
       {"#CX", "addpathname", "0", "Root:/a/b.txt", ";"}},
      {[](t_binbuf *l) { fileusage_copyfolder(l, "media", 2); }, {"#CX", "copyfolder", "media", "2", ";"}},
      {[](t_binbuf *l) { fileusage_makefolder(l, "data"); }, {"#CX", "makefolder", "data", ";"}},
      {[&](t_binbuf *l) { fileusage_addfolder(l, lib, 5); },
       {"#CX", "addfolder", std::to_string(lib), "5", ";"}},
      // Flags wider than 32 bits pass through, and names that look like
      // argument placeholders stay names.
      {[](t_binbuf *l) { fileusage_addfilename(l, 0x100000001L, "#1 take.wav"); },
       {"#CX", "addfilename", "4294967297", "#1 take.wav", ";"}},
      {[](t_binbuf *l) { fileusage_makefolder(l, "#2"); }, {"#CX", "makefolder", "#2", ";"}},
  };
  for (const Case &c : cases) {
    // The functions append, so without this clearing each case would also see the messages of
    // those before it.
    binbuf_set(list, nullptr, 0, nullptr);
    c.call(list);
    EXPECT_EQ(atomsOf(list), c.atoms) << c.atoms[1];
  }
}

// Not even the leading #CX may be left behind, as half a message would run into the next one. For
// the null lists the test is that the calls return.
TEST_F(FileUsage, NullListsAndNamesAppendNothing) {
  fileusage_addfile(nullptr, 0, "a", 0);
  fileusage_addfile(list, 0, nullptr, 0);
  fileusage_addfilename(list, 0, nullptr);
  fileusage_addpathname(list, 0, nullptr);
  fileusage_copyfolder(list, nullptr, 0);
  fileusage_makefolder(list, nullptr);
  fileusage_addfolder(nullptr, 1, 0);
  EXPECT_EQ(atomsOf(list), Atoms{});
}

TEST_F(FileUsage, AFileWithoutAPathIsLocatedForItsPath) {
  mkdirs("lib");
  touch("lib/found.txt");
  short lib = id("lib");
  ASSERT_NE(lib, 0);
  // Path 0 makes addfile look for the file itself, and the default folder is where it finds
  // found.txt. A file that is not found is still reported, with path 0, so the collector hears of
  // it.
  path_setdefault(lib, 0);
  fileusage_addfile(list, 0, "found.txt", 0);
  fileusage_addfile(list, 0, "absent.txt", 0);
  EXPECT_EQ(atomsOf(list), (Atoms{"#CX", "addfile", "0", "found.txt", std::to_string(lib), ";",  //
                                  "#CX", "addfile", "0", "absent.txt", "0", ";"}));
}

TEST_F(FileUsage, TheCollectorHearsTheMessagesWhenTheListRuns) {
  Probe *collector = newProbe("fileusage_collector", false);
  ASSERT_NE(collector, nullptr);
  std::vector<std::string> heard;
  collector->heard = &heard;
  fileusage_addfilename(list, 1, "a.txt");
  fileusage_addfolder(list, 4, 0);
  t_symbol *cx = gensym("#CX");
  // The list sends its messages to whatever #CX is bound to. The symbol outlives the test, so the
  // old binding is saved and put back; otherwise it would point to the freed collector.
  t_object *before = cx->s_thing;
  cx->s_thing = &collector->ob;
  binbuf_eval(list, 0, nullptr, nullptr);
  cx->s_thing = before;
  EXPECT_EQ(heard, (std::vector<std::string>{"addfilename 1 a.txt", "addfolder 4 0"}));
  freeobject(&collector->ob);
}

TEST_F(FileUsage, AnObjectIsAskedThroughItsMethod) {
  Probe *reporter = newProbe("fileusage_reporter", true);
  Probe *silent = newProbe("fileusage_silent", false);
  ASSERT_TRUE(reporter && silent);
  // Starting at -1 shows that the flag is written even when the object has no method, where it
  // must become 0.
  long handled = -1;
  fileutils_fileusage(list, &silent->ob, nullptr, &handled);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(atomsOf(list), Atoms{});
  fileutils_fileusage(list, &reporter->ob, nullptr, &handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(atomsOf(list), (Atoms{"#CX", "addfilename", "7", "probe.txt", ";"}));
  fileutils_fileusage(list, &reporter->ob, nullptr, nullptr);
  // One message is five atoms with its semicolon; the list was not cleared, so the second call
  // makes ten.
  EXPECT_EQ(atomsOf(list).size(), 10u) << "the out flag may be left out";
  freeobject(&reporter->ob);
  freeobject(&silent->ob);
}

TEST_F(FileUsage, AUserInterfaceObjectsBoxPainterIsAskedToo) {
  Probe *ui = newProbe("fileusage_ui", false, true);
  Probe *plain = newProbe("fileusage_plain", false);
  Probe *box = newProbe("fileusage_box", false);
  Probe *painter = newProbe("fileusage_painter", true);
  Probe *mute = newProbe("fileusage_silent", false);
  ASSERT_TRUE(ui && plain && box && painter && mute);
  // The box only refers to its painters; the test frees them.
  ASSERT_EQ(object_obex_storeflags(box, gensym("jspainter"), &painter->ob, ownflag_reference), KERR_NONE);

  long handled = -1;
  fileutils_fileusage(list, &ui->ob, &box->ob, &handled);
  // The ui object has no fileusage method of its own, so this 1 can come only from the painter.
  EXPECT_EQ(handled, 1) << "the painter answered for the box given";
  EXPECT_EQ(atomsOf(list), (Atoms{"#CX", "addfilename", "7", "probe.txt", ";"}));

  binbuf_set(list, nullptr, 0, nullptr);
  fileutils_fileusage(list, &ui->ob, nullptr, &handled);
  EXPECT_EQ(handled, 0) << "no box given and none stored";
  // With no box passed, the one stored under #B is used instead; the call just before, with
  // neither, asks nobody.
  ASSERT_EQ(object_obex_store(ui, gensym("#B"), &box->ob), KERR_NONE);
  fileutils_fileusage(list, &ui->ob, nullptr, &handled);
  EXPECT_EQ(handled, 1) << "the box stored under #B";

  binbuf_set(list, nullptr, 0, nullptr);
  // This box has a painter that would answer, so the 0 shows that the object's class decides
  // whether the box is looked at.
  fileutils_fileusage(list, &plain->ob, &box->ob, &handled);
  EXPECT_EQ(handled, 0) << "only user-interface objects have painters";
  EXPECT_EQ(atomsOf(list), Atoms{});

  // Storing under the same name replaces the first painter. The ui flag and the box are as before,
  // so only the missing method can give 0.
  ASSERT_EQ(object_obex_storeflags(box, gensym("jspainter"), &mute->ob, ownflag_reference), KERR_NONE);
  fileutils_fileusage(list, &ui->ob, &box->ob, &handled);
  EXPECT_EQ(handled, 0) << "a painter without the method";

  // The entry is taken out first, so that ui no longer holds the box when the loop frees both.
  object_obex_store(ui, gensym("#B"), nullptr);
  for (Probe *p : {ui, plain, box, painter, mute}) freeobject(&p->ob);
}

TEST_F(FileUsage, ACorruptObjectIsReportedAndNotAsked) {
  Probe *reporter = newProbe("fileusage_reporter", true, false);
  ASSERT_NE(reporter, nullptr);
  // The magic number marks a valid object, and setting it to 0 makes the object look corrupt. It
  // is put back right after the call so that freeobject at the end meets a whole object.
  t_ptr_int magic = reporter->ob.o_magic;
  reporter->ob.o_magic = 0;
  long handled = -1;
  fileutils_fileusage(list, &reporter->ob, nullptr, &handled);
  reporter->ob.o_magic = magic;
  // The probe does have the method, so the 0 and the empty list show that the check comes before
  // the call. The single console line shows that the fault is reported once.
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(atomsOf(list), Atoms{});
  auto lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, postkind_bug);
  EXPECT_EQ(lines[0].text, "zgetfn (fileusage): corrupt object");
  freeobject(&reporter->ob);
}

}  // namespace
