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

# wait_for TEXT: polls the pane until it shows TEXT (10 s at most).
wait_for() {
    i=0
    while [ $i -lt 100 ]; do
        tmux -L "$sock" capture-pane -p -t demo > "$out/pane" 2>/dev/null
        grep -qF "$1" "$out/pane" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "pane never showed: $1"
    cat "$out/pane"
    exit 1
}

wait_for "Kit demo"
wait_for "Press Esc for the question"
grep -qF "ESC to continue" "$out/pane" || { echo "message line incomplete"; cat "$out/pane"; exit 1; }
grep -qF "A window of the kit" "$out/pane" || { echo "window text missing"; cat "$out/pane"; exit 1; }
grep -qF "╔" "$out/pane" || { echo "no box line"; cat "$out/pane"; exit 1; }
grep -qF "æ" "$out/pane" || { echo "no national letter"; cat "$out/pane"; exit 1; }
# The border in the settings file's colours: yellow on blue.
tmux -L "$sock" capture-pane -e -p -t demo > "$out/colours"
grep -q '44m\|;44;\|\[44;' "$out/colours" || { echo "no blue background"; exit 1; }

# Too small a terminal gets a notice; the screen comes back when it is
# resized again.
tmux -L "$sock" resize-window -t demo -x 60 -y 20
wait_for "at least 80 columns"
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

echo "kitdemo in tmux: ok"
