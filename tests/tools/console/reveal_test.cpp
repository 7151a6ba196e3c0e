// Revealing objects with stand-in views, obtrusive errors and the console
// sidebar filtered to one object.

#include "tests/tools/console/console_testing.h"

namespace zel::test {

namespace {

std::string ptr(const void *p) {
  char buffer[32];
  snprintf(buffer, sizeof buffer, "%p", p);
  return buffer;
}

// An associated object with its own "openassoc" answering a view.
struct Assoc {
  t_object ob;
  // Borrowed: the view that "openassoc" hands back, owned by the test's fixture.
  t_object *answer;
  // Counts the calls, so a test can tell that the view really came from this object.
  long opened;
};

t_class *assocClass() {
  static t_class *c = [] {
    t_class *k = class_new("testassoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addmethod(k, asMethod(+[](Assoc *x, t_object *) -> void * {
                      ++x->opened;
                      return x->answer;
                    }),
                    "openassoc", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

}  // namespace

class ConsoleReveal : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    // The list of views made is shared between tests, so it is emptied to leave only those the
    // current test causes.
    madeViews().clear();
  }
  // A patcher inside an embedded-patcher box.
  t_object *embedded() {
    static t_class *bpatcher = [] {
      t_class *k = class_new("bpatcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
      class_register(gensym("nobox"), k);
      return k;
    }();
    t_object *inner = patcher();
    auto *box = static_cast<t_object *>(object_alloc(bpatcher));
    // Put at the front, ahead of the inner patcher made just before. Objects made last are freed
    // first, so the box outlives the patcher whose box field points to it.
    owned_.insert(owned_.begin(), {box, objectdeletionwatcher_new(box)});
    zel::patcher::asPatcher(inner)->box = box;
    return inner;
  }
};

// An object's own "#P" entry is enough to find its patcher. Without one, or for null or memory
// that is no object, the answer is null and not a crash.
TEST_F(ConsoleReveal, ObjectPatcherFromItsOwnEntryOrItsBox) {
  t_object *p = patcher();
  Poster *held = poster(gensym("held"));
  object_obex_store(held, gensym("#P"), p);
  EXPECT_EQ(object_patcher(&held->ob), p);
  EXPECT_EQ(object_patcher(plain()), nullptr);
  t_object notAnObject{};
  EXPECT_EQ(object_patcher(&notAnObject), nullptr);
  EXPECT_EQ(object_patcher(nullptr), nullptr);
}

TEST_F(ConsoleReveal, ObjectPatcherOfABoxInALoadedPatcher) {
  static t_class *held = [] {
    // The lambda cannot capture the class being built, so it looks the class up by name when an
    // object is made.
    t_class *k = class_new("testheld", asMethod(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("box"), gensym("testheld")));
                           }),
                           nullptr, sizeof(t_object), nullptr, 0);
    class_register(gensym("box"), k);
    return k;
  }();
  (void)held;
  const std::string json = R"({"patcher":{"boxes":[{"box":{"zelclass":"testheld","id":"obj-1"}}]}})";
  // Cleared before loading so that no patcher left bound by an earlier test is taken as the
  // parent, and cleared again afterwards so this one does not leak either.
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, json.c_str(), (long)json.size(), 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  ASSERT_NE(p, nullptr);
  // Only after the null check: from here on the fixture frees the patcher, and the boxes with it.
  own(p);
  t_object *box = jpatcher_getboxfromid(p, gensym("obj-1"));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(jbox_get_object(box), nullptr);
  // Neither the box nor its object was given an entry by hand; both must lead to the loaded
  // patcher.
  EXPECT_EQ(object_patcher(box), p);
  EXPECT_EQ(object_patcher(jbox_get_object(box)), p);
}

TEST_F(ConsoleReveal, RevealWithoutShowOpensNothing) {
  t_object *p = patcher();
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), p);
  // With 0 as second argument reveal only looks: null while the patcher has no view, and later the
  // existing view without a "vis" message.
  EXPECT_EQ(object_reveal(&x->ob, 0), nullptr);
  EXPECT_TRUE(madeViews().empty());
  std::vector<std::string> heard;
  View *v = view(p, &heard);
  EXPECT_EQ(object_reveal(&x->ob, 0), &v->ob);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ConsoleReveal, SubpatcherWithClosedWindowIsShown) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  View *v = view(p, &heard);
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), p);
  EXPECT_EQ(object_reveal(&x->ob, 1), &v->ob);
  EXPECT_EQ(heard, std::vector<std::string>{"vis"});
}

// One patcher has two views here. The one held by a "bpatcher_holder" shows it inside its box, so
// reveal must pass over it, though it was made first, and pick the one in a window.
TEST_F(ConsoleReveal, EmbeddedPatcherUsesItsWindowView) {
  t_object *inner = embedded();
  std::vector<std::string> heard;
  View *inBox = view(inner, &heard);
  inBox->holder = newHolder("bpatcher_holder");
  own(inBox->holder);
  View *inWindow = view(inner, &heard);
  inWindow->holder = newHolder("testwindowholder");
  own(inWindow->holder);
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), inner);
  EXPECT_EQ(object_reveal(&x->ob, 1), &inWindow->ob);
  // A suitable view existed, so no new one may be made.
  EXPECT_TRUE(madeViews().empty());
}

TEST_F(ConsoleReveal, EmbeddedPatcherWithoutWindowOpensOne) {
  t_object *inner = embedded();
  std::vector<std::string> heard;
  View *inBox = view(inner, &heard);
  inBox->holder = newHolder("bpatcher_holder");
  own(inBox->holder);
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), inner);
  t_object *shown = object_reveal(&x->ob, 1);
  ASSERT_NE(shown, nullptr);
  EXPECT_NE(shown, &inBox->ob);
  // The view was opened by reveal and not by the fixture, so it is handed over to be freed.
  views_.push_back(shown);
  // The view inside the box does not count as a window: a new view is made first and then shown.
  EXPECT_EQ(madeViews(), (std::vector<std::string>{"new", "vis"}));
}

TEST_F(ConsoleReveal, EmbeddedPatcherAssociatedObjectOpensIt) {
  t_object *inner = embedded();
  std::vector<std::string> heard;
  // Tied to no patcher, so reveal can only have got it from the associated object.
  View *answer = view(nullptr, &heard);
  auto *assoc = make<Assoc>(assocClass());
  assoc->answer = &answer->ob;
  object_method(inner, gensym("setassoc"), assoc);
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), inner);
  EXPECT_EQ(object_reveal(&x->ob, 1), &answer->ob);
  EXPECT_TRUE(madeViews().empty());
  // A lower bound only: reveal may ask more than once.
  EXPECT_GE(assoc->opened, 1);
  // The association is freed first at tear-down; a real owner lets go first.
  object_method(inner, gensym("setassoc"), nullptr);
}

TEST_F(ConsoleReveal, ShowTingesAllObjectsOnce) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  view(p, &heard);
  Poster *a = poster(gensym("a"));
  Poster *b = poster(gensym("b"));
  Poster *c = poster(gensym("c"));
  for (Poster *x : {a, b, c}) object_obex_store(x, gensym("#P"), p);
  t_object *objects[] = {&a->ob, &b->ob, &c->ob};
  t_atom text;
  atom_setsym(&text, gensym("look"));
  object_show(3, objects, &text);
  // Three objects of one patcher give one "vis" and one "tinge" with the count, the addresses in
  // the order passed and the text.
  EXPECT_EQ(heard, (std::vector<std::string>{"vis", "tinge 3 " + ptr(a) + " " + ptr(b) + " " + ptr(c) +
                                                        " \"look\" 1 1 0"}));
}

TEST_F(ConsoleReveal, ShowTakesTheFirst256) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  view(p, &heard);
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), p);
  std::vector<t_object *> many(300, &x->ob);
  object_show((long)many.size(), many.data(), nullptr);
  ASSERT_EQ(heard.size(), 2u);
  // Only the start is compared, since the full line goes on with 256 addresses. 300 objects went
  // in, so 44 are left out.
  EXPECT_EQ(heard[1].rfind("tinge 256 ", 0), 0u);
}

TEST_F(ConsoleReveal, ShowIfVisibleWithoutViewDoesNothing) {
  t_object *p = patcher();
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), p);
  t_object *objects[] = {&x->ob};
  // Without a view it neither makes nor shows one. With a view it tinges but sends no "vis",
  // unlike object_show, and a missing text is passed on as null.
  object_show_ifvisible(1, objects, nullptr);
  EXPECT_TRUE(madeViews().empty());
  std::vector<std::string> heard;
  view(p, &heard);
  object_show_ifvisible(1, objects, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"tinge 1 " + ptr(x) + " null 1 1 0"}));
}

TEST_F(ConsoleReveal, SelectUnlocksAndSelectsTheBox) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  View *v = view(p, &heard);
  v->locked = 1;
  Poster *x = poster(gensym("x"));
  t_object *box = inBox(&x->ob, p);
  t_object *objects[] = {&x->ob};
  object_select(nullptr, objects);
  // A locked view is unlocked first, and what gets selected is the box around the object, not the
  // object itself.
  EXPECT_EQ(v->locked, 0);
  ASSERT_EQ(v->selectedCount, 1);
  EXPECT_EQ(atom_getobj(&v->selected[0]), box);
}

TEST_F(ConsoleReveal, InspectSendsOnlyExistingBoxes) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  view(p, &heard);
  Poster *boxed = poster(gensym("a"));
  Poster *loose = poster(gensym("b"));
  t_object *box = inBox(&boxed->ob, p);
  object_obex_store(loose, gensym("#P"), p);
  // The loose object has a patcher but no box. Placed first, it shows that it is skipped without
  // stopping the boxes after it.
  t_object *objects[] = {&loose->ob, &boxed->ob};
  object_inspect(2, objects);
  EXPECT_EQ(heard, (std::vector<std::string>{"vis", "inspector " + ptr(box)}));
}

TEST_F(ConsoleReveal, RowRevealTingesThePostReference) {
  t_object *p = patcher();
  std::vector<std::string> heard;
  view(p, &heard);
  Poster *target = poster(gensym("target"));
  object_obex_store(target, gensym("#P"), p);
  Poster *proxy = poster(gensym("proxy"));
  // The proxy has no patcher of its own, so the reveal can only succeed through the reference.
  proxy->reference = &target->ob;
  object_poststring(&proxy->ob, 0, 7, "see here");
  drainMain();
  Postrow *row = lastRow(globalModel());
  ASSERT_NE(row, nullptr);
  zel::console::postrow_reveal(row);
  EXPECT_EQ(heard, (std::vector<std::string>{"vis", "tinge 1 " + ptr(target) + " \"see here\" 1 1 0"}));

  // Allocated directly because the test frees it while its row is still in the model.
  auto *gone = static_cast<Poster *>(object_alloc(posterClass()));
  object_obex_store(gone, gensym("#P"), p);
  object_poststring(&gone->ob, 0, 7, "bye");
  drainMain();
  Postrow *dead = lastRow(globalModel());
  freeobject(&gone->ob);
  // The row stays after its object has gone. Revealing it must do nothing, even though the patcher
  // and its view are still there.
  drainMain();
  heard.clear();
  zel::console::postrow_reveal(dead);
  EXPECT_TRUE(heard.empty());
}

TEST_F(ConsoleReveal, ObtrusiveErrorOnBoxGoesToItsPatcher) {
  t_object *p = patcher();
  Poster *x = poster(gensym("boxed"));
  inBox(&x->ob, p);
  const size_t rows = globalModel()->state->rows.size();
  object_error_obtrusive(&x->ob, "%d missing %s", 2, "files");
  drainMain();
  EXPECT_EQ(errorBars(p), (std::vector<ErrorBar>{{"2 missing files", &x->ob}}));
  // The error bar takes the place of the console row, so the row count does not change.
  EXPECT_EQ(globalModel()->state->rows.size(), rows);
}

TEST_F(ConsoleReveal, ObtrusiveErrorWithoutPatcherIsAnErrorRow) {
  Poster *x = poster(gensym("alone"));
  object_error_obtrusive(&x->ob, "%s", "no window");
  drainMain();
  // With no patcher to show a bar, the message falls back to an ordinary row of kind 1.
  EXPECT_EQ(rowsOf(globalModel()), std::vector<std::string>{"alone|no window|1"});
}

TEST_F(ConsoleReveal, ShowOutputAsksTheSidebarAndItsOwner) {
  t_object *p = patcher();
  Poster *x = poster(gensym("x"));
  object_obex_store(x, gensym("#P"), p);
  zel::console::zelwindow_showoutput(&x->ob);  // no view: nothing
  std::vector<std::string> heard;
  View *v = view(p, &heard);
  zel::console::zelwindow_showoutput(&x->ob);  // no answer: nothing more
  EXPECT_EQ(heard, std::vector<std::string>{"keepopenzelsidebar"});
  // Belongs to no patcher and records nothing, so the count below rises only through the patcher's
  // own view.
  View *sidebar = view(nullptr, nullptr);
  v->sidebar = &sidebar->ob;
  zel::console::zelwindow_showoutput(&x->ob);
  // One message from the call before and one from this call: the view is asked each time, whether
  // or not it has a sidebar.
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace zel::test
