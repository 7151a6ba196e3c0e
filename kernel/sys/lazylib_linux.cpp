// The window system's, the image and font codecs' and the XML, deflate and
// Unicode libraries, opened on the first call into them instead of linked: a process that only runs the
// kernel (a command-line tool, a test, the kernel's start-up) never maps
// them, nor the libraries they pull in. Each function the program calls in
// them is a stub here that jumps through its slot; the slot first leads to
// the resolver, which opens the library, looks the function up, stores it
// in the slot and goes on to it with the caller's registers as they were,
// so the stub serves any signature, variadic ones too. A name missing from
// these lists stays an ordinary reference, and the linker keeps its library
// linked: nothing breaks, that library is only loaded at start again.

#include "kernel/sys/lazylib_testing.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The stubs are written for x86-64; elsewhere the names stay ordinary
// references and the linker links the libraries as before.
#if defined(__x86_64__)
#define ZEL_LAZYLIB_STUBS 1
#else
#define ZEL_LAZYLIB_STUBS 0
#endif

#define ZEL_LAZYLIB_X11(F)                                                                       \
  F(XCloseDisplay) F(XCreateWindow) F(XDestroyWindow) F(XEventsQueued) F(XFree) F(XGetInputFocus)   \
  F(XGetSelectionOwner) F(XGetWindowAttributes) F(XGetWindowProperty) F(XInternAtom)                 \
  F(XKeysymToKeycode) F(XMapRaised) F(XMoveResizeWindow) F(XNextEvent) F(XOpenDisplay) F(XPending)  \
  F(XQueryKeymap) F(XQueryPointer) F(XQueryTree) F(XRaiseWindow) F(XReparentWindow)                  \
  F(XRestackWindows) F(XSelectInput) F(XSetErrorHandler) F(XSetInputFocus) F(XSync)                  \
  F(XTranslateCoordinates) F(XUnmapWindow) F(XWarpPointer) F(XkbGetIndicatorState)                 \
  F(XkbGetNamedIndicator)
#define ZEL_LAZYLIB_XFIXES(F) F(XFixesQueryExtension) F(XFixesSelectSelectionInput)
#define ZEL_LAZYLIB_FONTCONFIG(F)                                                                \
  F(FcConfigSubstitute) F(FcDefaultSubstitute) F(FcFontList) F(FcFontMatch) F(FcFontSetDestroy)  \
  F(FcInit) F(FcObjectSetBuild) F(FcObjectSetDestroy) F(FcPatternAddString) F(FcPatternCreate)    \
  F(FcPatternDestroy) F(FcPatternGetBool) F(FcPatternGetInteger) F(FcPatternGetString)
#define ZEL_LAZYLIB_FREETYPE(F)                                                                  \
  F(FT_Done_Face) F(FT_Done_FreeType) F(FT_Get_Char_Index) F(FT_Get_First_Char) F(FT_Get_Kerning) \
  F(FT_Get_Next_Char) F(FT_Init_FreeType) F(FT_Load_Glyph) F(FT_New_Face) F(FT_New_Memory_Face)  \
  F(FT_Select_Charmap) F(FT_Set_Charmap)
#define ZEL_LAZYLIB_PNG(F)                                                                       \
  F(png_create_info_struct) F(png_create_read_struct) F(png_create_write_struct)                 \
  F(png_destroy_read_struct) F(png_destroy_write_struct) F(png_error) F(png_get_IHDR)           \
  F(png_get_io_ptr) F(png_get_tRNS) F(png_get_valid) F(png_longjmp) F(png_read_end)              \
  F(png_read_image) F(png_read_info)                                                             \
  F(png_set_IHDR) F(png_set_add_alpha) F(png_set_error_fn) F(png_set_expand)                     \
  F(png_set_gray_to_rgb) F(png_set_longjmp_fn) F(png_set_packing) F(png_set_read_fn)             \
  F(png_set_sBIT) F(png_set_shift) F(png_set_strip_16) F(png_set_write_fn) F(png_write_end)      \
  F(png_write_info) F(png_write_rows)
#define ZEL_LAZYLIB_JPEG(F)                                                                      \
  F(jpeg_CreateCompress) F(jpeg_CreateDecompress) F(jpeg_calc_output_dimensions)                 \
  F(jpeg_destroy_compress) F(jpeg_destroy_decompress) F(jpeg_finish_compress)                    \
  F(jpeg_finish_decompress) F(jpeg_read_header) F(jpeg_read_scanlines) F(jpeg_resync_to_restart) \
  F(jpeg_set_defaults) F(jpeg_set_quality) F(jpeg_start_compress) F(jpeg_start_decompress)       \
  F(jpeg_write_scanlines)

#define ZEL_LAZYLIB_EXPAT(F)                                                                     \
  F(XML_ErrorString) F(XML_GetCurrentByteIndex) F(XML_GetCurrentLineNumber) F(XML_GetErrorCode) \
  F(XML_Parse) F(XML_ParserCreate) F(XML_ParserFree) F(XML_SetCdataSectionHandler)               \
  F(XML_SetCharacterDataHandler) F(XML_SetCommentHandler) F(XML_SetDefaultHandler)               \
  F(XML_SetDoctypeDeclHandler) F(XML_SetElementHandler) F(XML_SetProcessingInstructionHandler)   \
  F(XML_SetUserData) F(XML_SetXmlDeclHandler)
#define ZEL_LAZYLIB_ZLIB(F)                                                                      \
  F(crc32) F(deflate) F(deflateBound) F(deflateEnd) F(deflateInit2_) F(deflateParams) F(inflate) \
  F(inflateEnd) F(inflateInit2_)
#define ZEL_LAZYLIB_UTF8PROC(F) \
  F(utf8proc_NFC) F(utf8proc_encode_char) F(utf8proc_iterate) F(utf8proc_map) F(utf8proc_toupper)

// Library, its versioned file name, its functions.
#define ZEL_LAZYLIB_LIBRARIES(L)                       \
  L(kX11, "libX11.so.6", ZEL_LAZYLIB_X11)              \
  L(kXfixes, "libXfixes.so.3", ZEL_LAZYLIB_XFIXES)     \
  L(kFontconfig, "libfontconfig.so.1", ZEL_LAZYLIB_FONTCONFIG) \
  L(kFreetype, "libfreetype.so.6", ZEL_LAZYLIB_FREETYPE) \
  L(kPng, "libpng16.so.16", ZEL_LAZYLIB_PNG)           \
  L(kJpeg, "libjpeg.so.62", ZEL_LAZYLIB_JPEG)           \
  L(kExpat, "libexpat.so.1", ZEL_LAZYLIB_EXPAT)         \
  L(kZlib, "libz.so.1", ZEL_LAZYLIB_ZLIB)               \
  L(kUtf8proc, "libutf8proc.so.2", ZEL_LAZYLIB_UTF8PROC)

namespace {

enum Library {
#define ZEL_LAZYLIB_ENUM(id, file, list) id,
  ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_ENUM)
#undef ZEL_LAZYLIB_ENUM
  kLibraryCount
};

const char *const kFiles[] = {
#define ZEL_LAZYLIB_FILE(id, file, list) file,
    ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_FILE)
#undef ZEL_LAZYLIB_FILE
};

std::atomic<void *> g_handles[kLibraryCount];

}  // namespace

#if ZEL_LAZYLIB_STUBS
// The stubs, their first targets and their slots. Each stub is one indirect
// jump; each first target passes its slot to the common entry in r11, which
// no call passes an argument in.
#define ZEL_LAZYLIB_ASM(name)                                                                    \
  asm(".pushsection .text\n"                                                                     \
      ".globl " #name "\n.hidden " #name "\n.type " #name ",@function\n" #name ":\n"             \
      "  endbr64\n  jmp *zel_lazylib_slot_" #name "(%rip)\n.size " #name ",.-" #name "\n"        \
      ".type zel_lazylib_first_" #name ",@function\nzel_lazylib_first_" #name ":\n"              \
      "  endbr64\n  leaq zel_lazylib_slot_" #name "(%rip), %r11\n  jmp zel_lazylib_enter\n"     \
      ".size zel_lazylib_first_" #name ",.-zel_lazylib_first_" #name "\n.popsection\n");
#define ZEL_LAZYLIB_DECLARE(name) void zel_lazylib_first_##name();
#define ZEL_LAZYLIB_SLOT(name) \
  __attribute__((visibility("hidden"))) void *zel_lazylib_slot_##name = (void *)&zel_lazylib_first_##name;
#define ZEL_LAZYLIB_EACH(id, file, list) list(ZEL_LAZYLIB_ASM)
#define ZEL_LAZYLIB_DECLARE_EACH(id, file, list) list(ZEL_LAZYLIB_DECLARE)
#define ZEL_LAZYLIB_SLOT_EACH(id, file, list) list(ZEL_LAZYLIB_SLOT)

ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_EACH)

extern "C" {
ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_DECLARE_EACH)
ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_SLOT_EACH)
__attribute__((visibility("hidden"))) void *zel_lazylib_resolve(void **slot);
}
#define ZEL_LAZYLIB_SLOT_OF(name) &zel_lazylib_slot_##name
#else
#define ZEL_LAZYLIB_SLOT_OF(name) nullptr
#endif

namespace {

struct Entry {
  void **slot;
  Library library;
  const char *name;
};

const Entry kEntries[] = {
#define ZEL_LAZYLIB_TABLE(id, file, list) list(ZEL_LAZYLIB_ROW_##id)
#define ZEL_LAZYLIB_ROW(lib, name) {ZEL_LAZYLIB_SLOT_OF(name), lib, #name},
#define ZEL_LAZYLIB_ROW_kX11(name) ZEL_LAZYLIB_ROW(kX11, name)
#define ZEL_LAZYLIB_ROW_kXfixes(name) ZEL_LAZYLIB_ROW(kXfixes, name)
#define ZEL_LAZYLIB_ROW_kFontconfig(name) ZEL_LAZYLIB_ROW(kFontconfig, name)
#define ZEL_LAZYLIB_ROW_kFreetype(name) ZEL_LAZYLIB_ROW(kFreetype, name)
#define ZEL_LAZYLIB_ROW_kPng(name) ZEL_LAZYLIB_ROW(kPng, name)
#define ZEL_LAZYLIB_ROW_kJpeg(name) ZEL_LAZYLIB_ROW(kJpeg, name)
#define ZEL_LAZYLIB_ROW_kExpat(name) ZEL_LAZYLIB_ROW(kExpat, name)
#define ZEL_LAZYLIB_ROW_kZlib(name) ZEL_LAZYLIB_ROW(kZlib, name)
#define ZEL_LAZYLIB_ROW_kUtf8proc(name) ZEL_LAZYLIB_ROW(kUtf8proc, name)
    ZEL_LAZYLIB_LIBRARIES(ZEL_LAZYLIB_TABLE)};

#if ZEL_LAZYLIB_STUBS
// Opens the library as the dynamic loader would have: its names join the
// global scope, as they did when it was linked.
void *openLibrary(Library library) {
  void *handle = g_handles[library].load(std::memory_order_acquire);
  if (handle) return handle;
  handle = dlopen(kFiles[library], RTLD_LAZY | RTLD_GLOBAL);
  if (!handle) return nullptr;
  void *expected = nullptr;
  // Another thread may have opened it first; dlopen counts both.
  if (!g_handles[library].compare_exchange_strong(expected, handle)) dlclose(handle);
  return g_handles[library].load(std::memory_order_acquire);
}

const Entry *entryOf(const void *const *slot) {
  for (const Entry &e : kEntries) {
    if (e.slot == slot) return &e;
  }
  return nullptr;
}

#endif

}  // namespace

#if ZEL_LAZYLIB_STUBS
// The call cannot go on without its function; a library that linking would
// have required and that is not there stops the program as the dynamic
// loader would have at start, saying which.
void *zel_lazylib_resolve(void **slot) {
  const Entry *entry = entryOf(slot);
  if (!entry) std::abort();
  void *fn = nullptr;
  if (void *handle = openLibrary(entry->library)) fn = dlsym(handle, entry->name);
  if (!fn) {
    const char *why = dlerror();
    std::fprintf(stderr, "Zel: cannot load %s from %s: %s\n", entry->name, kFiles[entry->library],
                 why ? why : "not found");
    std::abort();
  }
  __atomic_store_n(slot, fn, __ATOMIC_RELEASE);
  return fn;
}

// Saves the argument registers (rax holds the count of vector arguments of a
// variadic call), resolves the slot in r11 and jumps to its function.
asm(".pushsection .text\n"
    ".type zel_lazylib_enter,@function\n"
    "zel_lazylib_enter:\n"
    "  pushq %rbp\n"
    "  movq %rsp, %rbp\n"
    "  subq $192, %rsp\n"
    "  andq $-16, %rsp\n"
    "  movq %rdi, 0(%rsp)\n"
    "  movq %rsi, 8(%rsp)\n"
    "  movq %rdx, 16(%rsp)\n"
    "  movq %rcx, 24(%rsp)\n"
    "  movq %r8, 32(%rsp)\n"
    "  movq %r9, 40(%rsp)\n"
    "  movq %rax, 48(%rsp)\n"
    "  movdqa %xmm0, 64(%rsp)\n"
    "  movdqa %xmm1, 80(%rsp)\n"
    "  movdqa %xmm2, 96(%rsp)\n"
    "  movdqa %xmm3, 112(%rsp)\n"
    "  movdqa %xmm4, 128(%rsp)\n"
    "  movdqa %xmm5, 144(%rsp)\n"
    "  movdqa %xmm6, 160(%rsp)\n"
    "  movdqa %xmm7, 176(%rsp)\n"
    "  movq %r11, %rdi\n"
    "  call zel_lazylib_resolve\n"
    "  movq %rax, %r11\n"
    "  movq 0(%rsp), %rdi\n"
    "  movq 8(%rsp), %rsi\n"
    "  movq 16(%rsp), %rdx\n"
    "  movq 24(%rsp), %rcx\n"
    "  movq 32(%rsp), %r8\n"
    "  movq 40(%rsp), %r9\n"
    "  movq 48(%rsp), %rax\n"
    "  movdqa 64(%rsp), %xmm0\n"
    "  movdqa 80(%rsp), %xmm1\n"
    "  movdqa 96(%rsp), %xmm2\n"
    "  movdqa 112(%rsp), %xmm3\n"
    "  movdqa 128(%rsp), %xmm4\n"
    "  movdqa 144(%rsp), %xmm5\n"
    "  movdqa 160(%rsp), %xmm6\n"
    "  movdqa 176(%rsp), %xmm7\n"
    "  movq %rbp, %rsp\n"
    "  popq %rbp\n"
    "  jmp *%r11\n"
    ".size zel_lazylib_enter,.-zel_lazylib_enter\n"
    ".popsection\n");
#endif

namespace zel::lazylib {

bool stubbed() { return ZEL_LAZYLIB_STUBS; }

int libraryCount() { return kLibraryCount; }

const char *libraryFile(int library) {
  return library >= 0 && library < kLibraryCount ? kFiles[library] : nullptr;
}

bool isOpen(int library) {
  if (library < 0 || library >= kLibraryCount) return false;
#if ZEL_LAZYLIB_STUBS
  return g_handles[library].load() != nullptr;
#else
  void *handle = dlopen(kFiles[library], RTLD_LAZY | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
#endif
}

int functionCount() { return int(sizeof kEntries / sizeof kEntries[0]); }

const char *functionName(int index) {
  return index >= 0 && index < functionCount() ? kEntries[index].name : nullptr;
}

int functionLibrary(int index) {
  return index >= 0 && index < functionCount() ? int(kEntries[index].library) : -1;
}

}  // namespace zel::lazylib
