// Legacy font numbers: a number table and a lower-cased name table, filled
// once from the built-in rows and then with "Geneva" as 3. A later row
// replaces an earlier one in either table, so a name listed more than once
// maps to the last number that lists it. Linux has no system table of
// legacy font numbers: a number neither table holds is "Arial".

#include <cctype>
#include <string>
#include <unordered_map>

#include "zel/fontinfo.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

namespace {

// The import font scale: patchers of older formats keep their sizes.
constexpr double kImportFontScale = 1.0;

// Both ends belong to the range: {5, 9, ...} gives five numbers the same name.
struct Rows {
  short first, last;
  const char *name;
};

// Number ranges and the name each number of the range carries.
constexpr Rows kRows[] = {
    {0, 1, "Arial"}, {2, 2, "Times New Roman"}, {3, 3, "Arial"}, {4, 4, "Courier New"},
    {5, 9, "Times New Roman"}, {10, 10, "Arial"}, {11, 11, "Wingdings"}, {12, 12, "Baskerville Old Face"},
    {13, 19, "Arial"}, {20, 20, "Times New Roman"}, {21, 21, "Arial"}, {22, 22, "Courier New"},
    {23, 23, "Symbol"}, {24, 24, "Wingdings"}, {25, 127, "Arial"}, {128, 128, "MS Serif"},
    {129, 129, "Baskerville Old Face"}, {130, 130, "MS Serif"}, {131, 133, "MS Sans Serif"},
    {134, 134, "Courier"}, {135, 135, "Modern"}, {136, 136, "Roman"}, {137, 137, "Script"},
    {138, 138, "Terminal"}, {139, 139, "Arial"}, {140, 140, "Times New Roman"}, {141, 141, "Courier New"},
    {12077, 12077, "Arial Black"},
};

// Numbers 142 to 315, one name each, in order.
constexpr const char *kNamed[] = {
    "@Arial Unicode MS", "@MS Mincho", "ADMUI3Lg", "ADMUI3Sm", "Agency FB", "Algerian", "Arial Black",
    "Arial Narrow", "Arial Rounded MT Bold", "Arial Unicode MS", "Baskerville Old Face", "Bauhaus 93", "Bell MT",
    "Berlin Sans FB", "Berlin Sans FB Demi", "Bernard MT Condensed", "Blackadder ITC", "Bodoni MT",
    "Bodoni MT Black", "Bodoni MT Condensed", "Bodoni MT Poster Compressed", "Book Antiqua", "Bookman Old Style",
    "Bookshelf Symbol 7", "Bradley Hand ITC", "Britannic Bold", "Broadway", "Brush Script MT", "Calibri",
    "Californian FB", "Calisto MT", "Cambria", "Cambria Math", "Candara", "Castellar", "Centaur", "Century",
    "Century Gothic", "Century Schoolbook", "Chiller", "Colonna MT", "Comic Sans MS", "Consolas", "Constantia",
    "Cooper Black", "Copperplate Gothic Bold", "Copperplate Gothic Light", "Corbel", "Curlz MT",
    "Edwardian Script ITC", "Elephant", "Engravers MT", "Eras Bold ITC", "Eras Demi ITC", "Eras Light ITC",
    "Eras Medium ITC", "Estrangelo Edessa", "Felix Titling", "Fixedsys", "Footlight MT Light", "Forte",
    "Franklin Gothic Book", "Franklin Gothic Demi", "Franklin Gothic Demi Cond", "Franklin Gothic Heavy",
    "Franklin Gothic Medium", "Franklin Gothic Medium Cond", "Freestyle Script", "French Script MT", "Garamond",
    "Gautami", "Georgia", "Gigi", "Gill Sans MT", "Gill Sans MT Condensed", "Gill Sans MT Ext Condensed Bold",
    "Gill Sans Ultra Bold", "Gill Sans Ultra Bold Condensed", "Gloucester MT Extra Condensed", "Goudy Old Style",
    "Goudy Stout", "Haettenschweiler", "Harlow Solid Italic", "Harrington", "High Tower Text", "Impact",
    "Imprint MT Shadow", "Informal Roman", "Jokerman", "Juice ITC", "Kartika", "Kristen ITC", "Kunstler Script",
    "Latha", "Lucida Bright", "Lucida Calligraphy", "Lucida Console", "Lucida Fax", "Lucida Handwriting",
    "Lucida Sans", "Lucida Sans Typewriter", "Lucida Sans Unicode", "Magneto", "Maiandra GD", "Mangal", "Marlett",
    "Matura MT Script Capitals", "Microsoft Sans Serif", "Mistral", "Modern No. 20", "Monotype Corsiva",
    "MS Mincho", "MS Outlook", "MS Reference Sans Serif", "MS Reference Specialty", "MT Extra", "MV Boli",
    "Myriad Condensed Web", "Myriad Web", "Myriad Web Pro", "Myriad Web Pro Condensed", "Niagara Engraved",
    "Niagara Solid", "OCR A Extended", "Old English Text MT", "Onyx", "Palace Script MT", "Palatino Linotype",
    "Papyrus", "Parchment", "Perpetua", "Perpetua Titling MT", "Playbill", "Poor Richard", "Pristina", "Raavi",
    "Rage Italic", "Ravie", "Rockwell", "Rockwell Condensed", "Rockwell Extra Bold", "Script MT Bold", "Segoe UI",
    "Showcard Gothic", "Shruti", "Small Fonts", "Snap ITC", "Stencil", "Sydnie", "Sylfaen", "System", "Tahoma",
    "Tempus Sans ITC", "Trebuchet MS", "Tunga", "Tw Cen MT", "Tw Cen MT Condensed",
    "Tw Cen MT Condensed Extra Bold", "Verdana", "Viner Hand ITC", "VisualUI", "Vivaldi", "Vladimir Script",
    "Vrinda", "Webdings", "Wide Latin", "Wingdings 2", "Wingdings 3", "WST_Czec", "WST_Engl", "WST_Fren",
    "WST_Germ", "WST_Ital", "WST_Span",
};
// The number of a named row is its index plus this: "Baskerville Old Face" at index 10 becomes
// 152, which also replaces the 129 its name had from kRows.
constexpr short kFirstNamed = 142;
// An added or dropped name would shift the numbers of all rows after it, and this stops the build.
// Two names that trade places still pass, so the order has to be kept by hand.
static_assert(kFirstNamed + sizeof(kNamed) / sizeof(kNamed[0]) == 316, "the named rows end at 315");

// Names are compared by symbol pointer. That works because gensym gives equal text the same
// symbol, so both filling and lookup must go through lowered().
struct Tables {
  bool filled = false;
  std::unordered_map<long, t_symbol *> byNumber;
  std::unordered_map<t_symbol *, short> byName;  // lower-cased name
};

// The tables are built on the first call, so code that runs during program load can use them
// whatever the order of static initialisers.
Tables &tables() {
  static Tables t;
  return t;
}

// tolower is only defined for unsigned char values and EOF, hence the cast for bytes above 127. A
// null name is treated as the empty string.
t_symbol *lowered(const char *name) {
  std::string s(name ? name : "");
  for (char &c : s) c = (char)std::tolower((unsigned char)c);
  return gensym(s.c_str());
}

// Renaming a number does not remove its former name from byName. After 3 turns from "Arial" to
// "Geneva", "arial" still has its own entry, which by then holds 139, the last row that lists it.
void put(Tables &t, long number, t_symbol *name) {
  t.byNumber[number] = name;
  t.byName[lowered(name->s_name)] = (short)number;
}

// The flag makes every later call return at once, so a second fontinfo_init leaves rows added
// through fontinfo_add in place.
void fill(Tables &t) {
  if (t.filled) return;
  t.filled = true;
  for (const Rows &r : kRows) {
    // "Arial Black" is also a named row, 148. Putting 12077 after those rows makes the name answer
    // 12077, while both numbers still give the name.
    if (r.first == 12077) continue;  // after the named rows, as listed
    for (long n = r.first; n <= r.last; ++n) put(t, n, gensym(r.name));
  }
  short n = kFirstNamed;
  for (const char *name : kNamed) put(t, n++, gensym(name));
  put(t, 12077, gensym("Arial Black"));
  // This has to follow the loop over kRows, which puts "Arial" at 3.
  put(t, 3, ps_Geneva);
}

}  // namespace

extern "C" {

void fontinfo_init(void) { fill(tables()); }

// The built-in rows go in first. Were they filled after the added row, they would overwrite it
// wherever the number or the name is the same. The first argument is not used.
void fontinfo_add(void *, long number, t_symbol *name) {
  if (!name) return;
  Tables &t = tables();
  fill(t);
  put(t, number, name);
}

// A lookup does not fill the tables: until fontinfo_init or fontinfo_add has run, each number
// answers "Arial". A row whose name is null or empty gives the same answer, so callers need no
// check for a blank row.
t_symbol *fontinfo_getname(short number) {
  const Tables &t = tables();
  if (t.filled) {
    auto found = t.byNumber.find(number);
    if (found != t.byNumber.end() && found->second && found->second->s_name[0]) return found->second;
  }
  return ps_Arial;
}

// Letter case does not matter: "ARIAL" and "Arial" both find 139 in the built-in rows. The result
// is -1 for a null name, an unlisted name, or tables that are not filled yet. Each lookup interns
// the lowered name as a symbol, even when nothing is found.
short fontinfo_getnumber(const char *name) {
  const Tables &t = tables();
  if (!t.filled || !name) return -1;
  auto found = t.byName.find(lowered(name));
  return found == t.byName.end() ? -1 : found->second;
}

// With the scale at 1.0 the size comes back unchanged, only as a double.
double fontinfo_getsize(short size) { return size * kImportFontScale; }
long fontinfo_getencoding(void) { return 0; }
long fontinfo_prefcheckencoding(void) { return 1; }
long fontinfo_makefile(void) { return 0; }
long fontinfo_makecode(void) { return 0; }

}  // extern "C"
