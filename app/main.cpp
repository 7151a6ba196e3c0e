// Zel's entry point. JUCE lives hidden inside libzel, so the factory is
// installed and JUCE's application main entered there; the target flags of
// the edition this program was built as go with them.

#include "app/startup.h"

int main(int argc, char **argv) { return zel_application_main(argc, argv, ZEL_TARGET_FLAGS); }
