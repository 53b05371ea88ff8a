#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Saves and opens files through the desktop program's file dialogs with
# nothing but keys, as a keyboard user would, on a virtual X screen: in the
# Script Creator (Ctrl+A, then Ctrl+O), in the Menu Creator, and with
# Preferences' Save as. Each time a full path is typed over the proposed
# name and Return pressed; the file must be written, or opened.
# usage: tests/gui/filedialog_xvfb.sh QUORVANE_PROGRAM
set -eu
prog=${1:?usage: $0 QUORVANE_PROGRAM}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane_keys.XXXXXX")
pid=
xpid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "filedialog_xvfb: $*" >&2
    exit 1
}

# A screen of its own whose number the server picks itself, so that test
# runs side by side never share one (as picking a free number first would).
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xpid=$!
i=0
while [ ! -s "$work/display" ]; do
    kill -0 "$xpid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    [ $i -lt 100 ] || fail "Xvfb gave no display number"
    sleep 0.1
    i=$((i + 1))
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER

# Waits up to 15 s for a visible window whose title is exactly $1.
window() {
    i=0
    while [ $i -lt 150 ]; do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
        if [ -n "$w" ]; then
            xdotool windowfocus --sync "$w" 2>/dev/null || true
            echo "$w"
            return 0
        fi
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.1
        i=$((i + 1))
    done
    fail "no window \"$1\" came up"
}

# Waits up to 10 s until the shell test $1 holds.
until_true() {
    i=0
    while [ $i -lt 100 ]; do
        if eval "$1"; then return 0; fi
        sleep 0.1
        i=$((i + 1))
    done
    fail "$2"
}

keys() { xdotool key --delay 40 "$@"; }
typed() { xdotool type --delay 10 "$1"; }

# A name typed at once over the proposed one, then Return.
answer() {
    window "$1" >/dev/null
    typed "$2"
    keys Return
}

cd "$work"
"$prog" &
pid=$!
window "QUORVANE.*" >/dev/null

# The Script Creator: Save As writes the file, Open opens another.
keys alt+m s
window "QUORVANE: Script Creator" >/dev/null
keys ctrl+a
answer "Save As" "$work/saved.scr"
until_true '[ -s "$work/saved.scr" ]' "Save As in the Script Creator wrote no file"
cp "$work/saved.scr" "$work/opened.scr"
window "QUORVANE: Script Creator" >/dev/null
keys ctrl+o
answer "Open" "$work/opened.scr"
until_true 'grep -qs "opened.scr" "$XDG_CONFIG_HOME/Quorvane/Quorvane.conf"' \
    "Open in the Script Creator opened nothing"
# It lies outside every directory the project maps, with no project of its
# own beside it: a note says so.
answer "Quorvane" ""

# Preferences (a Script Creator item): Save as is the second button back
# from the first box.
window "QUORVANE: Script Creator" >/dev/null
keys alt+s p
window "Preferences" >/dev/null
keys shift+Tab shift+Tab space
answer "Save As" "$work/saved.prj"
until_true '[ -s "$work/saved.prj" ]' "Preferences' Save as wrote no file"
window "Preferences" >/dev/null
keys Escape
until_true '! xdotool search --onlyvisible --name "^Preferences\$" >/dev/null 2>&1' \
    "Escape left Preferences open"

# The Menu Creator: the same with a menu.
window "QUORVANE: Script Creator" >/dev/null
keys alt+m m
window "QUORVANE: Menu Creator" >/dev/null
keys ctrl+a
answer "Save As" "$work/saved.men"
until_true '[ -s "$work/saved.men" ]' "Save As in the Menu Creator wrote no file"
cp "$work/saved.men" "$work/opened.men"
window "QUORVANE: Menu Creator" >/dev/null
keys ctrl+o
answer "Open" "$work/opened.men"
until_true 'grep -qs "opened.men" "$XDG_CONFIG_HOME/Quorvane/Quorvane.conf"' \
    "Open in the Menu Creator opened nothing"

echo "filedialog_xvfb: saved and opened with keys in both creators and Preferences"
