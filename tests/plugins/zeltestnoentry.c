/* A plug-in for the loader tests that exports no entry function. */
int zeltestnoentry_unused(void) { return 0; }
