#!/usr/bin/env bash
# The issue make web puts in the site: an issue's folder with its sources (contents.txt) is
# built first, so the site never takes a stale packed file; a folder with only the packed
# files (the program's own build directory) is taken as it is; any other is refused with what
# to run.
# Usage: web-issue.sh MOLVANE2_TOOL DIR
set -euo pipefail

tool=$1
dir=$2
if [ -f "$dir/contents.txt" ]; then
  "$tool" build "$dir"
elif [ -f "$dir/Molvane2.Dat" ] && [ -f "$dir/Molvane2.DSM" ]; then
  echo "make web: $dir holds no sources (contents.txt); its Molvane2.Dat and Molvane2.DSM go into the site as they are"
else
  echo "make web: $dir holds no issue: neither sources (contents.txt) nor Molvane2.Dat and Molvane2.DSM." >&2
  echo "  molvane2-tool new $dir makes an issue to write there, and make web ISSUE=$dir builds it." >&2
  exit 1
fi
