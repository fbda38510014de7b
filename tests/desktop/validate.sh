#!/usr/bin/env bash
# Validates the menu entry or the AppStream description with Debian's own tools.
# Exit status 77 (skipped) when the tool is not installed.
set -uo pipefail
kind=$1
file=$2
case $kind in
  desktop) tool=(desktop-file-validate) ;;
  metainfo) tool=(appstreamcli validate --no-net) ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac
command -v "${tool[0]}" >/dev/null || { echo "${tool[0]} is not installed" >&2; exit 77; }
"${tool[@]}" "$file"
