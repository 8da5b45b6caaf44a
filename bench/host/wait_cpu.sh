#!/bin/sh
# CPU used by a program waiting for a key: runs the console probe in a throwaway tmux server,
# lets it wait, and prints the share of one core it used (goal: under 1%).
#   bench_host_wait_cpu [seconds]      (default 10)
set -eu
seconds=${1:-10}
here=$(cd "$(dirname "$0")" && pwd)
probe="$here/../../tests/bin/desk_console_probe"  # the test probe, in the build tree
dir=$(mktemp -d)
sock="$dir/sock"
cleanup() { tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$dir"; }
trap cleanup EXIT
printf 'export TERM=tmux-256color\nexec %s\n' "'$probe'" >"$dir/run.sh"
tmux -S "$sock" -f /dev/null new-session -d -x 80 -y 25 "sh '$dir/run.sh'"
sleep 1
pid=$(tmux -S "$sock" display-message -p '#{pane_pid}')
ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep "$seconds"
after=$(ticks)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "waiting for a key for %d s: %.3f s of CPU, %.2f%% of one core (goal < 1%%)\n", s, t / hz, 100 * t / hz / s }'
