// The clipboard layer: text on the system clipboard, the private clipboard
// of patchers whose owner refuses saving, the change counts, and images,
// with a second X client standing for another program.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/jgraphics_internal.h"
#include "kernel/core/object_method_internal.h"
#include "tests/support/clipboard_owner_client.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "zel/jgraphics_surface.h"
#include "zel/systemclip.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
using zel::test::ClipboardOwner;

// An owner object answering "nosave" as told.
struct Assoc {
  // Has to stay the first member: the same memory is used both as an Assoc and as a plain
  // t_object.
  t_object ob;
  // The tests use 1 for an owner that refuses saving and 0 for one that allows it.
  long nosave;
};

// What the layer reads of a patcher: its associated object and its class
// name space.
struct FakePatcher {
  t_object ob;
  // patcher() does not write this when there is no owner, so it must be null as object_alloc
  // delivers it.
  t_object *assoc;
  t_symbol *classnamespace;
};

t_class *assocClass() {
  // The static is filled on the first call only, so the class is registered once per process. That
  // call must come after the kernel has started, which SetUp sees to.
  static t_class *c = [] {
    t_class *k = class_new("clipassoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    // The + turns the captureless lambda into a plain function pointer; the number travels back
    // packed in the pointer-sized return value.
    class_addmethod(k, zel::asMethod(+[](Assoc *x) -> void * { return (void *)(intptr_t)x->nosave; }), "nosave",
                    atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *patcherClass() {
  static t_class *c = [] {
    t_class *k = class_new("clippatcher", nullptr, nullptr, sizeof(FakePatcher), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](FakePatcher *x) -> void * { return x->assoc; }), "getassoc", atomtype_cant,
                    0);
    // The attribute reads the struct field directly at its offset, so no getter is needed, but its
    // name and the field must stay in step.
    class_addattr(k, attr_offset_new("classnamespace", gensym("symbol"), 0, nullptr, nullptr,
                                     offsetof(FakePatcher, classnamespace)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

std::string get(t_object *context = nullptr) {
  // Begin and end must be paired; a context left open would colour later clipboard calls. A null
  // context skips both and reads as code outside a patcher does.
  if (context) systemclip_beginpatchercontext(context);
  t_handle h = sysmem_newhandle(0);
  t_ptr_size n = 0;
  systemclip_gettext(&n, h);
  // The handle starts empty and is dereferenced only after the call, because growing it may move
  // the memory. Taking n bytes avoids relying on a terminating zero.
  std::string out(*h, (size_t)n);
  sysmem_freehandle(h);
  if (context) systemclip_endpatchercontext(context);
  return out;
}

t_zel_err putIn(t_object *context, const std::string &text) {
  systemclip_beginpatchercontext(context);
  // The result is kept in a variable so that the context is closed before returning, also when the
  // put fails.
  const t_zel_err err = systemclip_puttext(text.c_str(), (t_ptr_size)text.size());
  systemclip_endpatchercontext(context);
  return err;
}

class SystemClip : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
  }
  void TearDown() override {
    // Neither class has a free function that releases what it points to, so owner and patcher are
    // both listed, the owner first.
    for (t_object *o : made) freeobject(o);
  }
  // A patcher of the key whose owner answers nosave (no owner for -1).
  t_object *patcher(const char *key, long nosave) {
    auto *p = static_cast<FakePatcher *>(object_alloc(patcherClass()));
    // Each test uses keys of its own: private text belongs to a name space, and a shared key could
    // carry it from one test into another.
    p->classnamespace = gensym(key);
    if (nosave >= 0) {
      auto *a = static_cast<Assoc *>(object_alloc(assocClass()));
      a->nosave = nosave;
      p->assoc = &a->ob;
      made.push_back(&a->ob);
    }
    made.push_back(&p->ob);
    return &p->ob;
  }
  std::string writePng(int w, int h) {
    juce::Image img(juce::Image::ARGB, w, h, true);
    // The name is fixed and FileOutputStream appends to an existing file, so call this only once
    // per test.
    const juce::File f(folder.path() + "/clip.png");
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(img, out);
    // Another client reads the file by its path, so the bytes must have left the stream's buffer
    // first.
    out.flush();
    return f.getFullPathName().toStdString();
  }
  std::vector<t_object *> made;
  zel::test::TempFolder folder;
};

TEST_F(SystemClip, APrivateCopyStaysInsideAndComesBackInTheSameNameSpace) {
  // An X selection is served by its owner on request, so this object must live as long as the text
  // is expected on the clipboard.
  ClipboardOwner other("text", "the other program's text");
  ASSERT_TRUE(other.ready());
  t_object *secret = patcher("privkey1", 1);
  EXPECT_EQ(putIn(secret, "{\"boxes\":[]}"), 0);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "the other program's text")
      << "the system clipboard is not touched";
  // This reader's owner allows saving, yet merely reading leaves the private text in force; a put
  // from such a patcher is what ends it.
  EXPECT_EQ(get(patcher("privkey1", 0)), "{\"boxes\":[]}") << "a patcher of the same name space reads it";
  EXPECT_EQ(get(patcher("otherkey", 1)), "the other program's text");
  EXPECT_EQ(get(), "the other program's text") << "outside a context";
}

TEST_F(SystemClip, AnotherProgramsCopyWinsOverThePrivateText) {
  t_object *secret = patcher("privkey2", 1);
  {
    // This owner stays through both the put and the read, so the system clipboard does not change
    // in between and the private text wins.
    ClipboardOwner first("text", "first");
    ASSERT_TRUE(first.ready());
    putIn(secret, "private");
    EXPECT_EQ(get(secret), "private");
  }
  ClipboardOwner second("text", "copied elsewhere");
  ASSERT_TRUE(second.ready());
  // The system clipboard now holds something newer than the private put, so the same patcher no
  // longer gets its own text.
  EXPECT_EQ(get(secret), "copied elsewhere");
}

TEST_F(SystemClip, APatcherThatMaySaveFreesThePrivateClipboardOfItsKey) {
  t_object *secret = patcher("privkey3", 1);
  putIn(secret, "private");
  systemclip_beginpatchercontext(secret);
  // Expecting exactly 1 requires that nothing else has put private text under this key.
  EXPECT_EQ(systemclip_privatechangenumber(), 1) << "counts private puts";
  systemclip_endpatchercontext(secret);
  t_object *open = patcher("privkey3", 0);
  EXPECT_EQ(putIn(open, "open text"), 0);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "open text");
  systemclip_beginpatchercontext(secret);
  // With the private clipboard gone, the private count falls back to the general change number, so
  // the two calls agree.
  EXPECT_EQ(systemclip_privatechangenumber(), systemclip_changenumber()) << "no private clipboard any more";
  systemclip_endpatchercontext(secret);
  EXPECT_EQ(get(secret), "open text");
}

TEST_F(SystemClip, APatcherWithoutAnOwnerIsNotPrivate) {
  EXPECT_EQ(putIn(patcher("privkey4", -1), "plain"), 0);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "plain");
}

TEST_F(SystemClip, AnImageCopiedElsewhereEndsThePrivateText) {
  t_object *secret = patcher("privkey5", 1);
  systemclip_puttext_open("ours", 4);
  putIn(secret, "private");
  EXPECT_EQ(get(secret), "private");
  // Its text cannot be read, and JUCE falls back on the PRIMARY selection,
  // which still holds our "ours": the marker's text, yet a copy since.
  ClipboardOwner png("png", writePng(4, 4));
  ASSERT_TRUE(png.ready());
  // Confirms the awkward case: the text reads the same as when the private put was made, so
  // comparing texts alone would miss the new copy.
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "ours");
  EXPECT_EQ(get(secret), "ours");
}

TEST_F(SystemClip, SmallRules) {
  EXPECT_EQ(systemclip_clear(), -1);
  systemclip_puttext_open("abc", 3);
  t_ptr_size n = 99;
  EXPECT_EQ(systemclip_gettext(&n, nullptr), -1);
  // The length is reported even though the missing handle makes the call fail; 99 is there to show
  // that n was written.
  EXPECT_EQ(n, 3);
  // Null text counts as empty whatever the length says: the put succeeds and replaces "abc" with
  // nothing.
  EXPECT_EQ(systemclip_puttext(nullptr, 5), 0);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "");
  // The open put ignores a private context.
  t_object *secret = patcher("privkey6", 1);
  systemclip_beginpatchercontext(secret);
  // The owner refuses saving, so systemclip_puttext would have kept this text private here.
  systemclip_puttext_open("open", 4);
  systemclip_endpatchercontext(secret);
  EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "open");
}

TEST_F(SystemClip, OurPutsAndOtherProgramsCopiesMoveTheChangeNumber) {
  const t_atom_long a = systemclip_changenumber();
  systemclip_puttext_open("one", 3);
  const t_atom_long b = systemclip_changenumber();
  // Only a difference is required, so callers may compare the numbers for equality but not rely on
  // a step of one.
  EXPECT_NE(a, b);
  EXPECT_EQ(systemclip_changenumber(), b) << "nothing changed";
  ClipboardOwner other("text", "theirs");
  ASSERT_TRUE(other.ready());
  EXPECT_TRUE(ui::pumpUntil([&] { return systemclip_changenumber() != b; }, 2000));
}

TEST_F(SystemClip, AnImageComesAsANewSurfaceOfItsSize) {
  // Unequal sides, so a swapped width and height would be noticed.
  ClipboardOwner png("png", writePng(37, 21));
  ASSERT_TRUE(png.ready());
  EXPECT_EQ(systemclip_getimage(nullptr), 0) << "only answers";
  t_jsurface *s = nullptr;
  ASSERT_EQ(systemclip_getimage(&s), 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 37);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 21);
  // The caller holds the only reference, and the destroy below gives it back.
  EXPECT_EQ(s->refcount, 1);
  jgraphics_surface_destroy(s);
}

TEST_F(SystemClip, TextOnlyGivesNoImage) {
  ClipboardOwner text("text", "words");
  ASSERT_TRUE(text.ready());
  t_jsurface *s = nullptr;
  EXPECT_EQ(systemclip_getimage(&s), -1);
  // A failed call must leave the caller's pointer null, so there is nothing to destroy.
  EXPECT_EQ(s, nullptr);
}

}  // namespace
