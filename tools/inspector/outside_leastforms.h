// Least forms of the check box "radiogroup", the range slider "rslider" and
// the text box "comment", registered only where no class of the name is.
#pragma once

extern "C" {
void outside_leastforms_initclass(void);
}
