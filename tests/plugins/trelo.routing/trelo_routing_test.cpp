// "trelo.routing" loaded from its bundle, inside a device patcher whose
// device object is a stand-in: it records every request and answers from a
// script of replies, synchronously, as the host does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/json_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_kernel.h"
#include "zel/jpatcher.h"
#include "zel/zel.h"

namespace {

// The cast drops the function's real signature, so nothing checks it against the argument types
// given to class_addmethod. A handler and its registered types have to be kept in step by hand.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// ---- the stand-in device

struct Reply {
  // Both texts go to the target as plain C strings, so the Reply has to outlive the call that
  // delivers it.
  std::string selector, text;
  std::string to;  // an address; empty: the request's own
};

// The t_object comes first so that a Device pointer and its object pointer are the same address,
// which the static_cast after object_alloc relies on.
struct Device {
  t_object ob;
  t_atom_long ready;
};

t_class *g_device = nullptr;
t_object *g_patcher = nullptr;  // the device patcher whose boxes it resolves
// One line for each request, in the form "address | selector | text". The tests compare these
// lines whole or cut them at the separators.
std::vector<std::string> g_requests;
// Replies by "selector text" of the request ("selector *" matches any text).
std::multimap<std::string, Reply> g_script;

// Turns an address into the object a reply goes to. "path" alone gives the object in that box, and
// "path id" gives what that object's own table holds under id. A path matching no box gives null,
// as does an id missing from the table.
t_object *resolve(const std::string &address) {
  const size_t space = address.find(' ');
  // Without a space the length is npos, so the whole address is the path.
  const std::string path = address.substr(0, space);
  for (t_object *b = g_patcher ? jpatcher_get_firstobject(g_patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
    t_symbol *p = jbox_get_boxpath(b);
    if (!p || path != p->s_name) continue;
    t_object *obj = jbox_get_object(b);
    if (space == std::string::npos) return obj;
    // This stays null when the lookup finds nothing, and the caller then drops the reply.
    t_object *observer = nullptr;
    object_obex_lookup(obj, gensym(address.substr(space + 1).c_str()), &observer);
    return observer;
  }
  return nullptr;
}

// The request is recorded before it is answered, so g_requests keeps the order of sending even
// when a reply makes the box send more from inside this call.
void deviceRequest(Device *, t_symbol *, long argc, t_atom *argv) {
  ASSERT_EQ(argc, 3);
  const std::string address = atom_getsym(argv)->s_name, selector = atom_getsym(argv + 1)->s_name;
  const std::string text = string_getptr(static_cast<t_string *>(atom_getobj(argv + 2)));
  g_requests.push_back(address + " | " + selector + " | " + text);
  // The replies are collected before the first is sent, because delivering one can lead to a new
  // request that enters this function again.
  std::vector<Reply> replies;
  // An exact match is answered before the wildcard, and both apply if both are scripted. A request
  // with empty text is looked up with a trailing space, as "obs_set_prop ".
  for (const std::string &key : {selector + " " + text, selector + " *"}) {
    auto range = g_script.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) replies.push_back(it->second);
  }
  for (const Reply &r : replies) {
    // A reply whose address resolves to nothing is lost silently. This is what happens to requests
    // made while the box is still being created.
    if (t_object *target = resolve(r.to.empty() ? address : r.to))
      object_method(target, gensym("api_sendmessage"), (void *)r.selector.c_str(), (void *)r.text.c_str());
  }
}

// ---- what reaches the box's outlets

struct Receiver {
  t_object ob;
  // Points into the fixture and is not owned. It has to be set before the receiver is connected,
  // since both handlers use it unchecked.
  std::vector<std::string> *heard;
};
t_class *g_receiver = nullptr;

// Whatever is not a symbol is read as an integer, so a float atom would not show its fraction.
std::string atomText(const t_atom &a) {
  if (atom_gettype(&a) == atomtype_sym) return atom_getsym(&a)->s_name;
  return std::to_string(atom_getlong(&a));
}
// The selector is the first word of the line. Selector "Ext In" with the one argument "No Input"
// is heard as "Ext In No Input".
void receiverAnything(Receiver *x, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (long i = 0; i < argc; ++i) line += " " + atomText(argv[i]);
  x->heard->push_back(line);
}
// The "int " prefix tells a plain integer from a message whose selector happens to be a number.
void receiverInt(Receiver *x, t_atom_long v) { x->heard->push_back("int " + std::to_string(v)); }

// Host JSON as replies carry it: in double quotes, inner quotes as "&quot;".
std::string hostJson(const std::string &json) {
  std::string out = "\"";
  // For example {"a":1} becomes "{&quot;a&quot;:1}" with its outer quotes. Backslashes pass
  // through unchanged.
  for (char c : json) out += c == '"' ? std::string("&quot;") : std::string(1, c);
  return out + "\"";
}

// The identifiers differ from the positions on purpose of the checks: identifier 9 stands at
// position 1, so a box reporting identifiers would be told apart from one reporting positions.
std::string typesJson() {
  return R"({"available_routing_types": [{"display_name": "Ext In", "identifier": 5}, )"
         R"({"display_name": "No Input", "identifier": 9}]})";
}
// The middle entry has no name. It is missing from the list of names at the outlet but still takes
// up a position, so identifier 3 is at position 2 and not 1.
std::string channelsJson() {
  return R"({"available_routing_channels": [{"display_name": "1/2", "identifier": 1}, {"identifier": 2}, )"
         R"({"display_name": "3/4", "identifier": 3}]})";
}

// The program log is off in tests; on while a case reads it.
struct LogOn {
  // Declared before the LogCapture in each test that uses it, so the capture ends first. The
  // destructor turns the log off again even when an ASSERT leaves the test early.
  LogOn() { unsetenv("ZEL_LOGGING"); }
  ~LogOn() { setenv("ZEL_LOGGING", "disabled", 1); }
};

class TreloRouting : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    zel::test::startKernelInScratchHome(0x21, [] {
      zel_patcher_early_init();
      zel_patcher_init();
      zel_patcher_internals_init();
    });
    // The class pointers outlive the suite, so a repeated run in the same process does not
    // register the classes twice.
    if (!g_device) {
      g_device = class_new("trelotest_device", nullptr, nullptr, sizeof(Device), nullptr, 0);
      class_addmethod(g_device, fn(deviceRequest), "api_handlemessage", atomtype_gimme, 0);
      // The box can read readiness by attribute name. With the value at 0 it is expected to send
      // nothing.
      class_addattr(g_device, attr_offset_new("ready", gensym("long"), 0, nullptr, nullptr, offsetof(Device, ready)));
      class_register(gensym("nobox"), g_device);
      g_receiver = class_new("trelotest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
      class_addmethod(g_receiver, fn(receiverAnything), "anything", atomtype_gimme, 0);
      class_addmethod(g_receiver, fn(receiverInt), "int", atomtype_long, 0);
      class_register(gensym("nobox"), g_receiver);
    }
    // The bundle is loaded once per process. The path and name filled in by the first call are
    // what the loader needs in the second.
    if (!class_findbyname(gensym("box"), gensym("trelo.routing"))) {
      short path = 0;
      char name[MAX_FILENAME_CHARS];
      ASSERT_EQ(path_frompathname(ZEL_EXTENSIONS_DIR "/trelo.routing.zlo", &path, name), 0);
      ASSERT_EQ(external_bundleload(name, "trelo.routing", path), 0);
    }
  }
  void SetUp() override {
    g_requests.clear();
    g_script.clear();
    const std::string doc = R"({"patcher":{"boxes":[]}})";
    // The global "#P" binding is emptied before the load and again after it, so that a patcher
    // left there by earlier work plays no part.
    gensym("#P")->s_thing = nullptr;
    patcher_ = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
    gensym("#P")->s_thing = nullptr;
    ASSERT_NE(patcher_, nullptr);
    g_patcher = patcher_;
    device_ = static_cast<Device *>(object_alloc(g_device));
    device_->ready = 1;
    // The box looks for its device under this key in the patcher's table, so the device has to be
    // stored before make() is called.
    object_obex_store(patcher_, gensym("##plugdevice##"), &device_->ob);
  }
  void TearDown() override {
    for (t_object *r : receivers_) object_free(r);
    // The patcher's table would free what it holds: the device is ours.
    if (patcher_) object_obex_chuck(patcher_, gensym("##plugdevice##"));
    if (patcher_) object_free(patcher_);
    g_patcher = nullptr;
    // The device goes after the patcher, because freeing the patcher frees the box, and a box
    // being freed still sends its closing requests to the device.
    if (device_) object_free(device_);
    g_script.clear();
  }
  // The box made in the device patcher, with every outlet listened to, and
  // the device then telling it that it is ready: while the box is being
  // made the host cannot reach its object by its path, so the replies to
  // the requests made at creation are lost, as they are in the host.
  t_object *make(const std::string &text, bool ready = true) {
    // The text is pasted into the JSON as it is, so it must hold no quotes or backslashes.
    box_ = zel::test::newObjectFromJson(
        patcher_, R"({"box":{"zelclass":"newobj","text":")" + text + R"(","id":"obj-1"}})");
    if (!box_) return nullptr;
    t_object *x = jbox_get_object(box_);
    for (int i = 0; i < 5; ++i) {
      auto *r = static_cast<Receiver *>(object_alloc(g_receiver));
      // Set before the connection is made, so that no message can arrive at a receiver without a
      // list.
      r->heard = &outlets_[i];
      outlet_add(outlet_nth(x, i), r);
      receivers_.push_back(&r->ob);
    }
    // Sent after the receivers are attached, because the replies come synchronously and their
    // output would otherwise go unheard.
    if (ready) object_notify(&device_->ob, gensym("deviceready"), nullptr);
    return x;
  }
  // Needs a living box_. Tests that delete the box keep a copy of the path from before.
  std::string path() { return jbox_get_boxpath(box_)->s_name; }
  // The host's part of a full set-up: the device id, a port list of four
  // entries, and the lists and current values of each entry.
  void scriptFullDevice() {
    // The list lengths matter to the tests. Index 2 is I/O 12 among the four midi_inputs but lies
    // outside the two audio_outputs. The types, channels and current values are the same whichever
    // I/O is asked about.
    g_script.insert({"path_set_path this_device", {"path_curr_id", "42", ""}});
    g_script.insert({"obs_set_prop midi_inputs", {"obs_list_val", "id 10 id 11 id 12 id 13", ""}});
    g_script.insert({"obs_set_prop audio_outputs", {"obs_list_val", "id 20 id 21", ""}});
    g_script.insert({"obs_set_prop available_routing_types", {"obs_dict_val", hostJson(typesJson()), ""}});
    g_script.insert({"obs_set_prop available_routing_channels", {"obs_dict_val", hostJson(channelsJson()), ""}});
    g_script.insert({"obj_get routing_type", {"obj_prop_val", hostJson(R"({"routing_type": {"identifier": 9}})"), ""}});
    g_script.insert(
        {"obj_get routing_channel", {"obj_prop_val", hostJson(R"({"routing_channel": {"identifier": 3}})"), ""}});
    g_script.insert({"obj_get default_external_routing_channel_is_none", {"obj_prop_val", "1", ""}});
  }
  // Drops the address: "p | obj_get | routing_type" becomes "obj_get | routing_type". The 3 is the
  // length of the separator, which every recorded request contains.
  static std::vector<std::string> selectorsOf(const std::vector<std::string> &requests) {
    std::vector<std::string> out;
    for (const std::string &r : requests) out.push_back(r.substr(r.find(" | ") + 3));
    return out;
  }
  t_object *patcher_ = nullptr;
  Device *device_ = nullptr;
  t_object *box_ = nullptr;
  // Indexed by outlet: current type, current channel, list of types, list of channels, dumpout.
  std::vector<std::string> outlets_[5];
  std::vector<t_object *> receivers_;
};

TEST_F(TreloRouting, ArgumentsChooseThePortAndIndex) {
  struct Case {
    const char *args;
    const char *port;
    long index;
  };
  // A number given first chooses the port and not the index, and numbers far outside still give
  // one: 7 ends at midi_outputs and -3 at audio_inputs. An unknown word or a float gives
  // audio_outputs, and a second argument still sets the index.
  const Case cases[] = {{"", "audio_outputs", 0},   {"midi_in 2", "midi_inputs", 2}, {"7", "midi_outputs", 0},
                        {"1.5", "audio_outputs", 0}, {"audioin", "audio_inputs", 0},  {"midi_outputs 5", "midi_outputs", 5},
                        {"-3", "audio_inputs", 0},   {"nonsense 1", "audio_outputs", 1}};
  device_->ready = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    t_object *x = make(std::string("trelo.routing ") + c.args, false);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getsym(x, gensym("port")), gensym(c.port));
    EXPECT_EQ(object_attr_getlong(x, gensym("index")), c.index);
    // Every box is made with the id obj-1, so each is removed before the next. Their receivers
    // stay in receivers_ until TearDown.
    jpatcher_deleteobj(patcher_, box_);
  }
}

TEST_F(TreloRouting, SetUpAsksForTheDeviceIdThenObservesThePorts) {
  // Only the device id is scripted, so the exchange stops once the port observer has been set up
  // and the request list stays short.
  g_script.insert({"path_set_path this_device", {"path_curr_id", "42", ""}});
  t_object *x = make("trelo.routing midi_in 2", false);
  ASSERT_NE(x, nullptr);
  const std::string p = path();
  // At creation: the requests of the box and the path request.
  EXPECT_EQ(g_requests, (std::vector<std::string>{p + " | obj_set_id | 0", p + " | obs_set_id | 0",
                                                  p + " | obs_set_prop | ", p + " | path_set_path | this_device"}));
  g_requests.clear();
  object_notify(&device_->ob, gensym("deviceready"), nullptr);
  // The first four repeat those of creation. This time the box can be found by its path, so the
  // reply 42 arrives and becomes the id that the port observer watches.
  const std::vector<std::string> expected = {
      p + " | obj_set_id | 0",
      p + " | obs_set_id | 0",
      p + " | obs_set_prop | ",
      p + " | path_set_path | this_device",
      p + " trelo_routing_obs_port | obs_set_id | 42",
      p + " trelo_routing_obs_port | obs_set_prop | midi_inputs",
  };
  EXPECT_EQ(g_requests, expected);
  EXPECT_EQ(object_attr_getsym(x, gensym("boxpath")), gensym(p.c_str()));
}

TEST_F(TreloRouting, NothingIsSentUntilTheDeviceIsReady) {
  device_->ready = 0;
  t_object *x = make("trelo.routing", false);
  ASSERT_NE(x, nullptr);
  EXPECT_TRUE(g_requests.empty());
  device_->ready = 1;
  // This variant of the ready notice has to start the set-up as well.
  object_notify(&device_->ob, gensym("deviceready_nobang"), nullptr);
  // An ASSERT, because the next check reads the first element.
  ASSERT_GE(g_requests.size(), 4u);
  EXPECT_EQ(selectorsOf(g_requests)[0], "obj_set_id | 0");
}

TEST_F(TreloRouting, ThePortListMakesTheInformationObjectThatReportsToTheOutlets) {
  scriptFullDevice();
  LogOn on;
  zel::test::LogCapture log;
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  // The entry at index 2 is I/O 12: its observations and questions.
  std::vector<std::string> info;
  for (const std::string &r : g_requests)
    if (r.find(" trelo_routing_") != std::string::npos && r.find("obs_port") == std::string::npos)
      info.push_back(r.substr(r.find(" | ") + 3));
  // Only the first seven are compared, because later replies can bring repeated questions. The
  // minimum keeps a short list from being read past its end, so it fails in the comparison
  // instead.
  const std::vector<std::string> firstRequests(info.begin(), info.begin() + std::min<size_t>(info.size(), 7));
  EXPECT_EQ(firstRequests, (std::vector<std::string>{"obs_set_id | 12", "obs_set_prop | available_routing_channels",
                                                      "obs_set_id | 12", "obs_set_prop | available_routing_types",
                                                      "obj_set_id | 12", "obj_get | routing_channel",
                                                      "obj_get | routing_type"}));
  // Types at outlet 2 as one message, channels with a name at outlet 3.
  EXPECT_EQ(outlets_[2], std::vector<std::string>{"Ext In No Input"});
  EXPECT_EQ(outlets_[3], std::vector<std::string>{"1/2 3/4"});
  // The current ones as positions in those lists, once the lists are known.
  EXPECT_FALSE(outlets_[0].empty());
  // Only the last value counts, since the current type can be reported more than once during
  // set-up. Identifier 9 is the second type, hence 1.
  EXPECT_EQ(outlets_[0].back(), "int 1");
  ASSERT_FALSE(outlets_[1].empty());
  // Identifier 3 is the third entry when the nameless one is counted, hence 2.
  EXPECT_EQ(outlets_[1].back(), "int 2");
  const std::string lines = log.take();
  EXPECT_NE(lines.find("obs_dict_val (1): "), std::string::npos) << lines;
  EXPECT_NE(lines.find("unhandled deviceio message: default_external_routing_channel_is_none"), std::string::npos)
      << lines;
}

TEST_F(TreloRouting, EachNewListAsksForTheCurrentValuesAgain) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  g_requests.clear();
  // Two lists arrived but only one pair of questions is expected, so the refreshes they ask for
  // have to merge into a single deferred one.
  sched_dequeue();  // the refresh the lists set
  const std::vector<std::string> got = selectorsOf(g_requests);
  EXPECT_EQ(got, (std::vector<std::string>{"obj_get | routing_channel", "obj_get | routing_type"}));
}

TEST_F(TreloRouting, ChoosingAPositionSendsItsEntryAsQuotedJson) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  // Runs the refresh left from set-up, so its questions do not mix with those that the choice
  // causes.
  sched_dequeue();
  g_requests.clear();
  t_atom one;
  atom_setlong(&one, 1);
  object_method_typed(x, gensym("type"), 1, &one, nullptr);
  ASSERT_GE(g_requests.size(), 1u);
  const std::string first = selectorsOf(g_requests)[0];
  // The 24 characters are exactly obj_set | routing_type followed by a space and the opening
  // quote.
  EXPECT_EQ(first.substr(0, 24), "obj_set | routing_type \"") << first;
  EXPECT_NE(first.find("&quot;display_name&quot;"), std::string::npos) << first;
  EXPECT_NE(first.find("&quot;No Input&quot;"), std::string::npos) << first;
  EXPECT_EQ(first.find('\n'), std::string::npos) << "white space collapsed";
  EXPECT_EQ(first.find("  "), std::string::npos) << "white space collapsed";
  EXPECT_EQ(first.find('\\'), std::string::npos);
  EXPECT_EQ(first.back(), '"');
  // Then the current values are asked for again.
  const std::vector<std::string> sent = selectorsOf(g_requests);
  const std::vector<std::string> rest(sent.begin() + 1, sent.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"obj_get | routing_channel", "obj_get | routing_type"}));
  // A position outside the list sends nothing.
  g_requests.clear();
  // The list has two types, so 5 lies past its end. The -1 below tries the other side with the
  // channels.
  atom_setlong(&one, 5);
  object_method_typed(x, gensym("type"), 1, &one, nullptr);
  atom_setlong(&one, -1);
  object_method_typed(x, gensym("channel"), 1, &one, nullptr);
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(TreloRouting, ChangingThePortRebuildsAndRetiresTheOldObservers) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  std::vector<std::string> oldIds;
  for (const std::string &r : g_requests) {
    const std::string address = r.substr(0, r.find(" | "));
    const std::string id = address.substr(address.find(' ') + 1);
    // The port observer is left out because only the information object's observers are expected
    // to be retired. An id can be collected more than once, which does no harm to the lookups
    // below.
    if (address.find(" trelo_routing_") != std::string::npos && id != "trelo_routing_obs_port") oldIds.push_back(id);
  }
  ASSERT_FALSE(oldIds.empty());
  g_requests.clear();
  // The short name is accepted and has to read back in its full form.
  object_attr_setsym(x, gensym("port"), gensym("audio_out"));
  EXPECT_EQ(object_attr_getsym(x, gensym("port")), gensym("audio_outputs"));
  const std::vector<std::string> sent = selectorsOf(g_requests);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "obs_set_prop | audio_outputs"), sent.end());
  // The entry at index 2 of a list of two does not exist: no new
  // information object, and the old one's observers left the box's table.
  EXPECT_EQ(std::find(sent.begin(), sent.end(), "obj_set_id | 22"), sent.end());
  for (const std::string &id : oldIds) {
    t_object *o = nullptr;
    EXPECT_NE(object_obex_lookup(x, gensym(id.c_str()), &o), KERR_NONE) << id;
  }
  // A list holding the index makes one again.
  g_requests.clear();
  // Position 1 of "id 20 id 21" is I/O 21.
  object_attr_setlong(x, gensym("index"), 1);
  const std::vector<std::string> again = selectorsOf(g_requests);
  EXPECT_NE(std::find(again.begin(), again.end(), "obj_set_id | 21"), again.end());
}

TEST_F(TreloRouting, TheIndexIsLimitedToThePortList) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 9");
  ASSERT_NE(x, nullptr);
  // Index 9 was kept for the list's arrival: no entry there, no information.
  EXPECT_TRUE(outlets_[2].empty());
  // Now that the list of four has arrived, a set index is held to 0 through 3: 9 becomes 3 and -2
  // becomes 0. The same 9 given as an argument was not limited, as no list was known then.
  object_attr_setlong(x, gensym("index"), 9);
  EXPECT_EQ(object_attr_getlong(x, gensym("index")), 3);
  object_attr_setlong(x, gensym("index"), -2);
  EXPECT_EQ(object_attr_getlong(x, gensym("index")), 0);
}

TEST_F(TreloRouting, ACurrentValueNotInTheListSendsNothing) {
  scriptFullDevice();
  // A multimap keeps both replies under one key, so the old one is erased first. Identifier 77 is
  // in no entry of the types list.
  g_script.erase("obj_get routing_type");
  g_script.insert({"obj_get routing_type", {"obj_prop_val", hostJson(R"({"routing_type": {"identifier": 77}})"), ""}});
  t_object *x = make("trelo.routing midi_in 0");
  ASSERT_NE(x, nullptr);
  sched_dequeue();
  EXPECT_TRUE(outlets_[0].empty());
  // The channel is still reported, so the silence at the first outlet comes from the unmatched
  // type and not from a set-up that failed.
  EXPECT_FALSE(outlets_[1].empty());
}

TEST_F(TreloRouting, ABadReplyKeepsTheListAndIsLogged) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 1");
  ASSERT_NE(x, nullptr);
  const size_t before = outlets_[2].size();
  LogOn on;
  zel::test::LogCapture log;
  // The host changes the types list to something that is not quoted JSON.
  std::string observerAddress;
  // The last match wins, which gives the most recently made observer if there were several.
  for (const std::string &r : g_requests)
    if (r.find("obs_set_prop | available_routing_types") != std::string::npos) observerAddress = r.substr(0, r.find(" | "));
  ASSERT_FALSE(observerAddress.empty());
  t_object *observer = resolve(observerAddress);
  ASSERT_NE(observer, nullptr);
  // Delivered straight to the observer, as the host would do on a change that no request asked
  // for.
  object_method(observer, gensym("api_sendmessage"), (void *)"obs_dict_val", (void *)"{not json");
  EXPECT_EQ(outlets_[2].size(), before);
  EXPECT_NE(log.take().find("obs_dict_val (1): {not json"), std::string::npos);
  // The choice still goes by the list kept.
  g_requests.clear();
  t_atom zero;
  atom_setlong(&zero, 0);
  object_method_typed(x, gensym("type"), 1, &zero, nullptr);
  ASSERT_FALSE(g_requests.empty());
  // Position 0 of the kept list is "Ext In". An emptied list would have sent nothing.
  EXPECT_NE(g_requests[0].find("Ext In"), std::string::npos);
}

TEST_F(TreloRouting, AnUnknownNoticeIsLogged) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 1");
  ASSERT_NE(x, nullptr);
  std::string observerAddress;
  // Index 1 of the port list is I/O 11, and this is the observer that asks for its properties.
  for (const std::string &r : g_requests)
    if (r.find("obj_set_id | 11") != std::string::npos) observerAddress = r.substr(0, r.find(" | "));
  t_object *observer = resolve(observerAddress);
  ASSERT_NE(observer, nullptr);
  LogOn on;
  zel::test::LogCapture log;
  // A property reply while nothing is pending becomes "unknown".
  object_method(observer, gensym("api_sendmessage"), (void *)"obj_prop_val", (void *)"odd");
  const std::string lines = log.take();
  EXPECT_NE(lines.find("unhandled deviceio message: unknown"), std::string::npos) << lines;
  EXPECT_NE(lines.find("obj_prop_val (0/0): odd"), std::string::npos) << lines;
}

TEST_F(TreloRouting, FreeingEndsEveryObservation) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  const std::string p = path();
  // The information object's observers, by their ids in the box's table.
  std::vector<std::string> observerIds;
  for (const std::string &r : g_requests) {
    const std::string address = r.substr(0, r.find(" | "));
    if (address.find(" trelo_routing_") != std::string::npos && address.find("obs_port") == std::string::npos &&
        std::find(observerIds.begin(), observerIds.end(), address.substr(address.find(' ') + 1)) == observerIds.end())
      observerIds.push_back(address.substr(address.find(' ') + 1));
  }
  // One observer for each of the two lists and one object that reads the properties.
  EXPECT_EQ(observerIds.size(), 3u);
  g_requests.clear();
  jpatcher_deleteobj(patcher_, box_);
  box_ = nullptr;
  std::vector<std::string> own, ended;
  // Requests whose address is the bare box path are the box's own, and those with an id after the
  // path belong to its observers. The path was saved earlier because the box is gone by now.
  for (const std::string &r : g_requests) (r.rfind(p + " | ", 0) == 0 ? own : ended).push_back(r);
  EXPECT_EQ(selectorsOf(own), (std::vector<std::string>{"path_set_path | ", "obj_set_id | 0", "obs_set_id | 0", "free | "}));
  // Each observer of the information object and the port observer ended.
  for (const std::string &id : observerIds) {
    const std::string a = p + " " + id;
    // Counted rather than searched for, so that ending an observer twice fails the test just like
    // not ending it.
    EXPECT_EQ(std::count(ended.begin(), ended.end(), a + " | obj_set_id | 0"), 1) << id;
    EXPECT_EQ(std::count(ended.begin(), ended.end(), a + " | obs_set_id | 0"), 1) << id;
    EXPECT_EQ(std::count(ended.begin(), ended.end(), a + " | free | "), 1) << id;
  }
}

TEST_F(TreloRouting, TheDeviceGoingIsForgottenAndFoundAgain) {
  scriptFullDevice();
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  // Only the notice is sent. The Device itself stays alive and in the patcher's table, which is
  // why it can be found again.
  object_notify(&device_->ob, gensym("free"), nullptr);
  EXPECT_EQ(object_attr_getobj(x, gensym("device")), nullptr);
  g_requests.clear();
  // Emptied so that the exact comparison at the end proves the list was sent once more.
  outlets_[2].clear();
  object_method(x, gensym("savebang"));
  sched_dequeue();
  // Found again by the rebuild, which only ends the old observations; the
  // next set-up goes through and the lists come once more.
  EXPECT_EQ(object_attr_getobj(x, gensym("device")), &device_->ob);
  for (const std::string &r : g_requests) EXPECT_NE(r.rfind(path() + " | ", 0), 0u) << r;
  object_notify(&device_->ob, gensym("deviceready"), nullptr);
  EXPECT_FALSE(g_requests.empty());
  EXPECT_EQ(outlets_[2], std::vector<std::string>{"Ext In No Input"});
}

TEST_F(TreloRouting, AReplyQueuedFromAnotherThreadIsDroppedWithItsBox) {
  g_script.insert({"path_set_path this_device", {"path_curr_id", "42", ""}});
  t_object *x = make("trelo.routing midi_in 2");
  ASSERT_NE(x, nullptr);
  // A message from a thread other than the main one is expected to be queued and not run at once.
  std::thread worker([&] { object_method(x, gensym("api_sendmessage"), (void *)"path_curr_id", (void *)"77"); });
  // Joining before the delete makes sure the reply is already in the queue when the box goes away.
  worker.join();
  jpatcher_deleteobj(patcher_, box_);
  box_ = nullptr;
  // Drops the closing requests of the delete, so that anything recorded afterwards could come only
  // from the queued reply.
  g_requests.clear();
  sched_dequeue();  // the queued reply must not run on the freed box
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(TreloRouting, AReplyTheBoxCannotConvertIsRefused) {
  t_object *x = make("trelo.routing");
  ASSERT_NE(x, nullptr);
  // No reply is scripted here, so these two are the only ones the box gets. The result comes back
  // as a pointer and is cast to be compared as a number.
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(x, gensym("api_sendmessage"), (void *)"path_curr_id", (void *)"5"), 0);
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(x, gensym("api_sendmessage"), (void *)"path_curr_id", nullptr), 0)
      << "a null text counts as empty";
}

TEST_F(TreloRouting, TheBoxDescribesItsInletAndOutlets) {
  t_object *x = make("trelo.routing");
  ASSERT_NE(x, nullptr);
  const char *outlets[] = {"current type", "current channel", "available types (list)", "available channels (list)",
                           "dumpout"};
  for (long i = 0; i < 5; ++i) {
    // Cleared on each pass, so text left from the previous outlet cannot satisfy the check. The
    // argument 2 asks about outlets, and 1 further down about inlets.
    char text[512] = "";
    object_method(x, gensym("assist"), nullptr, (void *)2, (void *)(t_ptr_int)i, text);
    EXPECT_STREQ(text, outlets[i]);
  }
  char text[512] = "";
  object_method(x, gensym("assist"), nullptr, (void *)1, (void *)0, text);
  EXPECT_STREQ(text, "int, messages in");
}

}  // namespace
