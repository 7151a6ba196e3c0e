// libzel's dynamic symbol table against the public headers: every function
// declared under include/zel is marked ZEL_API and exported, nothing else is
// exported, and no C++ name leaks out. The headers come preprocessed as C
// (with line markers, so only their own declarations count); the symbols
// are read from the library's ELF file.
#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Two sets of names are built and compared in both directions. The preprocessed headers pass
// through tokenize() and readDeclarations(), which uses declaredName() to give one of these
// records per function or extern object. The library's bytes pass through dynamicSymbols(), which
// walks its ELF sections. The Exports fixture does both once for the suite, and the last test
// checks the header reader on small sources of its own.
struct Declaration {
  std::string name;
  std::string file;
  bool exported = false;  // carries visibility("default"), i.e. ZEL_API
};

struct Token {
  std::string text;
  std::string file;
};

// The cast matters because the character functions are undefined for negative values, which a
// plain char can hold.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdent(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentToken(const std::string &t) { return !t.empty() && isIdentStart(t[0]); }

// Splits preprocessed C into tokens, keeping those of files whose path
// contains `keep`; line markers ("# 12 \"file\" ...") name the file.
std::vector<Token> tokenize(const std::string &text, const std::string &keep) {
  std::vector<Token> out;
  std::istringstream in(text);
  std::string line, file;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '#') {
      size_t q = line.find('"');
      size_t e = q == std::string::npos ? q : line.find('"', q + 1);
      if (e != std::string::npos) file = line.substr(q + 1, e - q - 1);
      continue;
    }
    // Text before the first marker has an empty file name and so is dropped as well.
    if (file.find(keep) == std::string::npos) continue;
    for (size_t i = 0; i < line.size();) {
      char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (isIdentStart(c)) {
        size_t j = i;
        while (j < line.size() && isIdent(line[j])) ++j;
        out.push_back({line.substr(i, j - i), file});
        i = j;
      } else if (c == '"' || c == '\'') {
        // A backslash skips the character after it, so an escaped quote does not end the literal.
        // The token keeps its quotes, and readDeclarations() relies on that when it looks for
        // "default" with them.
        size_t j = i + 1;
        while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
        out.push_back({line.substr(i, j + 1 - i), file});
        i = j + 1;
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        // Letters and dots belong to the number, so 0x1F or 1.5 stays one token.
        size_t j = i;
        while (j < line.size() && (isIdent(line[j]) || line[j] == '.')) ++j;
        out.push_back({line.substr(i, j - i), file});
        i = j;
      } else {
        // Other characters stand alone: an ellipsis becomes three dots, and two opening
        // parentheses become two tokens, which the depth counting needs.
        out.push_back({std::string(1, c), file});
        ++i;
      }
    }
  }
  return out;
}

// The name a declaration declares, and whether it declares a function:
// `f(...)`, `*f(...)`, `(*f(...))(...)` are functions; `(*f)(...)` and
// names without a parameter list are objects.
bool declaredName(const std::vector<std::string> &t, std::string *name, bool *function) {
  size_t open = std::find(t.begin(), t.end(), "(") - t.begin();
  // With no parenthesis there is no parameter list, so the last identifier is taken: "extern long
  // counter" gives counter.
  if (open == t.size()) {
    for (size_t i = t.size(); i-- > 0;) {
      if (isIdentToken(t[i])) {
        *name = t[i];
        *function = false;
        return true;
      }
    }
    return false;
  }
  // For "void (*getter(long n))(void *x)" the star after the first parenthesis is skipped, getter
  // is the name, and the "(" after it makes it a function. In "void (*hook)(void)" a ")" follows
  // hook, so that is an object.
  size_t i = open + 1;
  while (i < t.size() && t[open + 1] == "*" && (t[i] == "*" || t[i] == "const")) ++i;
  if (i > open + 1 && i < t.size() && isIdentToken(t[i])) {
    *name = t[i];
    *function = i + 1 < t.size() && t[i + 1] == "(";
    return true;
  }
  // In the plain form the name stands right before the first parenthesis, as gensym does in
  // "t_symbol *gensym(const char *s)".
  if (open == 0 || !isIdentToken(t[open - 1])) return false;
  *name = t[open - 1];
  *function = true;
  return true;
}

// Every function and extern object declared at file scope; definitions
// (inline bodies), typedefs, statics and type declarations are skipped.
std::vector<Declaration> readDeclarations(const std::vector<Token> &tokens) {
  std::vector<Declaration> out;
  std::vector<std::string> decl;
  bool exported = false;
  std::string file;
  // Judges the tokens gathered so far and resets the state for the next declaration, whether or
  // not this one was kept.
  auto finish = [&](bool definition) {
    static const std::set<std::string> skip = {"typedef", "static", "inline", "__inline", "__inline__"};
    bool skipped = definition || decl.empty();
    for (const std::string &t : decl) skipped = skipped || skip.count(t) > 0;
    std::string name;
    bool function = false;
    bool external = std::find(decl.begin(), decl.end(), "extern") != decl.end();
    // "struct _y {}" yields the name _y, but it is neither a function nor extern, so the type
    // declaration is dropped here.
    if (!skipped && declaredName(decl, &name, &function) && (function || external))
      out.push_back({name, file, exported});
    decl.clear();
    exported = false;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string &t = tokens[i].text;
    // A declaration belongs to the file of its first token.
    if (decl.empty()) file = tokens[i].file;
    // Attributes are taken out because their parentheses would be mistaken for a parameter list,
    // as with format(printf, 1, 2) after a function.
    if (t == "__attribute__" || t == "__asm__" || t == "__asm" || t == "asm") {
      // Drop the attribute's parenthesised list, noting a default visibility.
      size_t j = i + 1;
      int depth = 0;
      bool visibility = false;
      // The walk ends at the parenthesis that brings the depth back to zero. "default" counts only
      // after visibility has been seen in the same list, so another visibility leaves the
      // declaration unmarked.
      for (; j < tokens.size(); ++j) {
        if (tokens[j].text == "(") ++depth;
        if (tokens[j].text == ")" && --depth == 0) break;
        if (tokens[j].text == "visibility") visibility = true;
        if (visibility && tokens[j].text == "\"default\"") exported = true;
      }
      i = j;
    } else if (t == ";") {
      finish(false);
    } else if (t == "{") {
      // A body after struct, union or enum is part of a declaration that runs on to its semicolon,
      // as in "typedef struct _x {...} t_x;". Any other body is a function's and ends the
      // declaration, since no semicolon has to follow.
      bool aggregate = false;
      for (const std::string &d : decl) aggregate = aggregate || d == "struct" || d == "union" || d == "enum";
      int depth = 1;
      // The whole body is jumped over, so the semicolons of members and statements inside it do
      // not end declarations.
      size_t j = i + 1;
      for (; j < tokens.size() && depth > 0; ++j) {
        if (tokens[j].text == "{") ++depth;
        if (tokens[j].text == "}") --depth;
      }
      // j has passed the closing brace, and the loop's own increment will step over it again.
      i = j - 1;
      if (aggregate) {
        decl.push_back("{}");
      } else {
        finish(true);
      }
    } else {
      decl.push_back(t);
    }
  }
  return out;
}

// A file that cannot be opened gives an empty string. The callers notice: the ELF check rejects
// it, and the fixture requires at least one declaration.
std::string readFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The defined names in an ELF shared object's dynamic symbol table.
std::set<std::string> dynamicSymbols(const std::string &path, std::string *error) {
  std::set<std::string> out;
  std::string data = readFile(path);
  // The size is checked first, so the magic and class bytes and the header copied below lie within
  // the data.
  if (data.size() < sizeof(Elf64_Ehdr) || std::memcmp(data.data(), ELFMAG, SELFMAG) != 0 ||
      data[EI_CLASS] != ELFCLASS64) {
    *error = path + ": not a 64-bit ELF file";
    return out;
  }
  Elf64_Ehdr eh;
  // Structures are copied out of the buffer rather than read in place, since a file offset need
  // not suit their alignment.
  std::memcpy(&eh, data.data(), sizeof eh);
  if (eh.e_shoff + uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > data.size()) {
    *error = path + ": section headers past the end";
    return out;
  }
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  std::memcpy(sections.data(), data.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
  for (const Elf64_Shdr &sh : sections) {
    // For a dynamic symbol section, sh_link is the index of the string table with its names, so it
    // has to be a valid section index.
    if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size()) continue;
    const Elf64_Shdr &strtab = sections[sh.sh_link];
    if (sh.sh_offset + sh.sh_size > data.size() || strtab.sh_offset + strtab.sh_size > data.size()) {
      *error = path + ": dynamic symbols past the end";
      return out;
    }
    // The bound admits whole entries, so a partial one at the end of the section is not read.
    for (uint64_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
      Elf64_Sym sym;
      std::memcpy(&sym, data.data() + sh.sh_offset + off, sizeof sym);
      int bind = ELF64_ST_BIND(sym.st_info);
      // Undefined entries are the library's imports and not its exports. Nameless entries, names
      // starting beyond the string table and local symbols are left out too.
      if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0 || sym.st_name >= strtab.sh_size ||
          (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE))
        continue;
      // The name runs up to its zero byte; the terminator that c_str() guarantees stops the read
      // at the end of the data at the latest.
      out.insert(std::string(data.c_str() + strtab.sh_offset + sym.st_name));
    }
  }
  // An empty result is an error, because a check such as NoCppNameLeaks would otherwise pass
  // without having looked at anything.
  if (out.empty()) *error = path + ": no dynamic symbols";
  return out;
}

// Keeps failure messages short: of 43 names it prints 40 and then "... and 3 more".
std::string joined(const std::vector<std::string> &names) {
  std::string s;
  for (size_t i = 0; i < names.size() && i < 40; ++i) s += "\n  " + names[i];
  if (names.size() > 40) s += "\n  ... and " + std::to_string(names.size() - 40) + " more";
  return s;
}

class Exports : public testing::Test {
 protected:
  // Both inputs are parsed once and shared by the tests, which just read them.
  static void SetUpTestSuite() {
    declarations_ = new std::vector<Declaration>(
        readDeclarations(tokenize(readFile(ZEL_PUBLIC_DECLARATIONS), "/include/zel/")));
    exports_ = new std::set<std::string>(dynamicSymbols(ZEL_LIBZEL, &error_));
  }
  static void TearDownTestSuite() {
    delete declarations_;
    delete exports_;
  }
  void SetUp() override {
    // A read error from the suite's setup is reported here for each test, and a failed assertion
    // in SetUp keeps the test body from running on bad data.
    ASSERT_EQ(error_, "");
    ASSERT_FALSE(declarations_->empty()) << ZEL_PUBLIC_DECLARATIONS << " declares nothing";
  }
  static std::vector<Declaration> *declarations_;
  static std::set<std::string> *exports_;
  static std::string error_;
};
std::vector<Declaration> *Exports::declarations_;
std::set<std::string> *Exports::exports_;
std::string Exports::error_;

TEST_F(Exports, NoCppNameLeaks) {
  // C++ names mangled under the Itanium ABI begin with _Z, so the prefix is enough to find them.
  std::vector<std::string> mangled;
  for (const std::string &s : *exports_)
    if (s.rfind("_Z", 0) == 0) mangled.push_back(s);
  EXPECT_TRUE(mangled.empty()) << mangled.size() << " C++ names exported by libzel:" << joined(mangled);
}

TEST_F(Exports, EveryPublicFunctionIsMarked) {
  std::vector<std::string> unmarked;
  for (const Declaration &d : *declarations_)
    if (!d.exported) unmarked.push_back(d.name + " (" + d.file + ")");
  EXPECT_TRUE(unmarked.empty()) << "declared without ZEL_API:" << joined(unmarked);
}

TEST_F(Exports, EveryDeclaredFunctionIsExported) {
  // Unmarked declarations are passed over, since EveryPublicFunctionIsMarked already reports them.
  std::vector<std::string> missing;
  for (const Declaration &d : *declarations_)
    if (d.exported && !exports_->count(d.name)) missing.push_back(d.name + " (" + d.file + ")");
  EXPECT_TRUE(missing.empty()) << "declared ZEL_API but not exported by libzel:" << joined(missing);
}

TEST_F(Exports, EveryExportIsDeclared) {
  // Unmarked declarations count as declared here, and _Z names are left to NoCppNameLeaks, so one
  // fault is not reported twice.
  std::set<std::string> declared;
  for (const Declaration &d : *declarations_) declared.insert(d.name);
  std::vector<std::string> stray;
  for (const std::string &s : *exports_)
    if (!declared.count(s) && s.rfind("_Z", 0) != 0) stray.push_back(s);
  EXPECT_TRUE(stray.empty()) << "exported by libzel but declared under no include/zel header:" << joined(stray);
}

// The data view functions only the system's own code calls stay inside.
TEST_F(Exports, DataViewInternalsStayHidden) {
  const char *const internal[] = {
      "jdataview_initclass", "jdataview_addcolumn_internal", "jdataview_init_nonotify_begin",
      "jdataview_init_nonotify_end", "jdataview_getheight", "jdataview_getcolumnheaderheight",
      "jdataview_id2column", "jdataview_getselectedrows", "jdataview_has_selection", "jdataview_selectrow",
      "jdataview_setsearchcolumn", "jdataview_setreturnkeycolumn", "jdataview_setoverridefocus",
      "jdataview_setcontext", "jdataview_setrowinset", "jdataview_setheadertextcolor",
      "jdataview_setheadersolidcolor", "jdataview_setdrawheadertopline", "jdataview_setdrawheaderbottomline",
      "jdataview_getcelltextcolor", "jdataview_keynavigate", "jdataview_cellenter",
      "jdataview_updatefontpanelforclient", "jdataview_setcanselectmultiple", "jdataview_setpaintcellseparator",
      "jdataview_setshowcolumnheadercaptions", "jdataview_movecolumn", "jdataview_column2visibleindex",
      "jcolumn_getwidth", "jcolumn_getnumeric", "jcolumn_getsortdirection", "jcolumn_setautosize",
      "jcolumn_setshowinfobutton", "jdataview_insertrow", "jdataview_getallrows"};
  for (const char *name : internal) EXPECT_EQ(exports_->count(name), 0u) << name << " is exported";
  // The opposite check on four public names: absence from the table means something only if names
  // of this family are found when they are exported.
  for (const char *name : {"jdataview_new", "jdataview_getnthsection", "jcolumn_setcheckbox", "jdataview_getsortcolumn"})
    EXPECT_EQ(exports_->count(name), 1u) << name << " is not exported";
}

// The header reader on the forms the public headers use.
TEST(ExportsReader, FindsDeclaredFunctions) {
  struct Case {
    const char *source;
    std::vector<std::string> names;  // "name" exported, "-name" unmarked
  };
  const std::string api = "__attribute__((visibility(\"default\"))) ";
  const std::vector<Case> cases = {
      {"void plain(void);", {"-plain"}},
      {"#API t_symbol *gensym(const char *s);", {"gensym"}},
      {"#API void (*getter(long n))(void *x);", {"getter"}},
      {"#API void vfmt(const char *f, ...) __attribute__((format(printf, 1, 2)));", {"vfmt"}},
      {"extern void (*hook)(void);", {"-hook"}},
      {"#API extern long counter;", {"counter"}},
      {"typedef void *(*method)(void *, ...);", {}},
      {"typedef struct _x { long a; void (*f)(void); } t_x;", {}},
      {"struct _y { long b; };", {}},
      {"enum { A = 1, B = 2 };", {}},
      {"static inline long twice(long v) { return v * 2; }", {}},
      {"#API long after_inline(void); static inline int g(void) { return 0; } #API int h(int);",
       {"after_inline", "h"}},
  };
  for (const Case &c : cases) {
    std::string src = c.source;
    // The replacement does not contain "#API ", so the loop ends. It has to run before tokenizing,
    // which would take a line beginning with # for a marker and drop it.
    for (size_t p; (p = src.find("#API ")) != std::string::npos;) src.replace(p, 5, api);
    // The second marker moves to a path outside include/zel, so printf must not turn up in any
    // case's result.
    std::string text = "# 1 \"/src/include/zel/a.h\"\n" + src + "\n# 1 \"/usr/include/stdio.h\"\nint printf(const char *, ...);\n";
    std::vector<std::string> got;
    for (const Declaration &d : readDeclarations(tokenize(text, "/include/zel/")))
      got.push_back((d.exported ? "" : "-") + d.name);
    EXPECT_EQ(got, c.names) << c.source;
  }
}

}  // namespace
