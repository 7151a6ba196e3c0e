// Least forms of the check box "radiogroup", the range slider "rslider" and
// the number box "flonum", registered only where no class of the name is,
// and the label "comment".
#pragma once

extern "C" {
void outside_leastforms_initclass(void);
}
