// Helpers of the XML tree tests: the kernel and the six classes started
// once, documents freed after each test, a console that records what the
// tree posts, buffers parsed and documents written to a scratch folder and
// read back as bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/host/xmltree.h"
#include "zel/zel.h"

namespace zel::test {

void startXmltree();

// File dialogs that answer as a person would: cancelled, or the name and
// folder chosen. Installed while it lives.
class ChoosingDialog : public zel::DefaultDialogInterface {
 public:
  ChoosingDialog();
  ~ChoosingDialog();
  bool cancel = true;
  std::string chosen;
  short path = 0;
  int shown = 0;
  std::string proposed;  // the name a save dialog was offered
  short open_dialog(char *name, short *p, t_fourcc *type, const t_fourcc *, short) override;
  short saveasdialog_extended(char *name, short *p, t_fourcc *, const t_fourcc *, short) override;

 private:
  short answer(char *name, short *p);
};

class XmlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new document, freed after the test.
  t_xmltree_document *document();
  // A new document holding the parsed text; the parse result in *result.
  t_xmltree_document *parsed(const std::string &text, t_zel_err *result = nullptr);
  // Writes the document to a file of the scratch folder and answers its
  // bytes ("" when the write answered an error, which *result gets).
  std::string written(t_xmltree_document *d, t_zel_err *result = nullptr);
  // The console lines posted since the last call.
  std::vector<std::string> posted();

  // The node's children in list order, and by their sibling links both
  // ways; the test fails when the links and the list differ.
  std::vector<t_xmltree_node *> children(t_xmltree_node *x);
  static std::string dataOf(t_xmltree_node *x);
  static std::string nameOf(t_xmltree_node *x) { return x && x->nodename ? x->nodename->s_name : "(null)"; }

  TempFolder folder_;
  TestConsole console_;
  std::vector<t_xmltree_document *> owned_;
};

// Checks every list's links below x: parents, siblings, first and last.
::testing::AssertionResult linksHold(t_xmltree_node *x);

}  // namespace zel::test
