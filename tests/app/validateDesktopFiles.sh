#!/usr/bin/env bash
# The desktop entry must validate without a hint, and the metainfo with nothing above "pedantic".
# usage: validateDesktopFiles.sh <desktop entry> <metainfo>  (exits 77, "skipped", without the tools)
set -euo pipefail
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
status=0
report=$(desktop-file-validate "$1" 2>&1) || status=1
if [ -n "$report" ]; then
    echo "$report"
    status=1
fi
appstreamcli validate --no-net --explain "$2" || status=1
exit "$status"
