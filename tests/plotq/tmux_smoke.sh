#!/bin/sh
# Runs plotq on a real terminal: a detached tmux session of 80x25 on a drive C
# of its own with the stand-in as PAGEOUT, PX and HUB. Picks the first set-up
# file and both drawings, answers Y then N, sees the run's text and the
# stand-ins' output, answers the key after a PAGEOUT error, and checks the
# terminal's modes after the run; then with # the HUB stand-in takes over.
# Exits 77 (skipped) without tmux.
plotq="$1"
standin="$2"
data="$3"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }
sock="plotqsmoke$$"
out=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$out"' EXIT
cp -r "$data" "$out/c"
for p in QPT/PAGEOUT.exe QPT/Px.exe QPT/Hub; do cp "$standin" "$out/c/$p"; chmod 755 "$out/c/$p"; done
mkdir -p "$out/c/WORK" "$out/standin"
echo drawing > "$out/c/WORK/A1.DBF"
echo drawing > "$out/c/WORK/B2.DBF"
echo 7 > "$out/standin/codes.PAGEOUT"
echo 5 > "$out/standin/codes.HUB"

start() {   # start SESSION ARGS: plotq in the work directory, its exit status and modes kept
    tmux -L "$sock" -f /dev/null new-session -d -s "$1" -x 80 -y 25 \
        "cd '$out/c/WORK'; stty -g > '$out/before.$1'; env -u QPT_BACKEND QPT_DRIVES='C=$out/c' STANDIN_DIR='$out/standin' '$plotq' $2; echo \$? > '$out/status.$1'; stty -g > '$out/after.$1'; sleep 30" || exit 1
}

# wait_for SESSION TEXT: polls the pane until it shows TEXT (15 s at most).
wait_for() {
    i=0
    while [ $i -lt 150 ]; do
        tmux -L "$sock" capture-pane -p -t "$1" > "$out/pane" 2>/dev/null
        grep -qF -- "$2" "$out/pane" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "pane never showed: $2"
    cat "$out/pane"
    exit 1
}

wait_status() {   # wait_status SESSION CODE
    i=0
    while [ $i -lt 150 ] && [ ! -s "$out/status.$1" ]; do sleep 0.1; i=$((i + 1)); done
    [ "$(cat "$out/status.$1" 2>/dev/null)" = "$2" ] || { echo "exit status $(cat "$out/status.$1" 2>/dev/null), not $2"; cat "$out/pane"; exit 1; }
    i=0
    while [ $i -lt 50 ] && [ ! -s "$out/after.$1" ]; do sleep 0.1; i=$((i + 1)); done
    cmp -s "$out/before.$1" "$out/after.$1" || { echo "terminal modes not restored"; exit 1; }
}

keys() { tmux -L "$sock" send-keys -t "$1" "$2"; }

start run ""
wait_for run "PLOT QUEUE - CHOOSE A PLOT SET-UP FILE"
wait_for run "Alt-H Help"
keys run Enter
wait_for run "Select files to be plotted"
keys run F10
wait_for run "B2.DBF"
keys run Enter
keys run Enter
keys run F10
wait_for run "with the \"/S\" option?"
keys run y
wait_for run "in place of \"/S\"?"
keys run n
wait_for run "PAGEOUT error 7 - Skipping to next file"
wait_for run "Press <esc> to continue .."
grep -qF "Processing file 1 of 2" "$out/pane" || { echo "no progress line"; cat "$out/pane"; exit 1; }
grep -qF "PAGEOUT ran" "$out/pane" || { echo "no stand-in output"; cat "$out/pane"; exit 1; }
keys run x
wait_for run "Processing file 2 of 2"
wait_for run "PX ran"
wait_status run 0
grep -c "^PAGEOUT \[C:\\\\WORK\\\\..\.DBF/S " "$out/standin/log" | grep -qx 2 || { echo "stand-in log:"; cat "$out/standin/log"; exit 1; }

start hub "'#'"
wait_for hub "PLOT QUEUE - CHOOSE A PLOT SET-UP FILE"
keys hub Escape
wait_for hub "HUB ran"
wait_status hub 5
grep -qF "HUB [util]" "$out/standin/log" || { cat "$out/standin/log"; exit 1; }

echo "plotq in tmux: ok"
