/* A plug-in for the accessor tests: the class "zeltestaccess" ("nobox")
   whose "run" message, given a patcher holding a box with a text field, a
   cord and a view, calls the exported accessors of boxes, patchers, cords,
   text fields and views by name, through the public headers only. It sets
   known values through the setters and writes what each getter answered
   into a dictionary, keyed by the function's name, for the host to check
   against its own view of the objects. */
#include "zel/zel.h"
#include "zel/jfont.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatchline.h"
#include "zel/jpatchline_draw.h"
#include "zel/patcherview.h"
#include "zel/textfield.h"

typedef struct {
  t_object ob;
} t_zeltestaccess;

static t_class *s_class;

/* Casts through void (*)(void), so functions of differing signatures fit the one method type; the
   argument types at registration must describe the real one. */
#define M(f) ((method)(void (*)(void))(f))
/* The # operator turns the name into text without expanding it, so the key is the name as written
   even if it is also a macro. */
#define KEY(name) gensym(#name)
/* One answer each: a number, a float, a symbol (null as the long 0), an
   object as its address, or an error code with the values it filled. */
#define L(name, expr) dictionary_appendlong(d, KEY(name), (t_atom_long)(expr))
/* Like its neighbours, this writes to whatever d is in scope, so a function using these macros
   needs a dictionary of that name. */
#define F(name, expr) dictionary_appendfloat(d, KEY(name), (double)(expr))
#define S(name, expr) appendSym(d, KEY(name), (expr))
/* Going through t_ptr_int first converts the pointer to an integer of its own size before it
   becomes a t_atom_long. */
#define P(name, expr) dictionary_appendlong(d, KEY(name), (t_atom_long)(t_ptr_int)(expr))
/* The prefix keeps a setter's result apart from a plain answer under the same name;
   jpatchline_appendtodictionary uses both. Setters called twice, such as jpatcher_set_locked,
   share one key. */
#define SET(name, expr) dictionary_appendlong(d, gensym("set:" #name), (t_atom_long)(expr))

/* An entry is written for null too, so the host can tell a null answer from a getter that wasn't
   called. */
static void appendSym(t_dictionary *d, t_symbol *key, t_symbol *s) {
  if (s)
    dictionary_appendsym(d, key, s);
  else
    dictionary_appendlong(d, key, 0);
}

/* Atom 0 holds the error code as a long, followed by the values as floats. n must not exceed 4,
   the room left in a after the code. */
static void appendValues(t_dictionary *d, t_symbol *key, t_zel_err err, long n, const double *v) {
  t_atom a[5];
  long i;
  atom_setlong(a, err);
  for (i = 0; i < n && i < 4; ++i) atom_setfloat(a + 1 + i, v[i]);
  dictionary_appendatoms(d, key, n + 1, a);
}

/* The order is x, y, width, height, the same as in the patcher's arrays of four doubles, so the
   host can read both alike. */
static void appendRect(t_dictionary *d, t_symbol *key, t_zel_err err, const t_rect *r) {
  double v[4];
  v[0] = r->x, v[1] = r->y, v[2] = r->width, v[3] = r->height;
  appendValues(d, key, err, 4, v);
}

static void appendColour(t_dictionary *d, t_symbol *key, t_zel_err err, const t_jrgba *c) {
  double v[4];
  v[0] = c->red, v[1] = c->green, v[2] = c->blue, v[3] = c->alpha;
  appendValues(d, key, err, 4, v);
}

/* Serves positions, sizes, points and grid spacing. The values come by value, so the getter that
   fills them has to finish before this is called. */
static void appendPair(t_dictionary *d, t_symbol *key, t_zel_err err, double a, double b) {
  double v[2];
  v[0] = a, v[1] = b;
  appendValues(d, key, err, 2, v);
}

/* expr fills r_ */
#define RECT(name, expr)               \
  do {                                 \
    t_rect r_ = {0, 0, 0, 0};          \
    t_zel_err e_ = (expr);             \
    appendRect(d, KEY(name), e_, &r_); \
  } while (0)

/* The setters overlap on purpose, and the getters see the last value written. If each takes effect
   as given, the patching rectangle ends as 42, 52, 111, 34 and the presentation rectangle as 5, 6,
   61, 27. */
static void runBox(t_object *box, t_object *view, t_dictionary *d) {
  t_rect r;
  t_pt pt;
  double a = 0, b = 0;
  t_jrgba c = {0, 0, 0, 0};
  t_zel_err err;

  /* setters first, each to a value the host can check */
  jbox_set_varname(box, gensym("accessed"));
  {
    /* Quarters and halves have an exact binary form, so they survive storage as float or double
       unchanged and the host may compare them for equality. */
    t_jrgba colour = {0.25, 0.5, 0.75, 1};
    SET(jbox_set_color, jbox_set_color(box, &colour));
  }
  SET(jbox_set_background, jbox_set_background(box, 1));
  SET(jbox_set_ignoreclick, jbox_set_ignoreclick(box, 1));
  SET(jbox_set_outline, jbox_set_outline(box, 1));
  SET(jbox_set_mousedragdelta, jbox_set_mousedragdelta(box, 1));
  SET(jbox_set_fontsize, jbox_set_fontsize(box, 17));
  SET(jbox_set_fontname, jbox_set_fontname(box, gensym("Courier")));
  /* No result is recorded for these three. The hint and the annotation are read back below, the
     prototype name isn't. */
  jbox_set_hintstring(box, "a hint");
  jbox_set_annotation(box, "a note");
  jbox_set_prototypename(box, gensym("aproto"));
  r.x = 10, r.y = 20, r.width = 90, r.height = 30;
  SET(jbox_set_patching_rect, jbox_set_patching_rect(box, &r));
  r.x = 1, r.y = 2, r.width = 50, r.height = 24;
  SET(jbox_set_presentation_rect, jbox_set_presentation_rect(box, &r));
  /* Moves the corner from 10, 20 to 40, 50; the size is changed by a call of its own, so the two
     halves of the rectangle are exercised separately. */
  pt.x = 40, pt.y = 50;
  SET(jbox_set_patching_position, jbox_set_patching_position(box, &pt));
  pt.x = 110, pt.y = 33;
  SET(jbox_set_patching_size, jbox_set_patching_size(box, &pt));
  pt.x = 3, pt.y = 4;
  SET(jbox_set_presentation_position, jbox_set_presentation_position(box, &pt));
  pt.x = 60, pt.y = 26;
  SET(jbox_set_presentation_size, jbox_set_presentation_size(box, &pt));
  /* in patching mode the plain forms and the view's move the patching rectangle */
  r.x = 41, r.y = 51, r.width = 110, r.height = 33;
  /* The view form repeats the values of the plain form, as both should write the same rectangle. */
  SET(jbox_set_rect, jbox_set_rect(box, &r));
  SET(jbox_set_rect_for_view, jbox_set_rect_for_view(box, view, &r));
  r.x = 5, r.y = 6, r.width = 61, r.height = 27;
  /* The rectangle is chosen by its name here, so the presentation rectangle changes although the
     view is in patching mode. */
  SET(jbox_set_rect_for_sym, jbox_set_rect_for_sym(box, gensym("presentation_rect"), &r));
  pt.x = 42, pt.y = 52;
  SET(jbox_set_position, jbox_set_position(box, &pt));
  pt.x = 111, pt.y = 34;
  SET(jbox_set_size, jbox_set_size(box, &pt));
  SET(jbox_set_hinttrack, jbox_set_hinttrack(box, 1));
  SET(jbox_set_hidden, jbox_set_hidden(box, 1));

  /* then every getter */
  S(jbox_get_varname, jbox_get_varname(box));
  S(jbox_get_id, jbox_get_id(box));
  S(jbox_get_boxpath, jbox_get_boxpath(box));
  P(jbox_get_patcher, jbox_get_patcher(box));
  P(jbox_get_object, jbox_get_object(box));
  L(jbox_get_bogus, jbox_get_bogus(box));
  P(jbox_get_saveddictionary, jbox_get_saveddictionary(box));
  L(jbox_get_hidden, jbox_get_hidden(box));
  L(jbox_get_background, jbox_get_background(box));
  F(jbox_get_fontsize, jbox_get_fontsize(box));
  S(jbox_get_fontname, jbox_get_fontname(box));
  L(jbox_get_font_slant, jbox_get_font_slant(box));
  L(jbox_get_font_weight, jbox_get_font_weight(box));
  S(jbox_get_zelclass, jbox_get_zelclass(box));
  P(jbox_get_nextobject, jbox_get_nextobject(box));
  P(jbox_get_prevobject, jbox_get_prevobject(box));
  RECT(jbox_get_patching_rect, jbox_get_patching_rect(box, &r_));
  RECT(jbox_get_presentation_rect, jbox_get_presentation_rect(box, &r_));
  /* With the view in patching mode this should agree with the patching rectangle, while the next
     line asks for the presentation one by name. */
  RECT(jbox_get_rect_for_view, jbox_get_rect_for_view(box, view, &r_));
  RECT(jbox_get_rect_for_sym, jbox_get_rect_for_sym(box, gensym("presentation_rect"), &r_));
  L(jbox_get_canhilite, jbox_get_canhilite(box));
  L(jbox_get_ignoreclick, jbox_get_ignoreclick(box));
  L(jbox_get_drawfirstin, jbox_get_drawfirstin(box));
  L(jbox_get_outline, jbox_get_outline(box));
  L(jbox_get_growy, jbox_get_growy(box));
  L(jbox_get_growboth, jbox_get_growboth(box));
  L(jbox_get_nogrow, jbox_get_nogrow(box));
  L(jbox_get_drawinlast, jbox_get_drawinlast(box));
  L(jbox_get_mousedragdelta, jbox_get_mousedragdelta(box));
  L(jbox_get_presentation, jbox_get_presentation(box));
  S(jbox_get_hint, jbox_get_hint(box));
  P(jbox_get_textfield, jbox_get_textfield(box));
  err = jbox_get_color(box, &c);
  appendColour(d, KEY(jbox_get_color), err, &c);
  /* The call needs a statement of its own: a and b are passed on by value, and C leaves the order
     of argument evaluation open, so a nested call could hand over their old values. They aren't
     reset between getters, so after an error code the numbers may be those of the previous one. */
  err = jbox_get_patching_position(box, &a, &b);
  appendPair(d, KEY(jbox_get_patching_position), err, a, b);
  err = jbox_get_presentation_position(box, &a, &b);
  appendPair(d, KEY(jbox_get_presentation_position), err, a, b);
  err = jbox_get_patching_size(box, &a, &b);
  appendPair(d, KEY(jbox_get_patching_size), err, a, b);
  err = jbox_get_presentation_size(box, &a, &b);
  appendPair(d, KEY(jbox_get_presentation_size), err, a, b);
  dictionary_appendstring(d, KEY(jbox_get_hintstring), jbox_get_hintstring(box));
  dictionary_appendstring(d, KEY(jbox_get_annotation), jbox_get_annotation(box));
  /* Asked without a box, unlike its setter above. */
  L(jbox_get_hinttrack, jbox_get_hinttrack());
  L(jbox_get_understanding, jbox_get_understanding(box, gensym("bang")));
  P(jbox_get_autocompletion, jbox_get_autocompletion(box));
  P(jbox_get_dragtarget, jbox_get_dragtarget(box, 0));
}

static void runPatcher(t_object *p, t_dictionary *d) {
  double rect[4] = {0, 0, 0, 0};
  double a = 0, b = 0;
  t_jrgba c = {0, 0, 0, 0};
  t_zel_err err;

  SET(jpatcher_set_title, jpatcher_set_title(p, gensym("Accessed")));
  SET(jpatcher_set_dirty, jpatcher_set_dirty(p, 1));
  SET(jpatcher_set_gridsize, jpatcher_set_gridsize(p, 12, 14));
  rect[0] = 30, rect[1] = 40, rect[2] = 500, rect[3] = 300;
  SET(jpatcher_set_rect, jpatcher_set_rect(p, rect));
  /* One more than the window rectangle in each place, so a getter that returned the wrong one of
     the two would show. */
  rect[0] = 31, rect[1] = 41, rect[2] = 501, rect[3] = 301;
  SET(jpatcher_set_defrect, jpatcher_set_defrect(p, rect));
  {
    t_jrgba bg = {0.5, 0.25, 0.125, 1};
    SET(jpatcher_set_bgcolor, jpatcher_set_bgcolor(p, &bg));
  }
  /* switched on and back, so the view and the box find the patcher as it was */
  SET(jpatcher_set_locked, jpatcher_set_locked(p, 1));
  /* Asked between the two setters, so the answer recorded is that of the switched-on state. */
  L(jpatcher_get_locked, jpatcher_get_locked(p));
  SET(jpatcher_set_locked, jpatcher_set_locked(p, 0));
  SET(jpatcher_set_presentation, jpatcher_set_presentation(p, 1));
  L(jpatcher_get_presentation, jpatcher_get_presentation(p));
  SET(jpatcher_set_presentation, jpatcher_set_presentation(p, 0));
  /* Takes no patcher, so the setting isn't tied to this one. It is put back to 0 after the getter
     has answered. */
  jpatcher_set_sortpatcherdictonsave(1);
  L(jpatcher_get_sortpatcherdictonsave, jpatcher_get_sortpatcherdictonsave());
  jpatcher_set_sortpatcherdictonsave(0);

  P(jpatcher_get_hubholder, jpatcher_get_hubholder(p));
  P(jpatcher_get_firstobject, jpatcher_get_firstobject(p));
  P(jpatcher_get_lastobject, jpatcher_get_lastobject(p));
  P(jpatcher_get_firstline, jpatcher_get_firstline(p));
  P(jpatcher_get_firstview, jpatcher_get_firstview(p));
  L(jpatcher_get_count, jpatcher_get_count(p));
  S(jpatcher_get_title, jpatcher_get_title(p));
  S(jpatcher_get_name, jpatcher_get_name(p));
  S(jpatcher_get_filename, jpatcher_get_filename(p));
  S(jpatcher_get_filepath, jpatcher_get_filepath(p));
  /* Cleared first, because the array still holds what was passed to jpatcher_set_defrect;
     otherwise a getter that wrote nothing would seem to answer. */
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  err = jpatcher_get_rect(p, rect);
  appendValues(d, KEY(jpatcher_get_rect), err, 4, rect);
  err = jpatcher_get_gridsize(p, &a, &b);
  appendPair(d, KEY(jpatcher_get_gridsize), err, a, b);
  P(jpatcher_get_controller, jpatcher_get_controller(p));
  P(jpatcher_get_parentpatcher, jpatcher_get_parentpatcher(p));
  P(jpatcher_get_toppatcher, jpatcher_get_toppatcher(p));
  P(jpatcher_get_box, jpatcher_get_box(p));
  P(jpatcher_get_box_loadsafe, jpatcher_get_box_loadsafe(p));
  L(jpatcher_get_noedit, jpatcher_get_noedit(p));
  L(jpatcher_get_dirty, jpatcher_get_dirty(p));
  L(jpatcher_get_bglocked, jpatcher_get_bglocked(p));
  L(jpatcher_get_imprint, jpatcher_get_imprint(p));
  P(jpatcher_get_collective, jpatcher_get_collective(p));
  S(jpatcher_get_zelclass, jpatcher_get_zelclass(p));
  S(jpatcher_get_parentclass, jpatcher_get_parentclass(p));
  rect[0] = rect[1] = rect[2] = rect[3] = 0;
  err = jpatcher_get_defrect(p, rect);
  appendValues(d, KEY(jpatcher_get_defrect), err, 4, rect);
  /* The three colour getters share c without clearing it, so a colour counts only together with
     the error code stored in front of it. */
  err = jpatcher_get_locked_bgcolor(p, &c);
  appendColour(d, KEY(jpatcher_get_locked_bgcolor), err, &c);
  err = jpatcher_get_editing_bgcolor(p, &c);
  appendColour(d, KEY(jpatcher_get_editing_bgcolor), err, &c);
  err = jpatcher_get_bgcolor(p, &c);
  appendColour(d, KEY(jpatcher_get_bgcolor), err, &c);
  L(jpatcher_get_fileversion, jpatcher_get_fileversion(p));
  L(jpatcher_get_currentfileversion, jpatcher_get_currentfileversion());
  {
    /* The pointer starts out non-null. Just the return value is recorded, not the text message
       points to afterwards. */
    const char *message = "unchanged";
    L(jpatcher_get_obtrusiveerror, jpatcher_get_obtrusiveerror(p, 0, NULL, &message, NULL, NULL, NULL, NULL, NULL));
  }
  S(jpatcher_get_default_fontname, jpatcher_get_default_fontname(p));
  F(jpatcher_get_default_fontsize, jpatcher_get_default_fontsize(p));
  L(jpatcher_get_default_fontface, jpatcher_get_default_fontface(p));
  P(jpatcher_get_snapshotlist, jpatcher_get_snapshotlist(p));
}

/* Registered as a paint method in runCord. The registration refers to code in this bundle, so the
   bundle has to stay loaded as long as it can be used. */
static void paintNothing(t_object *cord, t_object *view, long highlight, long shadow) {
  (void)cord, (void)view, (void)highlight, (void)shadow;
}

/* State is changed first, the geometry is rebuilt next, and the getters follow. The step that
   gives up the cord's own colour has to stay at the end. */
static void runCord(t_object *cord, t_dictionary *d) {
  double x = 0, y = 0;
  t_jrgba c = {0, 0, 0, 0};
  t_zel_err err;
  t_atom trail[4];

  {
    t_jrgba green = {0, 1, 0, 1};
    SET(jpatchline_set_color, jpatchline_set_color(cord, &green));
  }
  SET(jpatchline_set_hidden, jpatchline_set_hidden(cord, 1));
  SET(jpatchline_set_straightstart, jpatchline_set_straightstart(cord, 1));
  SET(jpatchline_set_straightend, jpatchline_set_straightend(cord, 1));
  SET(jpatchline_set_straightthresh, jpatchline_set_straightthresh(cord, 7.5));
  /* off and on again: the cord ends connected */
  SET(jpatchline_set_disabled, jpatchline_set_disabled(cord, 1));
  /* Read while the cord is disabled, since the next line enables it again. */
  L(jpatchline_get_disabled, jpatchline_get_disabled(cord));
  SET(jpatchline_set_disabled, jpatchline_set_disabled(cord, 0));
  /* Unplugged before it is plugged in again, so the box and inlet getters further down see a
     connected cord. */
  SET(jpatchline_unplug, jpatchline_unplug(cord));
  SET(jpatchline_plugin, jpatchline_plugin(cord));
  SET(jpatchline_patchlineupdate, jpatchline_patchlineupdate(cord, 2));
  /* These two return nothing that is recorded; the numbers show up through jpatchline_get_inletnum
     and jpatchline_get_outletnum. */
  jpatchline_updateinletnum(cord, 0);
  jpatchline_updateoutletnum(cord, 0);

  /* mid points: two set, one inserted, moved, offset, one removed */
  atom_setfloat(trail, 100), atom_setfloat(trail + 1, 110);
  atom_setfloat(trail + 2, 120), atom_setfloat(trail + 3, 130);
  jpatchline_alloctrail(cord, 2);
  jpatchline_settrail(cord, 4, trail);
  /* The insertion makes three points and the removal two again, which is the count read
     afterwards. In between, point 0 goes to (101, 111) and back to (100, 110), and the offset of
     0, 0 moves nothing. */
  SET(jpatchline_insertsegment, jpatchline_insertsegment(cord, 1, 105, 115));
  SET(jpatchline_setmidpoint, jpatchline_setmidpoint(cord, 0, 101, 111));
  SET(jpatchline_dosetmidpoint, jpatchline_dosetmidpoint(cord, 0, 100, 110));
  SET(jpatchline_offsetmidpoints, jpatchline_offsetmidpoints(cord, 0, 0));
  SET(jpatchline_removesegment, jpatchline_removesegment(cord, 1));
  L(jpatchline_get_nummidpoints, jpatchline_get_nummidpoints(cord));
  /* Comes after the count has been read, so straightening can't affect that answer. */
  SET(jpatchline_dostraighten, jpatchline_dostraighten(cord, 0));
  SET(jpatchline_lineup, jpatchline_lineup(cord));
  jpatchline_disableoutlet(cord); /* nothing outside the "quox" name space */
  jpatchline_addpaintmethod(gensym("zeltestaccess"), paintNothing, 1, 2);
  jpatchline_straightenends(cord);
  /* Dropped and then rebuilt, so the two paths asked for next reflect the changes to the mid
     points. Asking between these calls would find no such path. */
  jpatchline_freepath(cord);
  jpatchline_updatepath(cord);
  P(jpatchline_getpath, jpatchline_getpath(cord));
  P(jpatchline_getstrokedpath, jpatchline_getstrokedpath(cord));
  jpatchline_notifychanged(cord);

  P(jpatchline_get_box1, jpatchline_get_box1(cord));
  P(jpatchline_get_box2, jpatchline_get_box2(cord));
  L(jpatchline_get_outletnum, jpatchline_get_outletnum(cord));
  L(jpatchline_get_inletnum, jpatchline_get_inletnum(cord));
  P(jpatchline_get_nextline, jpatchline_get_nextline(cord));
  P(jpatchline_get_wiretap, jpatchline_get_wiretap(cord));
  L(jpatchline_get_pending, jpatchline_get_pending(cord));
  L(jpatchline_get_hidden, jpatchline_get_hidden(cord));
  L(jpatchline_get_straightstart, jpatchline_get_straightstart(cord));
  L(jpatchline_get_straightend, jpatchline_get_straightend(cord));
  F(jpatchline_get_straightthresh, jpatchline_get_straightthresh(cord));
  err = jpatchline_get_startpoint(cord, &x, &y);
  appendPair(d, KEY(jpatchline_get_startpoint), err, x, y);
  err = jpatchline_get_endpoint(cord, &x, &y);
  appendPair(d, KEY(jpatchline_get_endpoint), err, x, y);
  /* The second spelling of the same question has its own key, so the host can compare the two
     answers. x and y still hold the previous point if the call fails. */
  err = jpatchline_getstartpoint(cord, &x, &y);
  appendPair(d, KEY(jpatchline_getstartpoint), err, x, y);
  err = jpatchline_getendpoint(cord, &x, &y);
  appendPair(d, KEY(jpatchline_getendpoint), err, x, y);
  err = jpatchline_get_color(cord, &c);
  appendColour(d, KEY(jpatchline_get_color), err, &c);
  err = jpatchline_getcolor(cord, &c);
  appendColour(d, KEY(jpatchline_getcolor), err, &c);
  /* Asked while the cord still has the green set above; the same question at the end, after the
     reset, gets a key of its own. */
  L(jpatchline_defaultattr, jpatchline_defaultattr(cord, gensym("patchlinecolor")));
  S(jpatchline_gettype, jpatchline_gettype(cord));
  L(jpatchline_istype, jpatchline_istype(cord, gensym("signal")));
  L(jpatchline_issignaltype, jpatchline_issignaltype(cord));
  L(jpatchline_ismultichannelsignal, jpatchline_ismultichannelsignal(cord));
  {
    /* A horizontal segment at y = 50 from x = 0 to 200. The rectangle spans 10 to 110 both ways,
       so the segment enters it at x = 10 and leaves at x = 110, and an intersection is expected. */
    t_pt p = {0, 50}, q = {200, 50};
    t_rect r = {10, 10, 100, 100};
    L(jpatchline_lineintersectsrect, jpatchline_lineintersectsrect(p, q, r));
  }
  {
    /* one cord curve drawn into an image, read back as the path's end */
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
    t_jgraphics *g = surface ? jgraphics_create(surface) : NULL;
    if (g) {
      jgraphics_move_to(g, 0, 0);
      /* The last two arguments are the end of the curve, so the current point read next should be
         40, 50. The 0 stored in front of it is a constant, not a code from the call. */
      jpatchline_curveto(g, 0.5, 0, 0, 0, 0, 40, 50);
      jgraphics_get_current_point(g, &x, &y);
      appendPair(d, KEY(jpatchline_curveto), 0, x, y);
      /* The context draws into the surface, so it is destroyed first. If either couldn't be
         created, the key is missing from the results. */
      jgraphics_destroy(g);
    }
    if (surface) jgraphics_surface_destroy(surface);
  }
  {
    /* the look, copied out and applied back */
    t_dictionary *look = jpatchline_getformatting(cord);
    /* Freed a few lines below, so the host can use the address to see whether a dictionary was
       returned but must not follow it. */
    P(jpatchline_getformatting, look);
    if (look) {
      jpatchline_applyformatting(cord, look);
      freeobject((t_object *)look);
    }
  }
  {
    t_dictionary *saved = dictionary_new();
    /* Stores the result under the "set:" key. The entry count goes under the plain name
       afterwards, once the dictionary has been filled. */
    SET(jpatchline_appendtodictionary, jpatchline_appendtodictionary(cord, saved));
    L(jpatchline_appendtodictionary, dictionary_getentrycount(saved));
    freeobject((t_object *)saved);
  }
  /* last, so the colour read above is the cord's own: back to the patcher's */
  jpatchline_setdefaultattr(cord, gensym("patchlinecolor"), 1, 0);
  L(jpatchline_setdefaultattr, jpatchline_defaultattr(cord, gensym("patchlinecolor")));
}

static void runTextfield(t_object *field, t_dictionary *d) {
  double m[4] = {0, 0, 0, 0};
  t_jrgba c = {0, 0, 0, 0};
  t_zel_err err;

/* Asks the getter right after its setter, so a later setter can't change the recorded answer. It
   expands to two statements and must not be the body of an if without braces. */
#define FLAG(attr, v)                                                              \
  SET(textfield_set_##attr, textfield_set_##attr(field, v));                        \
  L(textfield_get_##attr, textfield_get_##attr(field))
  FLAG(editonclick, 1);
  FLAG(selectallonedit, 1);
  FLAG(noactivate, 1);
  FLAG(readonly, 1);
  FLAG(wordwrap, 0);
  FLAG(useellipsis, 1);
  FLAG(autoscroll, 1);
  FLAG(wantsreturn, 1);
  FLAG(wantstab, 1);
  FLAG(underline, 1);
  FLAG(justification, 2);
  FLAG(autofixwidth, 1);
#undef FLAG
  SET(textfield_set_emptytext, textfield_set_emptytext(field, gensym("type here")));
  S(textfield_get_emptytext, textfield_get_emptytext(field));
  P(textfield_get_owner, textfield_get_owner(field));
  {
    /* Tenths have no exact binary form, so the host's comparison has to allow for rounding if the
       colour is stored in a narrower type. */
    t_jrgba text = {0.1, 0.2, 0.3, 1}, bg = {0.9, 0.8, 0.7, 1};
    SET(textfield_set_textcolor, textfield_set_textcolor(field, &text));
    SET(textfield_set_bgcolor, textfield_set_bgcolor(field, &bg));
  }
  err = textfield_get_textcolor(field, &c);
  appendColour(d, KEY(textfield_get_textcolor), err, &c);
  err = textfield_get_bgcolor(field, &c);
  appendColour(d, KEY(textfield_get_bgcolor), err, &c);
  /* Four different numbers, so margins returned in the wrong order would show in the stored list. */
  SET(textfield_set_textmargins, textfield_set_textmargins(field, 1, 2, 3, 4));
  err = textfield_get_textmargins(field, m, m + 1, m + 2, m + 3);
  appendValues(d, KEY(textfield_get_textmargins), err, 4, m);
}

static void runView(t_object *view, t_dictionary *d) {
  t_rect r = {0, 0, 0, 0};
  t_zel_err err;
  /* Starting at -7 makes a conversion that writes nothing stand out from one that answers 0. */
  long sx = -7, sy = -7;
  double cx = -7, cy = -7;

  /* Stays at 1.5 to the end, so it is in force for both coordinate conversions below. */
  SET(patcherview_set_zoomfactor, patcherview_set_zoomfactor(view, 1.5));
  r.x = 5, r.y = 6, r.width = 300, r.height = 200;
  SET(patcherview_set_rect, patcherview_set_rect(view, &r));
  /* on and back, so the view ends as the box setters above found it */
  SET(patcherview_set_locked, patcherview_set_locked(view, 1));
  L(patcherview_get_locked, patcherview_get_locked(view));
  SET(patcherview_set_locked, patcherview_set_locked(view, 0));
  SET(patcherview_set_presentation, patcherview_set_presentation(view, 1));
  L(patcherview_get_presentation, patcherview_get_presentation(view));
  SET(patcherview_set_presentation, patcherview_set_presentation(view, 0));
  SET(patcherview_set_visible, patcherview_set_visible(view, 1));
  L(patcherview_get_visible, patcherview_get_visible(view));
  F(patcherview_get_zoomfactor, patcherview_get_zoomfactor(view));
  P(patcherview_get_nextview, patcherview_get_nextview(view));
  P(patcherview_get_patcher, patcherview_get_patcher(view));
  P(patcherview_get_topview, patcherview_get_topview(view));
  r.x = r.y = r.width = r.height = 0;
  err = patcherview_get_rect(view, &r);
  appendRect(d, KEY(patcherview_get_rect), err, &r);
  /* Set to null first, so the getter on the next line is expected to answer 0. */
  SET(patcherview_set_jgraphics, patcherview_set_jgraphics(view, NULL));
  P(patcherview_get_jgraphics, patcherview_get_jgraphics(view));
  patcherview_canvas_to_screen(view, 10, 20, &sx, &sy);
  /* The conversion gives no error code, so a constant 0 fills that place and keeps the layout the
     same as for other pairs. */
  appendPair(d, KEY(patcherview_canvas_to_screen), 0, (double)sx, (double)sy);
  patcherview_screen_to_canvas(view, 30, 40, &cx, &cy);
  appendPair(d, KEY(patcherview_screen_to_canvas), 0, cx, cy);
  patcherview_invis(view); /* only a real view has a window to hide */
}

/* The patcher's first box (with its text field), first cord and first
   view; 0, or -1 when one is missing. */
static t_atom_long zeltestaccess_run(t_zeltestaccess *x, t_object *patcher, t_dictionary *d) {
  t_object *box = jpatcher_get_firstobject(patcher);
  t_object *cord = jpatcher_get_firstline(patcher);
  t_object *view = jpatcher_get_firstview(patcher);
  /* The text field is asked for only when there is a box, because the check for missing objects
     comes after this line. */
  t_object *field = box ? jbox_get_textfield(box) : NULL;
  (void)x;
  /* Comes before the first setter, so -1 means that nothing was changed and nothing was written to
     d. */
  if (!box || !cord || !view || !field || !d) return -1;
  /* The box goes first because its plain rectangle setters count on patching mode. runView and
     runPatcher switch that mode and the lock on and back later. The new title, rectangles, colours
     and zoom stay on the objects afterwards. */
  runBox(box, view, d);
  runTextfield(field, d);
  runCord(cord, d);
  runView(view, d);
  runPatcher(patcher, d);
  return 0;
}

static void *zeltestaccess_new(void) { return object_alloc(s_class); }

ZEL_API void ext_main(void *bundle) {
  t_class *c;
  (void)bundle;
  c = class_new("zeltestaccess", M(zeltestaccess_new), NULL, sizeof(t_zeltestaccess), NULL, 0);
  /* Registered with atomtype_cant because it takes raw pointers to a patcher and a dictionary,
     which a message of atoms can't supply. */
  class_addmethod(c, M(zeltestaccess_run), "run", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  /* zeltestaccess_new allocates from this, so it must be set before the host makes an instance. */
  s_class = c;
}
