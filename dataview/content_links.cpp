// The data view's calls handed to content below it (see
// zel/host/content_links.h), at program load.

#include "zel/host/content_links.h"

#include "dataview/jdataview.h"
#include "zel/jdataview.h"

namespace {

// Hands a table of data view and column functions to the content layer while the program loads, so
// that layer can call them through pointers. The table is filled by position: its order must match
// the fields of DataviewCalls, and swapping two entries of the same type would still compile.
const zel::content::links::DataviewCalls kCalls = {
    jdataview_new,
    jdataview_setclient,
    jdataview_patchervis,
    jdataview_patcherinvis,
    jdataview_containersizechange,
    jdataview_setheight,
    jdataview_setfontname,
    jdataview_setfontsize,
    jdataview_setautosizeright,
    jdataview_setautosizebottom,
    jdataview_setautosizerightcolumn,
    jdataview_setdragenabled,
    jdataview_setcanselectmultiple,
    jdataview_addcolumn,
    jcolumn_setlabel,
    jcolumn_setwidth,
    jcolumn_setminwidth,
    jcolumn_setmaxwidth,
    jcolumn_sethideable,
    jcolumn_setrowcomponentmsg,
    jcolumn_setvaluemsg,
    jcolumn_setcelltextcolormsg,
    jcolumn_setcelltextstylemsg,
    jdataview_addrow,
    jdataview_deleterow,
    jdataview_redrawrow,
    jdataview_showrow,
    jdataview_getnumrows,
    jdataview_getselectedrowsforview,
    jdataview_resort,
};

// The bool exists only so that its initializer runs the call. The table's address is passed, which
// stays valid because the table has static storage.
const bool g_handedOver = [] {
  zel::content::links::set_dataview_calls(&kCalls);
  return true;
}();

}  // namespace
