/*
 * Makes small kernel objects that stand at the far end of menu commands, and flattens menus into
 * string lists a test can compare. Menu code finds a receiver or enumerator through its symbol's
 * s_thing and calls its methods, which read the canned answers or names and note what came in. The
 * two classes are registered on first use and kept in file-level pointers. Made objects go into
 * two lists, which freeMenuTestObjects empties at the end of a test.
 */
#include "tests/uikit/jmenu_testing.h"

#include <algorithm>
#include <sstream>

#include "zel/path.h"

namespace zel::test::menus {
namespace {

t_class *s_class = nullptr;
// What the tests made and have not freed.
std::vector<Receiver *> s_receivers;
std::vector<Enumerator *> s_enumerators;

void unbind(t_symbol *name, t_object *x) {
  // The name is cleared only while it still points at this object, so freeing an older receiver
  // leaves a newer one bound to the same name alone.
  if (name && name->s_thing == x) name->s_thing = nullptr;
}

long updatecommand(Receiver *r, t_symbol *message, t_atom_long *) {
  auto found = r->answers->find(message->s_name);
  return found == r->answers->end() ? -1 : found->second;
}

void anything(Receiver *r, t_symbol *s, long argc, t_atom *argv) {
  std::ostringstream text;
  text << s->s_name;
  for (long i = 0; i < argc; ++i) {
    text << ' ';
    // Symbols are written by name and the rest through atom_getlong, so a float argument loses its
    // fraction in the text.
    if (argv[i].a_type == atomtype_sym)
      text << argv[i].a_w.w_sym->s_name;
    else
      text << (long)atom_getlong(argv + i);
  }
  // The context is read while the message is being delivered. With no current context, kind and
  // code are noted as -1 and the object as null.
  t_eventcontext *c = eventcontext_get();
  r->heard->push_back({text.str(), c ? (long)c->ec_class : -1, c ? (long)c->ec_code : -1, c ? c->ec_object : nullptr});
}

void *getwind(Receiver *r) { return r->wind; }
void *getassoc(Receiver *r) { return r->assoc; }

}  // namespace

Receiver *newReceiver(const char *name) {
  if (!s_class) {
    s_class = class_new("jmenutest_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(s_class, zel::asMethod(updatecommand), "updatecommand", atomtype_cant, 0);
    class_addmethod(s_class, zel::asMethod(anything), "anything", atomtype_gimme, 0);
    class_addmethod(s_class, zel::asMethod(getwind), "getwind", atomtype_cant, 0);
    class_addmethod(s_class, zel::asMethod(getassoc), "getassoc", atomtype_cant, 0);
    class_register(gensym("nobox"), s_class);
  }
  auto *r = static_cast<Receiver *>(object_alloc(s_class));
  // object_alloc runs no C++ constructors, so the map and the vector are heap objects made here
  // and deleted in freeReceiver.
  r->answers = new std::map<std::string, long>();
  r->heard = new std::vector<Heard>();
  r->bound = name ? gensym(name) : nullptr;
  // Binding overwrites what the name pointed at before; freeing this receiver does not bring the
  // former owner back.
  if (r->bound) r->bound->s_thing = &r->ob;
  s_receivers.push_back(r);
  return r;
}

void freeReceiver(Receiver *r) {
  // Taking the receiver off the list is what lets the loop in freeMenuTestObjects end, as that
  // loop frees the last entry until none is left.
  s_receivers.erase(std::remove(s_receivers.begin(), s_receivers.end(), r), s_receivers.end());
  unbind(r->bound, &r->ob);
  delete r->answers;
  delete r->heard;
  freeobject(&r->ob);
}

std::vector<std::string> messages(Receiver *r) {
  std::vector<std::string> out;
  for (auto &h : *r->heard) out.push_back(h.message);
  return out;
}

long readInterface(TempFolder &folder, const std::string &json, const std::string &name) {
  EXPECT_TRUE(folder.write(name, json));
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "";
  // The loader wants a bare file name and a path number, so the full name is split first.
  // ASSERT_EQ would not compile here, because it needs a function that returns void.
  EXPECT_EQ(path_frompathname(folder.file(name).c_str(), &path, file), 0);
  return jmenu_interface_fromfile(file, path);
}

long readFixture(const std::string &name) {
  const char *dir = std::getenv("ZEL_TEST_FIXTURES");
  const std::string full = std::string(dir ? dir : "tests/fixtures") + "/jmenu/" + name;
  short path = 0;
  char file[MAX_FILENAME_CHARS] = "";
  EXPECT_EQ(path_frompathname(full.c_str(), &path, file), 0);
  return jmenu_interface_fromfile(file, path);
}

std::vector<std::string> texts(t_jm *menu) {
  std::vector<std::string> out;
  // Low-level items count from 1, so the loop runs up to and including the count.
  for (long i = 1; i <= jm_itemcount(menu); ++i) {
    t_jm *item = jm_getitem(menu, i);
    out.push_back(item->separator ? "-" : item->text->s_name);
  }
  return out;
}

std::vector<std::string> shown(const juce::PopupMenu &menu) {
  std::vector<std::string> out;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    const auto &item = it.getItem();
    if (item.isSeparator) {
      out.push_back("-");
      continue;
    }
    std::string s = item.text.toStdString();
    // The marks are appended in a fixed order, so an item both disabled and ticked reads "text
    // (off) (ticked)".
    if (item.subMenu) s += " >";
    if (!item.isEnabled) s += " (off)";
    if (item.isTicked) s += " (ticked)";
    out.push_back(s);
  }
  return out;
}

}  // namespace zel::test::menus

namespace zel::test::menus {
namespace {
t_class *s_enumClass = nullptr;
void fill(Enumerator *e, _jmenu *menu, _jcommand *command) {
  ++e->fills;
  // Clearing first keeps a second fill from doubling the command's items.
  jmenu_clearenums(menu, command);
  for (const std::string &n : *e->names) jmenu_addenum(menu, command, n.c_str());
}
}  // namespace

Enumerator *newEnumerator(std::vector<std::string> names, const char *bound) {
  if (!s_enumClass) {
    s_enumClass = class_new("jmenutest_enumerator", nullptr, nullptr, sizeof(Enumerator), nullptr, 0);
    class_addmethod(s_enumClass, zel::asMethod(fill), "fill", atomtype_cant, 0);
    class_register(gensym("nobox"), s_enumClass);
  }
  auto *e = static_cast<Enumerator *>(object_alloc(s_enumClass));
  e->names = new std::vector<std::string>(std::move(names));
  e->bound = gensym(bound);
  e->bound->s_thing = &e->ob;
  s_enumerators.push_back(e);
  return e;
}

void freeMenuTestObjects() {
  while (!s_receivers.empty()) freeReceiver(s_receivers.back());
  for (Enumerator *e : s_enumerators) {
    unbind(e->bound, &e->ob);
    delete e->names;
    freeobject(&e->ob);
  }
  s_enumerators.clear();
}
}  // namespace zel::test::menus
