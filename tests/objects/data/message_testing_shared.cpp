// The message-object test helpers (start-up, atoms from text) serve these
// tests too: compiled into this program from their own folder.
#include "tests/objects/message/message_testing.cpp"
