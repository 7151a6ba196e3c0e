// The world of the view tests: the kernel in the editor edition (flags
// 0x21) and JUCE started once per test program, the view class and the
// user interface's JUCE side started, test boxes with focus attributes, a
// client that records the view's notifications, and a window class that
// counts what it is sent.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::view {

// A client of a view: each notification, with the attribute's name after
// "attr_modified", and each mouse message with its canvas point.
struct Client {
  t_object ob;
  std::vector<std::string> *heard;
};

// A window object of the test class "pvwind": it records what it is sent
// and answers "focusonvis" as told.
struct TestWindow {
  t_object ob;
  void *obex;
  t_object *view;
  t_atom_long retains, vises, invises, hasgrow;
  t_atom_long focusonvis;
  t_object *assoc;
  t_atom_long closes;
  std::vector<std::string> *log;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A patcher with no boxes (made with no creator unless one is given).
  t_object *patcher(t_object *creator = nullptr);
  // A box of the test class with the rectangle and further JSON entries.
  t_object *box(t_object *p, double x, double y, double w, double h, const std::string &extra = "");
  // A placeholder box, which grows inlets and outlets for cords.
  t_object *placeholder(t_object *p, double x, double y, double w = 40, double h = 20);
  t_object *connect(t_object *p, t_object *from, t_object *to);
  // The fixture patcher file, through the loader.
  t_object *load(const char *file);
  // A view made by name with these creation atoms after the patcher; kept
  // and freed by the fixture.
  t_patcherview *make(t_object *p, std::vector<t_atom> more = {});
  // A view of the patcher in its own window ("jwind"), shown.
  t_patcherview *shown(t_object *p);
  Client *client(t_patcherview *v);
  TestWindow *testWindow();
  long heardCount(const std::string &what) const;
  void forget(t_patcherview *v);

  static t_atom obj(void *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
  }
  static t_atom sym(const char *s) {
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
  }
  static void settle();

  std::vector<std::string> heard_;
  std::vector<t_patcherview *> views_;
  std::vector<std::pair<Client *, t_patcherview *>> clients_;
  std::vector<t_object *> patchers_;
  std::vector<t_object *> windows_;
  TestConsole console_;
};

}  // namespace zel::test::view
