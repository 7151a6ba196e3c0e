// Least forms of the check box "radiogroup", the range slider "rslider" and
// the number box "flonum" and the round button "trelo.button", registered
// only where no class of the name is, and the label "comment".
#pragma once

extern "C" {
void outside_leastforms_initclass(void);
}
