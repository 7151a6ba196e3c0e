// The patcher's drop actions: what each one makes from the dragged items.
// Names from a drag go into box texts only through quoteWord, so that a
// file name always stays one word (no extra arguments, placeholders or
// messages from its quotes, dollars, commas or semicolons); where a box
// attribute takes the name itself it is set as a string, unparsed. File
// paths are handed on as paths; nothing here runs a command.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "patcheredit/jpatcher_drag.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "patcheredit/patcheredit_links_internal.h"
#include "zel/host/patcher_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/prototype.h"
#include "zel/snippet.h"
#include "zel/sndfile.h"

namespace zel::patcheredit::drag {
namespace {

// The index travels through the method call as a pointer-sized argument; this turns it back into a
// number.
long indexOf(void *index) { return (long)(t_atom_long)index; }

// Decides between the two wordings of an ItemBox row.
bool boxSpace(t_object *patcher) { return jpatcher_is_box_namespace(patcher) != 0; }

// An object box "<words> <quoted item>"; the first word is the class.
t_object *newobjWith(_jdrag *drag, t_object *view, const std::string &words, const std::string &args,
                     long index) {
  // Splits at the first blank: "rvx.gl.slab @file" with the item a.x gives the class "rvx.gl.slab"
  // and the text "@file a.x". Words without a blank, such as "js", leave just the item as text.
  const size_t blank = words.find(' ');
  const std::string cls = words.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : words.substr(blank + 1) + " ";
  return jdrag_createnewobj(drag, view, cls.c_str(), (rest + args).c_str(), index);
}

// Makes nothing when the quoted name is too long; quotedItem has already posted the error by then.
t_object *newobjItem(_jdrag *drag, t_object *view, const char *words, long index) {
  std::string item;
  if (!quotedItem(drag, index, item)) return nullptr;
  return newobjWith(drag, view, words, item, index);
}

// A box from attribute text with one attribute set to a string.
t_object *boxWith(_jdrag *drag, t_object *view, const char *attributes, const char *key, const std::string &value,
                  long index) {
  // The attribute text is passed as an argument to "%s", so a percent sign in it would not be read
  // as a format.
  t_dictionary *d = dictionary_sprintf("%s", attributes);
  if (!d) return nullptr;
  // The value goes in after the text has been parsed, which is why it needs no quoting: blanks or
  // an "@" in a file name cannot start another attribute.
  if (key) dictionary_appendstring(d, gensym(key), value.c_str());
  t_object *made = jdrag_createobject(drag, view, d, index);
  // The dictionary belongs to this function and is freed whether or not a box was made.
  freeobject(reinterpret_cast<t_object *>(d));
  return made;
}

// For attributes that take the name itself, so the raw text is measured and not the quoted one. A
// name that is too long gives null without a message.
t_object *boxItem(_jdrag *drag, t_object *view, const char *attributes, const char *key, long index) {
  const std::string item = itemText(drag, index);
  if (item.size() >= kItemBytes) return nullptr;
  return boxWith(drag, view, attributes, key, item, index);
}

// ---- attribute editors of the inspector

t_symbol *askName(t_object *item, const char *message) {
  // Stays null when the item is missing or does not know the message, and callers take null to
  // mean that there is no name.
  t_symbol *name = nullptr;
  if (item && zgetfn(item, gensym(message))) object_method(item, gensym(message), &name);
  return name;
}

bool forTheBox(t_object *item) { return item && zgetfn(item, ps_sendboxattr) && object_method(item, ps_sendboxattr); }

// A message box: "sendbox" first when the attribute belongs to the box.
t_object *attributeMessage(_jdrag *drag, t_object *view, long index, t_symbol *name, long count, t_atom *atoms) {
  // The item is looked up again for forTheBox; the name and the atoms come from the caller. A null
  // name makes nothing.
  t_object *item = jdrag_getobject(drag, index);
  if (!name) return nullptr;
  if (!forTheBox(item)) return jdrag_createmessage(drag, view, name, count, atoms, index);
  // One atom more than the values, because the attribute name moves into the arguments. With the
  // name n and the values 1 2 the message is ps_sendbox with n 1 2; otherwise it is n with 1 2.
  std::vector<t_atom> all((size_t)count + 1);
  atom_setsym(&all[0], name);
  for (long i = 0; i < count; ++i) all[(size_t)i + 1] = atoms[i];
  return jdrag_createmessage(drag, view, ps_sendbox, (long)all.size(), all.data(), index);
}

constexpr long kFormatAtoms = 16;

void *attrDollarargs(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_object *item = jdrag_getobject(drag, indexOf(index));
  t_atom format[kFormatAtoms];
  long count = kFormatAtoms;
  // Starts at the local array, which the editor may fill in place. It may also set the pointer to
  // another block, and the later comparison with format tells the two cases apart.
  t_atom *atoms = format;
  if (item && zgetfn(item, ps_getformat))
    object_method(item, ps_getformat, &count, &atoms);
  else
    count = 0;
  // The editor may answer in a block of its own: at most 16 atoms kept.
  std::vector<t_atom> kept(atoms, atoms + std::max(0L, std::min(count, kFormatAtoms)));
  // Only a block that is not the local array may be freed.
  if (atoms != format) sysmem_freeptr(atoms);
  return attributeMessage(drag, view, indexOf(index), askName(item, "getmsgname"), (long)kept.size(), kept.data());
}

void *attrNoargs(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_object *item = jdrag_getobject(drag, indexOf(index));
  // A count of 0 means the null atom pointer is not read, not even when the "sendbox" form is
  // built.
  return attributeMessage(drag, view, indexOf(index), askName(item, "getmsgname"), 0, nullptr);
}

void *attrValues(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_object *item = jdrag_getobject(drag, indexOf(index));
  long count = 0;
  t_atom *values = nullptr;
  if (item && zgetfn(item, ps_getcurrentvalue)) object_method(item, ps_getcurrentvalue, &count, &values);
  t_object *made = nullptr;
  // Uses the "getname" name, where the two actions above ask for "getmsgname". Without any values
  // no box is made.
  if (count > 0 && values) made = attributeMessage(drag, view, indexOf(index), askName(item, "getname"), count, values);
  // Freed after the message has been made, since attributeMessage reads the atoms from this block.
  sysmem_freeptr(values);
  return made;
}

void *attrAttrui(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_object *item = jdrag_getobject(drag, indexOf(index));
  t_symbol *name = askName(item, "getname");
  // The box is made first with the bare text "attrui"; the attribute to show is then set on the
  // finished box.
  t_object *made = boxWith(drag, view, "@zelclass newobj", "text", "attrui", indexOf(index));
  t_object *controller = jpatcher_get_controller(patcher);
  if (made && name && controller) {
    t_atom box, value;
    atom_setobj(&box, made);
    atom_setsym(&value, name);
    // Set through the controller on a list of one box. If the name or the controller is missing,
    // the box stays without an attribute and is still answered.
    jpatchercontroller_setattr(controller, 1, &box, ps_attr, 0, 1, &value);
  }
  return made;
}

void *quoxAttrset(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  // The item goes in as one quoted word after the class name "set".
  return newobjItem(drag, view, "set", indexOf(index));
}

// ---- messages

void *message(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  const long i = indexOf(index);
  const std::string name = itemText(drag, i);
  if (name.empty() || name.size() >= kItemBytes) return nullptr;
  // These names stand for kinds of data, so they get a box for that kind instead of a message box
  // with the word in it.
  if (name == "int") return boxWith(drag, view, "@zelclass number", nullptr, "", i);
  if (name == "float") return boxWith(drag, view, "@zelclass flonum", nullptr, "", i);
  if (name == "bang") return boxWith(drag, view, "@zelclass button", nullptr, "", i);
  // The placeholders are meant to work as such, so this text must not go through quoteWord, which
  // would put it in quotes because of the dollars.
  if (name == "list" || name == "anything") return boxWith(drag, view, "@zelclass message", "text", "$1 $2", i);
  // Any other name stays a single word, so "a b" becomes one quoted symbol and not a message with
  // an argument.
  return boxWith(drag, view, "@zelclass message", "text", quoteWord(name), i);
}

// ---- objects and prototypes

void *objectNew(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  const long i = indexOf(index);
  // The whole text is kept, arguments included; only its first word is used to find the class.
  const std::string text = itemText(drag, i);
  const std::string word = text.substr(0, text.find(' '));
  if (text.empty() || word.size() > 256 || text.size() >= kItemBytes) return nullptr;
  t_symbol *space = zel::patcher::classNamespaceOf(patcher);
  // The same fallback as in the accept test: an empty name space is looked up as ps_box.
  if (!space || !space->s_name[0]) space = ps_box;
  t_class *c = class_findbyname(space, gensym(word.c_str()));
  // A class of boxes of their own, as the object box tells them apart.
  if (c && c != class_findbyname(ps_box, ps_newobj) && (class_is_ui(c) || zel::patcher::boxClassFlags(c) != 0)) {
    t_object *made = boxWith(drag, view, "@zelclass newobj", "text", text, i);
    // These three hold text that the user types, so editing starts at once in the new box.
    if (made && (word == "newobj" || word == "message" || word == "comment"))
      links::view_begineditbox(view, made);
    return made;
  }
  // An ordinary object starts as an empty box, and the view then inserts the text. With no view,
  // or one without that method, the empty box is answered.
  t_object *made = boxWith(drag, view, "@zelclass newobj", nullptr, "", i);
  if (made && view && zgetfn(view, ps_insertboxtext)) object_method(view, ps_insertboxtext, made, text.c_str());
  return made;
}

// The first box of a prototype's "boxes", its place moved to the drop.
t_object *prototypeBox(_jdrag *drag, t_object *view, long index, t_dictionary *proto, t_symbol *name) {
  long count = 0;
  t_atom *boxes = nullptr;
  // Without at least one entry there is nothing to make; entries after the first are ignored.
  if (dictionary_getatoms(proto, ps_boxes, &count, &boxes) != KERR_NONE || count < 1) return nullptr;
  t_object *entry = static_cast<t_object *>(atom_getobj(boxes));
  // The entry must be a dictionary before it is cast to one and searched for its inner ps_box
  // dictionary.
  if (!entry || object_classname(entry) != ps_dictionary) return nullptr;
  t_object *box = nullptr;
  if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), ps_box, &box) != KERR_NONE || !box)
    return nullptr;
  auto *d = reinterpret_cast<t_dictionary *>(box);
  // Removed before it is added again, so the name given here replaces one stored in the prototype.
  dictionary_deleteentry(d, ps_prototypename);
  dictionary_appendsym(d, ps_prototypename, name);
  long n = 0;
  t_atom *rect = nullptr;
  // The position is changed only if the rectangle has its four values. Otherwise the box is made
  // with whatever the prototype holds.
  if (dictionary_getatoms(d, ps_patching_rect, &n, &rect) == KERR_NONE && n == 4) {
    double x = 0, y = 0;
    jdrag_getlocation(drag, index, &x, &y);
    // Written straight into the dictionary's own atoms, leaving width and height alone. Several
    // items are spread out by 25: with the drop at 100, 50, item 2 lands at 150, 100.
    atom_setfloat(rect, x + 25.0 * (double)index);
    atom_setfloat(rect + 1, y + 25.0 * (double)index);
  }
  return jdrag_createobject(drag, view, d, index);
}

void *prototype(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_symbol *name = jdrag_getitemsymbol(drag, indexOf(index));
  t_dictionary *proto = nullptr;
  // Fails quietly for an item without a name and for a prototype that cannot be loaded.
  if (!name || !name->s_name[0] || prototype_getdictionary(nullptr, name, &proto) != 0 || !proto) return nullptr;
  t_object *made = prototypeBox(drag, view, indexOf(index), proto, name);
  // The box dictionary used by prototypeBox lies inside this one, so it is freed only after the
  // box has been made.
  freeobject(reinterpret_cast<t_object *>(proto));
  return made;
}

// ---- patcher files

void *patcherAbstraction(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  std::string item;
  if (!quotedItem(drag, indexOf(index), item)) return nullptr;
  // The quoted file name is the whole text of the object box, so it stands in the place of the
  // class name.
  return boxWith(drag, view, "@zelclass newobj", "text", item, indexOf(index));
}

void *patcherSubpatcher(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  t_object *made = newobjItem(drag, view, "p", indexOf(index));
  // The "p" box is made first with the file's name as its argument, and the file is then pasted
  // into the patcher it holds. The path is passed unquoted because it is not box text.
  if (made) jpatchercontroller_pastefileintoobject(nullptr, jbox_get_object(made), itemText(drag, indexOf(index)).c_str());
  return made;
}

void insertFile(t_object *patcher, _jdrag *drag, long index, t_object *view) {
  const std::string path = itemText(drag, index);
  if (path.empty()) return;
  // Snippets go to the patcher's own ps_snippet_drop method. The function ends here even if that
  // method is missing, so a snippet is not pasted as a plain patcher file.
  if (jdrag_matchdragrole(drag, ps_snippetfile, 0)) {
    if (zgetfn(patcher, ps_snippet_drop))
      object_method(patcher, ps_snippet_drop, drag, reinterpret_cast<void *>((t_atom_long)index), view, path.c_str());
    return;
  }
  t_object *controller = jpatcher_get_controller(patcher);
  if (!controller) return;
  double x = 0, y = 0;
  jdrag_getlocation(drag, index, &x, &y);
  // The controller gets the view for the paste and loses it right after, so it keeps no pointer to
  // a view that may be closed later.
  jpatchercontroller_setpatcherview(controller, view);
  // Each further file is moved by 15: with the drop at 100, 50, item 2 is pasted at 130, 80.
  jpatchercontroller_pastefileat(controller, path.c_str(), x + 15.0 * (double)index, y + 15.0 * (double)index);
  jpatchercontroller_setpatcherview(controller, nullptr);
}

// Answers null because a paste can add many boxes and there is no single one to hand back. The
// snippet action uses this function too.
void *patcherInsert(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  insertFile(patcher, drag, indexOf(index), view);
  return nullptr;
}

void *patcherOpen(t_object *, _jdrag *drag, void *index, t_object *, t_symbol *) {
  // The application object is found through the symbol it is bound to; if nothing is bound,
  // nothing is opened.
  t_object *app = ps_zel->s_thing;
  const std::string path = itemText(drag, indexOf(index));
  if (!app || path.empty()) return nullptr;
  t_atom a[2];
  // The message takes two symbols, a newly made unique one and then the path.
  atom_setsym(a, symbol_unique());
  atom_setsym(a + 1, gensym(path.c_str()));
  object_method_typed(app, ps_openfile, 2, a, nullptr);
  return nullptr;
}

void *clippingPatcher(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  const std::string path = itemText(drag, indexOf(index));
  // A clipping that contains a bpatcher becomes one bpatcher box that refers to the file by name.
  // Other clippings have their contents pasted into the patcher.
  if (jpatcher_file_contains_bpatcher(path.c_str()))
    return boxItem(drag, view, "@zelclass bpatcher @extract 1", "name", indexOf(index));
  insertFile(patcher, drag, indexOf(index), view);
  return nullptr;
}

void *patcherDictionary(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  const std::string name = itemText(drag, indexOf(index));
  // The lookup takes a reference, so the dictionary stays alive during the paste. From here on the
  // function must reach the release at its end.
  t_object *dict = dictobj_findregistered_retain(gensym(name.c_str()));
  if (!dict) {
    object_bug(nullptr, "no dict for %s", name.c_str());
    return nullptr;
  }
  double x = 0, y = 0;
  jdrag_getlocation(drag, indexOf(index), &x, &y);
  if (t_object *controller = jpatcher_get_controller(patcher)) {
    // The paste restores the offset point and the offset flag itself.
    jpatchercontroller_setpatcherview(controller, view);
    jpatchercontroller_pastedictobjat(controller, reinterpret_cast<t_dictionary *>(dict), x, y);
    jpatchercontroller_setpatcherview(controller, nullptr);
  }
  // Releases the reference even when there was no controller and nothing was pasted.
  dictobj_release(dict);
  return nullptr;
}

// ---- files

void *fileMessage(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *extra) {
  const std::string path = itemText(drag, indexOf(index));
  // The extra word is the message name taken from the table row, such as "read" or "open"; without
  // it there is no message to make.
  if (!extra || path.empty() || path.size() >= kItemBytes) return nullptr;
  t_atom a;
  // The path is one symbol atom and is not parsed as text, so it is not quoted here.
  atom_setsym(&a, gensym(path.c_str()));
  return jdrag_createmessage(drag, view, extra, 1, &a, indexOf(index));
}

// The playlists' source list: each item's name conformed when it is a
// path, as one word, followed by a blank. A name over its share is left out.
std::string sourceList(_jdrag *drag, const char *prefix) {
  std::string text = std::string(prefix) + " ";
  for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i) {
    std::string name = itemText(drag, i);
    // The quoted length is what counts against the share. One long name is skipped with an error
    // and the rest of the list is still built.
    if (quoteWord(name).size() >= kItemBytes) {
      object_error(nullptr, "drop: a file name of %ld bytes is too long", (long)name.size());
      continue;
    }
    // A name without a slash or backslash is a plain file or dictionary name and is kept as it is.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
      char conformed[kItemBytes] = "";
      // If the conversion fails or gives nothing, the original name stays in use.
      if (path_nameconform(name.c_str(), conformed, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) == 0 && conformed[0])
        name = conformed;
    }
    // Quoted after the conversion, since that may change the text. With the prefix "@sources", the
    // items a.wav and b c.wav give: @sources a.wav "b c.wav" and a closing blank.
    text += quoteWord(name) + " ";
  }
  return text;
}

t_object *playlist(_jdrag *drag, t_object *view, long index, const char *cls, const char *prefix) {
  // The action is iterated, so it runs for each item. Item 0 makes one playlist with the full
  // list, and the other calls must do nothing or there would be a playlist per file.
  if (index != 0) return nullptr;
  return jdrag_createnewobj(drag, view, cls, sourceList(drag, prefix).c_str(), 0);
}

void *audioSound(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  return playlist(drag, view, indexOf(index), "playlist~", "@autochan 1 @sources");
}
void *moviePlaylist(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  return playlist(drag, view, indexOf(index), "rvx.playlist", "@sources");
}
void *dictPlaylist(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  return playlist(drag, view, indexOf(index), "playlist", "@sources");
}

void *audioSfplay(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  std::string item;
  if (!quotedItem(drag, indexOf(index), item)) return nullptr;
  // The file is named in the box text as an attribute, in quoted form.
  t_object *made = jdrag_createnewobj(drag, view, "sfplay~", ("2 @audiofile " + item).c_str(), indexOf(index));
  t_object *held = made ? jbox_get_object(made) : nullptr;
  // The object inside the box is also told to open the file, if it has such a method. Here the
  // path is a symbol and goes in unquoted.
  if (held && zgetfn(held, ps_open)) {
    t_atom a;
    atom_setsym(&a, gensym(itemText(drag, indexOf(index)).c_str()));
    object_method_typed(held, ps_open, 1, &a, nullptr);
  }
  return made;
}

// The channel count of the sound file as text, "" when it cannot be read.
std::string channelCount(const std::string &file) {
  // This limit also covers the strcpy below: the name and its terminator must fit the fixed
  // buffer.
  if (file.empty() || file.size() >= MAX_PATH_CHARS) return "";
  char name[MAX_PATH_CHARS] = "";
  short folder = 0;
  // A text with a slash is split into folder and file name. A bare name is searched for instead,
  // and that search fills in the folder.
  if (file.find('/') != std::string::npos) {
    if (path_frompathname(file.c_str(), &folder, name) != 0) return "";
  } else {
    std::strcpy(name, file.c_str());
    t_fourcc type = 0;
    if (locatefile_extended(name, &folder, &type, nullptr, 0) != 0) return "";
  }
  t_sndfileinfo info;
  std::memset(&info, 0, sizeof info);
  // A count of zero or less is treated like a file that cannot be read.
  if (sndfile_info(name, folder, 0, &info) != 0 || info.channelcount <= 0) return "";
  return std::to_string(info.channelcount);
}

void *audioBuffer(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  std::string item;
  if (!quotedItem(drag, indexOf(index), item)) return nullptr;
  // The item appears twice, first as the buffer's name and then as its file. For a stereo a.wav
  // the text is: a.wav a.wav -1 2. With an unknown channel count the text just ends after -1.
  const std::string args = item + " " + item + " -1 " + channelCount(itemText(drag, indexOf(index)));
  return jdrag_createnewobj(drag, view, "buffer~", args.c_str(), indexOf(index));
}

std::string bufferName(const std::string &file) {
  const size_t slash = file.find_last_of("/\\");
  std::string name = "b_" + (slash == std::string::npos ? file : file.substr(slash + 1));
  // Starts behind the "b_" prefix. Anything but ASCII letters and digits becomes an underscore, so
  // /x/my loop.wav gives b_my_loop_wav; a multi-byte character gives one underscore per byte.
  for (size_t i = 2; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) name[i] = '_';
  }
  return name;
}

// Ignores the item index and walks over the items itself, which fits its row being added as a
// non-iterated action.
void *quoxAudioBuffer(t_object *, _jdrag *drag, void *, t_object *view, t_symbol *) {
  const long n = jdrag_itemcount(drag);
  std::string names;
  for (long d = 0; d < n; ++d) {
    std::string item;
    // A name that is too long costs just its own buffer; it is also left out of the list for the
    // multibuffer~.
    if (!quotedItem(drag, d, item)) continue;
    const std::string file = itemText(drag, d);
    std::string count = channelCount(file);
    // The text below has a "@channels" attribute that needs a value, so an unreadable file is
    // given one channel.
    if (count.empty()) count = "1";
    const std::string name = bufferName(file);
    jdrag_createnewobj(drag, view, "buffer~", (name + " @file " + item + " @channels " + count).c_str(), d);
    names += name + " ";
  }
  // With two or more items one further box lists the buffer names just made. Its index n is one
  // past the last item, so it does not share an index with a buffer.
  if (n >= 2) jdrag_createnewobj(drag, view, "multibuffer~", ("change_me @buffers " + names).c_str(), n);
  return nullptr;
}

// ---- object boxes that load the file

// "<words> <quoted item>", the words by the patcher's name space.
struct ItemBox {
  const char *selector;
  const char *words;       // in the "box" name space
  const char *otherWords;  // elsewhere, or null for the same
};
// A row's position is the template argument of its method, and the registration takes the row
// count from the array. A new row therefore becomes a method without further changes.
const ItemBox kItemBoxes[] = {
    {"drag_patcher_pfft", "pspecta~", nullptr},
    {"drag_patcher_poly", "poly~", nullptr},
    {"drag_audioplugin_vst", "vst~", nullptr},
    {"drag_javascript_js", "js", nullptr},
    {"drag_text_text", "text", nullptr},
    {"drag_folder_folder", "folder", nullptr},
    {"drag_zelfortrelo", "tzdv~", nullptr},
    {"drag_zelfortrelo_tzdv", "tzdv~", nullptr},
    {"drag_movie_qtmovie", "rvx.movie @moviefile", nullptr},
    {"drag_shader_shader", "rvx.gl.shader @name new_shader @file", nullptr},
    {"drag_shader_slab", "rvx.gl.slab @file", nullptr},
    {"drag_pass", "rvx.gl.pass @file", nullptr},
    {"drag_model", "rvx.gl.model @file", nullptr},
    {"drag_material", "rvx.gl.material @matfile", nullptr},
    {"drag_keldsp", "kel~ @kel", "kel @kel"},
    {"drag_kelrvx", "rvx.kel @kel", "kel @kel"},
    {"drag_rvxglpix", "rvx.gl.pix @kel", "kel @kel"},
    {"drag_quox", "quox~ @patchername", "p @file"},
};

// A method is not told which selector called it, so the row number is compiled in and each row
// gets a function of its own.
template <size_t N>
void *itemBox(t_object *patcher, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  const ItemBox &row = kItemBoxes[N];
  // The second wording applies only if the row has one and the patcher is outside the "box" name
  // space: "drag_keldsp" gives "kel~ @kel" inside it and "kel @kel" elsewhere.
  const char *words = row.otherWords && !boxSpace(patcher) ? row.otherWords : row.words;
  return newobjItem(drag, view, words, indexOf(index));
}

// A box from attribute text with one attribute holding the item's name.
struct NamedBox {
  const char *selector;
  // Fixed text that is parsed into the box dictionary; the file name must not be put in here but
  // goes in through key.
  const char *attributes;
  const char *key;
};
// Registered by position like kItemBoxes. The file name is stored unquoted under the key, where
// kItemBoxes puts it quoted into the box text.
const NamedBox kNamedBoxes[] = {
    {"drag_image_fpic", "@zelclass fpic @autofit 1 @forceaspect 1", "pic"},
    {"drag_image_embedded", "@zelclass fpic @embed 1 @autofit 1 @forceaspect 1", "pic"},
    {"drag_patcher_bpatcher", "@zelclass bpatcher @embed 1", "name"},
    {"drag_clipping_bpatcher", "@zelclass bpatcher @embed 1", "name"},
    {"drag_movie_imovie", "@zelclass imovie", "name"},
    {"drag_javascript_jsui", "@zelclass jsui", "filename"},
    {"drag_webpage_jweb", "@zelclass jweb", "url"},
    {"drag_folder_umenu", "@zelclass umenu @autopopulate 1 @depth 1", "prefix"},
};

template <size_t N>
void *namedBox(t_object *, _jdrag *drag, void *index, t_object *view, t_symbol *) {
  return boxItem(drag, view, kNamedBoxes[N].attributes, kNamedBoxes[N].key, indexOf(index));
}

// ---- colours and URLs

void setColour(t_object *patcher, _jdrag *drag, const char *attr) {
  // Colour comes from the first item only; further swatches in the drag are ignored.
  t_object *swatch = jdrag_getobject(drag, 0);
  t_object *controller = jpatcher_get_controller(patcher);
  if (!swatch || !controller) return;
  long count = 0;
  t_atom *values = nullptr;
  // The attribute call allocates the atoms, because both count and pointer start out empty, so
  // they have to be freed below.
  if (object_attr_getvalueof(swatch, ps_color, &count, &values) == KERR_NONE && count > 0 && values)
    jpatchercontroller_setpatcherattr(controller, gensym(attr), count, values);
  sysmem_freeptr(values);
}

void *colorBg(t_object *patcher, _jdrag *drag, void *, t_object *, t_symbol *) {
  setColour(patcher, drag, "locked_bgcolor");
  return nullptr;
}
void *colorEditingBg(t_object *patcher, _jdrag *drag, void *, t_object *, t_symbol *) {
  setColour(patcher, drag, "editing_bgcolor");
  return nullptr;
}

// Makes no box itself; the URL handling gets the drag and the index and decides what happens.
void *url(t_object *patcher, _jdrag *drag, void *index, t_object *, t_symbol *) {
  jpatcher_drag_url(patcher, reinterpret_cast<t_object *>(drag), indexOf(index));
  return nullptr;
}

using Action = void *(*)(t_object *, _jdrag *, void *, t_object *, t_symbol *);
struct Named {
  const char *selector;
  Action fn;
};

// Expands to one class_addmethod call per index, so a separate itemBox function is registered for
// each row.
template <size_t... I>
void addItemBoxes(t_class *c, std::index_sequence<I...>) {
  (class_addmethod(c, zel::asMethod(&itemBox<I>), kItemBoxes[I].selector, atomtype_cant, 0), ...);
}
template <size_t... I>
void addNamedBoxes(t_class *c, std::index_sequence<I...>) {
  (class_addmethod(c, zel::asMethod(&namedBox<I>), kNamedBoxes[I].selector, atomtype_cant, 0), ...);
}

// The selectors must match the ones in the drop tables, since a row reaches its action by name
// alone. Some functions serve two selectors, such as patcherInsert for files and snippets.
const Named kActions[] = {
    {"drag_attr_attrui", attrAttrui},
    {"drag_attr_dollarargs", attrDollarargs},
    {"drag_attr_values", attrValues},
    {"drag_attr_noargs", attrNoargs},
    {"drag_quox_attrset", quoxAttrset},
    {"drag_message", message},
    {"drag_object_new", objectNew},
    {"drag_prototype", prototype},
    {"drag_patcher_abstraction", patcherAbstraction},
    {"drag_patcher_subpatcher", patcherSubpatcher},
    {"drag_patcher_insert", patcherInsert},
    {"drag_snippet", patcherInsert},
    {"drag_patcher_open", patcherOpen},
    {"drag_clipping_open", patcherOpen},
    {"drag_clipping_patcher", clippingPatcher},
    {"drag_patcher_dictionary", patcherDictionary},
    {"drag_file_message", fileMessage},
    {"drag_audiofile_sound", audioSound},
    {"drag_movie_playlist", moviePlaylist},
    {"drag_dict_playlist", dictPlaylist},
    {"drag_audiofile_sfplay", audioSfplay},
    {"drag_audiofile_buffer", audioBuffer},
    {"drag_quox_audiofile_buffer", quoxAudioBuffer},
    {"drag_color_bg", colorBg},
    {"drag_color_editingbg", colorEditingBg},
    {"drag_url", url},
};

}  // namespace

void addDropActions(t_class *c) {
  for (const Named &a : kActions) class_addmethod(c, zel::asMethod(a.fn), a.selector, atomtype_cant, 0);
  // The row count is worked out at compile time from the array sizes, so the tables can grow
  // without a number to update here.
  addItemBoxes(c, std::make_index_sequence<sizeof kItemBoxes / sizeof kItemBoxes[0]>());
  addNamedBoxes(c, std::make_index_sequence<sizeof kNamedBoxes / sizeof kNamedBoxes[0]>());
}

t_object *dropAction(t_object *patcher, t_symbol *selector, _jdrag *drag, long index, t_object *view,
                     t_symbol *extra) {
  // A selector the patcher has no method for gives null, so callers may pass names that were not
  // registered.
  if (!patcher || !selector || !zgetfn(patcher, selector)) return nullptr;
  return static_cast<t_object *>(
      object_method(patcher, selector, drag, reinterpret_cast<void *>((t_atom_long)index), view, extra));
}

}  // namespace zel::patcheredit::drag
