// The view's document services for menus and code that walks views: the
// parents listed into a menu and the view's one subpatcher.
#include "tests/patcherview/view/view_testing.h"
#include "uikit/jmenu_internal.h"
#include "uikit/sysmenu.h"
#include "zel/jmenu.h"

namespace zel::test::view {
namespace {

class Document : public ViewTest {
 protected:
  static _jmenu *emptyMenu(const char *id) {
    return jmenu_new(gensym(id), gensym("Parents"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                     nullptr);
  }
  static std::string textOf(_jmenu *m, _jmenuitem *item) {
    char text[256] = "";
    sysmenu_gettext(m->native, item->index, text, sizeof text);
    return text;
  }
};

TEST_F(Document, ATopLevelPatcherListsOneDisabledParent) {
  t_patcherview *v = make(patcher());
  _jmenu *m = emptyMenu("pvdocparents");
  ASSERT_NE(m, nullptr);
  object_method(&v->ob, gensym("listparents"), m, nullptr);
  ASSERT_EQ(m->items->size(), 1u);
  EXPECT_EQ(textOf(m, (*m->items)[0]), "Parent");
  EXPECT_EQ((*m->items)[0]->enabled, 0);
}

TEST_F(Document, TheOnlySubpatcherOfAViewIsItsPatcher) {
  t_object *p = patcher();
  t_patcherview *v = make(p);
  EXPECT_EQ(object_method(&v->ob, gensym("subpatcher"), (void *)0, nullptr), p);
  EXPECT_EQ(object_method(&v->ob, gensym("subpatcher"), (void *)1, nullptr), nullptr);
}

}  // namespace
}  // namespace zel::test::view
