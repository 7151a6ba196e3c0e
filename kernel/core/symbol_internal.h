// Hidden entries of the symbol table for other kernel files: the static
// records, the set-up step, the unique-name pool, and the switches that event
// contexts and the application set. Not part of the host API.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zel/symbol.h"
#include "zel/sysmem.h"

// The static records, in their fixed order; the last one is the empty text.
// Full t_symbol records (s_next stays null), so no reader can run past one.
constexpr size_t kStaticSymbolCount = 536;
extern t_symbol g_symbol_static[kStaticSymbolCount];

// The symbol of `length` bytes of text that hold no NUL and need no
// terminator: what gensym gives for the same bytes terminated. Readers
// intern names straight from the text they read.
t_symbol *gensym_span(const char *text, size_t length);

// Sets up the tables and the pre-made symbols; kernel start-up runs it first.
// gensym builds whatever it still lacks on first use, so earlier callers
// (tests, static constructors) get correct symbols too.
void mess_init();

// Puts a released unique name into the pool symbol_unique reuses from
// (object_unregister calls it). 0 when added, 1 when it is there already,
// -1 when the symbol is no unique name, KERR_OUTOFMEM when the pool cannot grow.
long symbol_unique_release(t_symbol *s);
// The number of names waiting in the pool.
long symbol_unique_poolcount();

// The context rewrite of names beginning with three dashes (event contexts
// own the messages that set it). Returns the previous switch, 0 or 1.
long symbol_setcontextrewrite(bool on);
long symbol_getcontextrewrite();
// Keeps number modulo 1000 (0 to 999) as the three-digit context number.
void symbol_setcontextnumber(long number);
long symbol_getcontextnumber();

// The translation look-up that symbol_tr uses: the translated symbol, or null
// when there is none. The application's translation map installs it; null
// removes it. Called on any thread without a lock.
using t_symbol_translator = t_symbol *(*)(t_symbol *s);
void symbol_settranslator(t_symbol_translator translator);

// The kernel debug switch (the application's "debug" message sets it); while
// on, symbol_unique and registration post trace lines.
extern std::atomic<int16_t> g_zel_debug;

// Texts cut to the longest kept length (32,767 bytes) on this thread and
// not yet reported. A reader that knows its file or object notes the count
// before it starts and calls symbol_warnifcut after, so a cut never passes
// in silence and is reported once per file.
unsigned long symbol_cutcount();
// Counts a cut made before gensym (the tokenizer's word buffer is full).
void symbol_notecut();
// Posts one warning naming name when texts were cut since before, and takes
// those cuts off the count, so each is reported once.
void symbol_warnifcut(unsigned long before, const char *name);
// While a hold is on (holds nest), symbol_warnifcut posts nothing and keeps
// the count: the reader around decides, with symbol_warnifcut, or with
// symbol_forgetcuts when what was cut is used whole from its file after all.
void symbol_holdcutwarnings(bool on);
void symbol_forgetcuts(unsigned long before);
