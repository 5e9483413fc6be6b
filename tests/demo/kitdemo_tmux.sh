#!/bin/sh
# Runs kitdemo in a detached tmux session of 80x25 with the colours of the
# settings file beside this script (drive D), types keys and reads the pane.
# Exits 77 (skipped) without tmux.
demo="$1"
dir="$2"
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }
sock="kitsmoke$$"
out=$(mktemp -d)
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$out"' EXIT
tmux -L "$sock" -f /dev/null new-session -d -s demo -x 80 -y 25 \
    "env -u NO_COLOR QPT_BACKEND=terminal QPT_DRIVES='D=$dir' '$demo' 'D:\\' > '$out/stdout'; echo EXITED \$? >> '$out/stdout'; sleep 30" || exit 1

# wait_in SESSION TEXT: polls the session's pane until it shows TEXT (10 s
# at most); wait_for TEXT waits in the demo session.
wait_in() {
    i=0
    while [ $i -lt 100 ]; do
        tmux -L "$sock" capture-pane -p -t "$1" > "$out/pane" 2>/dev/null
        grep -qF "$2" "$out/pane" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "pane of $1 never showed: $2"
    cat "$out/pane"
    exit 1
}
wait_for() { wait_in demo "$1"; }

wait_for "Kit demo"
wait_for "Press Esc for the question"
grep -qF "ESC to continue" "$out/pane" || { echo "message line incomplete"; cat "$out/pane"; exit 1; }
grep -qF "A window of the kit" "$out/pane" || { echo "window text missing"; cat "$out/pane"; exit 1; }
grep -qF "╔" "$out/pane" || { echo "no box line"; cat "$out/pane"; exit 1; }
grep -qF "æ" "$out/pane" || { echo "no national letter"; cat "$out/pane"; exit 1; }
# The border in the settings file's colours: yellow on blue.
tmux -L "$sock" capture-pane -e -p -t demo > "$out/colours"
grep -q '44m\|;44;\|\[44;' "$out/colours" || { echo "no blue background"; exit 1; }

# Too small a terminal gets a notice, wrapped to its width; the screen comes
# back when it is resized again.
tmux -L "$sock" resize-window -t demo -x 60 -y 20
wait_for "at least 80 columns"
wait_for "This one has 60 columns and 20 rows: please make it larger."
grep -q "^rows\.\$" "$out/pane" || { echo "notice cut"; cat "$out/pane"; exit 1; }
tmux -L "$sock" resize-window -t demo -x 80 -y 25
wait_for "A window of the kit"

tmux -L "$sock" send-keys -t demo x
sleep 0.2
tmux -L "$sock" capture-pane -p -t demo > "$out/pane"
grep -qF "Press Esc for the question" "$out/pane" || { echo "message gone before Esc"; cat "$out/pane"; exit 1; }
tmux -L "$sock" send-keys -t demo Escape
wait_for "Do you like it? (Y/N)"
tmux -L "$sock" send-keys -t demo q
tmux -L "$sock" send-keys -t demo y
wait_for "You answered Y"
wait_for "Esc End the demo  Y Was yes"
tmux -L "$sock" send-keys -t demo Escape
i=0
while [ $i -lt 100 ] && ! grep -q EXITED "$out/stdout" 2>/dev/null; do sleep 0.1; i=$((i + 1)); done
grep -qx "answer=Y" "$out/stdout" || { echo "stdout:"; cat "$out/stdout"; exit 1; }
grep -qx "EXITED 0" "$out/stdout" || { cat "$out/stdout"; exit 1; }

# A fatal signal while the screen is live still gives the terminal back.
tmux -L "$sock" new-session -d -s killed -x 80 -y 25 \
    "stty -g > '$out/before'; env QPT_BACKEND=terminal '$demo' & echo \$! > '$out/pid'; wait; stty -g > '$out/after'; sleep 30" || exit 1
i=0
while [ $i -lt 100 ]; do
    tmux -L "$sock" capture-pane -p -t killed > "$out/pane2" 2>/dev/null
    grep -qF "Press Esc for" "$out/pane2" && break
    sleep 0.1
    i=$((i + 1))
done
grep -qF "Press Esc for" "$out/pane2" || { echo "second demo did not start"; cat "$out/pane2"; exit 1; }
kill -TERM "$(cat "$out/pid")"
i=0
while [ $i -lt 100 ] && [ ! -s "$out/after" ]; do sleep 0.1; i=$((i + 1)); done
cmp -s "$out/before" "$out/after" || { echo "terminal modes not restored after SIGTERM"; exit 1; }

# Ctrl-Z gives the shell its screen; fg takes the screen over again and
# repaints it; at the end the shell's screen is back, without the demo's.
tmux -L "$sock" new-session -d -s jobs -x 80 -y 25 "env PS1='jobs\$ ' /bin/sh -i" || exit 1
wait_in jobs 'jobs$'
tmux -L "$sock" send-keys -t jobs "stty -g > '$out/jobs.before'; env QPT_BACKEND=terminal QPT_DRIVES='D=$dir' '$demo' 'D:\\' > /dev/null; echo demo-ended; stty -g > '$out/jobs.after'" Enter
wait_in jobs "Press Esc for the question"
tmux -L "$sock" send-keys -t jobs C-z
wait_in jobs "jobs$ "
grep -qF "Kit demo" "$out/pane" && { echo "the demo's screen stayed after Ctrl-Z"; cat "$out/pane"; exit 1; }
tmux -L "$sock" send-keys -t jobs "fg" Enter
wait_in jobs "Press Esc for the question"
grep -qF "jobs$" "$out/pane" && { echo "the demo came back drawing on the shell's screen"; cat "$out/pane"; exit 1; }
grep -qF "A window of the kit" "$out/pane" || { echo "not repainted after fg"; cat "$out/pane"; exit 1; }
tmux -L "$sock" send-keys -t jobs Escape
wait_in jobs "Do you like it? (Y/N)"
tmux -L "$sock" send-keys -t jobs y
wait_in jobs "You answered Y"
tmux -L "$sock" send-keys -t jobs Escape
wait_in jobs "demo-ended"
grep -qF "Kit demo" "$out/pane" && { echo "the demo's last screen stayed in the shell"; cat "$out/pane"; exit 1; }
i=0
while [ $i -lt 100 ] && [ ! -s "$out/jobs.after" ]; do sleep 0.1; i=$((i + 1)); done
cmp -s "$out/jobs.before" "$out/jobs.after" || { echo "terminal modes not restored after Ctrl-Z and fg"; exit 1; }

# A terminal that cannot place the cursor is refused, as no terminal is.
tmux -L "$sock" new-session -d -s dumb -x 80 -y 25 \
    "env TERM=dumb QPT_BACKEND=terminal '$demo' 2> '$out/dumb.err'; echo DUMB-EXITED \$? > '$out/dumb.rc'; sleep 30" || exit 1
i=0
while [ $i -lt 100 ] && [ ! -s "$out/dumb.rc" ]; do sleep 0.1; i=$((i + 1)); done
grep -qx "DUMB-EXITED 1" "$out/dumb.rc" || { echo "TERM=dumb:"; cat "$out/dumb.rc" "$out/dumb.err"; exit 1; }
grep -qF "This terminal (TERM=dumb) cannot place the cursor" "$out/dumb.err" || { cat "$out/dumb.err"; exit 1; }

echo "kitdemo in tmux: ok"
