// What a double click on a reference entry opens: the documentation page
// the application shows, the help of a class, or a link.
#include <string>
#include <vector>

#include "patcheredit/objectinfo.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {
namespace {

// The application object's stand-in: writes what it is sent.
struct App {
  // The object header has to stay the first member: object_alloc returns one pointer that serves
  // both as the App the handler receives and as the t_object that newApp casts to.
  t_object ob;
};
// Held in a function because the message handler is a plain function pointer and can capture
// nothing. The lines outlive a test, so SetUp and each table row clear them.
std::vector<std::string> &heard() {
  static std::vector<std::string> lines;
  return lines;
}
// The class is built and registered on the first call, by the static initialiser; later calls just
// allocate another instance, which the caller frees.
t_object *newApp() {
  static t_class *c = [] {
    t_class *k = class_new("objectinfotestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    // One handler serves both messages and tells them apart by the selector it is passed, giving
    // lines such as "showdoc basics.zeltut.xml". Anything but a single symbol argument is written
    // as "?", so a wrong argument shape fails the comparison.
    for (const char *name : {"showdoc", "launchbrowser"})
      class_addmethod(k, zel::asMethod(+[](App *, t_symbol *s, long ac, t_atom *av) {
                        heard().push_back(std::string(s->s_name) + " " +
                                          (ac == 1 && atom_gettype(av) == atomtype_sym ? atom_getsym(av)->s_name : "?"));
                      }),
                      name, atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

class ObjectInfo : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    saved_ = gensym("zel")->s_thing;
    app_ = newApp();
    gensym("zel")->s_thing = app_;
    heard().clear();
    console_.take();
  }
  void TearDown() override {
    gensym("zel")->s_thing = saved_;
    freeobject(app_);
    EditTest::TearDown();
  }
  t_object *saved_ = nullptr, *app_ = nullptr;
  TestConsole console_;
};

t_symbol *symOrNull(const char *s) { return s ? gensym(s) : nullptr; }

// A row with both expectations null must leave no trace at all: an empty link behaves like a null
// one, and a package opens nothing.
TEST_F(ObjectInfo, EachKindOpensItsPageHelpOrLink) {
  const struct {
    const char *kind, *name, *display, *link;
    const char *app;      // what the application object hears, or null
    const char *console;  // the help line posted, or null
  } rows[] = {
      {"tutorial", "basics", nullptr, nullptr, "showdoc basics.zeltut.xml", nullptr},
      {"topic", "basics", nullptr, nullptr, "showdoc basics.zelvig.xml", nullptr},
      {"vignette", "timing", nullptr, nullptr, "showdoc timing.zelvig.xml", nullptr},
      {"object", "metro", "metronome", nullptr, nullptr, "no help file found for metronome"},
      {"object", "metro", nullptr, nullptr, nullptr, "no help file found for metro"},
      {"object", "quox_blur", "blur", nullptr, nullptr, "no help file found for quox_blur"},
      {"url", "site", nullptr, "https://example.org/zel", "launchbrowser https://example.org/zel", nullptr},
      {"url", "site", nullptr, "", nullptr, nullptr},
      {"url", "site", nullptr, nullptr, nullptr, nullptr},
      {"package", "extras", nullptr, nullptr, nullptr, nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(testing::Message() << row.kind << " " << row.name);
    heard().clear();
    console_.take();
    t_objectinfo entry{gensym(row.name), gensym(row.kind), symOrNull(row.display), symOrNull(row.link)};
    objectinfo_open(&entry);
    // Whole lists are compared, so a message sent twice fails as surely as a missing one.
    EXPECT_EQ(heard(), row.app ? std::vector<std::string>{row.app} : std::vector<std::string>{});
    std::vector<std::string> posted;
    for (const ConsoleLine &l : console_.take()) posted.push_back(l.text);
    EXPECT_EQ(posted, row.console ? std::vector<std::string>{row.console} : std::vector<std::string>{});
  }
}

TEST_F(ObjectInfo, ALongNameIsCutBeforeItsSuffix) {
  // Of the 700 letters 511 remain and the 11 characters of ".zeltut.xml" follow uncut. Cutting
  // after the suffix was added would lose the part that tells a tutorial from a vignette.
  const std::string name(700, 'n');
  t_objectinfo entry{gensym(name.c_str()), gensym("tutorial"), nullptr, nullptr};
  objectinfo_open(&entry);
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0], "showdoc " + std::string(511, 'n') + ".zeltut.xml");
}

}  // namespace
}  // namespace zel::test
