// What an object box tells its completion list about a class, read from the
// class information of the reference system: the description, the digest
// and icon, the arguments and the attributes; and what it says when there
// is no class information, as in this system.
#include <map>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "patcheredit/jnewobj_classinfo.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/json_fixture.h"
#include "zel/nametab.h"

namespace zel::test {
namespace {

// A class-information provider with the dictionaries a test gives it.
class Provider : public zel::DefaultZelcoreInterface {
 public:
  // The provider makes itself the interface of the whole process for as long as it lives and
  // remembers the one before it, so providers have to end in the reverse order of their making.
  Provider() : previous_(zelcore_get_interface()) { zelcore_set_interface(this); }
  ~Provider() {
    // The former interface is put back first, so no question can reach the dictionaries while they
    // are being freed.
    zelcore_set_interface(previous_);
    for (auto &entry : infos_) object_free(entry.second);
  }
  // A copy would free the same dictionaries a second time.
  Provider(const Provider &) = delete;
  Provider &operator=(const Provider &) = delete;
  // The provider owns the dictionary made here. The key is the symbol itself, so a name that
  // differs only in case is a different entry.
  void give(const char *classname, const std::string &json) { infos_[gensym(classname)] = dictionaryFromJson(json); }
  // The dictionary stays with the provider, so the asker must not free it. Null is the answer for
  // a class that no test has described.
  t_object *object_refpage_get_class_info_fromclassname(t_symbol *name) override {
    auto it = infos_.find(name);
    return it == infos_.end() ? nullptr : reinterpret_cast<t_object *>(it->second);
  }

 private:
  zelcore_interface *previous_;
  std::map<t_symbol *, t_dictionary *> infos_;
};

class ClassInformation : public EditTest {
 protected:
  // The box is of an ordinary class, edcell; the class asked about is passed by name, so this one
  // box serves for all the questions.
  t_object *objectBox() {
    t_object *p = make(doc(box("newobj", "edcell", "obj-1", R"(,"patching_rect":[10,10,80,20])")));
    return p ? jpatcher_getboxfromid(p, gensym("obj-1")) : nullptr;
  }
  // The method hands over memory that the caller frees, so the text is copied before the release.
  // A pointer left null becomes "(none)".
  static std::string description(t_object *b, const char *name) {
    char *text = nullptr;
    object_method(b, gensym("getdescription"), gensym(name), nullptr, &text);
    std::string out = text ? text : "(none)";
    sysmem_freeptr(text);
    return out;
  }
  // The method is always given an address for the icon, so a test that does not care about the
  // picture gets a local one. Passing icon lets the test look at what was written there.
  static std::string digest(t_object *b, const char *name, void **icon = nullptr) {
    char *text = nullptr;
    void *unused = reinterpret_cast<void *>(1);
    object_method(b, gensym("getnametextandicon"), gensym(name), gensym("object"), &text, icon ? icon : &unused);
    std::string out = text ? text : "(none)";
    sysmem_freeptr(text);
    return out;
  }
  // Makes a null field visible, so that it cannot be mistaken for an empty text.
  static std::string str(const char *t) { return t ? t : "(null)"; }
  // Each record as its fields joined by "|", in record order.
  static std::string row(const t_newobj_arginfo &r) {
    // The name must be set in every record, as it is read without a check; the texts may be null.
    // The delay argument below gives "delay|delay time|float|ms|how long|0".
    return std::string(r.name->s_name) + "|" + str(r.fullname) + "|" + str(r.type) + "|" + str(r.digest) + "|" +
           str(r.description) + "|" + std::to_string(r.optional);
  }
  static std::string row(const t_newobj_attrinfo &r) {
    return std::string(r.name->s_name) + "|" + str(r.type) + "|" + str(r.description) + "|" + str(r.digest) + "|" +
           std::to_string(r.unused) + "|" + std::to_string(r.size) + "|" + str(r.defaultvalue);
  }
  // The type of the records picks the matching row overload. A count of 0 gives an empty list
  // without touching the pointer.
  template <typename Record>
  static std::vector<std::string> rowsOf(const Record *records, long count) {
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i) out.push_back(row(records[i]));
    return out;
  }
  // As a member of the fixture it is installed before SetUp and taken out only after TearDown, so
  // it covers the life of the boxes made in between.
  Provider provider_;
};

TEST_F(ClassInformation, TheDescriptionPrefersItsXmlFormAndIsEmptyWithoutInformation) {
  // The first class has both forms and must give the XML one, the second has only the plain one.
  // The third is known but has no description, and the fourth is never given, so those two must
  // end alike.
  provider_.give("zqbothtexts", R"({"description_xml":"<p>xml</p>","description":"plain"})");
  provider_.give("zqplaintext", R"({"description":"plain"})");
  provider_.give("zqnotexts", R"({"digest":"d"})");
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  const struct {
    const char *name, *want;
  } rows[] = {{"zqbothtexts", "<p>xml</p>"},
              {"zqplaintext", "plain"},
              {"zqnotexts", "(none)"},
              {"zqunknownclass", "(none)"}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(description(b, r.name), r.want);
  }
}

TEST_F(ClassInformation, TheDigestFallsBackToTheClassOfTheNamesFileAndTheIconIsAlwaysWritten) {
  provider_.give("zqfileclass", R"({"digest":"what the file makes"})");
  provider_.give("zqowndigest", R"({"digest":"its own"})");
  // Both names lead to zqfileclass. Nothing is given for zqaliasname itself, so its digest can
  // only come by way of this table.
  nametab_add(gensym("zqfileclass"), gensym("zqfileclass"), nullptr, nullptr);
  nametab_add(gensym("zqaliasname"), gensym("zqfileclass"), nullptr, nullptr);
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(digest(b, "zqowndigest"), "its own");
  EXPECT_EQ(digest(b, "zqaliasname"), "what the file makes");
  EXPECT_EQ(digest(b, "zqnothinganywhere"), "(none)");
  // The pointer starts at 1, which is no picture, so any write shows. Null is a valid result here,
  // as the test asks only that the value was replaced.
  void *icon = reinterpret_cast<void *>(1);
  digest(b, "zqowndigest", &icon);
  EXPECT_NE(icon, reinterpret_cast<void *>(1)) << "the icon result is set even when no picture is found";
}

TEST_F(ClassInformation, ArgumentsComeInTheirOrderAndOneWithoutADictionaryIsOptional) {
  // "bare" has a plain string where the others have a dictionary. It still gets a record, with its
  // fields null and optional set to 1.
  provider_.give("zqargs", R"({"objargs":{
      "delay":{"fullname":"delay time","type":"float","digest":"ms","description":"how long","optional":0},
      "mode":{"type":"symbol","optional":1},
      "bare":"no dictionary"}})");
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  // Both results start with values that no answer has, so the checks fail if the method leaves
  // them unwritten.
  long count = -1;
  t_newobj_arginfo *records = reinterpret_cast<t_newobj_arginfo *>(1);
  const long n = (long)(t_ptr_int)object_method(b, gensym("getargumentinfo"), gensym("zqargs"), &count, &records);
  ASSERT_EQ(n, 3);
  ASSERT_EQ(count, 3);
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(rowsOf(records, count), (std::vector<std::string>{"delay|delay time|float|ms|how long|0",
                                                              "mode|(null)|symbol|(null)|(null)|1",
                                                              "bare|(null)|(null)|(null)|(null)|1"}));
  // The records come as one block that belongs to the caller.
  sysmem_freeptr(records);

  // Without class information the results are cleared and the count is 0.
  count = -1;
  // Loaded with a false pointer again, so that null must have been written by this call and cannot
  // be left over.
  records = reinterpret_cast<t_newobj_arginfo *>(1);
  EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getargumentinfo"), gensym("zqnoinfo"), &count, &records), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(records, nullptr);
}

TEST_F(ClassInformation, AUserInterfaceClassAnswersOneArgumentWithNoRecordsWhateverTheCase) {
  // The class stays registered after the test, so it is made only if it is not there yet, as when
  // the tests are repeated in one process.
  if (!class_findbyname(gensym("box"), gensym("zqUiClass"))) {
    t_class *k = class_new("zqUiClass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_set_ui(k);
    class_register(gensym("box"), k);
  }
  // Two arguments are described on purpose: the answer must still be 1 with no records, so it
  // comes from the class being a user interface class and not from this list.
  provider_.give("zqUiClass", R"({"objargs":{"a":{"type":"int"},"b":{"type":"int"}}})");
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  // The lower-case name is neither registered nor given to the provider, so the second round
  // passes only if the class is found without regard to case.
  for (const char *typed : {"zqUiClass", "zquiclass"}) {
    SCOPED_TRACE(typed);
    t_newobj_arginfo *records = reinterpret_cast<t_newobj_arginfo *>(1);
    long n = -1;
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getargumentinfo"), gensym(typed), &n, &records), 1);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(records, nullptr);
  }
}

TEST_F(ClassInformation, AttributesWhoseSetIsZeroAreLeftOut) {
  // Only an explicit set of 0 leaves an attribute out: gain has no set entry and stays, pos has
  // set 1 and stays, so two of three are counted. The records must also close up over the gap left
  // by hidden.
  provider_.give("zqattrs", R"({"attributes":{
      "gain":{"type":"float","description":"loudness","digest":"g","default_value":"1.","size":1},
      "hidden":{"type":"long","set":0},
      "pos":{"type":"float","size":2,"set":1}}})");
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  long count = -1;
  t_newobj_attrinfo *records = nullptr;
  EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getattributeinfo"), gensym("zqattrs"), &count, &records), 2);
  ASSERT_EQ(count, 2);
  ASSERT_NE(records, nullptr);
  EXPECT_EQ(rowsOf(records, count), (std::vector<std::string>{"gain|float|loudness|g|0|1|1.",
                                                              "pos|float|(null)|(null)|0|2|(null)"}));
  sysmem_freeptr(records);
}

TEST_F(ClassInformation, APatcherOfAnotherNameSpaceHasNoInformationFromTheBoxProvider) {
  provider_.give("zqspaced", R"({"description":"box text"})");
  t_object *b = objectBox();
  ASSERT_NE(b, nullptr);
  // Asked first in the box name space, to show that the provider does have the text. The "(none)"
  // that follows then comes from the change of name space alone.
  EXPECT_EQ(description(b, "zqspaced"), "box text");
  object_method(jbox_get_patcher(b), gensym("setclassnamespace"), gensym("zqothercode"));
  EXPECT_EQ(description(b, "zqspaced"), "(none)");
}

}  // namespace
}  // namespace zel::test
