// The font-name map as the application object's four messages fill it.
#include <string>

#include "objects/message/fontmap_testing.h"
#include "objects/message/internals.h"
#include "tests/objects/message/message_testing.h"

namespace zel::test {
namespace {

using FontMap = MessageTest;

struct Entry {
  t_symbol *name, *substitute;
  t_atom_long generic;
};

// "name>substitute/generic" for each entry with the given name.
std::string entriesOf(bool saved, t_symbol *name) {
  std::string out;
  t_linklist *list = zel::message::fontmapList(saved);
  for (long i = 0; list && i < linklist_getsize(list); ++i) {
    auto *e = static_cast<Entry *>(linklist_getindex(list, i));
    if (e->name != name) continue;
    if (!out.empty()) out += ",";
    out += std::string(e->name->s_name) + ">" + e->substitute->s_name + "/" + std::to_string((long long)e->generic);
  }
  return out;
}

// The four messages: {generic, saving}.
enum Msg { kFontmap, kGeneric, kSave, kGenericSave };
void send(Msg m, const char *from, const char *to) {
  fontmap_setmapping(gensym(from), gensym(to), m == kGeneric || m == kGenericSave, m == kSave || m == kGenericSave);
}

TEST_F(FontMap, MessagesTable) {
  fontmap_init();
  struct Step {
    Msg msg;
    const char *from, *to;
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    const char *asked;
    const char *answer;
    long found;
    const char *mapping, *saved;
  };
  const std::vector<Case> cases = {
      {"second fontmap replaces", {{kFontmap, "fmA", "One"}, {kFontmap, "fmA", "Two"}}, "fmA", "Two", 1,
       "fmA>Two/0", ""},
      {"generic on an existing entry keeps its flag", {{kFontmap, "fmB", "One"}, {kGeneric, "fmB", "Two"}}, "fmB",
       "Two", 1, "fmB>Two/0", ""},
      {"generic makes a generic entry", {{kGeneric, "fmC", "One"}}, "fmC", "One", 1, "fmC>One/1", ""},
      {"no entry", {}, "fmNone", "fmNone", 0, "", ""},
      {"saving changes no mapping", {{kSave, "fmD", "One"}, {kGenericSave, "fmD", "Two"}, {kSave, "fmD", "One"}},
       "fmD", "fmD", 0, "", "fmD>One/0,fmD>Two/1,fmD>One/0"},
      {"case matters", {{kFontmap, "fmE", "One"}}, "FME", "FME", 0, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step &s : c.steps) send(s.msg, s.from, s.to);
    long found = -1;
    EXPECT_EQ(fontmap_getmapping(gensym(c.asked), &found), gensym(c.answer));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(entriesOf(false, gensym(c.asked)), c.mapping);
    EXPECT_EQ(entriesOf(true, gensym(c.asked)), c.saved);
  }
}

}  // namespace
}  // namespace zel::test
