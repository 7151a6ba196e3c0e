#!/bin/sh
# Runs a UI test program on an X server of its own. The search for a free
# server number starts at a number taken from the process id, so test cases
# started in parallel seldom try the same one.
start=$(( $$ % 5000 + 100 ))
exec xvfb-run -a -n "$start" -s "-screen 0 1920x1080x24 -dpi 96 -nolisten tcp" "$@"
