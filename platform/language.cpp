// The user's languages on Linux: the first entry of LANGUAGE, else the
// language of LC_ALL, LC_MESSAGES or LANG, as the process was started with (the spine hands the
// saved values down before it resets the locale), and English names of
// languages from the ISO-639-1 codes.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/cocoa_utils.h"
#include "zel/sysmem.h"

namespace {

// Turns saved locale strings into a language code and an English language name. One mutex-guarded
// record holds the four strings: cocoa_utils_setlanguagesettings overwrites them, and
// cocoa_utils_getpreferredlanguage takes the first that yields a code. Until the setter has run
// all four are empty, so the answer is "en" and "English". Names come from a constant sorted table
// that needs no lock, and text handed out is a fresh sysmem block, independent of the record.
struct Saved {
  std::mutex lock;
  std::string language, lcAll, lcMessages, lang;
  bool set = false;
};
// Built on the first call, which C++ makes thread-safe. It takes no lock itself: callers hold
// saved().lock while they touch the strings.
Saved &saved() {
  static Saved s;
  return s;
}

// The extra byte carries the terminator, so an empty string still gets a one-byte block. Returns
// null when the allocation fails.
char *newText(const std::string &s) {
  auto *out = static_cast<char *>(sysmem_newptrclear((t_ptr_size)s.size() + 1));
  if (out) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

// "de" of "de_DE.UTF-8@euro"; empty for the C locale.
std::string codeOf(std::string text) {
  // Without a separator find_first_of gives npos and substr keeps the whole text. "C.UTF-8" is cut
  // to "C" first, so the test below catches it too.
  text = text.substr(0, text.find_first_of("_.@"));
  if (text == "C" || text == "POSIX") return "";
  return text;
}

// Both pointers refer to string literals, so a name returned by nameFor stays valid for the life
// of the program.
struct LanguageName {
  const char *code, *name;
};
// Sorted by code.
constexpr LanguageName kNames[] = {
    {"aa", "Afar"}, {"ab", "Abkhazian"}, {"af", "Afrikaans"}, {"ak", "Akan"}, {"am", "Amharic"},
    {"an", "Aragonese"}, {"ar", "Arabic"}, {"as", "Assamese"}, {"av", "Avaric"}, {"ay", "Aymara"},
    {"az", "Azerbaijani"}, {"ba", "Bashkir"}, {"be", "Belarusian"}, {"bg", "Bulgarian"}, {"bi", "Bislama"},
    {"bm", "Bambara"}, {"bn", "Bangla"}, {"bo", "Tibetan"}, {"br", "Breton"}, {"bs", "Bosnian"},
    {"ca", "Catalan"}, {"ce", "Chechen"}, {"ch", "Chamorro"}, {"co", "Corsican"}, {"cr", "Cree"},
    {"cs", "Czech"}, {"cu", "Church Slavic"}, {"cv", "Chuvash"}, {"cy", "Welsh"}, {"da", "Danish"},
    {"de", "German"}, {"dv", "Divehi"}, {"dz", "Dzongkha"}, {"ee", "Ewe"}, {"el", "Greek"},
    {"en", "English"}, {"eo", "Esperanto"}, {"es", "Spanish"}, {"et", "Estonian"}, {"eu", "Basque"},
    {"fa", "Persian"}, {"ff", "Fula"}, {"fi", "Finnish"}, {"fj", "Fijian"}, {"fo", "Faroese"},
    {"fr", "French"}, {"fy", "Western Frisian"}, {"ga", "Irish"}, {"gd", "Scottish Gaelic"},
    {"gl", "Galician"}, {"gn", "Guarani"}, {"gu", "Gujarati"}, {"gv", "Manx"}, {"ha", "Hausa"},
    {"he", "Hebrew"}, {"hi", "Hindi"}, {"ho", "Hiri Motu"}, {"hr", "Croatian"}, {"ht", "Haitian Creole"},
    {"hu", "Hungarian"}, {"hy", "Armenian"}, {"hz", "Herero"}, {"ia", "Interlingua"}, {"id", "Indonesian"},
    {"ie", "Interlingue"}, {"ig", "Igbo"}, {"ii", "Sichuan Yi"}, {"ik", "Inupiaq"}, {"io", "Ido"},
    {"is", "Icelandic"}, {"it", "Italian"}, {"iu", "Inuktitut"}, {"ja", "Japanese"}, {"jv", "Javanese"},
    {"ka", "Georgian"}, {"kg", "Kongo"}, {"ki", "Kikuyu"}, {"kj", "Kuanyama"}, {"kk", "Kazakh"},
    {"kl", "Kalaallisut"}, {"km", "Khmer"}, {"kn", "Kannada"}, {"ko", "Korean"}, {"kr", "Kanuri"},
    {"ks", "Kashmiri"}, {"ku", "Kurdish"}, {"kv", "Komi"}, {"kw", "Cornish"}, {"ky", "Kyrgyz"},
    {"la", "Latin"}, {"lb", "Luxembourgish"}, {"lg", "Ganda"}, {"li", "Limburgish"}, {"ln", "Lingala"},
    {"lo", "Lao"}, {"lt", "Lithuanian"}, {"lu", "Luba-Katanga"}, {"lv", "Latvian"}, {"mg", "Malagasy"},
    {"mh", "Marshallese"}, {"mi", "Maori"}, {"mk", "Macedonian"}, {"ml", "Malayalam"}, {"mn", "Mongolian"},
    {"mr", "Marathi"}, {"ms", "Malay"}, {"mt", "Maltese"}, {"my", "Burmese"}, {"na", "Nauru"},
    {"nb", "Norwegian Bokmal"}, {"nd", "North Ndebele"}, {"ne", "Nepali"}, {"ng", "Ndonga"}, {"nl", "Dutch"},
    {"nn", "Norwegian Nynorsk"}, {"no", "Norwegian"}, {"nr", "South Ndebele"}, {"nv", "Navajo"},
    {"ny", "Nyanja"}, {"oc", "Occitan"}, {"oj", "Ojibwa"}, {"om", "Oromo"}, {"or", "Odia"},
    {"os", "Ossetic"}, {"pa", "Punjabi"}, {"pi", "Pali"}, {"pl", "Polish"}, {"ps", "Pashto"},
    {"pt", "Portuguese"}, {"qu", "Quechua"}, {"rm", "Romansh"}, {"rn", "Rundi"}, {"ro", "Romanian"},
    {"ru", "Russian"}, {"rw", "Kinyarwanda"}, {"sa", "Sanskrit"}, {"sc", "Sardinian"}, {"sd", "Sindhi"},
    {"se", "Northern Sami"}, {"sg", "Sango"}, {"si", "Sinhala"}, {"sk", "Slovak"}, {"sl", "Slovenian"},
    {"sm", "Samoan"}, {"sn", "Shona"}, {"so", "Somali"}, {"sq", "Albanian"}, {"sr", "Serbian"},
    {"ss", "Swati"}, {"st", "Southern Sotho"}, {"su", "Sundanese"}, {"sv", "Swedish"}, {"sw", "Swahili"},
    {"ta", "Tamil"}, {"te", "Telugu"}, {"tg", "Tajik"}, {"th", "Thai"}, {"ti", "Tigrinya"},
    {"tk", "Turkmen"}, {"tl", "Tagalog"}, {"tn", "Tswana"}, {"to", "Tongan"}, {"tr", "Turkish"},
    {"ts", "Tsonga"}, {"tt", "Tatar"}, {"tw", "Twi"}, {"ty", "Tahitian"}, {"ug", "Uyghur"},
    {"uk", "Ukrainian"}, {"ur", "Urdu"}, {"uz", "Uzbek"}, {"ve", "Venda"}, {"vi", "Vietnamese"},
    {"vo", "Volapuk"}, {"wa", "Walloon"}, {"wo", "Wolof"}, {"xh", "Xhosa"}, {"yi", "Yiddish"},
    {"yo", "Yoruba"}, {"za", "Zhuang"}, {"zh", "Chinese"}, {"zu", "Zulu"}};

// Binary search, so a row added out of order can make lookups miss. The match is exact and
// case-sensitive: "fil" lands on the "fj" row, differs from it and gives null.
const char *nameFor(const std::string &code) {
  const auto *end = std::end(kNames);
  const auto *it = std::lower_bound(std::begin(kNames), end, code,
                                    [](const LanguageName &row, const std::string &c) { return c > row.code; });
  // The end test comes first because a code beyond "zu" leaves nothing to dereference.
  return it != end && code == it->code ? it->name : nullptr;
}

}  // namespace

extern "C" {

void cocoa_utils_setlanguagesettings(const char *language, const char *lcAll, const char *lcMessages,
                                     const char *lang) {
  // Held across all the assignments, so a reader never sees a mix of old and new settings.
  std::lock_guard<std::mutex> hold(saved().lock);
  // A null argument is stored as empty, since a std::string must not be assigned a null pointer;
  // the reader then passes over it.
  saved().language = language ? language : "";
  saved().lcAll = lcAll ? lcAll : "";
  saved().lcMessages = lcMessages ? lcMessages : "";
  saved().lang = lang ? lang : "";
  saved().set = true;
}

void cocoa_utils_getpreferredlanguage(char **code, char **name) {
  std::string text;
  {
    // The lock covers only the extraction into text; lookup and allocation run after it is
    // released.
    std::lock_guard<std::mutex> hold(saved().lock);
    // Only the entry before the first colon counts: "de_AT:fr" gives "de", while "C:fr" gives
    // empty and moves on to lcAll, not to "fr".
    text = codeOf(saved().language.substr(0, saved().language.find(':')));
    if (text.empty()) text = codeOf(saved().lcAll);
    if (text.empty()) text = codeOf(saved().lcMessages);
    if (text.empty()) text = codeOf(saved().lang);
  }
  if (text.empty()) text = "en";
  const char *english = nameFor(text);
  // Either output pointer may be null when the caller wants just the other value.
  if (code) *code = newText(text);
  // A code missing from the table serves as its own name, unlike in
  // cocoa_utils_getnameforlanguagecode, which answers null.
  if (name) *name = newText(english ? english : text);
}

void cocoa_utils_getnameforlanguagecode(const char *code, char **name) {
  if (!name) return;
  // The null check must precede the call, because nameFor's parameter would build a std::string
  // from the pointer. The code is looked up as given, so "de_DE" finds no name.
  const char *english = code ? nameFor(code) : nullptr;
  *name = english ? newText(english) : nullptr;
}

}  // extern "C"
