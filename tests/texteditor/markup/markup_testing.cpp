// See markup_testing.h.
#include "tests/texteditor/markup/markup_testing.h"

#include <algorithm>

#include "kernel/core/interfaces.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/json_fixture.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/jpatcher.h"
#include "zel/jwind.h"
#include "zel/outlet.h"
#include "zel/patcherview.h"
#include "zel/typedmess.h"

namespace zel::test::markup {
namespace {

// Builds and takes down the editor world of the markup tests and logs the messages that reach its
// recorder objects. SetUp registers the classes before it makes the patcher; box(), show() and
// componentIn() then lead from a JSON entry to the component in a view. A Recorder borrows its log
// from the fixture, and its t_object must stay first because pointers are cast between the two.
// Helpers that open, close or click end in settle(), so their effects can be checked on return.
struct Recorder {
  t_object ob;
  std::vector<std::string> *heard;
};

std::string textOf(long argc, t_atom *argv) {
  if (argc <= 0) return {};
  long size = 0;
  char *text = nullptr;
  // With size 0 and a null pointer atom_gettext allocates the text itself, and the caller has to
  // free it. Raw symbols keep quotes and escapes out of the log.
  atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols);
  std::string s = text ? text : "";
  if (text) sysmem_freeptr(text);
  return s;
}

void record(Recorder *x, const std::string &line) {
  // The log pointer is null once TearDown has detached the recorder; anything that arrives after
  // that is dropped.
  if (x->heard) x->heard->push_back(line);
}

t_class *recorderClass() {
  // Built on first use, when the kernel is already running, and kept for later tests. The class is
  // not registered by name, so recorder() allocates from this pointer.
  static t_class *c = [] {
    t_class *k = class_new("markuprecorder", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(k, asMethod(+[](Recorder *x, t_symbol *s, long argc, t_atom *argv) {
                      record(x, std::string(s->s_name) + "(" + textOf(argc, argv) + ")");
                    }),
                    "anything", atomtype_gimme, 0);
    class_addmethod(k, asMethod(+[](Recorder *x, t_symbol *, long argc, t_atom *argv) {
                      record(x, "list(" + textOf(argc, argv) + ")");
                    }),
                    "list", atomtype_gimme, 0);
    class_addmethod(k, asMethod(+[](Recorder *x, t_atom_long n) { record(x, "int(" + std::to_string(n) + ")"); }),
                    "int", atomtype_long, 0);
    // Methods of type atomtype_cant get C arguments just as the caller passes them, without
    // checking, so this signature has to agree with what the box sends: a count and an atom array.
    class_addmethod(k, asMethod(+[](Recorder *x, long count, t_atom *atoms) {
                      record(x, "linkatoms " + std::to_string(count) + " " + textOf(count, atoms));
                    }),
                    "linkatoms", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](Recorder *x, const char *text) { record(x, std::string("linktext ") + text); }),
                    "linktext", atomtype_cant, 0);
    class_addmethod(k, asMethod(+[](Recorder *x, const char *text) { record(x, std::string("action ") + text); }),
                    "action", atomtype_cant, 0);
    return k;
  }();
  return c;
}

}  // namespace

void MarkupTest::SetUp() {
  startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
    jpatcher_initclass();
    jpatchercontroller_initclass();
  });
  ui::startGui();
  loadProgramColours();
  // The kernel keeps a pointer to a member of the fixture, which TearDown has to withdraw before
  // the fixture is destroyed.
  zelpatcher_set_interface(&patcherServices);
  jwind_initclass();
  patcherview_initjuce();
  zel::patcherview::patcherview_initclass();
  PatcherComponent::s_boxfadetime = 0;
  markup_initclass();
  patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  drainQueues();
}

void MarkupTest::TearDown() {
  // Views go before the patcher they show. A test may have caused one to be freed already, so each
  // is checked first.
  for (t_object *pv : shown)
    if (!object_isnogood(pv)) freeobject(pv);
  shown.clear();
  settle();
  if (patcher) freeobject(patcher);
  patcher = nullptr;
  for (t_object *&r : recorder_) {
    if (!r) continue;
    // Detached before it is freed, so that a message sent during the release cannot write to the
    // log.
    reinterpret_cast<Recorder *>(r)->heard = nullptr;
    freeobject(r);
    r = nullptr;
  }
  zelpatcher_set_interface(nullptr);
  drainQueues();
}

t_markup *MarkupTest::box(const std::string &json) {
  // The reader expects a "box" entry, so {"zelclass":"markup"} becomes
  // {"box":{"zelclass":"markup"}}.
  return reinterpret_cast<t_markup *>(newObjectFromJson(patcher, R"({"box":)" + json + "}"));
}

t_object *MarkupTest::show() {
  t_atom a;
  atom_setobj(&a, patcher);
  auto *pv = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
  object_method(pv, gensym("vis"));
  object_attr_setlong(pv, gensym("locked"), 1);
  shown.push_back(pv);
  settle();
  return pv;
}

void MarkupTest::closeView(t_object *pv) {
  freeobject(pv);
  // Without this TearDown would meet the freed view again in its list. The comparison uses the
  // pointer's value alone.
  shown.erase(std::remove(shown.begin(), shown.end(), pv), shown.end());
  settle();
}

BoxComponent *MarkupTest::boxView(t_object *pv, t_object *b) {
  PatcherComponent *canvas = zel::patcherview::canvasOf(pv);
  return canvas ? canvas->boxComponentFromBox(b) : nullptr;
}

MarkupComponent *MarkupTest::componentIn(t_object *pv, t_markup *b) {
  BoxComponent *v = boxView(pv, &b->box.ob);
  if (!v) return nullptr;
  // Looks at the direct children of the box's view alone and gives null when none is a markup
  // component.
  for (juce::Component *c : v->getChildren())
    if (auto *m = dynamic_cast<MarkupComponent *>(c)) return m;
  return nullptr;
}

void MarkupTest::send(t_markup *b, const std::string &message) {
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, message.c_str());
  // The first atom is the selector, so at least one is needed. "bang" gives a count of 1 and
  // therefore no arguments.
  ASSERT_GT(count, 0);
  object_method_typed(b, atom_getsym(atoms), count - 1, atoms + 1, nullptr);
  sysmem_freeptr(atoms);
}

void MarkupTest::settle() {
  // Queued kernel work can cause window events, and handling those can queue more work, so the two
  // are run in turn twice.
  drainQueues();
  ui::pump(60);
  drainQueues();
  ui::pump(10);
}

t_object *MarkupTest::recorder(int index) {
  // Made on first request and then reused, so repeated calls give the same object. The index must
  // be 0 or 1, the size of both arrays.
  if (!recorder_[index]) {
    auto *r = static_cast<Recorder *>(object_alloc(recorderClass()));
    r->heard = &heard_[index];
    recorder_[index] = &r->ob;
  }
  return recorder_[index];
}

void MarkupTest::clickLink(MarkupComponent *c, int index) {
  ASSERT_NE(c, nullptr);
  HypertextComponent *h = c->getLayout();
  const juce::Rectangle<int> r = h->getLinkBounds(index);
  // A failure here returns from clickLink() but not from the test, which goes on to compare the
  // logs.
  ASSERT_FALSE(r.isEmpty()) << "link " << index << " is laid out";
  c->getTopLevelComponent()->toFront(true);
  ui::setInputFocus(ui::xWindowOf(*c));
  ui::pump(100);
  ui::click(*h, r.getCentre());
  settle();
}

std::vector<std::string> MarkupTest::errors() const {
  std::vector<std::string> out;
  for (const ConsoleLine &l : console.lines())
    if (l.kind == 1) out.push_back(l.text);
  return out;
}

}  // namespace zel::test::markup
