// What the panel's files share.
#pragma once

#include <vector>

#include "browser/views/patcherbrowser.h"

namespace zel::views {

// Links the attribute to the theme colour and sets it now.
void themeColour(t_object *o, const char *attr, const char *id);
// A method the owner really has, or null.
method ownerMethod(t_object *owner, const char *name);
t_object *boxObject(t_object *box);
t_symbol *ownerSym(t_patcherbrowser *x, const char *attr);
long ownerLong(t_patcherbrowser *x, const char *attr);
bool isGrid(t_patcherbrowser *x);

long resultCount(t_patcherbrowser *x);
t_dictionary *nthResult(t_patcherbrowser *x, long row);

void sendquery(t_patcherbrowser *x);
void selectTab(t_patcherbrowser *x, long tab, long sub);
void initquery(t_patcherbrowser *x);
void updatefiltertabs(t_patcherbrowser *x);
void showDetails(t_patcherbrowser *x, long row);
void buildResults(t_patcherbrowser *x);
void deleteResults(t_patcherbrowser *x);
void colourSwitch(t_patcherbrowser *x, bool grid);
void switchView(t_patcherbrowser *x, bool grid);
void openquery(t_patcherbrowser *x);
t_object *makeDragger(t_patcherbrowser *x, long row);

void addAnswers(t_class *c);
void addMessages(t_class *c);
t_zel_err patcherbrowser_notify(t_patcherbrowser *x, t_symbol *s, t_symbol *msg, void *sender, void *data);

// The host view is going away: leave it now, free the rest later.
void hostGone(t_patcherbrowser *x);
// The own patcher is going away.
void patcherGone(t_patcherbrowser *x);
void addClickScreen(t_patcherbrowser *x);
void removeClickScreen(t_patcherbrowser *x);
// The panel is open and not freed.
bool patcherbrowser_alive(t_patcherbrowser *x);

t_object *browserdragger_new(t_patcherbrowser *panel, long row, t_symbol *kind, t_symbol *filename,
                             t_symbol *dragname);
// The panel frees the draggers it handed to a list when it goes.
void keepDragger(t_patcherbrowser *x, t_object *dragger);

// Box classes of the panel: the search field and the area (a filled
// rectangle that tells its target of a press).
void searchfield_initclass();
void browserarea_initclass();

}  // namespace zel::views
