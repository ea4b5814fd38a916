#!/bin/sh
# keep_unchanged.sh OUTPUT LAST: when OUTPUT, just rewritten, is the same as
# LAST (the previous OUTPUT, kept as a hard link), OUTPUT takes back LAST's
# time stamp, so nothing built from it counts as out of date; else LAST
# becomes the new OUTPUT.
out="$1"
last="$2"
if [ -f "$last" ] && cmp -s "$out" "$last"; then
  touch -r "$last" "$out"
else
  ln -f "$out" "$last"
fi
