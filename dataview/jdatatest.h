// The two boxes that put a data view into a patcher for anyone to try:
// "jdatatest", a small table with two sections and every kind of cell, and
// "fcb", a grid of numbers with one selected cell. Both answer the data
// view's client messages with made-up data and post what they receive.
#pragma once

extern "C" {
// Also registers "fcb".
void jdatatest_initclass(void);
void fcb_initclass(void);
}
