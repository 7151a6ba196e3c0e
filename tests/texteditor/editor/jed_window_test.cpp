// The text editor window as a person and its owner see it: files opened and
// saved (a failed save keeps the old file and the dirty mark), text set in
// other encodings, find, selection by message, errors through a rebuild,
// window places, closing, the external editor and the owner's part.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/interface_commands_internal.h"
#include "uikit/fileutils_internal.h"
#include "tests/texteditor/editor/jed_testing.h"
#include "texteditor/editor/jed_syntax.h"
#include "zel/binbuf.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/systemclip.h"
#include "uikit/uikit_links_shell_internal.h"
#include "zel/linklist.h"
#include "zel/jgraphics_color.h"
#include "zel/jpatcher.h"

namespace zel::test::jedwin {
namespace {

// A command or atom message as the menus send it, with a result atom.
void command(t_jed *x, const char *name, long argc = 0, t_atom *argv = nullptr) {
  // Handlers may write their result here. It starts at 0, which means "not handled", so an owner
  // that leaves it alone lets the editor's own command run.
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(x, gensym(name), argc, argv, &result);
}

// Compares whole lines; a message with a varying tail needs a prefix test instead.
bool posted(const TestConsole &c, const std::string &text) {
  for (const ConsoleLine &l : c.lines())
    if (l.text == text) return true;
  return false;
}

TEST_F(JedWindowTest, AJavaScriptFileOpensColouredAndTitledWithItsName) {
  ASSERT_TRUE(folder.write("sketch.js", "var a = 1;\nfunction f() { return a; }\n"));
  ASSERT_EQ(jed_openfile("sketch.js", folderPath()), 0);
  ASSERT_FALSE(jwind_getcount() == 0);
  // The editor was not made by make(), so it is reached through its window: the newest window has
  // the last index, and "getowner" gives the editor behind it.
  auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
  ASSERT_NE(x, nullptr);
  // Listed by hand, since TearDown frees only what is in editors.
  editors.push_back(&x->ob);
  EXPECT_EQ(x->title, gensym("sketch.js"));
  EXPECT_EQ(object_attr_getsym(x, gensym("syntax")), gensym(".js"));
  EXPECT_NE(x->editor->getTokeniser(), nullptr);
  EXPECT_EQ(text(x), "var a = 1;\nfunction f() { return a; }\n");
  EXPECT_EQ(x->dirty, 0);
  ui::pump(200);
  juce::Component *w = window(x);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isShowing());
  EXPECT_EQ(w->getName(), "sketch.js");
  // The snapshot is drawn on every run, so painting is exercised even when no picture is kept. The
  // image is written only if the environment variable names a folder.
  const juce::Image shot = w->createComponentSnapshot(w->getLocalBounds());
  if (const char *dir = std::getenv("ZEL_UI_SNAPSHOTS"))
    juce::PNGImageFormat().writeImageToStream(
        shot, *juce::File(juce::String(dir) + "/jed_window_js.png").createOutputStream());
}

TEST_F(JedWindowTest, AMissingFileIsReportedAndOpensNothing) {
  const long before = jwind_getcount();
  EXPECT_EQ(jed_openfile("nothere.txt", folderPath()), -1);
  EXPECT_EQ(jwind_getcount(), before);
  bool found = false;
  // The error number follows this text, so only the start of the line is compared: rfind with
  // position 0 matches at the beginning or not at all.
  for (const ConsoleLine &l : console.lines()) found = found || l.text.rfind("nothere.txt: can't open, error", 0) == 0;
  EXPECT_TRUE(found);
}

TEST_F(JedWindowTest, ABinaryMessageListKeepsATextNameAndOtherwiseIsUntitled) {
  // Linux keeps no type codes: only the ".zelb" suffix types a file "zelb".
  for (const char *name : {"list.zelb"}) {
    SCOPED_TRACE(name);
    t_binbuf *b = binbuf_new();
    char *t = const_cast<char *>("hello 1 2;");
    // binbuf_text takes the address of a char pointer, not the pointer itself, hence the separate
    // variable t.
    binbuf_text(b, &t, (long)std::strlen(t));
    ASSERT_EQ(binbuf_write(b, name, folderPath(), 1), 0);
    freeobject(reinterpret_cast<t_object *>(b));
    ASSERT_EQ(jed_openfile(name, folderPath()), 0);
    auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
    ASSERT_NE(x, nullptr);
    editors.push_back(&x->ob);
    EXPECT_TRUE(text(x).startsWith("hello 1 2")) << text(x);
    if (std::string(name) == "list.txt") {
      EXPECT_EQ(x->filename, gensym("list.txt"));
      EXPECT_EQ(x->title, gensym("list.txt"));
    } else {
      // The editor shows the list as text but is not tied to the binary file: it has no file name
      // and no path, and its title starts with the untitled prefix.
      EXPECT_EQ(x->filename, gensym(""));
      EXPECT_EQ(x->path, 0);
      EXPECT_TRUE(std::string(x->title->s_name).rfind(jwind_getuntitledprefix(), 0) == 0) << x->title->s_name;
    }
  }
}

TEST_F(JedWindowTest, TextThatIsNotUtf8IsReadAsMacRomanAndBinaryDataKeepsTheOldText) {
  t_jed *x = make();
  setText(x, "keep");
  // The byte 0x8e cannot stand alone in UTF-8, where it is only a continuation byte. In Mac Roman
  // it is e acute, U+00E9, which is c3 a9 in UTF-8, so the expected text is "caf" and that letter.
  object_method(x, gensym("settext"), (void *)"caf\x8e", gensym(""));
  EXPECT_EQ(text(x), juce::String::fromUTF8("caf\xc3\xa9"));
  setText(x, "keep");
  const char binary[] = {'a', 'b', 0x00, 'c', 0x00};
  // Only the first four bytes are passed: 'a', 'b', 0 and 'c'. The zero byte inside the length
  // marks them as binary, so the call answers -1 and leaves the text as it was.
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("settextwithlength"), (void *)binary, (void *)4,
                                          gensym("utf-8")),
            -1);
  EXPECT_EQ(text(x), "keep");
  EXPECT_TRUE(posted(console, "invalid text data, could not display in editor window"));
}

TEST_F(JedWindowTest, AMessageListOpensItsText) {
  t_binbuf *b = binbuf_new();
  char *t = const_cast<char *>("metro 100;");
  binbuf_text(b, &t, (long)std::strlen(t));
  const long before = jwind_getcount();
  jed_binbuf(reinterpret_cast<t_object *>(b));
  // The list is freed before the editor is examined, so the text checked below must be the
  // editor's own copy.
  freeobject(reinterpret_cast<t_object *>(b));
  ASSERT_EQ(jwind_getcount(), before + 1);
  auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
  editors.push_back(&x->ob);
  EXPECT_TRUE(text(x).startsWith("metro 100")) << text(x);
  EXPECT_EQ(x->filename, gensym(""));
}

TEST_F(JedWindowTest, SavingWritesNativeLineBreaksAndANewSuffixRebuildsTheEditor) {
  t_jed *x = make();
  // Three kinds of line break in one text. The file gets "\n" for each of them, while the document
  // keeps them as they were set, which the check after the second save shows.
  setText(x, "a\r\nb\rc\n");
  // The caret stands at the start after the text is set, so "x" lands before "a". Typing through
  // the code editor is what sets the dirty mark here.
  x->editor->getCodeEditor().insertTextAtCaret("x");
  ASSERT_EQ(x->dirty, 1);
  // The path number travels through object_method in a pointer-sized argument, and the long result
  // comes back as a pointer; both need the casts. 0 means saved.
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("saveto"), (void *)"notes.txt", (void *)(intptr_t)folderPath()), 0);
  EXPECT_EQ(folder.read("notes.txt"), "xa\nb\nc\n");
  EXPECT_EQ(x->dirty, 0);
  EXPECT_EQ(x->title, gensym("notes.txt"));
  // ".txt" has no colouring, so there is no tokeniser yet.
  EXPECT_EQ(x->editor->getTokeniser(), nullptr);
  x->editor->getCodeEditor().insertTextAtCaret("y");
  // The changed suffix switches the syntax to ".js", and the editor is rebuilt with a tokeniser.
  // Text and clean state must survive that.
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("saveto"), (void *)"notes.js", (void *)(intptr_t)folderPath()), 0);
  EXPECT_EQ(x->syntax, gensym(".js"));
  EXPECT_NE(x->editor->getTokeniser(), nullptr);
  EXPECT_EQ(text(x), "xya\r\nb\rc\n");
  EXPECT_EQ(x->dirty, 0);
  // The undo history does not carry over a rebuild. Without this, undo could step back past the
  // text that was put into the new editor.
  EXPECT_FALSE(x->editor->getDocument().getUndoManager().canUndo());
}

TEST_F(JedWindowTest, AFailedSaveKeepsTheFileAndTheDirtyMarkAndSaysSo) {
  ASSERT_TRUE(folder.write("kept.txt", "old text"));
  t_jed *x = make();
  setText(x, "new text");
  x->editor->getCodeEditor().insertTextAtCaret("!");
  // The file written first beside the target cannot be made (a folder
  // holds its name), as in a full or read-only folder.
  std::filesystem::create_directory(folder.file("kept.txt.zelsave~"));
  // A folder with something in it cannot be removed by a plain delete, so the obstacle stays in
  // place for both save attempts.
  ASSERT_TRUE(folder.write("kept.txt.zelsave~/inside", "x"));
  const long r = (long)(intptr_t)object_method(x, gensym("saveto"), (void *)"kept.txt", (void *)(intptr_t)folderPath());
  EXPECT_NE(r, 0);
  EXPECT_EQ(folder.read("kept.txt"), "old text");
  EXPECT_EQ(x->dirty, 1);
  // The title follows the name of the attempted save even though the save failed; the dirty mark
  // is what tells that the text is not on disk.
  EXPECT_EQ(x->title, gensym("kept.txt"));
  EXPECT_TRUE(posted(console, "kept.txt: error -1 creating file"));
  // Closing after a failed save does not go ahead.
  alertAnswer = 1;  // Save
  // The alert answers Save, the save fails again, and the nonzero result says the window stayed
  // open. The editor must still be alive, as it holds the only copy of the new text.
  EXPECT_NE(jwind_close(x->wind), 0);
  EXPECT_FALSE(object_isnogood(&x->ob));
}

TEST_F(JedWindowTest, TheOwnerMayRefuseOrTakeOverTheSave) {
  EditorOwner *o = owner();
  t_jed *x = make(&o->ob);
  setText(x, "text");
  x->editor->getCodeEditor().insertTextAtCaret("!");
  // A refusal ends the save with -1 before "edsave" is sent, so only "edcansave a.txt" is heard
  // for this name.
  o->cansave = 0;
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("saveto"), (void *)"a.txt", (void *)(intptr_t)folderPath()), -1);
  EXPECT_FALSE(folder.exists("a.txt"));
  EXPECT_EQ(x->dirty, 1);
  o->cansave = 1;
  // With the save taken over, the editor writes no file but still reports success, clears the
  // dirty mark and sends "eddidsave" last.
  o->saves = 1;
  EXPECT_EQ((long)(intptr_t)object_method(x, gensym("saveto"), (void *)"b.txt", (void *)(intptr_t)folderPath()), 0);
  EXPECT_FALSE(folder.exists("b.txt"));
  EXPECT_EQ(x->dirty, 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"edcansave a.txt", "edcansave b.txt", "edsave b.txt", "eddidsave b.txt"}));
}

TEST_F(JedWindowTest, EditingCommandsUseTheSelectionTheClipboardAndTheUndoManager) {
  EditorOwner *o = owner();
  t_jed *x = make(&o->ob);
  setText(x, "hello world");
  auto &code = x->editor->getCodeEditor();
  // A null answer means the command is disabled: with nothing selected there is nothing to cut.
  EXPECT_EQ(object_method(x, gensym("updatecommand"), gensym("cut"), nullptr), nullptr);
  code.setHighlightedRegion({0, 6});
  EXPECT_NE(object_method(x, gensym("updatecommand"), gensym("cut"), nullptr), nullptr);
  // "clr" puts the removed text on the clipboard as well as deleting it. "hello " covers positions
  // 0 to 6, so "world" remains and paste becomes available.
  command(x, "clr");
  EXPECT_EQ(text(x), "world");
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "hello ");
  EXPECT_NE(object_method(x, gensym("updatecommand"), gensym("paste"), nullptr), nullptr);
  EXPECT_NE(object_method(x, gensym("updatecommand"), gensym("undo"), nullptr), nullptr);
  command(x, "undo");
  EXPECT_EQ(text(x), "hello world");
  command(x, "redo");
  EXPECT_EQ(text(x), "world");
  command(x, "selectall");
  EXPECT_EQ(selection(x), juce::Range<int>(0, 5));
  command(x, "copy");
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "world");
  // The owner's handler wins when it says so; otherwise the editor's runs.
  code.setHighlightedRegion({0, 1});
  // Both rounds start from "world" with "w" selected. With the owner claiming the command the text
  // stays; without the claim the editor cuts and "orld" is left.
  o->cutHandled = 1;
  command(x, "cut");
  EXPECT_EQ(text(x), "world");
  o->cutHandled = 0;
  command(x, "cut");
  EXPECT_EQ(text(x), "orld");
  // The owner is asked both times, whatever it answers, and the earlier "clr" does not reach it as
  // "cut".
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "cut"), 2);
}

TEST_F(JedWindowTest, FindWrapsBothWaysAndLeavesTheSelectionWithoutAMatch) {
  t_jed *x = make();
  // "one" stands at 0 to 3, 8 to 11 (in capitals) and 16 to 19; the rows below use these ranges.
  setText(x, "one two ONE two one");
  x->frame->getFindComponent().setFindText("one");
  auto &code = x->editor->getCodeEditor();
  struct Row {
    juce::Range<int> from;
    bool next;
    juce::Range<int> expected;
  } rows[] = {
      {{0, 3}, true, {8, 11}},    // from the end of the selection, ignoring case
      {{16, 19}, true, {0, 3}},   // wraps to the start
      {{8, 11}, false, {0, 3}},   // before the selection
      {{0, 3}, false, {16, 19}},  // wraps from the end
  };
  for (const Row &r : rows) {
    code.setHighlightedRegion(r.from);
    object_method(x, gensym(r.next ? "findnextclicked" : "findprevclicked"));
    EXPECT_EQ(selection(x), r.expected) << r.from.getStart() << (r.next ? " next" : " prev");
  }
  x->frame->getFindComponent().setFindText("zebra");
  // "two" is selected here, so the check can tell an untouched selection from one that was cleared
  // or moved to the start.
  code.setHighlightedRegion({4, 7});
  object_method(x, gensym("findnextclicked"));
  EXPECT_EQ(selection(x), juce::Range<int>(4, 7));
  setText(x, "abc xyz");
  x->frame->getFindComponent().setFindText("abc");
  // The caret is behind the only match and nothing is selected, so the search runs from position 5
  // to the end, wraps and finds 0 to 3.
  code.moveCaretTo(juce::CodeDocument::Position(x->editor->getDocument(), 5), false);
  object_method(x, gensym("findnextclicked"));
  EXPECT_EQ(selection(x), juce::Range<int>(0, 3));
}

TEST_F(JedWindowTest, SelectlineAndScrollSelectWithPositionsClampedByTheDocument) {
  t_jed *x = make();
  // The lines cover 0 to 5, 6 to 12 and 13 to 37, without their line breaks. "selectline" counts
  // from 1, so 2 gives {6, 12}; 0 and negative numbers fall to the first line, 99 to the last.
  setText(x, "first\nsecond\nthird and more text here");
  struct Row {
    const char *message;
    t_atom_long a, b;
    juce::Range<int> expected;
  } rows[] = {
      {"selectline", 0, 0, {0, 5}},   {"selectline", 2, 0, {6, 12}},  {"selectline", 99, 0, {13, 37}},
      {"selectline", -4, 0, {0, 5}},  {"scroll", 5, 20, {5, 20}},     {"scroll", 20, 5, {20, 20}},
      {"scroll", -3, 1000, {0, 37}},  {"scroll", 500, 600, {37, 37}},
  };
  // "scroll" takes character positions. They are held between 0 and 37, and an end before the
  // start is raised to it: 20 and 5 give the empty range {20, 20}.
  for (const Row &r : rows) {
    if (std::string(r.message) == "selectline")
      object_method(x, gensym("selectline"), (void *)(intptr_t)r.a);
    else
      object_method(x, gensym("scroll"), (void *)(intptr_t)r.a, (void *)(intptr_t)r.b);
    EXPECT_EQ(selection(x), r.expected) << r.message << " " << r.a << " " << r.b;
  }
}

TEST_F(JedWindowTest, ErrorsAreAnnotatedKeptAndRecreatedInOrderByARebuild) {
  t_jed *x = make();
  setText(x, "a\nb\nc\n");
  for (int line : {2, 1}) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("line"), line);
    dictionary_appendsym(d, gensym("msg"), gensym(line == 2 ? "second" : "first"));
    t_atom a;
    atom_setobj(&a, d);
    command(x, "seterror", 1, &a);
    // The test gives up its dictionary right after the message, yet the errors are needed again at
    // the rebuild below, so the editor has to hold on to them by itself.
    freeobject(reinterpret_cast<t_object *>(d));
  }
  ASSERT_EQ(x->editor->getAnnotationComponent().getNumAnnotations(), 2);
  object_method(x, gensym("saveto"), (void *)"e.js", (void *)(intptr_t)folderPath());
  ASSERT_EQ(x->syntax, gensym(".js"));
  // Fetched anew after the save, because the rebuild may have replaced the component that was
  // asked before.
  auto &ann = x->editor->getAnnotationComponent();
  ASSERT_EQ(ann.getNumAnnotations(), 2);
  EXPECT_EQ(ann.getAnnotation(0)->getLine(), 2);
  EXPECT_EQ(ann.getAnnotation(1)->getLine(), 1);
  command(x, "clearerrors");
  EXPECT_EQ(x->editor->getAnnotationComponent().getNumAnnotations(), 0);
  // The editor's own list must be emptied along with the annotations on screen.
  EXPECT_EQ(linklist_getsize(x->errors), 0);
}

TEST_F(JedWindowTest, EditorsTitledAlikeShareOnePlaceAndUntitledOnesRememberNone) {
  t_jed *a = make();
  object_attr_setsym(a, gensym("title"), gensym("Shared Place"));
  double r[4] = {120, 140, 500, 300};
  // The place is set and then read back after pumping. The later comparison uses what the window
  // really got, not the numbers asked for, and allows a difference of 1.
  object_method(a->wind, gensym("setrect"), r);
  ui::pump(50);
  double got[4];
  object_method(a->wind, gensym("getrect"), got);
  object_method(a, gensym("close"));
  // Closing freed the editor, so it must leave the list before TearDown looks at it.
  gone(a);
  t_jed *b = make();
  // Setting the title is what brings the remembered place back; the second editor is never given a
  // rectangle.
  object_attr_setsym(b, gensym("title"), gensym("Shared Place"));
  ui::pump(50);
  double now[4];
  object_method(b->wind, gensym("getrect"), now);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(now[i], got[i], 1.0) << i;
  // Counted after the titled editor has closed, so a new entry could come only from the untitled
  // one below.
  const long before = dictionary_getentrycount(zel::jed::locations());
  t_jed *c = make();
  object_method(c, gensym("close"));
  gone(c);
  EXPECT_EQ(dictionary_getentrycount(zel::jed::locations()), before);
}

TEST_F(JedWindowTest, ClosingADirtyEditorAsksAndAScratchEditorDoesNot) {
  EditorOwner *o = owner();
  t_jed *x = make(&o->ob);
  object_attr_setsym(x, gensym("title"), gensym("Draft"));
  setText(x, "draft");
  x->editor->getCodeEditor().insertTextAtCaret("!");
  alertAnswer = 2;  // Cancel
  // Cancel gives a nonzero result and the editor stays, so the same window can be closed again
  // below.
  EXPECT_NE(jwind_close(x->wind), 0);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], "Save changes to Draft before closing?");
  // The text is still unsaved, but a scratch editor closes without a second prompt. The owner
  // receives the text all the same: the "!" typed at the start and then "draft".
  object_attr_setchar(x, gensym("scratch"), 1);
  EXPECT_EQ(jwind_close(x->wind), 0);
  gone(x);
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(closedText, "!draft");
  EXPECT_EQ(heard.back(), "edclose");
}

TEST_F(JedWindowTest, AnOwnerFreedFirstLeavesAStandAloneEditor) {
  EditorOwner *o = owner();
  t_jed *x = make(&o->ob);
  setText(x, "text");
  object_free(&o->ob);
  // The owner is already freed; leaving it in the list would make TearDown free it again.
  owners.clear();
  // The editor must drop its pointer when the owner goes, or closing would send "edclose" to freed
  // memory. The empty list at the end confirms that nothing was sent.
  EXPECT_EQ(x->owner, nullptr);
  object_attr_setchar(x, gensym("scratch"), 1);
  EXPECT_EQ(jwind_close(x->wind), 0);
  gone(x);
  EXPECT_TRUE(heard.empty());
}

// Runs the editor with the external editor turned on, and a small shell script in its place that
// writes down the arguments it was started with.
class OpenWindow : public JedWindowTest {
 protected:
  void SetUp() override {
    JedWindowTest::SetUp();
    // Set after the base SetUp, which turns this preference off.
    preferences_setchar("useexternaleditor", 1);
    ASSERT_EQ(preferences_getchar("useexternaleditor"), 1);
    record = folder.file("args.txt");
    // The script writes one argument per line. The quoted "$@" keeps each argument whole, so a
    // path that was split at a blank before it got here would show up as several lines.
    const std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + "'\n";
    ASSERT_TRUE(folder.write("editor.sh", script));
    // Without the execute permission the script could not be started as a program.
    chmod(folder.file("editor.sh").c_str(), 0755);
    zel::uikit::links::setExternalEditorPreference(gensym(folder.file("editor.sh").c_str()));
  }
  void TearDown() override {
    // Both preferences are put back before the base class frees the editors.
    zel::uikit::links::setExternalEditorPreference(nullptr);
    preferences_setchar("useexternaleditor", 0);
    JedWindowTest::TearDown();
  }
  std::string recorded() {
    // The script runs as a separate process, so its file is awaited for up to 100 times 20 ms,
    // about two seconds. The shell creates the file before the loop has written to it, hence the
    // further 50 ms before reading.
    for (int i = 0; i < 100 && !folder.exists("args.txt"); ++i) juce::Thread::sleep(20);
    juce::Thread::sleep(50);
    return folder.read("args.txt");
  }
  bool shown(t_jed *x) { return window(x) && window(x)->isShowing(); }
  std::string record;
};

TEST_F(OpenWindow, AFileOnDiskGoesToTheExternalEditorWithItsPathAsOneArgument) {
  // The second name holds blanks and both kinds of quotes, which would break a command line put
  // together without proper quoting.
  for (const char *name : {"plain.txt", "with blank 'and' \"quotes\".txt"}) {
    SCOPED_TRACE(name);
    // Removes the record of the round before; otherwise recorded() would find the old file at once
    // and not wait for the new one.
    std::remove(record.c_str());
    ASSERT_TRUE(folder.write(name, "text"));
    t_jed *x = make(nullptr, 1);
    object_method(x, gensym("filename"), (void *)name, (void *)(intptr_t)folderPath());
    object_method(x, gensym("openwindow"));
    // After handing the file over the editor has freed itself.
    gone(x);
    EXPECT_EQ(recorded(), folder.file(name) + "\n");
  }
}

TEST_F(OpenWindow, ShowsTheWindowWhenAskedToKeepTheTextInside) {
  EditorOwner *o = owner();
  // The owner's "embed" attribute keeps the text inside although the preference asks for an
  // external editor. The second editor shows its window for the other reason, the preference being
  // off.
  o->embed = 1;
  t_jed *a = make(&o->ob, 1);
  object_method(a, gensym("openwindow"));
  EXPECT_TRUE(shown(a));
  preferences_setchar("useexternaleditor", 0);
  t_jed *b = make(nullptr, 1);
  object_method(b, gensym("filename"), (void *)"plain.txt", (void *)(intptr_t)folderPath());
  object_method(b, gensym("openwindow"));
  EXPECT_TRUE(shown(b));
}

TEST_F(OpenWindow, ANamedFileThatIsNotOnDiskDoesNothing) {
  t_jed *x = make(nullptr, 1);
  object_method(x, gensym("filename"), (void *)"absent.txt", (void *)(intptr_t)folderPath());
  object_method(x, gensym("openwindow"));
  // No window and no question: a name without a file behind it is neither handed over nor taken as
  // new text.
  EXPECT_FALSE(shown(x));
  EXPECT_TRUE(textDialog().asked.empty());
}

TEST_F(OpenWindow, UnsavedTextIsNeverDroppedWhateverTheAnswer) {
  struct Row {
    long answer;
    bool suppressed;
    // The ticked row has to stay last. Its answer is remembered, so the rows after it would no
    // longer be asked and their count of 1 would fail.
    char ticked;
  } rows[] = {{0, false, 0}, {2, false, 0}, {0, true, 0}, {2, false, 1}};
  short made = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &made), 0);
  for (const Row &r : rows) {
    SCOPED_TRACE(r.answer);
    // Starts each row with an empty list of questions and an unticked box; the answer is set
    // afterwards because this line resets it too.
    textDialog() = TextDialogAnswer();
    textDialog().answer = r.answer;
    textDialog().ticked = r.ticked;
    jdialog_setsuppress(r.suppressed ? 1 : 0);
    t_jed *x = make(nullptr, 1);
    setText(x, "unsaved");
    object_method(x, gensym("openwindow"));
    EXPECT_FALSE(object_isnogood(&x->ob));
    EXPECT_TRUE(shown(x));
    EXPECT_EQ(text(x), "unsaved");
    // Suppressed dialogs are not shown at all, and the window still opens with the text.
    EXPECT_EQ(textDialog().asked.size(), r.suppressed ? 0u : 1u);
  }
  jdialog_setsuppress(0);
  // The ticked "No" was remembered: the next editor shows without asking.
  textDialog() = TextDialogAnswer();
  // Reads the settings file itself, to show that the answer was stored on disk and not only kept
  // in memory.
  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 0, &settings), 0);
  t_dictionary *d = nullptr;
  ASSERT_EQ(dictionary_read("zelexttextprefs.json", settings, &d), KERR_NONE);
  t_atom_long answer = 0;
  dictionary_getlong(d, gensym("defaultresponse"), &answer);
  freeobject(reinterpret_cast<t_object *>(d));
  EXPECT_EQ(answer, 2);
  t_jed *y = make(nullptr, 1);
  object_method(y, gensym("openwindow"));
  EXPECT_TRUE(shown(y));
  EXPECT_TRUE(textDialog().asked.empty());
}

TEST_F(OpenWindow, TheExternalEditorCommandAsksToSaveADirtyEditorFirst) {
  ASSERT_TRUE(folder.write("dirty.txt", "on disk"));
  t_jed *x = make();
  object_method(x, gensym("filename"), (void *)"dirty.txt", (void *)(intptr_t)folderPath());
  setText(x, "on disk");
  x->editor->getCodeEditor().insertTextAtCaret("more ");
  alertAnswer = 2;  // Cancel: the editor stays with its text
  // Cancel stops the hand-over: the file keeps its old content and the editor its text.
  command(x, "openexternaleditor");
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_FALSE(object_isnogood(&x->ob));
  EXPECT_EQ(folder.read("dirty.txt"), "on disk");
  alertAnswer = 1;  // Save, then hand over
  // The save has to come before the hand-over, or the external editor would open the old "on
  // disk". "more " was typed at the start, which gives "more on disk".
  command(x, "openexternaleditor");
  gone(x);
  EXPECT_EQ(folder.read("dirty.txt"), "more on disk");
  EXPECT_EQ(recorded(), folder.file("dirty.txt") + "\n");
}

TEST_F(JedWindowTest, TheFontPanelsChoiceReachesTheEditorAndBecomesTheDefault) {
  t_jed *x = make();
  object_attr_setsym(x, gensym("fontname"), gensym("Courier"));
  object_attr_setfloat(x, gensym("fontsize"), 17);
  // The attributes are set first; this message then applies them to the code editor and makes them
  // the default that the next editor, y, starts with.
  object_method(x, gensym("fontinfochanged"));
  // The size is multiplied by the display's font scale, so 17 becomes 17 times that factor in the
  // component.
  EXPECT_NEAR(x->editor->getCodeEditor().getFont().getHeight(), 17 * jgraphics_getfontscale(), 0.01);
  EXPECT_EQ(zel::jed::defaultFontName(), gensym("Courier"));
  EXPECT_EQ(zel::jed::defaultFontSize(), 17);
  t_jed *y = make();
  EXPECT_EQ(y->fontname, gensym("Courier"));
  EXPECT_EQ(y->fontsize, 17);
  EXPECT_EQ(object_attr_getlong(y, gensym("fontpanel_isfixedwidth")), 1);
  // The preference keeps to fixed-width fonts.
  preferences_setsym("jed_fontname", gensym("Courier"));
  // The expected name comes from the enforcing function itself, so the test need not know which
  // font it yields on this machine.
  t_symbol *fixed = zel::font::fontpanel_enforce_fixedwidth(gensym("Courier"));
  EXPECT_EQ(zel::jed::defaultFontName(), fixed);
}

}  // namespace
}  // namespace zel::test::jedwin

namespace zel::test::jedwin {
namespace {

TEST_F(JedWindowTest, NewTextOpensAnEditorTitledWithTheNextUntitledName) {
  t_object *app = gensym("zel")->s_thing;
  ASSERT_NE(app, nullptr);
  const std::string prefix = jwind_getuntitledprefix();
  // Asking for the next untitled name uses it up. If the answer ends in 3, the editor opened below
  // is titled with 4, hence n + 1.
  const long n = std::stol(std::string(jwind_nextuntitled()->s_name).substr(prefix.size()));
  const long before = jwind_getcount();
  // The message goes to the application object, which is bound to the symbol "zel".
  object_method_typed(app, gensym("newtext"), 0, nullptr, nullptr);
  ASSERT_EQ(jwind_getcount(), before + 1);
  auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
  ASSERT_NE(x, nullptr);
  editors.push_back(&x->ob);
  EXPECT_EQ(x->title, gensym((prefix + std::to_string(n + 1)).c_str()));
  EXPECT_TRUE(window(x) && window(x)->isShowing());
}

TEST_F(JedWindowTest, AFullScreenWindowRemembersNoPlace) {
  t_jed *x = make();
  // The editor gets a title because untitled ones are not remembered anyway; only full screen can
  // be the reason here for the unchanged count.
  object_attr_setsym(x, gensym("title"), gensym("Full Screen Place"));
  object_attr_setlong(x->wind, gensym("fullscreen"), 1);
  ui::pump(50);
  const long before = dictionary_getentrycount(zel::jed::locations());
  object_method(x, gensym("close"));
  gone(x);
  EXPECT_EQ(dictionary_getentrycount(zel::jed::locations()), before);
}

}  // namespace
}  // namespace zel::test::jedwin

namespace zel::test::jedwin {
namespace {

TEST_F(JedWindowTest, CommandsRunInAnEventContextOnTheOwnersTopPatcher) {
  jpatcher_initclass();
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(patcher, nullptr);
  EditorOwner *o = owner();
  // Ties the owner to the patcher under "#P", which is how the command finds the patcher whose top
  // one becomes the context's object.
  object_obex_storeflags(&o->ob, gensym("#P"), patcher, 2);
  t_jed *x = make(&o->ob);
  setText(x, "abc");
  command(x, "cut");
  // The owner's "cut" handler noted the context while the command was running; by the next line it
  // is gone again.
  EXPECT_EQ(o->context, jpatcher_gettoppatcher(patcher));
  EXPECT_EQ(eventcontext_get(), nullptr) << "the context is closed after the command";
  // Freed by hand in this order, editor, owner, patcher, so that nothing is left pointing at a
  // freed object. Both lists are cleared to keep TearDown from freeing them again.
  object_free(x);
  gone(x);
  object_free(&o->ob);
  owners.clear();
  freeobject(patcher);
}

}  // namespace
}  // namespace zel::test::jedwin

namespace zel::test::jedwin {
namespace {

TEST_F(JedWindowTest, OpenAsTextOpensTheChosenFileAndRemembersItsFolder) {
  ASSERT_TRUE(folder.write("chosen.js", "let z = 3;\n"));
  // The panel function hands out this name and folder, as if a person had chosen the file.
  textDialog().openName = "chosen.js";
  textDialog().openPath = folderPath();
  const long before = jwind_getcount();
  jed_open();
  ASSERT_EQ(jwind_getcount(), before + 1);
  auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
  ASSERT_NE(x, nullptr);
  editors.push_back(&x->ob);
  EXPECT_EQ(x->title, gensym("chosen.js"));
  EXPECT_EQ(text(x), "let z = 3;\n");
  EXPECT_EQ(zel::uikit::filedialogs::rememberedPath(zel::uikit::filedialogs::keyOf("otxt")), folderPath());
  // A cancelled panel opens nothing.
  textDialog().openName.clear();
  jed_open();
  EXPECT_EQ(jwind_getcount(), before + 1);
}

// "openastext" with a file opens that file, whole, without the panel; a
// name that is nowhere says so in one line.
TEST_F(JedWindowTest, OpenAsTextWithAFileOpensThatFileWhole) {
  std::string big;
  while (big.size() < 40000) big += "line " + std::to_string(big.size()) + " of a long text file\n";
  ASSERT_TRUE(folder.write("long.txt", big));
  const long before = jwind_getcount();
  // Drops what was posted so far, so the later take() holds only lines from the command.
  console.take();
  t_atom a;
  atom_setsym(&a, gensym(folder.file("long.txt").c_str()));
  zel::app::commands::zel_openastext(nullptr, gensym("openastext"), 1, &a);
  ASSERT_EQ(jwind_getcount(), before + 1) << "the panel answers nothing here: the file itself was opened";
  auto *x = reinterpret_cast<t_jed *>(object_method(jwind_getat(jwind_getcount() - 1), gensym("getowner")));
  ASSERT_NE(x, nullptr);
  editors.push_back(&x->ob);
  EXPECT_EQ(x->title, gensym("long.txt"));
  EXPECT_EQ(text(x).toStdString(), big);
  for (const ConsoleLine &l : console.take()) ADD_FAILURE() << "posted: " << l.text;

  atom_setsym(&a, gensym("no_such_text_file_here.txt"));
  zel::app::commands::zel_openastext(nullptr, gensym("openastext"), 1, &a);
  EXPECT_EQ(jwind_getcount(), before + 1);
  const std::vector<ConsoleLine> lines = console.take();
  // Exactly one line: the failed search must not be reported a second time by the opening code.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "openastext: no_such_text_file_here.txt: can't find file");
}

}  // namespace
}  // namespace zel::test::jedwin
