// The least form of the outside class "message", the message box: a box
// whose text, kept as atoms, is a message list. A bang, a click in a locked
// view, or a number or list (which first becomes the arguments) sends the
// text out of its one outlet, "$1" ... "$9" taken from the last arguments;
// after a ";" the next word names a receiver, as in every message list.
// "set" changes the text without sending. Typing ends in "enter", which
// reads the text field back into the atoms. The box base saves the atoms
// as "text" and reads them back.
//
// The messages go out through a relay: a small object whose every method
// hands its message to the box's outlet, so the kernel's own evaluation of
// message lists (commas, semicolons, placeholders) serves as it is.

#include <cstring>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"

namespace zel::message {
namespace {

// The arguments "$1" ... "$9" name.
constexpr long kArguments = 9;
// Text margins, as the object box's.
constexpr double kMargin = 4;
constexpr double kCorner = 4;
constexpr t_atom_ulong kBoxFlags = boxflag_drawfirstin | boxflag_textfield | boxflag_textatoms;
// The class also answers "bfixwidth", so that typed boxes fit their text.
constexpr t_atom_ulong kClassFlags = kBoxFlags | boxflag_fixwidth;
// Colours for a theme without its own.
constexpr t_jrgba kFill{0.78, 0.78, 0.76, 1};
constexpr t_jrgba kText{0.1, 0.1, 0.1, 1};

struct Relay {
  t_object ob;
  void *outlet;
};

struct MessageBox {
  t_jbox box;
  void *outlet;
  Relay *relay;
  long argc;
  t_atom argv[kArguments];
  char owntext;        // the dictionary gave a text colour
  double madetext[4];  // the box's text colour when it was made
};

t_class *g_class = nullptr;
t_class *g_relay = nullptr;

// ---- the relay ----

void relayBang(Relay *x) { zel::outlet::sendBang(x->outlet); }
void relayInt(Relay *x, t_atom_long n) { zel::outlet::sendInt(x->outlet, n); }
void relayFloat(Relay *x, double f) { zel::outlet::sendFloat(x->outlet, f); }
void relayList(Relay *x, t_symbol *s, long argc, t_atom *argv) { outlet_list(x->outlet, s, (short)argc, argv); }
void relayAnything(Relay *x, t_symbol *s, long argc, t_atom *argv) {
  outlet_anything(x->outlet, s, (short)argc, argv);
}

void initRelayClass() {
  t_class *c = class_new("messagerelay", nullptr, nullptr, sizeof(Relay), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(relayBang), "bang", 0);
  class_addmethod(c, asMethod(relayInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(relayFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(relayList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(relayAnything), "anything", atomtype_gimme, 0);
  class_register(ps_nobox, c);
  g_relay = c;
}

// ---- sending ----

void send(MessageBox *x) {
  if (!x->box.textatoms || atombuf_count(x->box.textatoms) <= 0 || !x->relay) return;
  atombuf_eval(x->box.textatoms, x->argc, x->argc > 0 ? x->argv : nullptr, &x->relay->ob);
}

void keepArguments(MessageBox *x, long argc, const t_atom *argv) {
  x->argc = argc < kArguments ? argc : kArguments;
  if (x->argc > 0) std::memcpy(x->argv, argv, sizeof(t_atom) * (size_t)x->argc);
}

void messageBang(MessageBox *x) { send(x); }

void messageInt(MessageBox *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  keepArguments(x, 1, &a);
  send(x);
}

void messageFloat(MessageBox *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  keepArguments(x, 1, &a);
  send(x);
}

void messageList(MessageBox *x, t_symbol *, long argc, t_atom *argv) {
  keepArguments(x, argc, argv);
  send(x);
}

// ---- the text ----

void showText(MessageBox *x) {
  jbox_updatetextfield(&x->box.ob);
  jbox_redraw(&x->box.ob);
}

void messageSet(MessageBox *x, t_symbol *s, long argc, t_atom *argv) {
  if (atombuf_replace(&x->box.textatoms, s, argc, argv) != KERR_NONE) return;
  showText(x);
}

// The typed text becomes the atoms.
void messageEnter(MessageBox *x) {
  t_object *field = x->box.textfield;
  char *text = nullptr;
  long size = 0;
  if (!field) return;
  object_method(field, ps_gettextptr, &text, &size);
  if (!text) return;
  char *chars = text;
  if (atombuf_text(&x->box.textatoms, &chars, (t_atom_long)std::strlen(text)) != KERR_NONE) return;
  showText(x);
}

t_atom_long messageMousedown(MessageBox *x, t_object *view, long, double, double) {
  if (!view || !object_attr_getlong(view, ps_locked)) return 0;
  send(x);
  return 1;
}

// The old text form: x, y, width and a font number, then the message.
void messageStdargs(t_dictionary *d, t_symbol *, long argc, t_atom *argv) {
  if (!d) return;
  t_atom r[4];
  for (long i = 0; i < 3; ++i) atom_setfloat(r + i, i < argc ? atom_getfloat(argv + i) : 0);
  atom_setfloat(r + 3, 0);
  dictionary_appendatoms(d, ps_patching_rect, 4, r);
  char *text = nullptr;
  long size = 0;
  if (argc > 4 && atom_gettext(argc - 4, argv + 4, &size, &text, 0) == KERR_NONE && text)
    dictionary_appendstring(d, ps_text, text);
  sysmem_freeptr(text);
}

// ---- drawing ----

t_jrgba themeColour(const char *id, const t_jrgba &otherwise) {
  t_jrgba c = otherwise;
  if (jcolor_getcolor(gensym(id), &c, nullptr) != KERR_NONE) c = otherwise;
  return c;
}

void messagePaint(MessageBox *x, t_object *view) {
  auto *g = view && zgetfn(view, ps_getjgraphics) ? static_cast<t_jgraphics *>(object_method(view, ps_getjgraphics))
                                                   : nullptr;
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  const t_jrgba fill = themeColour("messagebox_fill", kFill);
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_rectangle_rounded(g, 0, 0, r.width, r.height, kCorner, kCorner);
  jgraphics_fill(g);
  // The text is the text field's own view's to draw, over this.
}

// The text field draws the text in this colour: the box's own text colour
// once it has one (saved, or set since it was made), else the theme's, so
// that a change of theme shows.
bool textColourOf(MessageBox *x, double c[4]) {
  return object_attr_getdouble_array(&x->box.ob, ps_textcolor, 4, c) == 4;
}

void messageTextColour(MessageBox *x, t_jrgba *out) {
  if (!out) return;
  double c[4];
  const bool has = textColourOf(x, c);
  if (has && (x->owntext || std::memcmp(c, x->madetext, sizeof c) != 0)) {
    *out = t_jrgba{c[0], c[1], c[2], c[3]};
    return;
  }
  *out = themeColour("messagebox_text", kText);
}

// ---- life ----

void setUpField(MessageBox *x) {
  t_object *field = x->box.textfield;
  if (!field) return;
  textfield_set_textmargins(field, kMargin, kMargin, kMargin, kMargin);
  object_attr_setlong(field, ps_editwhenunlocked, 1);
  object_attr_setlong(field, ps_autofixwidth, 1);
  object_attr_setlong(field, ps_editonclick, 0);
  object_attr_setlong(field, ps_wantsreturn, 0);
}

void *messageNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d || !g_relay) return nullptr;
  auto *x = static_cast<MessageBox *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->argc = 0;
  // Without its relay the box could send nothing: no box then.
  x->relay = static_cast<Relay *>(object_alloc(g_relay));
  if (!x->relay || jbox_new(&x->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  // The box is its own object: its inlet and outlet are its own.
  x->box.object = &x->box.ob;
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->relay->outlet = x->outlet;
  setUpField(x);
  x->owntext = dictionary_hasentry(d, ps_textcolor) ? 1 : 0;
  if (!textColourOf(x, x->madetext)) std::memset(x->madetext, 0, sizeof x->madetext);
  jbox_ready(&x->box.ob);
  return x;
}

void messageFree(MessageBox *x) {
  jbox_free(&x->box.ob);
  if (x->relay) freeobject(&x->relay->ob);
  x->relay = nullptr;
}

void messageAssist(MessageBox *, void *, long msg, long, char *dst) {
  assistf(dst, msg == 1 ? "Arguments for $1 ... $9, bang or click to send" : "The message");
}

}  // namespace

void messagebox_initclass() {
  if (g_class) return;
  initRelayClass();
  t_class *c =
      class_new("message", asMethod(messageNew), asMethod(messageFree), sizeof(MessageBox), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, kClassFlags);
  class_addmethod(c, asMethod(messageBang), "bang", 0);
  class_addmethod(c, asMethod(messageInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(messageFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(messageList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(messageSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(messageEnter), "enter", atomtype_cant, 0);
  class_addmethod(c, asMethod(messageMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(messagePaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(messageTextColour), "gettextdisplaycolor", atomtype_cant, 0);
  class_addmethod(c, asMethod(messageStdargs), "stdargs", atomtype_cant, 0);
  class_addmethod(c, asMethod(messageAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
