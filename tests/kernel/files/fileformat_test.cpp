#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/files/path_links_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "kernel/sys/sysmem_testing.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/atom.h"
#include "zel/filekind.h"
#include "zel/symbol.h"

namespace {

using zel::files::format::isJsonPatcher;

class FileFormat : public zel::test::FormatWorld {};

TEST_F(FileFormat, BuiltInSuffixesMapToTheirTypes) {
  struct Row {
    const char *name, *type;
    t_atom_long flags;
    short ambiguous;
  } rows[] = {
      {"a.txt", "TEXT", 0, 0},        {"b.zlo", "iLaX", 0, 0},   {"c.zle64", "zl64", 0, 0},
      {"d.zll_x86_64", "ELFX", 0, 0}, {"e.PAT", "zelb", 0, 1},   {"f.zlb", "zelb", 0, 0},
      {"g.zlf", "zl@c", 0, 0},        {"h.help", "zelb", 1, 1},  {"p.zelpat", "JSON", 0, 0},
      {"q.zelhelp", "JSON", 1, 0},    {"r.tzdv", "tzdv", 0, 0},  {"s.zelsnap", "zl@s", 0, 0},
      {"t.Strings", "TEXT", 0, 0},    {"u.zelmap", "mMap", 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    t_symbol *suffix = nullptr;
    const t_fileformat *f = fileformat_typelist_findtype(r.name, &suffix);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(typeText(f->type), r.type);
    EXPECT_EQ(f->flags, r.flags);
    EXPECT_EQ(f->ambiguous, r.ambiguous);
    EXPECT_EQ(std::string(suffix->s_name), std::strrchr(r.name, '.') == nullptr ? "" : [&] {
      std::string s = std::strrchr(r.name, '.');
      for (char &c : s) c = static_cast<char>(std::tolower(c));
      return s;
    }());
  }
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_type("x.unknown", &t), 0);
  EXPECT_EQ(fileformat_type("noext", &t), 0);
}

TEST_F(FileFormat, QuestionsBeforeTheTableExistAnswerAsMissing) {
  fileformat_shutdown();
  t_symbol *s = gensym("x");
  EXPECT_EQ(fileformat_typelist_findtype("a.txt", &s), nullptr);
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".txt")), 0u);
  EXPECT_EQ(fileformat_suffixcouldmap("a", type("TEXT")), 0);
  EXPECT_EQ(std::string(fileformat_typetofirstsuffix(type("TEXT"), nullptr)->s_name), "");
  touch("docs/a.txt");
  t_fourcc t = 7;
  EXPECT_EQ(fileformat_filetype("a.txt", id("docs"), &t, nullptr, 0, 1), 0);
  EXPECT_EQ(t, 7u);
}

TEST_F(FileFormat, TypeConversionsPadAndTrim) {
  EXPECT_EQ(type("TEXT"), 0x54455854u);
  EXPECT_EQ(type("ab"), type("ab  "));
  EXPECT_EQ(type(""), type("    "));
  EXPECT_EQ(type("JSONLONGER"), type("JSON"));
  EXPECT_STREQ(fileformat_filetypetosym(type("TEXT"), nullptr)->s_name, "TEXT");
  EXPECT_STREQ(fileformat_filetypetosym(type("ab"), nullptr)->s_name, "ab");
  EXPECT_STREQ(fileformat_filetypetosym(type("a b"), nullptr)->s_name, "a b");
  EXPECT_STREQ(fileformat_filetypetosym(type("    "), nullptr)->s_name, " ");
  EXPECT_EQ(typeText(type("ab")), "ab  ");
}

TEST_F(FileFormat, SuffixAndDivide) {
  char suffix[FILEFORMAT_SUFFIX_CHARS], base[MAX_PATH_CHARS];
  EXPECT_EQ(fileformat_suffix("noext", suffix), nullptr);
  EXPECT_STREQ(suffix, "");
  fileformat_divide(".hidden", suffix, base);
  EXPECT_STREQ(suffix, "");
  EXPECT_STREQ(base, ".hidden");
  fileformat_divide("a.b.c", suffix, base);
  EXPECT_STREQ(suffix, ".c");
  EXPECT_STREQ(base, "a.b");
  // Suffixes keep at most 63 characters.
  const std::string longname = "x." + std::string(100, 'q');
  fileformat_suffix(longname.c_str(), suffix);
  EXPECT_EQ(std::strlen(suffix), 63u);
}

TEST_F(FileFormat, DoubleXmlSuffix) {
  char suffix[FILEFORMAT_SUFFIX_CHARS] = ".XML";
  EXPECT_EQ(fileformat_isxml_doublesuffix("page.zelref.XML", suffix), 1);
  EXPECT_STREQ(suffix, ".zelref.XML");
  std::strcpy(suffix, ".xml");
  EXPECT_EQ(fileformat_isxml_doublesuffix("page.xml", suffix), 0);
  EXPECT_STREQ(suffix, ".xml");
  fileformat_add(gensym(".zelref.xml"), gensym("TEXT"), 0, nullptr, nullptr);
  const t_fourcc text = type("TEXT");
  fileformat_typesuffix("a.Zelref.xml", suffix, &text, 1);
  EXPECT_STREQ(suffix, ".zelref.xml");
  fileformat_typesuffix("a.other.xml", suffix, &text, 1);
  EXPECT_STREQ(suffix, ".xml");
  fileformat_typesuffix("a.txt", suffix, nullptr, 0);
  EXPECT_STREQ(suffix, "");
}

TEST_F(FileFormat, ReRegisteringChangesOnlyTheDescription) {
  fileformat_add(gensym(".TXT"), gensym("TEXT"), 5, gensym("Plain"), nullptr);
  t_fileformat *f = fileformat_typelist_findtype("a.txt", nullptr);
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->description->s_name, "Plain");
  EXPECT_EQ(f->flags, 0);
  EXPECT_EQ(f->ambiguous, 0);
  EXPECT_EQ(fileformat_typetosuffix(type("TEXT"), nullptr, nullptr), 4);
  fileformat_add(gensym(".txt"), gensym("ABCD"), 0, nullptr, nullptr);
  EXPECT_EQ(fileformat_typelist_findtype("a.txt", nullptr)->ambiguous, 1);
  EXPECT_EQ(fileformat_suffixtotype(gensym(".TxT")), type("TEXT"));
  EXPECT_STREQ(fileformat_suffixtodesc(gensym(".txt"))->s_name, "Plain");
}

TEST_F(FileFormat, SuffixesOfAType) {
  t_symbol *suffixes[8], *descriptions[8];
  long n = 0;
  EXPECT_EQ(fileformat_typetosuffix_description(type("zelb"), suffixes, descriptions, &n), 3);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(suffixes[0]->s_name, ".pat");
  EXPECT_STREQ(suffixes[1]->s_name, ".zlb");
  EXPECT_STREQ(suffixes[2]->s_name, ".help");
  EXPECT_STREQ(descriptions[0]->s_name, "");
  EXPECT_EQ(fileformat_typetosuffix(type("none"), suffixes, &n), 0);
  EXPECT_STREQ(fileformat_typetofirstsuffix(type("JSON"), nullptr)->s_name, ".zelpat");
  EXPECT_EQ(fileformat_suffixcouldmap("p", type("JSON")), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("p.ZELHELP", type("JSON")), 1);
  EXPECT_EQ(fileformat_suffixcouldmap("p.txt", type("JSON")), 0);
  EXPECT_EQ(fileformat_suffixcouldmap("p", type("none")), 0);
  EXPECT_EQ(fileformat_subok(gensym(".zelpat")), 1);
  EXPECT_EQ(fileformat_subok(gensym(".zelhelp")), 0);
  EXPECT_EQ(fileformat_subok(gensym(".nope")), 0);
  EXPECT_EQ(fileformat_getflags("x.help"), 1);
}

TEST_F(FileFormat, StripSuffixKeepsSuffixesThatBelongToTheName) {
  const t_fourcc json = type("JSON");
  char name[64] = "doc.zelhelp";
  fileformat_stripsuffix(name, &json, 1);
  EXPECT_STREQ(name, "doc.zelhelp");
  fileformat_stripsuffixnosub(name, &json, 1, 1);
  EXPECT_STREQ(name, "doc");
  std::strcpy(name, "song.zelpat");
  fileformat_stripsuffix(name, &json, 1);
  EXPECT_STREQ(name, "song");
  std::strcpy(name, "song.txt");
  fileformat_stripsuffix(name, &json, 1);
  EXPECT_STREQ(name, "song.txt");
  const t_fourcc app = type("APPL");
  std::strcpy(name, "Zel.app");
  fileformat_stripsuffix(name, &app, 1);
  EXPECT_STREQ(name, "Zel");
}

TEST_F(FileFormat, PrintListPostsEveryFormat) {
  zel::test::TestConsole console;
  fileformat_printlist();
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_NE(lines[0].text.find(".txt -> TEXT, flags 0, ambiguous 0"), std::string::npos);
  EXPECT_NE(lines[12].text.find(".help -> zelb, flags 1, ambiguous 1"), std::string::npos);
  EXPECT_NE(lines[19].text.find(".zelmap -> mMap, flags 0, ambiguous 0"), std::string::npos);
}

// ---- Sniffing and deciding types ----

TEST_F(FileFormat, SniffingData) {
  struct Row {
    std::string bytes;
    const char *wanted;  // "" for any
    const char *expect;  // "" for no type
  } rows[] = {
      {"", "", "TEXT"},
      {"", "TEXT", "TEXT"},
      {std::string("\x02", 1), "", "zelb"},
      {"MT", "", "TEXT"},
      {"MT", "Midi", "Midi"},
      {std::string("MThd\0\0\0\x06", 8), "", "Midi"},
      {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "", "WAVE"},
      {std::string("FORM\0\0\0\0AIFF", 12), "", "AIFF"},
      {std::string("\xFF\xD8\xFF\xE1\0\0Exif", 10), "", "JPEG"},
      {std::string("\0\0\0\x20moov", 8), "", "MooV"},
      {"GIF89a", "", "TEXT"},
      {"GIF89a", "GIFf", "GIFf"},
      {"\x01\x05\x07\x09\x0b\x0d\x0f\x11\x13", "", ""},
      // Shorter than a pattern: matches when its bytes agree with the start.
      {std::string("\x01\x02\x03", 3), "", "MooV"},
      {"plain words", "Midi", ""},
      {"caf\xC3\xA9 au lait", "TEXT", "TEXT"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.expect);
    t_fourcc got = 0, wanted = type(r.wanted);
    const short found = fileformat_sniffdata(r.bytes.data(), static_cast<t_ptr_size>(r.bytes.size()), &got,
                                             r.wanted[0] ? &wanted : nullptr, r.wanted[0] ? 1 : 0);
    EXPECT_EQ(found, r.expect[0] ? 1 : 0);
    if (r.expect[0]) {
      EXPECT_EQ(typeText(got), r.expect);
    }
  }
}

TEST_F(FileFormat, SniffingAFileReadsItsFirstBytes) {
  touch("d/one", std::string("\x02", 1));
  touch("d/midi", "MT");
  touch("d/empty", "");
  const short d = id("d");
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_sniff("one", d, &t, nullptr, 0), 1);
  EXPECT_EQ(typeText(t), "zelb");
  const t_fourcc midi = type("Midi");
  EXPECT_EQ(fileformat_sniff("midi", d, &t, &midi, 1), 1);
  EXPECT_EQ(typeText(t), "Midi");
  EXPECT_EQ(fileformat_sniff("empty", d, &t, nullptr, 0), 1);
  EXPECT_EQ(typeText(t), "TEXT");
  t = 0;
  EXPECT_EQ(fileformat_sniff("missing", d, &t, nullptr, 0), 0);
  EXPECT_EQ(t, 0u);
}

TEST_F(FileFormat, AmbiguousSuffixIsSniffedAmongItsTypes) {
  touch("d/text.PAT", "zel v2;\n");
  touch("d/bin.pat", std::string("\x02\0binary", 8));
  touch("d/neither.pat", std::string("\x01\x05", 2));
  const short d = id("d");
  struct Row {
    const char *name;
    short sniff;
    const char *expect;
  } rows[] = {
      {"text.PAT", 0, "zelb"}, {"text.PAT", 1, "TEXT"}, {"bin.pat", 1, "zelb"}, {"neither.pat", 1, "zelb"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(std::string(r.name) + (r.sniff ? " sniffed" : ""));
    t_fourcc t = 0;
    EXPECT_EQ(fileformat_filetype(r.name, d, &t, nullptr, 0, r.sniff), 1);
    EXPECT_EQ(typeText(t), r.expect);
  }
}

TEST_F(FileFormat, DecidingTypes) {
  touch("d/a.zelpat", "not json at all");
  touch("d/noext", "hello");
  touch("d/bin", "\x01\x05\x07\x09\x0b\x0d\x0f\x11\x13");
  touch("d/x.weird", "hello");
  mkdirs("d/folder.zelpat");
  mkdirs("d/Thing.zlo/Contents");
  const short d = id("d");
  struct Row {
    const char *name;
    short sniff, foldertest, result;
    const char *expect;
  } rows[] = {
      {"a.zelpat", 1, 1, 1, "JSON"},     // a registered suffix wins over content
      {"noext", 0, 1, 0, ""},             // no suffix, no sniffing: untyped
      {"noext", 1, 1, 1, "TEXT"},         // no suffix: content decides
      {"bin", 1, 1, 0, ""},               // nothing matches
      {"x.weird", 0, 1, 1, "\0\0\0\0"},   // unregistered, no sniffing: the system's type (none)
      {"x.weird", 1, 1, 1, "TEXT"},
      {"folder.zelpat", 1, 1, 1, "fold"}, // a folder wins over its suffix
      {"folder.zelpat", 1, 0, 1, "JSON"},
      {"Thing.zlo", 1, 1, 1, "iLaX"},     // a package is typed by its extension
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    t_fourcc t = 0x7f7f7f7f;
    EXPECT_EQ(fileformat_filetype_foldertest(r.name, d, &t, nullptr, 0, r.sniff, r.foldertest), r.result);
    if (r.result) {
      EXPECT_EQ(t, r.expect[0] ? type(r.expect) : 0u);
    }
  }
}

TEST_F(FileFormat, PackagesAreTypedByExtension) {
  mkdirs("d/Thing.zlo/Contents");
  mkdirs("d/plain");
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  t_fourcc t = 9;
  EXPECT_EQ(fileformat_ispkg("Thing.zlo", id("d"), suffix, &t), 1);
  EXPECT_STREQ(suffix, ".zlo");
  EXPECT_EQ(t, 0u);
  EXPECT_EQ(fileformat_ispkg("plain", id("d"), suffix, &t), 0);
  t_fsref ref{};
  ASSERT_EQ(path_tofsref(id("d"), "Thing.zlo", &ref), 0);
  t_symbol *ext = nullptr;
  EXPECT_EQ(fileformat_ispackage(&ref, &ext, &t), 1);
  ASSERT_NE(ext, nullptr);
  EXPECT_STREQ(ext->s_name, "zlo");
}

TEST_F(FileFormat, FileInformationCarriesTheFormatType) {
  touch("d/song.zelpat", "{}");
  touch("d/raw", std::string("MThd\0\0\0\x06", 8));
  t_fileinfo info{};
  ASSERT_EQ(path_fileinfo("song.zelpat", id("d"), &info), 0);
  EXPECT_EQ(typeText(info.type), "JSON");
  ASSERT_EQ(path_fileinfo("raw", id("d"), &info), 0);
  EXPECT_EQ(typeText(info.type), "Midi");
}

TEST_F(FileFormat, JsonPatchersAreRecognisedByTheirFirstBytes) {
  const std::string head = "{\n\t\"patcher\" : {\n\t\t\"fileversion\" : 1\n\t}\n}\n";
  touch("d/yes.zelpat", head);
  touch("d/late.zelpat", "{\"x\":\"" + std::string(300, 'a') + "\", \"patcher\":{}}");
  touch("d/plain.zelpat", "just some text");
  touch("d/unquoted.zelpat", "{ patcher: 1 }");
  touch("d/text.txt", head);
  touch("d/help.zelhelp", head);
  const short d = id("d");
  EXPECT_TRUE(isJsonPatcher("yes.zelpat", d));
  EXPECT_TRUE(isJsonPatcher("help.zelhelp", d));
  EXPECT_FALSE(isJsonPatcher("late.zelpat", d));
  EXPECT_FALSE(isJsonPatcher("plain.zelpat", d));
  EXPECT_FALSE(isJsonPatcher("unquoted.zelpat", d));
  EXPECT_FALSE(isJsonPatcher("text.txt", d));
  EXPECT_FALSE(isJsonPatcher("missing.zelpat", d));
}

TEST_F(FileFormat, DefinedSniffers) {
  zel::test::TestConsole console;
  t_atom atoms[5];
  atom_setsym(atoms, gensym("QxZ1"));
  atom_setlong(atoms + 1, 0x51);
  atom_setsym(atoms + 2, gensym("*"));
  atom_setsym(atoms + 3, gensym("Zed"));
  atom_setfloat(atoms + 4, 1.0);
  EXPECT_EQ(fileformat_definesniffer(nullptr, nullptr, 5, atoms), 0);
  const t_fourcc q = type("QxZ1");
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_sniffdata("Q?Z!", 4, &t, &q, 1), 1);
  EXPECT_EQ(t, q);
  EXPECT_EQ(fileformat_sniffdata("Q?Y!", 4, &t, &q, 1), 0);
  // A second sniffer of a type has no effect.
  atom_setsym(atoms, gensym("TEXT"));
  fileformat_definesniffer(nullptr, nullptr, 2, atoms);
  const t_fourcc text = type("TEXT");
  EXPECT_EQ(fileformat_sniffdata("plain", 5, &t, &text, 1), 1);
  // No pattern values: never matches.
  atom_setsym(atoms, gensym("QxZ2"));
  fileformat_definesniffer(nullptr, nullptr, 1, atoms);
  const t_fourcc q2 = type("QxZ2");
  EXPECT_EQ(fileformat_sniffdata("anything", 8, &t, &q2, 1), 0);
  // A first atom that is no symbol does nothing.
  atom_setlong(atoms, 3);
  EXPECT_EQ(fileformat_definesniffer(nullptr, nullptr, 2, atoms), 0);
}

TEST_F(FileFormat, LongDefinedPatternsAreClippedToTheBuffer) {
  std::vector<t_atom> atoms(301);
  atom_setsym(&atoms[0], gensym("QxZ3"));
  for (size_t i = 1; i < atoms.size(); ++i) atom_setlong(&atoms[i], 'a');
  fileformat_definesniffer(nullptr, nullptr, static_cast<long>(atoms.size()), atoms.data());
  const t_fourcc q = type("QxZ3");
  const std::string bytes(400, 'a');
  t_fourcc t = 0;
  EXPECT_EQ(fileformat_sniffdata(bytes.data(), 400, &t, &q, 1), 1);
  touch("d/many", bytes);
  EXPECT_EQ(fileformat_sniff("many", id("d"), &t, &q, 1), 1);
}

TEST_F(FileFormat, TheUserFolderNameLosesTheApplicationSuffixOfTheTable) {
  fileformat_add(gensym(".zelapp"), gensym("APPL"), 0, nullptr, nullptr);
  EXPECT_EQ(zel::files::links::fileformat_stripappsuffix("My App.zelapp"), "My App");
  EXPECT_EQ(zel::files::links::fileformat_stripappsuffix("My App.APP"), "My App");
  EXPECT_EQ(zel::files::links::fileformat_stripappsuffix("Tool.txt"), "Tool.txt");
}

}  // namespace

namespace {

TEST_F(FileFormat, AFailedAllocationRegistersNothing) {
  t_symbol *suffix = gensym(".nomem"), *kind = gensym("nomemkind"), *t = gensym("NOME");
  zel::sysmem::failNextAllocations(1);
  fileformat_add(suffix, t, 0, nullptr, kind);
  zel::sysmem::failNextAllocations(0);
  EXPECT_EQ(fileformat_suffixtotype(suffix), 0u);
  EXPECT_EQ(fileformat_typetosuffix(type("NOME"), nullptr, nullptr), 0);
  long count = 0;
  t_fourcc *types = nullptr;
  char allocated = 0;
  EXPECT_EQ(filekind_getfiletypes(kind, &count, &types, &allocated), -1);
  fileformat_add(suffix, t, 0, nullptr, kind);
  EXPECT_EQ(fileformat_suffixtotype(suffix), type("NOME"));
}

}  // namespace
