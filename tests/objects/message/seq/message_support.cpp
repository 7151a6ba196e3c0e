// The message-object test helpers, built into this folder's program too.
#include "tests/objects/message/message_testing.cpp"  // NOLINT(bugprone-suspicious-include)
