// Least forms of the check box "radiogroup", the range slider "rslider",
// the text box "comment" and the number box "flonum", registered only where no class of the name is.
#pragma once

extern "C" {
void outside_leastforms_initclass(void);
}
