#!/usr/bin/env bash
# The PC on a pseudo-terminal (tmux servers of its own), side by side in one run:
# 1. wake-ups per second of teledit waiting for a key, beside less waiting (goal 0, at most 1);
# 2. key-to-visible time while pageman prints a large document: the Esc that stops the printout,
#    until the menu shows, beside a key in pageman's idle menu (goal at most 20 ms);
# 3. start-up to the first full screen and peak memory, pageman against less on the same text
#    (goals at most 1.0 x, peak memory at most less's).
#   usage: bench_live_and_asleep [folder of the programs] [seconds of waiting]
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")}" && pwd)
seconds=${2:-5}
work=$(mktemp -d)
sock=$work/tmux.sock
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
now_us() { date +%s%6N; }

screen() { tmux -S "$sock" capture-pane -p -t bench; }
wait_for() {
  local limit=$(($(now_us) + 30000000))
  until screen | grep -qF -- "$1"; do
    if [ "$(now_us)" -gt $limit ]; then echo "\"$1\" did not appear:" >&2; screen >&2; exit 1; fi
  done
}
start() {
  tmux -S "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 \
    "cd '$work' && DESK_LPT1='$work/lpt1.txt' DESK_RUNTIME_DIR='$work/run' TERM=tmux-256color $1; sleep 600"
}
stop() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  while tmux -S "$sock" has-session 2>/dev/null; do sleep 0.05; done
  rm -f "$sock"
}
child() { pgrep -P "$(tmux -S "$sock" display -p -t bench '#{pane_pid}')" | head -1; }
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"; }
peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

# A document of 100 topics of 400 lines (about 2 MB) and the same text for less.
awk 'BEGIN { for (t = 1; t <= 100; t++) { printf "@topic Topic %d\nTopic %d~\n", t, t
             for (l = 1; l <= 400; l++) printf "Line %d of topic %d, with a few words of text.\n", l, t } }' >"$work/doc.txt"
"$bin/pagedoc" "$work/doc.txt" "$work/DOC" >/dev/null

# 1. Wake-ups while waiting for a key.
wakeups() {  # command, text to wait for, key to send first
  start "$1"
  if [ -n "${3:-}" ]; then wait_for "$3"; tmux -S "$sock" send-keys -t bench Enter; fi
  wait_for "$2"
  sleep 0.5
  local pid before
  pid=$(child)
  before=$(switches "$pid")
  sleep "$seconds"
  echo "scale=1; ($(switches "$pid") - $before) / $seconds" | bc
  stop
}
tel=$(wakeups "'$bin/teledit'" "Limit:" "Press Enter")
less_w=$(wakeups "less '$work/doc.txt'" "Line 1 of topic 1")
echo "waiting for a key: teledit $tel wake-ups per s, less $less_w (goal 0, at most 1)"

# 2. Key to visible while printing, beside the idle menu.
start "'$bin/pageman' DOC"
wait_for "F6-Print All"
before=$(screen); t0=$(now_us); tmux -S "$sock" send-keys -t bench Down
while [ "$(screen)" = "$before" ]; do :; done
idle_ms=$(echo "scale=1; ($(now_us) - $t0) / 1000" | bc)
tmux -S "$sock" send-keys -t bench F6; wait_for "Press Enter"
tmux -S "$sock" send-keys -t bench Enter
until [ -s "$work/lpt1.txt" ]; do :; done
sleep 0.3
tmux -S "$sock" send-keys -t bench Down  # typed during printing: dropped
t0=$(now_us); tmux -S "$sock" send-keys -t bench Escape
wait_for "F6-Print All"
busy_ms=$(echo "scale=1; ($(now_us) - $t0) / 1000" | bc)
printed=$(stat -c %s "$work/lpt1.txt")
# The same Esc in the idle menu ends the viewer: both wait the same time to tell a lone Esc from
# the start of a key's sequence.
before=$(screen); t0=$(now_us); tmux -S "$sock" send-keys -t bench Escape
while [ "$(screen)" = "$before" ]; do :; done
esc_ms=$(echo "scale=1; ($(now_us) - $t0) / 1000" | bc)
stop
echo "key to visible: Esc while printing $busy_ms ms (printout stopped after $printed of $(stat -c %s "$work/DOC.QTA") bytes)," \
  "Esc in the idle menu $esc_ms ms, difference $(echo "scale=1; $busy_ms - $esc_ms" | bc) ms; Down in the idle menu $idle_ms ms (goal at most 20 ms)"

# 3. Start-up to the first full screen, and peak memory.
startup() {  # command, text
  local t0 ms
  t0=$(now_us)
  start "$1"
  wait_for "$2"
  ms=$(echo "scale=1; ($(now_us) - $t0) / 1000" | bc)
  echo "$ms $(peak_kb "$(child)")"
  stop
}
read -r p_ms p_kb < <(startup "'$bin/pageman' DOC" "F6-Print All")
read -r l_ms l_kb < <(startup "less '$work/doc.txt'" "Line 1 of topic 1")
echo "start-up to the first full screen: pageman $p_ms ms, less $l_ms ms, $(echo "scale=2; $p_ms / $l_ms" | bc) x (goal at most 1.0 x);" \
  "peak memory pageman $p_kb kB, less $l_kb kB, $(echo "scale=2; $p_kb / $l_kb" | bc) x (goal at most 1.0 x)"
