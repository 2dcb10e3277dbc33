#!/usr/bin/env bash
# The built program started as a new user starts it, under Xvfb, driven with xdotool:
#   1. a fresh user: the data-location dialog comes up; Escape cancels it; the program ends cleanly;
#   2. a prepared data folder: the main window comes up and makes the month folder; Alt+X (Exit)
#      ends the program cleanly and writes the preferences.
# usage: smoke.sh <filora executable>  (built or installed; exits 77, "skipped", without xvfb-run or xdotool)
set -euo pipefail
exe=$(realpath "$1")
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the program under a fresh X server and the given driver, bounded in time.
# Prints the program's exit code.
drive() {
    local driver=$1
    env -i PATH="$PATH" HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work/run" \
        QT_QPA_PLATFORM=xcb EXE="$exe" DRIVER="$driver" \
        timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
            "$EXE" >"$XDG_RUNTIME_DIR/out.log" 2>&1 & pid=$!
            if ! eval "$DRIVER"; then kill "$pid" 2>/dev/null; wait "$pid"; echo driver-failed; exit 0; fi
            for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            if kill -0 "$pid" 2>/dev/null; then kill "$pid"; wait "$pid"; echo still-running; exit 0; fi
            wait "$pid"; echo "exit-$?"'
}

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"

# 1. First run: the dialog, cancelled with Escape.
result=$(drive 'id=$(timeout 30 xdotool search --sync --onlyvisible --name "^Tell Filora where your data folder is\.$" | head -n1) &&
                xdotool windowfocus --sync "$id" key --clearmodifiers Escape')
[ "$result" = "exit-0" ] || fail "first run: expected a clean end after cancelling the dialog, got $result"
prefs="$work/xdg/Brenlow/Filora_Preferences.xml"
[ -f "$prefs" ] || fail "first run wrote no preferences file"
grep -q "<Filora" "$prefs" || fail "the preferences file has no Filora root"
if grep -q "dblocation>" "$prefs" && ! grep -q "<dblocation/>" "$prefs"; then fail "cancelling stored a data folder"; fi

# 2. A prepared data folder: the main window.
mkdir -p "$work/data"
template="$(dirname "$exe")/dbm.mdb"
[ -f "$template" ] || template="$(dirname "$exe")/../share/filora/dbm.mdb"
cp "$template" "$work/data/db.mdb"
chmod u+w "$work/data/db.mdb"
cat >"$prefs" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Filora><dblocation>$work/data</dblocation></Filora>
XML
cp "$prefs" "$work/prepared.xml"
result=$(drive 'id=$(timeout 30 xdotool search --sync --onlyvisible --name "^Filora$" | head -n1) &&
                xdotool windowfocus --sync "$id" key --clearmodifiers alt+x')
[ "$result" != "driver-failed" ] || fail "the main window did not come up on a prepared data folder"
[ "$result" = "exit-0" ] || fail "Exit on the main window: expected a clean end, got $result"
[ -d "$work/data/scanned_files/$(date +%m%y)" ] || fail "the main window made no folder for this month"
# Filora writes the whole file in its own layout when the main window closes.
cmp -s "$prefs" "$work/prepared.xml" && fail "closing the main window did not write the preferences"
grep -q "<dblocation>$work/data</dblocation>" "$prefs" || fail "closing the main window lost the data folder"
echo "smoke test passed"
