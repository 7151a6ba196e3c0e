// The platform's folder-change subscriptions, as the file watcher uses them
// (filewatch_inotify.cpp). A subscription calls its function, on the
// subscription thread, whenever something in the folder changes: an entry
// added, removed, renamed, written or touched, or the folder itself removed
// or moved. One thread serves every subscription; it starts with the first
// and ends with the last.
#pragma once

namespace zel::files::watch {

using Callback = void (*)(void *arg);

struct Subscription;

// Watches the folder at the native path. Null with the system's error code
// in *err when the folder cannot be watched.
Subscription *subscribe(const char *folder, Callback fn, void *arg, int *err);
// Ends a subscription; once it returns the function is never called again.
// Null is ignored. Not to be called from a subscription's function.
void unsubscribe(Subscription *s);

// Removes every folder's watch; the subscriptions stay and are never called
// again (as for a folder gone). Later subscriptions watch as usual.
void dropAllWatches();

}  // namespace zel::files::watch
