// The preset box: storing and recalling slots by message, the store routes,
// the items objects hand over, the outside storage object, and freed
// objects in slots.

#include "tests/parameters/preset_testing.h"
#include "tests/parameters/snapshot_testing.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/preset.h"
#include "zel/qelem.h"

namespace zel::test {
namespace {

using zel::presets::jpreset_slot;
using zel::presets::jpreset_slotcount;
using zel::presets::t_jpreset;

DocBox presetBox(const std::string &extra = "") { return {"pre", "preset", 20, 20, 100, 40, extra}; }
DocBox prBox(const char *id, double x = 200) { return {id, "prtestbox", x, 20, 30, 20, ""}; }
// This box has no "preset" method, so it never adds to a slot; it only collects the numbers an
// outlet sends it.
DocBox recorder(const char *id, double x = 300) { return {id, "prsilent", x, 100, 30, 20, ""}; }

// The casts here and in heard() are unchecked: the id has to name a box of the matching class in
// this patcher. heard() also dereferences the result, so there the id must exist.
PrBox *pr(t_object *p, const char *id) { return reinterpret_cast<PrBox *>(PresetTest::object(p, id)); }
std::vector<t_atom_long> &heard(t_object *p, const char *id) {
  return *reinterpret_cast<PrRecorder *>(PresetTest::object(p, id))->heard;
}

TEST_F(PresetTest, StoreZeroWithoutACurrentSlotStoresSlotOneAndMakesItCurrent) {
  t_object *p = load({presetBox()});
  ASSERT_NE(p, nullptr);
  t_jpreset *x = preset(p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(jpreset_slotcount(x), 0);
  send(x, "store", {0});
  EXPECT_TRUE(stored(x, 1));
  EXPECT_EQ(x->current, 1);
  // Slots run from 1 to 2048; 0 stands for the current slot, and a number on either side of the
  // range must not grow the slot list.
  for (t_atom_long n : {2049, -1}) {
    SCOPED_TRACE(n);
    send(x, "store", {n});
    EXPECT_EQ(jpreset_slotcount(x), 1) << "refused";
  }
  send(x, "store", {2048});
  // The count follows the highest slot stored, not how many are stored: one store at 2048 raises
  // it from 1 to 2048 and leaves the gap, such as 2047, unstored.
  EXPECT_EQ(jpreset_slotcount(x), 2048);
  EXPECT_TRUE(stored(x, 2048));
  EXPECT_FALSE(stored(x, 2047));
}

TEST_F(PresetTest, AnEmptySlotRecallsNothingAndAStoredOneSendsItsNumber) {
  t_object *p = load({presetBox(), prBox("a"), recorder("out")}, {{"pre", 1, "out", 0}});
  t_jpreset *x = preset(p);
  PrBox *a = pr(p, "a");
  ASSERT_TRUE(x && a);
  send(x, "int", {3});
  EXPECT_TRUE(heard(p, "out").empty());
  a->value = 7;
  send(x, "store", {3});
  // An item starts with its own length, counting itself: the 5 atoms are the length, the object,
  // its class name, the message and one argument. The recall sends the last two to the object.
  EXPECT_EQ(slotText(x, 3), "5 <obj> prtestbox int 7");
  a->value = 0;
  a->ints = 0;
  send(x, "int", {3});
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(heard(p, "out"), std::vector<t_atom_long>{3});
  EXPECT_EQ(x->current, 3);
  a->value = 0;
  send(x, "bang");
  EXPECT_EQ(a->value, 7) << "bang recalls the current slot";
  EXPECT_EQ(heard(p, "out").size(), 1u) << "without sending its number";
  t_atom f;
  atom_setfloat(&f, 3.9);
  object_method_typed(x, gensym("float"), 1, &f, nullptr);
  EXPECT_EQ(heard(p, "out"), (std::vector<t_atom_long>{3, 3})) << "3.9 is slot 3";
}

TEST_F(PresetTest, ClearForgetsTheCurrentSlotAndClearAllEmptiesEverySlot) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  for (t_atom_long n : {1, 2, 4}) send(x, "store", {n});
  send(x, "int", {2});
  ASSERT_EQ(x->current, 2);
  // 0 means the current slot, here 2, while -1 below empties all of them.
  send(x, "clear", {0});
  EXPECT_FALSE(stored(x, 2));
  EXPECT_EQ(x->current, 0);
  EXPECT_TRUE(stored(x, 1));
  for (t_atom_long n : {-2, 2049}) send(x, "clear", {n});
  EXPECT_TRUE(stored(x, 1)) << "out of range: ignored";
  send(x, "clear", {-1});
  EXPECT_FALSE(stored(x, 1));
  EXPECT_FALSE(stored(x, 4));
  send(x, "int", {1});
  EXPECT_EQ(x->current, 0) << "a cleared slot is not recalled";
}

TEST_F(PresetTest, StoresAndClearsFromInsideARecallAreIgnored) {
  struct Case {
    const char *selector;
    t_atom_long arg;
  } cases[] = {{"store", 5}, {"clear", 2}, {"clear", -1}, {"clearall", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.selector) + " " + std::to_string(c.arg));
    t_object *p = load({presetBox(), prBox("a")});
    t_jpreset *x = preset(p);
    PrBox *a = pr(p, "a");
    a->value = 4;
    send(x, "store", {2});
    // While the recall delivers int 4, the box sends the selector back to the preset. Obeying
    // clear 2 there would drop the items the recall is still walking.
    a->preset = &x->box.ob;
    a->reenter = gensym(c.selector);
    a->reenterArg = c.arg;
    send(x, "int", {2});
    EXPECT_EQ(a->ints, 1);
    EXPECT_TRUE(stored(x, 2));
    EXPECT_FALSE(stored(x, 5));
    EXPECT_EQ(x->busy, 0);
    a->reenter = nullptr;
  }
}

// ---- the store routes

struct Route {
  // This also becomes the test's name suffix, so it may hold only letters, digits and underscores
  // and must differ from route to route.
  const char *name;
  std::vector<DocBox> extra;
  std::vector<DocLine> lines;
  std::vector<std::string> asked;      // PrBoxes that must be asked
  std::vector<std::string> notAsked;   // PrBoxes that must not
};

class PresetRoutes : public PresetTest, public ::testing::WithParamInterface<Route> {};

TEST_P(PresetRoutes, AskTheRightObjects) {
  const Route &r = GetParam();
  std::vector<DocBox> boxes = {presetBox(), prBox("a", 200), prBox("b", 260)};
  boxes.insert(boxes.end(), r.extra.begin(), r.extra.end());
  t_object *p = load(boxes, r.lines);
  ASSERT_NE(p, nullptr);
  t_jpreset *x = preset(p);
  send(x, "store", {1});
  for (auto &id : r.asked) EXPECT_EQ(pr(p, id.c_str())->asks, 1) << id;
  for (auto &id : r.notAsked) EXPECT_EQ(pr(p, id.c_str())->asks, 0) << id;
  // The slot counts as stored even when nobody was asked, as on the capture route.
  EXPECT_TRUE(stored(x, 1));
}

// The outlet a cord leaves from picks the route: no cord walks the whole patcher, outlet 2 drops
// the connected boxes from that walk, and one cord at outlet 0 limits the store to connected
// boxes. Outlet 4 reads attributes instead of sending "preset".
INSTANTIATE_TEST_SUITE_P(
    Routes, PresetRoutes,
    ::testing::Values(
        // Object boxes (a pack answers "preset"), subpatchers and objects
        // without "preset" are left out of the whole-patcher walk.
        Route{"WholePatcher",
              {{"pk", "newobj", 20, 200, 60, 20, R"("text":"pack 1 2")"},
               {"sub", "newobj", 100, 200, 60, 20, R"("text":"p sub")"},
               recorder("quiet")},
              {},
              {"a", "b"},
              {}},
        Route{"ExcludeOutlet", {}, {{"pre", 2, "b", 0}}, {"a"}, {"b"}},
        Route{"IncludeOutlet", {}, {{"pre", 0, "b", 0}}, {"b"}, {"a"}},
        Route{"IncludeWinsOverExclude", {}, {{"pre", 0, "b", 0}, {"pre", 2, "b", 0}}, {"b"}, {"a"}},
        Route{"CaptureOutletAsksNobody", {}, {{"pre", 4, "b", 0}}, {}, {"a", "b"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PresetTest, AnObjectBoxInTheWholePatcherWalkIsNotStored) {
  t_object *p = load({presetBox(), {"pk", "newobj", 20, 200, 60, 20, R"("text":"pack 1 2")"}});
  t_jpreset *x = preset(p);
  send(x, "store", {1});
  EXPECT_TRUE(stored(x, 1));
  EXPECT_EQ(slotText(x, 1), "") << "nothing collected";
  // A stored slot without items still has an atom array; that, not its text, tells it from an
  // empty slot.
  EXPECT_NE(jpreset_slot(x, 1)->data, nullptr);
}

TEST_F(PresetTest, TwoCordsToOneObjectCaptureItsAttributesTwice) {
  // The second cord ends at the extra inlet prtestbox gets from its proxy.
  t_object *p = load({presetBox(), prBox("b")}, {{"pre", 4, "b", 0}, {"pre", 4, "b", 1}});
  t_jpreset *x = preset(p);
  PrBox *b = pr(p, "b");
  b->level = 9;
  // level belongs to the class, mine and tag to this one object, a difference that paramonly makes
  // use of below.
  object_addattr_parse(b, "mine", gensym("long"), 0, "3");
  object_addattr_format(b, "tag", gensym("symbol"), 0, "s", symbol_unique());
  ASSERT_EQ(linklist_getsize(x->capture), 2);
  send(x, "store", {1});
  const std::string all = slotText(x, 1);
  auto count = [&](const std::string &needle) {
    long n = 0;
    for (size_t at = all.find(needle); at != std::string::npos; at = all.find(needle, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("prtestbox level 9"), 2) << all;
  EXPECT_EQ(count("prtestbox mine 3"), 2) << all;
  EXPECT_EQ(count(" tag "), 0) << "a unique symbol is not captured";

  object_attr_setchar(x, gensym("paramonly"), 1);
  send(x, "store", {2});
  EXPECT_EQ(slotText(x, 2), "5 <obj> prtestbox mine 3 5 <obj> prtestbox mine 3")
      << "only attributes added to the object itself";
  b->level = 0;
  send(x, "int", {1});
  EXPECT_EQ(b->level, 9) << "recalled as an attribute message";
}

TEST_F(PresetTest, ASendStoresItsReceivesUnderItsOwnName) {
  t_object *p = load({presetBox(),
                      {"snd", "newobj", 20, 200, 60, 20, R"("text":"send prtest_bus")"},
                      {"rcv", "newobj", 20, 260, 80, 20, R"("text":"receive prtest_bus")"},
                      prBox("a")},
                     {{"pre", 0, "snd", 0}, {"rcv", 0, "a", 0}});
  t_jpreset *x = preset(p);
  PrBox *a = pr(p, "a");
  a->value = 6;
  // The receive passes "preset" on to the box below it, which answers it.
  send(x, "store", {1});
  // The item names the send, not the box that answered, so a recall gives int 6 to the send, which
  // passes it through the receive to a.
  EXPECT_EQ(slotText(x, 1), "5 <obj> send int 6");
  a->value = 0;
  send(x, "int", {1});
  EXPECT_EQ(a->value, 6) << "the recall reaches the receives";
}

// ---- items

TEST_F(PresetTest, TheExportedCallsMakeItemsAndWriteNothingOutsideAStore) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  PrBox *a = pr(p, "a");
  // The _preset symbol must point at nothing outside a store; with it unset, preset_int has
  // nowhere to write.
  EXPECT_EQ(gensym("_preset")->s_thing, nullptr);
  preset_int(&a->box.ob, 1);  // no store: nothing, no crash
  a->answer = 1;
  send(x, "store", {1});
  long n = 0;
  t_atom *atoms = nullptr;
  ASSERT_EQ(atomarray_getatoms(jpreset_slot(x, 1)->data, &n, &atoms), KERR_NONE);
  ASSERT_EQ(n, 5);
  EXPECT_EQ(atom_getlong(atoms), 5);
  EXPECT_EQ(atoms[1].a_w.w_obj, &a->box.ob);
  EXPECT_EQ(atom_getsym(atoms + 2), gensym("prtestbox"));
  EXPECT_EQ(atom_getsym(atoms + 3), gensym("float"));
  // The box passes 0.1 as a double, but the item keeps a float: read back it is about
  // 0.1000000015, which isn't equal to 0.1.
  EXPECT_EQ(atom_getfloat(atoms + 4), (double)0.1f) << "single precision";
  EXPECT_EQ(gensym("_preset")->s_thing, nullptr);
  EXPECT_EQ(gensym("_presetobj")->s_thing, nullptr);
  send(x, "int", {1});
  EXPECT_EQ(a->floats, 1);
  EXPECT_EQ(a->lastfloat, (double)0.1f);
}

TEST_F(PresetTest, ARecallSkipsAnObjectFreedSinceStoring) {
  t_object *p = load({presetBox(), prBox("a", 200), prBox("b", 260)});
  t_jpreset *x = preset(p);
  pr(p, "a")->value = 1;
  pr(p, "b")->value = 2;
  send(x, "store", {1});
  const std::string before = slotText(x, 1);
  // The test doesn't depend on the order in which the patcher's boxes are asked, so both orders
  // pass.
  ASSERT_TRUE(before == "5 <obj> prtestbox int 1 5 <obj> prtestbox int 2" ||
              before == "5 <obj> prtestbox int 2 5 <obj> prtestbox int 1")
      << before;
  // Freeing the box leaves its item in the slot. The recall must blank the object atom and keep
  // the other four, so that the length still leads to b's item.
  object_free(jpatcher_getboxfromid(p, gensym("a")));
  PrBox *b = pr(p, "b");
  b->value = 0;
  send(x, "int", {1});
  EXPECT_EQ(b->value, 2) << "the next item still recalled";
  const std::string after = slotText(x, 1);
  EXPECT_NE(after.find("<null> prtestbox int 1"), std::string::npos) << "the freed object is cleared: " << after;
  EXPECT_NE(after.find("<obj> prtestbox int 2"), std::string::npos) << after;
}

TEST_F(PresetTest, ItemLengthsOutOfRangeEndTheWalk) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  PrBox *a = pr(p, "a");
  a->value = 5;
  send(x, "store", {1});
  auto *s = jpreset_slot(x, 1);
  long n = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(s->data, &n, &atoms);
  for (t_atom_long bad : {0, -3, 100}) {
    SCOPED_TRACE(bad);
    // This writes into the slot's own atoms, since atomarray_getatoms gives no copy. With 5 atoms
    // stored, length 0 would never move on, -3 would step back and 100 would read past the end.
    atom_setlong(atoms, bad);  // the first item's length
    a->ints = 0;
    send(x, "int", {1});
    EXPECT_EQ(a->ints, 0);
    t_dictionary *d = dictionary_new();
    object_method(x, gensym("jsave"), d);  // must not run past the end either
    const std::string text = dictJson(d);
    // The object is never handed to the dictionary, which would free it.
    EXPECT_NE(text.find("\"<invalid>\", \"prtestbox\""), std::string::npos) << text;
    object_free(d);
  }
}

// ---- the storage object

TEST_F(PresetTest, ANamedStorageObjectGetsStoreRecallAndClear) {
  t_object *p = load({presetBox(), {"st", "prstorage", 200, 100, 40, 20, R"("varname":"keeper")"}, prBox("a")});
  t_jpreset *x = preset(p);
  auto *st = reinterpret_cast<PrStorage *>(object(p, "st"));
  ASSERT_TRUE(x && st);
  // Slots 2 and 4 are valid; 0 and 5000 lie outside 1 to 2048 and must be passed over when the
  // list is read.
  st->used->assign({2, 4, 0, 5000});
  sendSym(x, "pattrstorage", {"keeper"});
  EXPECT_EQ(x->storage, nullptr) << "the setter is deferred";
  EXPECT_EQ(x->pattrstorage, gensym(""));
  // Runs the deferred setter; until then the name and the storage pointer keep their old values.
  sched_dequeue();
  EXPECT_EQ(x->pattrstorage, gensym("keeper"));
  EXPECT_EQ(x->storage, &st->box.ob);
  send(x, "store", {3});
  EXPECT_TRUE(stored(x, 2));
  EXPECT_TRUE(stored(x, 4));
  // Slot 3 isn't in used, so the preset marked it itself when it passed the store on.
  EXPECT_TRUE(stored(x, 3));
  EXPECT_LT(jpreset_slotcount(x), 5000) << "a slot number beyond the limit is skipped";
  EXPECT_EQ(pr(p, "a")->asks, 0) << "the storage object stores, not the preset";
  send(x, "int", {3});
  send(x, "clear", {3});
  send(x, "clear", {-1});
  // clear becomes delete for the storage object; -1, meaning all slots, is sent as delete without
  // an argument.
  EXPECT_EQ(*st->calls, (std::vector<std::string>{"store 3", "int 3", "delete 3", "delete"}));
  EXPECT_TRUE(stored(x, 3)) << "local slots stay until the storage object reports";
  st->used->assign({7});
  // The notification makes the preset read the slot list again: 7 appears, and 3, known only
  // locally, is gone.
  object_notify(&st->box.ob, gensym("slot_modified"), nullptr);
  EXPECT_TRUE(stored(x, 7));
  EXPECT_FALSE(stored(x, 3)) << "attached again: the local slots follow the storage object";

  t_dictionary *d = dictionary_new();
  object_method(x, gensym("jsave"), d);
  const std::string saved = dictJson(d);
  EXPECT_NE(saved.find("\"pattrstorage\""), std::string::npos) << saved;
  // With a storage object attached, the save carries that object's name and no slots of its own.
  EXPECT_EQ(saved.find("preset_data"), std::string::npos) << saved;
  object_free(d);
  sendSym(x, "read", {"2", "file.json"});
  sendSym(x, "write", {"some.json"});
  EXPECT_EQ(st->calls->at(4), "read 2 file.json");
  EXPECT_EQ(st->calls->at(5), "write some.json");
}

TEST_F(PresetTest, AStorageNameNoBoxCarriesFallsBackToTheOwnSlots) {
  t_object *p = load({presetBox(R"("pattrstorage":"nobody")"), prBox("a")});
  t_jpreset *x = preset(p);
  PrBox *a = pr(p, "a");
  sched_dequeue();
  ASSERT_EQ(x->pattrstorage, gensym("nobody"));
  a->value = 8;
  send(x, "store", {1});
  // One ask shows that the preset collected the items itself, instead of handing the store to a
  // storage object.
  EXPECT_EQ(a->asks, 1);
  a->value = 0;
  send(x, "int", {1});
  EXPECT_EQ(a->value, 8);
  send(x, "clear", {1});
  EXPECT_FALSE(stored(x, 1));
}

}  // namespace
}  // namespace zel::test
