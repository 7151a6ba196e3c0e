// The low-level loader and the document entry points: a file of a patcher
// type becomes an object (a JSON patcher, or a message list evaluated into
// one), other text goes to the text editor and reference pages to the
// documentation browser. A recursion list of the file names being loaded
// keeps a patcher from loading itself; the outermost load sends loadbang.

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "kernel/core/atom_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/files/devicedoc_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/loader_internal.h"
#include "kernel/sys/systhread_internal.h"
#include "zel/binbuf.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/eventcontext.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/interface.h"
#include "zel/linklist.h"
#include "zel/loadbang.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/typedmess.h"

namespace zel::files::loader {
namespace {

t_linklist *g_recursion = nullptr;
char g_inLoad = 0;
long g_noOldReader = 0;
long g_dropDepth = 0;
short g_memIsLow = 0;
PatcherServices g_services{};

// Patchers that use abstractions load inside one another, one stack frame
// chain per file: the nesting is bounded per thread, as outlet delivery is,
// and so is the number of files one outermost load may bring in, since
// files that each use the next several times multiply.
thread_local long t_nesting = 0;
thread_local long t_loads = 0;
thread_local bool t_toldTooMany = false;
thread_local char *t_stackLow = nullptr;
long g_maxLoads = kMaxLoads;

}  // namespace

void setLoadLimitForTests(long limit) { g_maxLoads = limit > 0 ? limit : kMaxLoads; }

// The stack a nested load must find free: a patcher load down to its boxes
// and their constructors takes far less.
constexpr size_t kStackReserve = 512 * 1024;

bool roomToNest() {
  if (t_nesting >= kMaxNesting) return false;
  if (!t_stackLow) {
    zel::systhread::StackBounds bounds;
    // Without bounds only the count holds.
    t_stackLow = zel::systhread::currentStackBounds(&bounds) ? bounds.low : reinterpret_cast<char *>(1);
  }
  auto *here = static_cast<char *>(__builtin_frame_address(0));
  return t_stackLow == reinterpret_cast<char *>(1) || (size_t)(here - t_stackLow) > kStackReserve;
}

NestedLoad::NestedLoad(const char *name) {
  if (!roomToNest()) {
    error("%s: abstractions nested too deeply", name);
    return;
  }
  if (t_loads >= g_maxLoads) {
    if (!t_toldTooMany) error("%s: more than %ld patcher files in one load, not loaded", name, g_maxLoads);
    t_toldTooMany = true;
    return;
  }
  ++t_loads;
  ++t_nesting;
  ok_ = true;
}

NestedLoad::~NestedLoad() {
  if (ok_) --t_nesting;
}

void setPatcherServices(const PatcherServices *services) { g_services = services ? *services : PatcherServices{}; }
const PatcherServices &patcherServices() { return g_services; }
bool inLoad() { return g_inLoad != 0; }
long &dropDepth() { return g_dropDepth; }
short &memIsLow() { return g_memIsLow; }

void freshRecursionList() {
  if (g_recursion) freeobject(reinterpret_cast<t_object *>(g_recursion));
  g_recursion = linklist_new();
  // The list holds symbols, never objects.
  linklist_flags(g_recursion, ownflag_data);
}

void resetLowLoadForTests() {
  g_maxLoads = kMaxLoads;
  t_nesting = 0;
  t_loads = 0;
  if (g_recursion) freeobject(reinterpret_cast<t_object *>(g_recursion));
  g_recursion = nullptr;
  g_inLoad = 0;
  g_noOldReader = 0;
  g_dropDepth = 0;
  g_memIsLow = 0;
}

bool hasMethod(void *x, t_symbol *selector) {
  return x && zgetfn(static_cast<t_object *>(x), selector) != nullptr;
}

// Whether the first 256 bytes of the file hold the key "patcher" with its
// double quotes; false when the file cannot be opened or read.
bool looksLikeJsonPatcher(const char *name, short path) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return false;
  char head[256];
  t_ptr_size count = sizeof head;
  t_zel_err err = sysfile_read(f, &count, head);
  sysfile_close(f);
  if (err != 0 && count <= 0) return false;
  if (count < 0 || count > (t_ptr_size)sizeof head) return false;
  // The bytes may hold zeros: search the whole read, not just the C text.
  static const char kKey[] = "\"patcher\"";
  const size_t keyLength = sizeof kKey - 1;
  for (t_ptr_size i = 0; i + (t_ptr_size)keyLength <= count; ++i)
    if (std::memcmp(head + i, kKey, keyLength) == 0) return true;
  return false;
}

}  // namespace zel::files::loader

namespace {

using namespace zel::files::loader;
using zel::files::fourcc;

void sendFront(void *x) {
  if (hasMethod(x, ps_front)) object_method(x, ps_front);
}

void sendVis(void *x) {
  if (hasMethod(x, ps_vis)) object_method(x, ps_vis);
}

// A documentation page: a "TEXT" file with a double XML suffix naming a
// reference page, tutorial or vignette.
bool isDocumentationPage(const char *name, const char *suffix) {
  char doubled[FILEFORMAT_SUFFIX_CHARS];
  std::snprintf(doubled, sizeof doubled, "%s", suffix);
  if (!fileformat_isxml_doublesuffix(name, doubled)) return false;
  return std::strstr(doubled, ".zelref.") || std::strstr(doubled, ".zeltut.") || std::strstr(doubled, ".zelvig.");
}

bool inRecursion(t_symbol *s) {
  if (!g_recursion) return false;
  for (long i = 0, n = (long)linklist_getsize(g_recursion); i < n; ++i)
    if (linklist_getindex(g_recursion, i) == s) return true;
  return false;
}

void popRecursion() {
  t_atom_long n = g_recursion ? linklist_getsize(g_recursion) : 0;
  if (n > 0) linklist_chuckindex(g_recursion, (long)n - 1);
}

// The end of an outermost load: loadbang for what was made.
void finishOutermost(void *made) {
  g_inLoad = 0;
  if (!made || zel::files::loadbang::suspensionCount() > 0) return;
  eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_CODE_LOADBANG, 0, static_cast<t_object *>(made));
  loadbang_patcher(static_cast<t_object *>(made));
  loadbang_clearqueue();
  eventcontext_end();
}

void beginOutermost() {
  if (zel::files::loadbang::suspensionCount() == 0) loadbang_clearqueue();
  g_inLoad = 1;
  t_loads = 0;
  t_toldTooMany = false;
}

// The patcher types among which names and patchers used as objects are
// found.
short patcherTypes(t_fourcc *types, long kinds) {
  short count = 0;
  typelist_make(types, kinds, &count);
  return count;
}

// Finds the name in the search path among the types of the kinds; the
// file's name goes to file (MAX_PATH_CHARS bytes).
bool locateByName(const char *name, long kinds, char *file, short *path, t_fourcc *type) {
  if (!name) return false;
  std::snprintf(file, MAX_PATH_CHARS, "%s", name);
  t_fourcc types[16];
  short count = patcherTypes(types, kinds);
  return locatefile_extended(file, path, type, types, count) == 0;
}

// How a file of a type is read: refused, a device document, a JSON patcher,
// or a message list (text, or binary for "zelb"). A documentation page is
// shown in the browser and read as nothing.
enum class Reader { None, Device, Json, Messages };
struct Plan {
  Reader reader = Reader::None;
  bool docPage = false;
};

void showDocumentation(const char *name, short path) {
  char full[MAX_PATH_CHARS];
  if (path_topathname(path, name, full) != 0) return;
  t_atom a;
  atom_setsym(&a, gensym(full));
  if (t_object *app = ps_zel->s_thing) typedmess(app, ps_showdoc, 1, &a);
}

Plan classify(const char *name, short path, t_fourcc type) {
  const t_fourcc kText = fourcc("TEXT");
  Plan plan;
  if (type == fourcc("tzdv")) {
    plan.reader = Reader::Device;
  } else if (type == fourcc("JSON") || type == fourcc("mSnp")) {
    plan.reader = looksLikeJsonPatcher(name, path) ? Reader::Json : Reader::Messages;
  } else if (type == kText || type == fourcc("zelb") || type == fourcc("KelX")) {
    plan.reader = Reader::Messages;
    char suffix[FILEFORMAT_SUFFIX_CHARS];
    fileformat_suffix(name, suffix);
    if (type != kText || !suffix[0]) return plan;
    if (fileformat_suffixtotype(gensym(suffix)) == fourcc("JSON")) {
      if (looksLikeJsonPatcher(name, path)) plan.reader = Reader::Json;
    } else if (isDocumentationPage(name, suffix)) {
      showDocumentation(name, path);
      plan.docPage = true;
    }
  }
  return plan;
}

// The file's name on the recursion list for the scope; not ok (nothing
// added) when the file is being loaded already.
class RecursionEntry {
 public:
  RecursionEntry(t_symbol *file, const char *name) {
    if (!g_recursion) freshRecursionList();
    if (inRecursion(file)) {
      error("patcher attempting to load itself: %s", name);
      error("perhaps you have mistakenly named a patcher file the same name as an object it contains. this is not permitted.");
      return;
    }
    linklist_append(g_recursion, file);
    ok_ = true;
  }
  ~RecursionEntry() {
    if (ok_) popRecursion();
  }
  RecursionEntry(const RecursionEntry &) = delete;
  RecursionEntry &operator=(const RecursionEntry &) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// The outermost load's bracket: begin() opens it when no load runs; the end
// sends loadbang to what *made points to then.
class OutermostLoad {
 public:
  explicit OutermostLoad(void *const *made) : made_(made) {}
  ~OutermostLoad() {
    if (open_) finishOutermost(*made_);
  }
  OutermostLoad(const OutermostLoad &) = delete;
  OutermostLoad &operator=(const OutermostLoad &) = delete;
  void begin() {
    if (g_inLoad) return;
    beginOutermost();
    open_ = true;
  }

 private:
  void *const *made_;
  bool open_ = false;
};

struct FreeList {
  void operator()(t_binbuf *list) const { freeobject(reinterpret_cast<t_object *>(list)); }
};
using ListHolder = std::unique_ptr<t_binbuf, FreeList>;

// A message list read and evaluated; kind 0 for text, 1 for binary. When it
// makes nothing, the editor (if asked) shows the file or the list read.
void *readMessages(const char *name, short path, t_fourcc type, short argc, t_atom *argv, const Plan &plan,
                   bool editor, ListHolder &list, long &kind) {
  list.reset(binbuf_new());
  const bool text = type != fourcc("zelb");
  long previous = 0;
  if (text && !g_noOldReader) previous = cmdlex_setoldreadatom(1);
  // Whether a cut text is worth a warning depends on what becomes of the
  // list: a file the editor then opens from disk is shown whole.
  const unsigned long cut = symbol_cutcount();
  symbol_holdcutwarnings(true);
  const short err = list ? binbuf_read(list.get(), name, path, text ? 0 : 1) : -1;
  symbol_holdcutwarnings(false);
  if (text && !g_noOldReader) cmdlex_setoldreadatom(previous);
  if (err == 0 && binbuf_chkload(list.get())) {
    symbol_warnifcut(cut, name);
    g_memIsLow = 0;
    kind = text ? 0 : 1;
    return binbuf_loadeval(list.get(), argc, argv, nullptr);
  }
  if (editor && text && !plan.docPage)
    symbol_forgetcuts(cut);
  else
    symbol_warnifcut(cut, name);
  if (!editor) return nullptr;
  if (!text && err == 0)
    interface_jed_binbuf(reinterpret_cast<t_object *>(list.get()));
  else if (!plan.docPage)
    interface_jed_openfile(name, path);
  return nullptr;
}

// A binary file of the newer format loads fast (kind 2); an older one is a
// message list. Nothing when its format cannot be told.
void *readBinary(const char *name, short path, short argc, t_atom *argv, const Plan &plan, bool editor,
                 ListHolder &list, long &kind) {
  short newer = 0;
  if (bf_newformat(name, path, &newer) != 0) return nullptr;
  if (!newer) return readMessages(name, path, fourcc("zelb"), argc, argv, plan, editor, list, kind);
  kind = 2;
  return bf_fastload(name, path, 1, argc, argv);
}

void *readFile(const char *name, short path, t_fourcc type, short argc, t_atom *argv, const Plan &plan,
               bool editor, ListHolder &list, long &kind) {
  if (plan.reader == Reader::Json) return jpatcher_load_namespace(name, path, argc, argv, ps_box);
  if (type == fourcc("zelb")) return readBinary(name, path, argc, argv, plan, editor, list, kind);
  return readMessages(name, path, type, argc, argv, plan, editor, list, kind);
}

// What was made, unless memory ran low while making it (then it is freed).
void *keepUnlessMemoryLow(void *made, const char *name) {
  if (!g_memIsLow || !made) return made;
  if (g_memIsLow == 1) error("%s: can't load, out of memory", name);
  freeobject(static_cast<t_object *>(made));
  return nullptr;
}

void tellFilename(void *made, t_symbol *file, short path, long kind) {
  if (made && hasMethod(made, ps_filename))
    object_method(made, ps_filename, file, (void *)(t_ptr_int)path, (void *)(t_ptr_int)kind);
}

// Clears "#P" and "#B" for its lifetime and puts back what they held.
class OutsideAnyPatcher {
 public:
  OutsideAnyPatcher() : patcher_(ps_pound_P->s_thing), box_(ps_pound_B->s_thing) {
    ps_pound_P->s_thing = nullptr;
    ps_pound_B->s_thing = nullptr;
  }
  ~OutsideAnyPatcher() {
    ps_pound_P->s_thing = patcher_;
    ps_pound_B->s_thing = box_;
  }
  OutsideAnyPatcher(const OutsideAnyPatcher &) = delete;
  OutsideAnyPatcher &operator=(const OutsideAnyPatcher &) = delete;

 private:
  t_object *patcher_;
  t_object *box_;
};

}  // namespace

namespace zel::files::loader {

void beginOutermostLoad() { beginOutermost(); }
void endOutermostLoad(void *made) { finishOutermost(made); }

}  // namespace zel::files::loader

extern "C" {

void *lowload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv, short editor) {
  if (!name) return nullptr;
  const Plan plan = classify(name, path, type);
  if (plan.reader == Reader::None) return nullptr;
  if (plan.reader == Reader::Device) return zel::files::device::load(name, path);
  if (!g_inLoad) {
    t_loads = 0;
    t_toldTooMany = false;
  }
  NestedLoad nested(name);
  if (!nested.ok()) return nullptr;
  void *made = nullptr;
  OutermostLoad outermost(&made);
  t_symbol *file = gensym(name);
  RecursionEntry entry(file, name);
  if (!entry.ok()) return nullptr;
  outermost.begin();
  ListHolder list;
  long kind = 0;
  made = keepUnlessMemoryLow(readFile(name, path, type, argc, argv, plan, editor != 0, list, kind), name);
  tellFilename(made, file, path, kind);
  return made;
}

long loader_setdisablesetoldreadatom(long value) {
  long previous = g_noOldReader;
  g_noOldReader = value;
  return previous;
}

long loader_in_dropload(void) { return g_dropDepth > 0 ? 1 : 0; }

t_symbol *crosshatch(t_atom *argv) {
  t_symbol *last = nullptr;
  char text[4];
  for (int i = 0; i < 10; ++i) {
    std::snprintf(text, sizeof text, "#%d", i);
    last = gensym(text);
    if (argv) atom_setsym(&argv[i], last);
  }
  return last;
}

void *fileload(const char *name, short path) { return fileload_type(name, path, 0); }

void *fileload_type(const char *name, short path, t_fourcc type) {
  t_atom args[10];
  crosshatch(args);
  short out = 0;
  return fileload_extended(name, path, type, 10, args, &out);
}

void *fileload_unique(const char *name, short path, t_fourcc type, long unique) {
  if (unique) {
    if (t_object *shown = loader_findtoplevelwindow(name, path)) return shown;
  }
  return fileload_type(name, path, type);
}

void *fileload_extended(const char *name, short path, t_fourcc type, short argc, t_atom *argv, short *out) {
  if (out) *out = 0;
  if (!name) return nullptr;
  path_setdefault(path, 0);
  if (!type) path_getzelfiletype(name, path, &type);
  freshRecursionList();
  // A document opened on its own has no creator: the patcher and box being
  // built (or left current by an earlier load or a window's event) would
  // otherwise become its parent, and its workspace and recovery data theirs.
  OutsideAnyPatcher outside;
  return lowload_type(name, path, type, argc, argv, 1);
}

void *primload(const char *name, short path) {
  if (!name) return nullptr;
  t_fourcc type = 0;
  if (path_getzelfiletype(name, path, &type) != 0) return nullptr;
  path_setdefault(path, 0);
  t_atom args[10];
  crosshatch(args);
  return lowload_type(name, path, type, 10, args, 0);
}

short startupfile(const char *name, short path, t_fourcc type) {
  if (!name) return 0;
  t_symbol *comment = ps_sign_slash_slash;
  t_object *previous = comment->s_thing;
  comment->s_thing = ps_zel->s_thing;
  path_setdefault(path, 0);
  t_atom args[10];
  crosshatch(args);
  void *made = lowload_type(name, path, type, 10, args, 0);
  comment->s_thing = previous;
  sendFront(made);
  return made ? 1 : 0;
}

void *stringload(const char *name) { return stringload_unique(name, 0); }

void *stringload_unique(const char *name, long unique) {
  char file[MAX_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  if (!locateByName(name, 1, file, &path, &type)) return nullptr;
  if (unique) {
    if (t_object *shown = loader_findtoplevelwindow(file, path)) {
      sendVis(shown);
      return shown;
    }
  }
  t_atom args[10];
  crosshatch(args);
  short out = 0;
  void *made = fileload_extended(file, path, type, 10, args, &out);
  sendVis(made);
  return made;
}

void *nameload(const char *name, short argc, t_atom *argv, short visible) {
  return nameload_unique(name, argc, argv, visible, 0);
}

void *nameload_unique(const char *name, short argc, t_atom *argv, short visible, long unique) {
  char file[MAX_PATH_CHARS];
  short path = 0;
  t_fourcc type = 0;
  if (!locateByName(name, 77, file, &path, &type)) return nullptr;
  return nameload_unique_internal(file, path, type, argc, argv, visible, unique);
}

void *nameload_unique_internal(const char *name, short path, t_fourcc type, short argc, t_atom *argv,
                               short visible, long unique) {
  if (!name) return nullptr;
  if (unique) {
    if (t_object *shown = loader_findtoplevelwindow(name, path)) {
      if (visible) sendFront(shown);
      return shown;
    }
  }
  if (type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("mSnp") || type == fourcc("zelb")) {
    freshRecursionList();
    if (g_memIsLow) return nullptr;
    t_atom frame[10];
    short count = 0;
    argpad(argc, argv, &count, frame);
    void *made = lowload_type(name, path, type, count, frame, 0);
    if (visible && made) {
      char suffix[FILEFORMAT_SUFFIX_CHARS];
      fileformat_suffix(name, suffix);
      if (strcasecmp(suffix, ".zelhelp") == 0) object_attr_setlong(made, ps_ishelpfile, 1);
      sendVis(made);
    }
    return made;
  }
  // A collective opens (and loads its documents) but is no document itself.
  if (type == fourcc("zelc") || type == fourcc("zl@c")) xpcoll_open(name, path, type, 1, 0, nullptr);
  return nullptr;
}

void *intload_type(const char *name, short path, t_fourcc type, short argc, t_atom *argv) {
  if (g_memIsLow) return nullptr;
  t_atom frame[10];
  short count = 0;
  argpad(argc, argv, &count, frame);
  return lowload_type(name, path, type, count, frame, 0);
}

void *intload(const char *name, short path, t_symbol *, short argc, t_atom *argv, short editor) {
  if (!name) return nullptr;
  t_fourcc types[16];
  short count = patcherTypes(types, 1);
  t_fileinfo info{};
  if (path_extendedfileinfo(name, path, &info, types, count, 1) != 0) return nullptr;
  if (g_memIsLow) return nullptr;
  t_atom frame[10];
  short n = 0;
  argpad(argc, argv, &n, frame);
  return lowload_type(name, path, info.type, n, frame, editor);
}

void *extload(const char *name, short path, t_symbol *classname, short argc, t_atom *argv) {
  if (g_memIsLow || !name || !classname) return nullptr;
  if (external_load(name, path, classname) != 0) return nullptr;
  short found = 0;
  if (void *made = auxtable_search(&found, classname, argc, argv)) return made;
  if (std::strcmp(name, classname->s_name) == 0) return nullptr;
  char base[MAX_PATH_CHARS];
  std::snprintf(base, sizeof base, "%s", name);
  if (char *dot = std::strrchr(base, '.'); dot && dot != base && strcasecmp(dot, ".zlo") == 0) *dot = 0;
  return auxtable_search(&found, gensym(base), argc, argv);
}

t_object *loader_findtoplevelwindow(const char *name, short path) {
  if (!name) return nullptr;
  char full[MAX_PATH_CHARS];
  if (path < 0) {
    if (path_topathname(path, name, full) != 0) return nullptr;
  } else {
    std::snprintf(full, sizeof full, "%s", name);
  }
  struct Search {
    t_symbol *want;
    t_object *found;
  } search{gensym(full), nullptr};
  auto visit = [](t_object *x, void *arg) -> long {
    auto *s = static_cast<Search *>(arg);
    if (s->found || !x) return 1;
    if (object_attr_getsym(x, ps_filepath) == s->want) s->found = x;
    return s->found ? 1 : 0;
  };
  zel::files::loader::iterateWindows(visit, &search);
  return search.found;
}

}  // extern "C"
