// The sidebar search and its script runner: "node.script" running the
// shipped search server over loopback and ending its child, the sidebars
// sharing one server, what the page box is told, and every page request
// the handler carries out or refuses.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "browser/search/sidebarsearch_testing.h"
#include "tests/dataview/uiboxes_testing.h"
#include "tests/support/free_port.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/sidebarsearch.h"
#include "zel/unibrowser_search.h"

namespace zel::test {
namespace {

using Lines = std::vector<std::string>;

// Each atom follows one space, so an empty symbol shows up as a doubled or trailing space. The
// arguments "", 8080, --from-zel, "" after "args" read "args  8080 --from-zel ".
std::string atomsText(t_symbol *s, long argc, t_atom *argv) {
  std::string out = s ? s->s_name : "";
  for (long i = 0; i < argc; ++i) {
    out += ' ';
    switch (atom_gettype(argv + i)) {
      case atomtype_long: out += std::to_string(atom_getlong(argv + i)); break;
      case atomtype_float: out += std::to_string(atom_getfloat(argv + i)); break;
      case atomtype_sym: out += atom_getsym(argv + i)->s_name; break;
      default: out += "?";
    }
  }
  return out;
}

// Points at the running test's log. The recording classes stay registered across tests and reach
// the log only through this pointer; while it is null their messages are dropped.
Lines *g_heard = nullptr;

// A box that logs every message it gets, with its own "tag" argument first.
struct Recorder {
  t_object ob;
  t_symbol *tag;
};
void recorderAnything(Recorder *x, t_symbol *s, long argc, t_atom *argv) {
  if (g_heard) g_heard->push_back(std::string(x->tag->s_name) + ": " + atomsText(s, argc, argv));
}
void registerRecorder() {
  // The static makes the class once per process, although SetUp calls this function for every
  // test.
  static t_class *c = [] {
    // The plus sign turns the lambda into a plain function pointer, which works only without
    // captures. That is why the constructor looks its class up by name instead of using k.
    t_class *k = class_new("sidebartest_rec", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *x = static_cast<Recorder *>(object_alloc(class_findbyname(gensym("box"),
                                                                                             gensym("sidebartest_rec"))));
                             x->tag = argc > 0 ? atom_getsym(argv) : gensym("");
                             return x;
                           }),
                           nullptr, sizeof(Recorder), nullptr, atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(recorderAnything), "anything", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(recorderAnything), "list", atomtype_gimme, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)c;
}

// A page box that logs what it is told: "readfile x", "port n", ...
struct FakePage {
  // The box structure comes first, so a pointer to the page can also be used as a pointer to its
  // box.
  t_jbox box;
};
void pageAnything(FakePage *, t_symbol *s, long argc, t_atom *argv) {
  if (g_heard) g_heard->push_back("page: " + atomsText(s, argc, argv));
}
void registerPage() {
  static t_class *c = [] {
    t_class *k = class_new("jweb", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                             auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
                             if (!d) return nullptr;
                             auto *x = static_cast<FakePage *>(
                                 object_alloc(class_findbyname(gensym("box"), gensym("jweb"))));
                             // The box must be set up before its outlet and attributes, and
                             // jbox_ready comes last, when all is in place. If the setup fails,
                             // the half-made object is freed and no box is returned.
                             if (jbox_new(&x->box.ob, boxflag_nodrawbox, argc, argv) != KERR_NONE) {
                               freeobject(&x->box.ob);
                               return nullptr;
                             }
                             x->box.object = &x->box.ob;
                             outlet_new(x, nullptr);
                             attr_dictionary_process(x, d);
                             jbox_ready(&x->box.ob);
                             return x;
                           }),
                           zel::asMethod(+[](FakePage *x) { jbox_free(&x->box.ob); }), sizeof(FakePage), nullptr,
                           atomtype_gimme, 0);
    // The constructor reads everything from a dictionary argument and returns null without one, so
    // the class is marked as taking a dictionary.
    k->flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(k, 0);
    class_addmethod(k, zel::asMethod(pageAnything), "anything", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(pageAnything), "readfile", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(jbox_notify), "notify", atomtype_cant, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)c;
}

// The application object and the package browser, recording.
struct App {
  t_object ob;
};
void appLog(App *, t_symbol *s, long argc, t_atom *argv) {
  if (g_heard) g_heard->push_back("zel: " + atomsText(s, argc, argv));
}
t_object *makeApp() {
  static t_class *c = [] {
    t_class *k = class_new("sidebartest_app", nullptr, nullptr, sizeof(App), nullptr, 0);
    // Only these two messages are registered, so they are the only ones that can appear in the log
    // as "zel: " lines.
    class_addmethod(k, zel::asMethod(appLog), "showdoc", atomtype_gimme, 0);
    class_addmethod(k, zel::asMethod(appLog), "launchbrowser", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  // The class is shared but the object is new on each call. The caller owns it, and TearDown frees
  // it.
  return static_cast<t_object *>(object_alloc(c));
}
void registerPackageBrowser() {
  // The class is looked up by name first, so that a "unibrowser" already registered is not
  // registered again.
  if (class_findbyname(gensym("nobox"), gensym("unibrowser"))) return;
  t_class *k = class_new("unibrowser", zel::asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                           // Asking for the package browser is only noted, with its arguments.
                           // Returning null means there is no object for anyone to free.
                           if (g_heard) g_heard->push_back("unibrowser: " + atomsText(gensym("new"), argc, argv));
                           return nullptr;
                         }),
                         nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
  class_register(gensym("nobox"), k);
}

// The folder is worked out from the path of this source file, three levels up and then down, so
// the tests need the source tree at the place where it was compiled.
const std::string kInterfaces =
    (std::filesystem::path(__FILE__).parent_path() / "../../../resources/interfaces").lexically_normal().string();

long freePort() { return zel::test::freeLoopbackPort(); }

// One GET over loopback; the whole answer, empty when none came.
std::string get(long port, const std::string &target) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Each read waits at most five seconds, so a server that accepts but never answers cannot hang
  // the test.
  timeval limit{5, 0};
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  if (connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
    close(s);
    return "";
  }
  // With HTTP/1.0 and no keep-alive the server closes the connection after its answer, and that
  // close ends the read loop below.
  const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  if (write(s, request.data(), request.size()) < 0) {
    close(s);
    return "";
  }
  std::string out;
  char buffer[1024];
  // read gives 0 when the other side closes and -1 on a timeout or error. Both end the loop and
  // keep what has arrived so far.
  for (ssize_t n; (n = read(s, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(s);
  return out;
}

// Signal 0 delivers nothing and only asks whether the process exists. Zero and negative ids would
// address process groups, hence the first test. A child that has ended but was not waited for
// still counts as alive, so a false answer also shows that it was collected.
bool alive(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) == 0; }

class SidebarSearch : public zel::test::dataview::UiBoxesTest {
 protected:
  void SetUp() override {
    UiBoxesTest::SetUp();
    // The log is connected before any class or object that could write to it is made.
    g_heard = &heard;
    jnewobj_initclass();
    registerRecorder();
    registerPage();
    registerPackageBrowser();
    unibrowser_search_initclass();
    app = makeApp();
    ps_zel->s_thing = app;
  }
  void TearDown() override {
    // The server goes first, while the application object and the log still exist for anything it
    // sends on its way out. The application pointer is cleared before its object is freed, and the
    // log is disconnected only after the base class has torn down its own objects.
    zel::search::sidebarsearchserver_release();
    zel::search::sidebarsearch_setopenersfortests(nullptr);
    ps_zel->s_thing = nullptr;
    if (app) object_free(app);
    UiBoxesTest::TearDown();
    g_heard = nullptr;
  }

  // Runs the main queue until a heard line begins with the text, at most
  // for a few seconds; the line, or "" when none came.
  std::string await(const std::string &begins) {
    // The wait gives up after 15 seconds. A normal run returns as soon as the line is there.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < until) {
      // The whole log is scanned on every round, so a line heard before the call counts too. A
      // test that wants a new line must clear the log first.
      for (const std::string &line : heard)
        if (line.rfind(begins, 0) == 0) return line;
      // Output from the child becomes messages on the main queue, and those run only when it is
      // drained here.
      drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // On failure all heard messages and console lines are printed together, to show what the
    // script did instead. ADD_FAILURE does not leave the test, so callers check for the empty
    // string themselves.
    std::string all;
    for (const std::string &line : heard) all += "[" + line + "] ";
    for (const ConsoleLine &l : console.lines()) all += "{" + l.text + "} ";
    ADD_FAILURE() << "waited for " << begins << ", heard " << all;
    return "";
  }
  long count(const std::string &line) const {
    long n = 0;
    // Compares whole lines, unlike await, which looks only at how a line begins.
    for (const std::string &l : heard) n += l == line;
    return n;
  }

  // A box in the test's patcher from its text.
  t_object *make(const std::string &text) {
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("zelclass"), gensym("newobj"));
    dictionary_appendsym(d, gensym("text"), gensym(text.c_str()));
    // The dictionary is only the description of the box and is freed right after. The box itself
    // lives in the patcher.
    t_object *b = newobject_fromdictionary(patcher, d);
    object_free(d);
    return b;
  }
  void cord(t_object *from, long outlet, t_object *to, long inlet) {
    // A cord is described by a "patchline" dictionary inside an outer one, each end given as a box
    // id and an outlet or inlet number counted from 0. Only the outer dictionary is freed, since
    // the inner one now belongs to it.
    t_dictionary *line = dictionary_new(), *outer = dictionary_new();
    t_atom ends[2];
    atom_setsym(ends, jbox_get_id(from));
    atom_setlong(ends + 1, outlet);
    dictionary_appendatoms(line, gensym("source"), 2, ends);
    atom_setsym(ends, jbox_get_id(to));
    atom_setlong(ends + 1, inlet);
    dictionary_appendatoms(line, gensym("destination"), 2, ends);
    dictionary_appenddictionary(outer, gensym("patchline"), reinterpret_cast<t_object *>(line));
    t_atom a, made;
    atom_setobj(&a, outer);
    jpatcher_newpatchline(patcher, 1, &a, &made);
    object_free(outer);
  }
  // A "node.script" box running the script, its outlets to recorders.
  t_object *script(const std::string &path) {
    t_object *box = make("node.script " + path);
    // The recorders' tags name the outlets: a line beginning with "first: " came from outlet 0 and
    // one with "second: " from outlet 1.
    t_object *first = make("sidebartest_rec first"), *second = make("sidebartest_rec second");
    cord(box, 0, first, 0);
    cord(box, 1, second, 0);
    return box;
  }
  static void send(t_object *o, const char *message, std::vector<t_atom> args) {
    object_method_typed(o, gensym(message), static_cast<long>(args.size()), args.data(), nullptr);
  }
  static t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static t_atom num(long n) {
    t_atom a;
    atom_setlong(&a, n);
    return a;
  }

  // What the recorders, pages and the application were told, in order of arrival. Tests clear it
  // just before the step they want to check.
  Lines heard;
  t_object *app = nullptr;
  TempFolder tmp;
  TestConsole console;
};

TEST_F(SidebarSearch, TheShippedServerAnswersOnLoopbackAndEndsWithItsBox) {
  const long port = freePort();
  t_object *box = script(kInterfaces + "/trvsearch.server.js");
  t_object *node = jbox_get_object(box);
  ASSERT_EQ(object_classname(node), gensym("node.script"));
  send(node, "script", {sym("start"), sym(""), num(port), sym("--from-zel"), sym(""), sym("tok123")});
  // The attribute is already 1 when the message returns, before the script has printed anything.
  EXPECT_EQ(object_attr_getlong(node, gensym("running")), 1);
  const std::string line = await("first: port");
  ASSERT_FALSE(line.empty()) << "the server never said its port";
  const long listening = std::stol(line.substr(std::strlen("first: port ")));
  // The port was free when it was picked, but another process may have taken it since. The server
  // then moves up, so any port from this one on is accepted.
  EXPECT_GE(listening, port);

  // The right token gets a 200 with an empty result list. The wrong one below gets a 403 that must
  // not contain results at all.
  const std::string found = get(listening, "/search?q=metro&token=tok123");
  EXPECT_NE(found.find(" 200 "), std::string::npos) << found;
  EXPECT_NE(found.find("\"results\":[]"), std::string::npos) << found;
  const std::string refused = get(listening, "/search?q=metro&token=other");
  EXPECT_NE(refused.find(" 403 "), std::string::npos) << refused;
  EXPECT_EQ(refused.find("results"), std::string::npos);

  // The process id is taken while the node still exists, since deleting the box removes the object
  // that knows it.
  const long pid = zel::search::nodescript_pid(node);
  ASSERT_TRUE(alive(pid));
  jpatcher_deleteobj(patcher, box);
  // There is no waiting between the deletion and this check, so deleting the box has to return
  // only once its child has ended.
  EXPECT_FALSE(alive(pid)) << "the child outlives its box";
  EXPECT_EQ(get(listening, "/search?q=x&token=tok123"), "");
}

TEST_F(SidebarSearch, ATakenPortMovesTheServerUp) {
  const long port = freePort();
  const int blocker = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The blocker binds and listens on the loopback address, so the server cannot have this port and
  // must report a higher one.
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ::listen(blocker, 1);
  t_object *node = jbox_get_object(script(kInterfaces + "/trvsearch.server.js"));
  send(node, "script", {sym("start"), sym(""), num(port), sym("--from-zel"), sym(""), sym("t")});
  const std::string line = await("first: port");
  // Closed before the checks, because a failing ASSERT would leave the test and keep the socket
  // open.
  close(blocker);
  ASSERT_FALSE(line.empty());
  EXPECT_GT(std::stol(line.substr(std::strlen("first: port "))), port);
}

TEST_F(SidebarSearch, OtherLinesGoOutTheSecondOutletAndAStubbornChildIsKilled) {
  // The script catches SIGTERM and carries on, and its timer keeps the process from ending by
  // itself. The handler is installed before the first line is printed, so once a line is heard the
  // signal is sure to be ignored.
  std::ofstream(tmp.file("stubborn.js")) << "process.on('SIGTERM', () => { console.log('ignored'); });\n"
                                            "console.log('hello 1 2');\n"
                                            "console.log('port 4711');\n"
                                            "setInterval(() => {}, 1000);\n";
  // The grace period is shortened so that the deletion below does not wait long before it kills.
  // It is a setting shared by all scripts, hence the return to 3000 at the end.
  zel::search::nodescript_setgraceperiod(300);
  t_object *box = script(tmp.file("stubborn.js"));
  t_object *node = jbox_get_object(box);
  send(node, "script", {sym("start")});
  ASSERT_EQ(await("first: port"), "first: port 4711");
  // The script prints this line before the port line, but await looks through the whole log and
  // finds it all the same. Text that is not a port report comes out as a list.
  EXPECT_EQ(await("second:"), "second: list hello 1 2");
  const long pid = zel::search::nodescript_pid(node);
  ASSERT_TRUE(alive(pid));
  jpatcher_deleteobj(patcher, box);
  EXPECT_FALSE(alive(pid)) << "SIGTERM ignored, then killed";
  zel::search::nodescript_setgraceperiod(3000);
}

TEST_F(SidebarSearch, TheQuitTaskEndsARunningChild) {
  std::ofstream(tmp.file("idle.js")) << "console.log('port 1');\nsetInterval(() => {}, 1000);\n";
  t_object *node = jbox_get_object(script(tmp.file("idle.js")));
  send(node, "script", {sym("start")});
  ASSERT_FALSE(await("first: port").empty());
  const long pid = zel::search::nodescript_pid(node);
  ASSERT_TRUE(alive(pid));
  // The quit tasks end the child although its box is still in the patcher, so this path does not
  // depend on the box being freed.
  quittask_exec();
  EXPECT_FALSE(alive(pid));
  EXPECT_EQ(object_attr_getlong(node, gensym("running")), 0);
}

TEST_F(SidebarSearch, AMissingScriptStartsNothing) {
  t_object *node = jbox_get_object(script(tmp.file("none.js")));
  send(node, "script", {sym("start")});
  EXPECT_EQ(object_attr_getlong(node, gensym("running")), 0);
  // A process id of 0 stands for no child.
  EXPECT_EQ(zel::search::nodescript_pid(node), 0);
}

class Sidebars : public SidebarSearch {
 protected:
  void SetUp() override {
    SidebarSearch::SetUp();
    port = freePort();
    // The server starts looking at a port picked for this test instead of the usual 8080, which
    // may be in use on the machine.
    zel::search::sidebarsearchserver_setfirstport(port);
    // The shipped script is found where the program looks first.
    before = path_getdefault();
    // The interfaces folder becomes the default folder, which lets the server find its script by
    // name. The old default is kept in before and put back in TearDown.
    path_setdefault(folderId("Root:" + kInterfaces), 0);
  }
  void TearDown() override {
    // A sidebar is freed through its patcher, which takes it along. Those that are already gone
    // are skipped. This happens before the base class releases the server.
    for (t_object *x : sidebars)
      if (!object_isnogood(x)) object_free(zel::search::sidebarsearch_patcher(x));
    settle();
    path_setdefault(before, 0);
    zel::search::sidebarsearchserver_setfirstport(8080);
    SidebarSearch::TearDown();
  }
  static short folderId(const std::string &abs) {
    short id = 0;
    char name[MAX_PATH_CHARS];
    // The name part stays empty only when the path leads to a folder. A file or a path that is not
    // found gives 0.
    return path_frompathname(abs.c_str(), &id, name) == 0 && !name[0] ? id : 0;
  }
  t_object *sidebar() {
    t_object *view = sidebarsearch_create_and_make_view();
    if (!view) return nullptr;
    views.push_back(view);
    t_object *x = zel::search::sidebarsearch_ofview(view);
    // The sidebar is remembered so that TearDown can free it. A test that frees one itself should
    // take it off the list.
    if (x) sidebars.push_back(x);
    return x;
  }
  static t_object *serverHandler(t_object *server) {
    t_object *p = zel::search::sidebarsearchserver_patcher(server);
    // Walks the boxes of the server's patcher to the first one whose object is the handler.
    // Without a patcher or such a box the answer is null.
    for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
      if (object_classname(jbox_get_object(b)) == gensym("searchserverhandler")) return jbox_get_object(b);
    return nullptr;
  }
  long port = 0;
  short before = 0;
  std::vector<t_object *> views, sidebars;
};

TEST_F(Sidebars, TwoSidebarsShareOneServerStartedOnce) {
  t_object *one = sidebar();
  ASSERT_NE(one, nullptr);
  t_object *server = zel::search::sidebarsearch_server();
  ASSERT_NE(server, nullptr);
  t_object *node = zel::search::sidebarsearchserver_script(server);
  ASSERT_EQ(object_classname(node), gensym("node.script"));
  EXPECT_EQ(object_attr_getlong(node, gensym("autostart")), 1);
  long argc = 0;
  t_atom *argv = nullptr;
  // The values are returned in memory allocated for the caller, which is why argv is released
  // below.
  object_attr_getvalueof(node, gensym("args"), &argc, &argv);
  ASSERT_EQ(argc, 5);
  // The first four arguments are an empty symbol, the port, --from-zel and another empty symbol,
  // so the text has a double space and a trailing one. The token is checked apart, by identity and
  // by its length of at least 16.
  EXPECT_EQ(atomsText(gensym("args"), 4, argv), "args  " + std::to_string(port) + " --from-zel ");
  EXPECT_EQ(atom_getsym(argv + 4), zel::search::sidebarsearchserver_token(server));
  EXPECT_GE(std::strlen(atom_getsym(argv + 4)->s_name), 16u);
  sysmem_freeptr(argv);
  EXPECT_EQ(object_attr_getlong(node, gensym("running")), 1);
  const long pid = zel::search::nodescript_pid(node);
  ASSERT_TRUE(alive(pid));

  t_object *two = sidebar();
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  EXPECT_NE(zel::search::sidebarsearch_patcher(one), zel::search::sidebarsearch_patcher(two));
  EXPECT_EQ(zel::search::sidebarsearch_server(), server);
  // The same process id proves that the second sidebar joined the running server. A restart would
  // have given a new one.
  EXPECT_EQ(zel::search::nodescript_pid(node), pid) << "a running script is not restarted";
  EXPECT_EQ(count("page: readfile trvsearch.client.html"), 2);

  // The script's own "port" line reaches the server and both pages.
  ASSERT_EQ(await("page: port"), "page: port " + std::to_string(port));
  // await returns when the first page has its line. Draining lets the second page's message
  // through before both are counted.
  drain();
  EXPECT_EQ(count("page: port " + std::to_string(port)), 2);
  EXPECT_EQ(object_attr_getlong(server, gensym("port")), port);
  // Sending the message to the handler plays a script that reports another port. The server's
  // attribute and both pages must follow without the queue being drained.
  send(serverHandler(server), "port", {num(port + 7)});
  EXPECT_EQ(object_attr_getlong(server, gensym("port")), port + 7);
  EXPECT_EQ(count("page: port " + std::to_string(port + 7)), 2);

  zel::search::sidebarsearchserver_release();
  EXPECT_FALSE(alive(pid)) << "freeing the server ends its script";
  EXPECT_EQ(zel::search::sidebarsearch_server(), nullptr);
}

TEST_F(Sidebars, ThePageIsShownWithTheTokenAndPortOnceLoaded) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  t_object *page = zel::search::sidebarsearch_pagebox(x);
  ASSERT_NE(page, nullptr);
  // The page box starts hidden and is shown only when the page says that it has loaded.
  EXPECT_EQ(object_attr_getlong(page, gensym("hidden")), 1);
  t_object *server = zel::search::sidebarsearch_server();
  heard.clear();
  send(zel::search::sidebarsearch_handler(x), "onloadend", {num(1)});
  drain();
  // The port is read after draining, because the script's own report may still have been waiting
  // in the queue and can change it.
  const long now = object_attr_getlong(server, gensym("port"));
  ASSERT_GE(heard.size(), 2u);
  // The token is sent before the port, so the page already has it when it learns where to send its
  // searches. More lines may follow, hence the check for at least two.
  EXPECT_EQ(heard[0], std::string("page: searchtoken ") + zel::search::sidebarsearchserver_token(server)->s_name);
  EXPECT_EQ(heard[1], "page: port " + std::to_string(now));
  EXPECT_EQ(object_attr_getlong(page, gensym("hidden")), 0);
}

TEST_F(Sidebars, ASidebarOutlivingTheServerTellsItsPageNothing) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  zel::search::sidebarsearchserver_release();
  heard.clear();
  send(zel::search::sidebarsearch_handler(x), "onloadend", {num(1)});
  drain();
  for (const std::string &line : heard) EXPECT_EQ(line.rfind("page: port", 0), std::string::npos) << line;
  // The page is shown even without a server, so the sidebar does not stay blank.
  EXPECT_EQ(object_attr_getlong(zel::search::sidebarsearch_pagebox(x), gensym("hidden")), 0);
  ASSERT_NE(sidebar(), nullptr);
  EXPECT_NE(zel::search::sidebarsearch_server(), nullptr) << "the next sidebar makes a new server";
}

TEST_F(Sidebars, ThePageFillsTheResizedView) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  t_object *view = views.back();
  const double r[4] = {0, 0, 333, 444};
  object_attr_setdouble_array(view, gensym("rect"), 4, r);
  // The fields start at -1, so a call that fills in nothing cannot pass for a match.
  t_rect got{-1, -1, -1, -1};
  jbox_get_rect_for_view(zel::search::sidebarsearch_pagebox(x), view, &got);
  EXPECT_EQ(got.x, 0);
  EXPECT_EQ(got.y, 0);
  EXPECT_EQ(got.width, 333);
  EXPECT_EQ(got.height, 444);
}

// The openers are plain function pointers and cannot capture the log, so they write through this
// global. It has to be set before any of them runs, as they do not test it for null.
Lines *g_opened = nullptr;
const zel::search::SearchOpeners kRecording = {
    [](const char *name) -> long {
      g_opened->push_back(std::string("ref ") + name);
      return 0;
    },
    [](t_symbol *space, const char *name) -> long {
      g_opened->push_back(std::string("ref ") + (space ? space->s_name : "") + " " + name);
      return 0;
    },
    [](const char *name) -> long {
      g_opened->push_back(std::string("help ") + name);
      return 0;
    },
    [](const char *name, short, t_fourcc type) {
      // Unpacks the four-character type from the highest byte down, so 0x4A534F4E reads "JSON".
      // The final 0 ends the text.
      char text[5] = {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
                      static_cast<char>(type), 0};
      g_opened->push_back(std::string("file ") + name + " " + text);
    },
};

TEST_F(Sidebars, PageRequests) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  t_object *handler = zel::search::sidebarsearch_handler(x);
  ASSERT_NE(handler, nullptr);
  // The openers write to the same log as the pages and the application, so one comparison covers
  // everything a request sets off.
  g_opened = &heard;
  zel::search::sidebarsearch_setopenersfortests(&kRecording);
  std::filesystem::create_directories(tmp.file("docs"));
  std::ofstream(tmp.file("docs/tour.zelpat")) << R"({"patcher":{"boxes":[],"lines":[]}})";
  std::ofstream(tmp.file("docs/notes.weird")) << "x";
  // The default folder now points at the test's own files, so "tour.zelpat" can be found by its
  // bare name. TearDown restores the earlier folder.
  path_setdefault(folderId("Root:" + tmp.file("docs")), 0);
  // The rows keep only pointers to their text, so this string has to live as long as the table.
  const std::string longName(600, 'a');
  // An empty list means that the request is refused without any effect. "../docs/tour.zelpat"
  // names a file that exists and is still refused, since openfile takes bare names only. Web
  // addresses pass with http or https in either case, other schemes do not. A kelobject_dsp space
  // turns into dsp.kel, a name in another form is passed on as it is, and the space in "My Pack"
  // becomes %20.
  struct Row {
    std::vector<const char *> request;
    Lines heard;
  } rows[] = {
      {{"opendoc", "intro"}, {"zel: showdoc intro"}},
      {{"openref", "metro"}, {"ref metro"}},
      {{"openhelp", "metro"}, {"help metro"}},
      {{"opengenref", "kelobject_dsp", "cycle"}, {"ref dsp.kel cycle"}},
      {{"opengenref", "kelobject_rvx", "noise"}, {"ref rvx.kel noise"}},
      {{"opengenref", "other.kel", "x"}, {"ref other.kel x"}},
      {{"openfile", "tour.zelpat"}, {"file tour.zelpat JSON"}},
      {{"openfile", "missing.zelpat"}, {}},
      {{"openfile", "../docs/tour.zelpat"}, {}},
      {{"openfile", "/etc/passwd"}, {}},
      {{"openurl", "https://example.org/a b"}, {"zel: launchbrowser https://example.org/a b"}},
      {{"openurl", "HTTP://example.org"}, {"zel: launchbrowser HTTP://example.org"}},
      {{"openurl", "file:///etc/passwd"}, {}},
      {{"openurl", "javascript:alert(1)"}, {}},
      {{"showpackage", "My Pack"}, {"unibrowser: new #/store/packages/My%20Pack pman 0"}},
      {{"opendoc", longName.c_str()}, {}},
      {{"somethingelse", "x"}, {}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.request[0] + std::string(" ") + (r.request.size() > 1 ? r.request[1] : ""));
    heard.clear();
    std::vector<t_atom> atoms;
    for (const char *s : r.request) atoms.push_back(sym(s));
    send(handler, "list", atoms);
    // The whole log is compared, so an extra message fails the row just as a missing one does.
    EXPECT_EQ(heard, r.heard);
  }
  // Every file request is logged, the refused ones too (the scratch kernel
  // turns the program log off; on for these).
  unsetenv("ZEL_LOGGING");
  for (const char *name : {"tour.zelpat", "../docs/tour.zelpat"}) {
    // A new capture for each name keeps the entry of the first request from satisfying the check
    // for the second.
    LogCapture log;
    send(handler, "list", {sym("openfile"), sym(name)});
    EXPECT_NE(log.take().find(std::string("searchhandler_openfile: [") + name + "]"), std::string::npos) << name;
  }
  setenv("ZEL_LOGGING", "disabled", 1);
  g_opened = nullptr;
}

TEST_F(Sidebars, AFileOpensThroughTheProgramsOpener) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  std::filesystem::create_directories(tmp.file("docs"));
  std::ofstream(tmp.file("docs/tour.zelpat")) << R"({"patcher":{"boxes":[],"lines":[]}})";
  path_setdefault(folderId("Root:" + tmp.file("docs")), 0);
  g_opened = &heard;
  // This goes through the public setter instead of the test table, so it covers the way the
  // program itself connects its opener.
  sidebarsearch_setfileopener([](const char *name, short, t_fourcc) { g_opened->push_back(std::string("opened ") + name); });
  heard.clear();
  send(zel::search::sidebarsearch_handler(x), "list", {sym("openfile"), sym("tour.zelpat")});
  EXPECT_EQ(heard, Lines{"opened tour.zelpat"});
  // With no opener set, the same request must do nothing and still return normally.
  sidebarsearch_setfileopener(nullptr);
  heard.clear();
  send(zel::search::sidebarsearch_handler(x), "list", {sym("openfile"), sym("tour.zelpat")});
  EXPECT_TRUE(heard.empty());
  g_opened = nullptr;
}

TEST_F(Sidebars, TheViewDecidesEditingCommandsAndTheSidebarTheRest) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  // Handled 0 leaves a command to the view, which knows the text being edited. Handled 1 means
  // that the sidebar has answered, and its answer must then equal that of object_commandenabled.
  struct Row {
    const char *command;
    t_atom_long handled;
  } rows[] = {{"selectall", 0}, {"cut", 0},  {"copy", 0},         {"paste", 0},       {"clr", 0},
              {"undo", 0},      {"redo", 0}, {"newobjectbox", 1}, {"lessonbrowser", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.command);
    // Reset for every command, so that a 1 from the row before cannot carry over.
    t_atom_long handled = 0;
    const auto answer =
        reinterpret_cast<t_atom_long>(object_method(x, gensym("updatecommand"), gensym(r.command), &handled));
    EXPECT_EQ(handled, r.handled);
    if (r.handled) EXPECT_EQ(answer, object_commandenabled(x, gensym(r.command)));
  }
}

TEST_F(Sidebars, ASidebarGoesWithItsPatcher) {
  t_object *x = sidebar();
  ASSERT_NE(x, nullptr);
  t_object *server = zel::search::sidebarsearch_server();
  views.clear();
  // The sidebar is freed by hand below, so it is taken off the list first and TearDown does not
  // touch it again.
  sidebars.erase(std::remove(sidebars.begin(), sidebars.end(), x), sidebars.end());
  // The watcher has to be made while the sidebar is alive. It can be asked afterwards, when the
  // pointer x itself must no longer be used.
  t_object *watcher = objectdeletionwatcher_new(x);
  object_free(zel::search::sidebarsearch_patcher(x));
  settle();
  EXPECT_TRUE(objectdeletionwatcher_wasobjectdeleted(watcher));
  objectdeletionwatcher_free(watcher);
  heard.clear();
  // Changing the port makes the server tell its listeners. A sidebar that was still registered
  // would pass the line on to its page, and the count would not be 0.
  object_attr_setlong(server, gensym("port"), 9999);
  EXPECT_EQ(count("page: port 9999"), 0) << "the freed sidebar no longer listens";
}

}  // namespace
}  // namespace zel::test
