// The box classes the tool windows make by name: "comment", "panel",
// "trelo.line", "tab", "slider", "sw2", "sw3", "sw4", "sw5" and "textbutton".
#pragma once

extern "C" {
// Registers each class once, in the "box" space.
void outside_initclass(void);
}
