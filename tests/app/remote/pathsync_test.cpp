// The remote search-path synchronisation against a counterpart of the test:
// a listener at the server's peer address that records every request and
// answers it as the peer's server would.
#include <sys/stat.h>

#include <mutex>

#include "tests/app/remote/remote_testing.h"
#include "zel/host/files.h"
#include "zel/host/method.h"

namespace zel::test {
namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// Guards the recorded requests and the next id, which the handler changes while a test may be
// reading.
std::mutex g_lock;
std::vector<std::string> g_requests;
// Set back to 1 for each test, so the first object looked up has id 1, as the expected request
// texts assume.
t_atom_long g_nextId = 1;

// Returns a copy made under the lock, so a test can look through it while further requests arrive.
std::vector<std::string> requests() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_requests;
}

// Writes each request down as one line, selector first and then its atoms, such as "object_get
// counterpart". It is recorded before the answer goes out, so a sender that has its answer will
// find its request in the list.
long counterpart_handle(t_object *, t_object *connection) {
  t_symbol *s = nullptr;
  long argc = 0;
  t_atom *argv = nullptr;
  if (zelremote_readmessage(connection, &s, &argc, &argv, nullptr, nullptr, nullptr) == 0 && s) {
    std::string line = s->s_name;
    if (argc) line += " " + textOf(argc, argv);
    t_atom answer[2];
    atom_setlong(answer, 0);
    atom_setlong(answer + 1, 0);
    {
      std::lock_guard<std::mutex> hold(g_lock);
      g_requests.push_back(line);
      // A lookup is the one request answered with a new id; the others get 0 and 0.
      if (s == sym("object_get")) atom_setlong(answer + 1, g_nextId++);
    }
    // The answer's name is the request's name with "_response" added, so object_get is answered by
    // object_get_response.
    zelremote_sendmessage(connection, gensym((std::string(s->s_name) + "_response").c_str()), 2, answer, 0, 0,
                          nullptr);
    // The connection is kept until the other side has closed it, and freed only then.
    object_method(connection, sym("waitforclientdisconnect"));
  }
  sysmem_freeptr(argv);
  object_free(connection);
  return 0;
}

// Runs the real server on one port of a pair and the recording counterpart on the next, so that
// what a sync object reports can be read back as text.
class PathSync : public RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    static t_class *c = [] {
      t_class *k = class_new("remotetestcounterpart", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_addmethod(k, zel::asMethod(counterpart_handle), "handleconnection", atomtype_cant, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    {
      std::lock_guard<std::mutex> hold(g_lock);
      g_requests.clear();
      g_nextId = 1;
    }
    const long p = freePortPair();
    startServerOnPort(p);
    handler = static_cast<t_object *>(object_alloc(c));
    counterpart = static_cast<t_object *>(object_new(sym("nobox"), sym("tcpconnection")));
    object_attr_setchar(counterpart, sym("handleimmediate"), 1);
    // The counterpart listens on P+1, the address where this process's server expects its peer.
    t_atom a[2] = {longAtom(p + 1), {}};
    atom_setobj(a + 1, handler);
    ASSERT_EQ((long)(t_ptr_int)object_method(counterpart, sym("startlistening"), (void *)2, a), 0);
  }
  void TearDown() override {
    // The sync objects go first, so that taking the folders off the search path below is not
    // reported to a counterpart that is already gone.
    for (t_object *s : syncs) object_free(s);
    object_free(counterpart);
    object_free(handler);
    for (const std::string &f : folders) path_removenamed(1, f.c_str());
    RemoteTest::TearDown();
  }
  // Keeps the new object for the tear-down to free. A test that frees one itself must also take it
  // out of the list, or it would be freed twice.
  t_object *newSync(const char *counterpartName) {
    t_atom a = symAtom(counterpartName);
    auto *s = static_cast<t_object *>(object_new_typed(sym("nobox"), sym("remotezelpathsync"), 1, &a));
    if (s) syncs.push_back(s);
    return s;
  }
  // A fresh folder (with a sub-folder) in the test's temporary folder.
  std::string newFolder(const char *name) {
    const std::string path = runtime.file(name);
    mkdir(path.c_str(), 0700);
    mkdir((path + "/inner").c_str(), 0700);
    // Remembered so that the tear-down takes it off the search path, which would otherwise keep it
    // for later tests.
    folders.push_back(path);
    return path;
  }
  // Returns the method's own result. The value it gives back goes to rv, or to a throwaway atom
  // when the caller passes none.
  long call(t_object *sync, const char *selector, std::vector<t_atom> args, t_atom *rv = nullptr) {
    t_atom ignored;
    return (long)object_method_typed(sync, sym(selector), (long)args.size(), args.data(), rv ? rv : &ignored);
  }
  t_object *handler = nullptr;
  t_object *counterpart = nullptr;
  std::vector<t_object *> syncs;
  std::vector<std::string> folders;
};

struct TopEntry {
  std::string path;
  short subfolders;
};

std::vector<TopEntry> topEntries() {
  std::vector<TopEntry> out;
  // The lambda captures nothing because it is passed as a plain function pointer, so the vector
  // travels through the untyped argument.
  zel::files::searchpath_eachtoplevel(
      [](short path, short subfolders, void *arg) {
        char text[MAX_PATH_CHARS] = "";
        path_topathname(path, "", text);
        static_cast<std::vector<TopEntry> *>(arg)->push_back({text, subfolders});
      },
      &out);
  return out;
}

// Counts lines and not occurrences: a line that holds the part twice still adds 1.
long countWith(const std::vector<std::string> &lines, const std::string &part) {
  long n = 0;
  for (const std::string &l : lines) n += l.find(part) != std::string::npos;
  return n;
}

TEST_F(PathSync, AddpathWithOnlyAFolderAddsItWithoutSubfoldersAndSendsNothingBack) {
  t_object *s = newSync("counterpart");
  const std::string folder = newFolder("plain");
  EXPECT_EQ(call(s, "addpath", {symAtom(folder.c_str())}), 0);
  bool found = false;
  for (const TopEntry &e : topEntries())
    if (e.path.find("plain") != std::string::npos) {
      found = true;
      EXPECT_EQ(e.subfolders, 0);
    }
  EXPECT_TRUE(found);
  // The change came from the counterpart's side, so not even a lookup of the counterpart may be
  // sent.
  EXPECT_TRUE(requests().empty());
  // Without a folder name both calls are refused with -1.
  EXPECT_EQ(call(s, "addpath", {}), -1);
  EXPECT_EQ(call(s, "removepath", {}), -1);
}

TEST_F(PathSync, ThePathLayersChangesAreReportedToTheCounterpart) {
  newSync("counterpart");
  const std::string folder = newFolder("reported");
  path_addnamed(1, folder.c_str(), 0);
  path_removenamed(1, folder.c_str());
  std::vector<std::string> got = requests();
  // Three requests for two changes: the counterpart is looked up once, before the first report,
  // and its id 1 is used for both. The check also protects the indexing below.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "object_get counterpart");
  // A find from the back limited to position 0 matches only when the line begins with this text.
  EXPECT_EQ(got[1].rfind("object_method_typed 1 addpath ", 0), 0u) << got[1];
  EXPECT_NE(got[1].find("reported"), std::string::npos);
  // The last atom is the subfolder flag, 0 because the folder was added without its subfolders.
  EXPECT_EQ(got[1].substr(got[1].size() - 2), " 0");
  EXPECT_EQ(got[2].rfind("object_method_typed 1 removepath ", 0), 0u) << got[2];
  EXPECT_EQ(got[2].substr(got[2].size() - 2), " 0");
}

TEST_F(PathSync, ARecursiveFolderIsReportedOnceAndListedOnceWithItsFlag) {
  t_object *s = newSync("counterpart");
  const std::string folder = newFolder("deep");
  path_addnamed(1, folder.c_str(), 1);
  std::vector<std::string> got = requests();
  // The folder contains "inner", yet one report is expected: the flag 1 covers what lies below it.
  EXPECT_EQ(countWith(got, " addpath "), 1);
  EXPECT_EQ(countWith(got, "deep 1"), 1) << (got.empty() ? "" : got.back());
  t_atom rv;
  ASSERT_EQ(call(s, "getallpaths", {}, &rv), 0);
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(static_cast<t_atomarray *>(atom_getobj(&rv)), &count, &atoms);
  long listed = 0;
  // The array alternates path and flag, so the loop moves by two and stops unless a whole pair is
  // left.
  for (long i = 0; i + 1 < count; i += 2)
    if (std::string(atom_getsym(atoms + i)->s_name).find("deep") != std::string::npos) {
      ++listed;
      EXPECT_EQ(atom_getlong(atoms + i + 1), 1);
      EXPECT_EQ(std::string(atom_getsym(atoms + i)->s_name).find("inner"), std::string::npos);
    }
  EXPECT_EQ(listed, 1);
  // The caller frees the returned array object. The atoms read from it are not freed on their own.
  object_free(atom_getobj(&rv));
}

TEST_F(PathSync, OnlyTheNewestInstanceReportsAndFreeingAnOlderOneKeepsIt) {
  t_object *first = newSync("first");
  newSync("second");
  path_addnamed(1, newFolder("one").c_str(), 0);
  std::vector<std::string> got = requests();
  EXPECT_EQ(countWith(got, "object_get first"), 0);
  EXPECT_EQ(countWith(got, "object_get second"), 1);
  object_free(first);
  // The freed object is taken out of the list so that the tear-down does not free it again.
  syncs.erase(syncs.begin());
  path_addnamed(1, newFolder("two").c_str(), 0);
  // The record still holds the report for "one", so 2 means that the second instance also reported
  // "two" after the older one was freed.
  EXPECT_EQ(countWith(requests(), " addpath "), 2);
}

TEST_F(PathSync, AFreedInstanceCanNoLongerBeReachedByItsName) {
  t_object *s = newSync("counterpart");
  // The symbol is fetched while the object lives. It stays valid afterwards, so its binding can be
  // checked after the free.
  t_symbol *local = object_attr_getsym(s, sym("localobjid"));
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->s_thing, s);
  EXPECT_EQ(object_attr_getsym(s, sym("remoteobjid")), sym("counterpart"));
  object_free(s);
  syncs.clear();
  EXPECT_EQ(local->s_thing, nullptr);
  Reply r = request(ownAddress(), "object_get", {symAtom(local->s_name)});
  // A failed lookup answers status -1 with id 0.
  EXPECT_EQ(textOf((long)r.atoms.size(), r.atoms.data()), "-1 0");
}

TEST_F(PathSync, ThePeerMakesItThroughTheServerAndDrivesIt) {
  Reply made = request(ownAddress(), "object_new_typed", {symAtom("nobox"), symAtom("remotezelpathsync"),
                                                          symAtom("counterpart")});
  // Status 0 and id 1. The requests below use that id to reach the new object.
  ASSERT_EQ(textOf((long)made.atoms.size(), made.atoms.data()), "0 1");
  const std::string folder = newFolder("driven");
  // The arguments are pairs of folder and flag. The last name has no flag to go with it, and the
  // call still succeeds and adds the complete pair before it.
  Reply added = request(ownAddress(), "object_method_typed", {longAtom(1), symAtom("addpaths"),
                                                              symAtom(folder.c_str()), longAtom(1), symAtom("odd")});
  EXPECT_EQ(textOf((long)added.atoms.size(), added.atoms.data()), "0 0");
  EXPECT_TRUE(requests().empty());  // the peer's own change is not echoed
  long listed = 0;
  // Adds 1 only when both conditions hold, so the folder must be there once and with its subfolder
  // flag set.
  for (const TopEntry &e : topEntries()) listed += e.path.find("driven") != std::string::npos && e.subfolders == 1;
  EXPECT_EQ(listed, 1);
  Reply freed = request(ownAddress(), "object_free", {longAtom(1)});
  EXPECT_EQ(textOf((long)freed.atoms.size(), freed.atoms.data()), "0");
}

}  // namespace
}  // namespace zel::test
