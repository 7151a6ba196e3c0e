// The preset box's saved form, its preset files, and the slots of old text
// documents.

#include "tests/parameters/preset_testing.h"
#include "tests/parameters/snapshot_testing.h"
#include "patcher/jpatcher_load_internal.h"
#include "tests/support/temp_folder.h"
#include <cctype>

#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"

namespace zel::test {
namespace {

using zel::presets::jpreset_slot;
using zel::presets::jpreset_slotcount;
using zel::presets::t_jpreset;

DocBox presetBox(const std::string &extra = "") { return {"pre", "preset", 20, 20, 100, 40, extra}; }
DocBox prBox(const char *id, double x = 200) { return {id, "prtestbox", x, 20, 30, 20, ""}; }
PrBox *pr(t_object *p, const char *id) { return reinterpret_cast<PrBox *>(PresetTest::object(p, id)); }

std::string saved(t_jpreset *x) {
  t_dictionary *d = dictionary_new();
  object_method(x, gensym("jsave"), d);
  std::string text = dictJson(d);
  object_free(d);
  return text;
}

bool has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

class PresetFiles : public PresetTest {
 protected:
  void SetUp() override {
    PresetTest::SetUp();
    console_.take();
  }
  std::vector<std::string> errors() {
    std::vector<std::string> out;
    for (auto &l : console_.take()) out.push_back(l.text);
    return out;
  }
  TempFolder folder_;
};

TEST_F(PresetFiles, SavingWritesTheStoredSlotsWithBoxIds) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  EXPECT_FALSE(has(saved(x), "preset_data")) << "no stored slot: no key";
  pr(p, "a")->value = 2;
  send(x, "store", {2});
  pr(p, "a")->value = 5;
  send(x, "store", {5});
  const std::string text = saved(x);
  EXPECT_TRUE(has(text, R"("number" : 2)")) << text;
  EXPECT_TRUE(has(text, R"("number" : 5)")) << text;
  EXPECT_TRUE(has(text, R"([ 5, "a", "prtestbox", "int", 5 ])")) << text;
  EXPECT_FALSE(has(text, R"("number" : 1)")) << text;
  // Saving leaves the slot's own items as they were.
  EXPECT_EQ(slotText(x, 5), "5 <obj> prtestbox int 5");
}

TEST_F(PresetFiles, AnObjectFreedSinceStoringIsSavedAsInvalid) {
  t_object *p = load({presetBox(), prBox("a", 200), prBox("b", 260)});
  t_jpreset *x = preset(p);
  pr(p, "a")->value = 1;
  pr(p, "b")->value = 2;
  send(x, "store", {1});
  object_free(jpatcher_getboxfromid(p, gensym("a")));
  const std::string text = saved(x);
  EXPECT_TRUE(has(text, R"(5, "<invalid>", "prtestbox", "int", 1)")) << text;
  EXPECT_TRUE(has(text, R"("b", "prtestbox", "int", 2)")) << text;
}

TEST_F(PresetFiles, ABoxReadFromADocumentResolvesItsIdsAtLoadbangOrAtTheFirstRecall) {
  const std::string data = R"("preset_data":[{"number":3,"data":[5,"a","prtestbox","int",4]},)"
                           R"({"number":9000,"data":[5,"a","prtestbox","int",1]},)"
                           R"({"number":4,"data":[5,"gone","prtestbox","int",1]}])";
  for (bool loadbang : {true, false}) {
    SCOPED_TRACE(loadbang ? "loadbang" : "recall");
    t_object *p = load({presetBox(data), prBox("a")});
    t_jpreset *x = preset(p);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(stored(x, 3));
    EXPECT_EQ(jpreset_slotcount(x), 4) << "slot 9000 is beyond the limit and skipped";
    EXPECT_EQ(slotText(x, 3), "5 a prtestbox int 4") << "ids until resolved";
    if (loadbang) {
      object_method(x, gensym("loadbang"));
      EXPECT_EQ(slotText(x, 3), "5 <obj> prtestbox int 4");
      EXPECT_EQ(slotText(x, 4), "5 <null> prtestbox int 1") << "an id no box carries";
    } else {
      send(x, "int", {3});
      EXPECT_EQ(pr(p, "a")->value, 4);
    }
    EXPECT_TRUE(has(saved(x), R"([ 5, "<invalid>", "prtestbox", "int", 1 ])"));
  }
}

TEST_F(PresetFiles, WriteWritesOneSlotOrAllAndReadAddsSlots) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  pr(p, "a")->value = 1;
  send(x, "store", {1});
  pr(p, "a")->value = 5;
  send(x, "store", {5});
  const std::string five = folder_.file("five.zelpresets"), nine = folder_.file("nine.zelpresets");
  sendSym(x, "write", {"5", five});
  sendSym(x, "write", {"9", nine});
  const std::string fiveText = folder_.read("five.zelpresets");
  EXPECT_TRUE(has(fiveText, "\"number\"")) << fiveText;
  EXPECT_FALSE(has(fiveText, "1 ]")) << "only slot 5: " << fiveText;
  EXPECT_TRUE(has(fiveText, "\"a\"")) << fiveText;
  const std::string nineText = folder_.read("nine.zelpresets");
  EXPECT_FALSE(has(nineText, "preset_data")) << nineText;
  EXPECT_TRUE(has(nineText, "{")) << nineText;

  ASSERT_TRUE(folder_.write("three.zelpresets",
                            R"({"preset_data":[{"number":3,"data":[5,"a","prtestbox","int",3]}]})"));
  sendSym(x, "clear", {"5"});
  sendSym(x, "read", {folder_.file("three.zelpresets")});
  EXPECT_TRUE(stored(x, 1)) << "slots not in the file keep their data";
  EXPECT_TRUE(stored(x, 3));
  EXPECT_EQ(slotText(x, 3), "5 <obj> prtestbox int 3") << "resolved after reading";
  EXPECT_TRUE(errors().empty());
}

TEST_F(PresetFiles, ReadingAMissingOrForeignFilePostsAndChangesNothing) {
  t_object *p = load({presetBox(), prBox("a")});
  t_jpreset *x = preset(p);
  sendSym(x, "read", {"prtest_nowhere.zelpresets"});
  EXPECT_EQ(errors(), std::vector<std::string>{"preset: file prtest_nowhere.zelpresets not found"});
  ASSERT_TRUE(folder_.write("old.txt", "1 2 3"));
  sendSym(x, "read", {folder_.file("old.txt")});
  EXPECT_EQ(errors(), std::vector<std::string>{"importing old preset files not implemented"});
  ASSERT_TRUE(folder_.write("broken.zelpresets", "{ not json"));
  sendSym(x, "read", {folder_.file("broken.zelpresets")});
  EXPECT_EQ(jpreset_slotcount(x), 0);
}

// ---- old text documents

TEST_F(PresetFiles, ALegacySlotNamesTheBoxAtItsPosition) {
  // What the reader of an old text document does: "vpreset", then "append"
  // lines, then the preset box that takes the record over.
  t_object *p = load({prBox("a", 200), prBox("b", 240), prBox("c", 280), prBox("d", 320)});
  ASSERT_NE(p, nullptr);
  t_object *record = static_cast<t_object *>(zel::presets::vpreset_new(0));
  ASSERT_EQ(gensym("#X")->s_thing, record);
  std::vector<std::string> words = {"1", "0", "3", "x", "y", "z", "int", "5", ";", ";",
                                    "1", "x", "y", "z", "int", "6", ";"};
  std::vector<t_atom> atoms;
  for (auto &w : words) {
    t_atom a;
    if (w.size() == 1 && std::isdigit((unsigned char)w[0]))
      atom_setlong(&a, std::stol(w));
    else
      atom_setsym(&a, gensym(w.c_str()));
    atoms.push_back(a);
  }
  object_method_typed(record, gensym("append"), (long)atoms.size(), atoms.data(), nullptr);
  atom_setlong(&atoms[0], 5000);
  object_method_typed(record, gensym("append"), (long)atoms.size(), atoms.data(), nullptr);  // beyond the limit

  t_dictionary *d = dictionary_new();
  const double rect[4] = {20, 20, 100, 40};
  t_atom r[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, rect[i]);
  dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
  dictionary_appendsym(d, gensym("zelclass"), gensym("preset"));
  t_object *box = newobject_fromdictionary(p, d);
  object_free(d);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(gensym("#X")->s_thing, nullptr) << "the record is taken over";
  auto *x = reinterpret_cast<t_jpreset *>(jbox_get_object(box));
  ASSERT_EQ(jpreset_slotcount(x), 1);
  object_method(x, gensym("loadbang"));
  EXPECT_EQ(slotText(x, 1), "5 <obj> prtestbox int 5 5 <obj> prtestbox int 6")
      << "the empty segment is skipped";
  // Positions count in the patcher's box list.
  auto *fourth = reinterpret_cast<PrBox *>(jbox_get_object(jpatcher_getnthobject(p, 3)));
  auto *second = reinterpret_cast<PrBox *>(jbox_get_object(jpatcher_getnthobject(p, 1)));
  ASSERT_TRUE(fourth && second);
  ASSERT_EQ(object_classname(fourth), gensym("prtestbox"));
  send(x, "int", {1});
  EXPECT_EQ(fourth->value, 5);
  EXPECT_EQ(second->value, 6);
}

TEST_F(PresetFiles, SomethingElseBoundToTheLegacyNameIsLeftAlone) {
  t_object *stranger = reinterpret_cast<t_object *>(atomarray_new(0, nullptr));
  gensym("#X")->s_thing = stranger;
  t_object *p = load({presetBox()});
  t_jpreset *x = preset(p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(gensym("#X")->s_thing, stranger);
  EXPECT_EQ(x->legacypending, 0);
  gensym("#X")->s_thing = nullptr;
  object_free(stranger);
}

}  // namespace
}  // namespace zel::test
