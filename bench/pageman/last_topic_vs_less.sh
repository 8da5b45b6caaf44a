#!/usr/bin/env bash
# In a pseudo-terminal (a tmux server of its own): the time from starting pageman to the first
# page of a document's last topic, and pageman's peak memory, beside `less +G` on the same text,
# for a volume of about 10 KB and one of 16 MB. Prints milliseconds, kilobytes and the ratios
# (goals: pageman faster than less; its peak memory the same for both volumes).
#   usage: bench_pageman_vs_less [folder of pageman and pagedoc, by default the build tree's bin]
set -euo pipefail
bin=$(cd "${1:-$(dirname "$0")/../../bin}" && pwd)
work=$(mktemp -d)
sock=$work/tmux.sock
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

now_ms() { date +%s%3N; }

# A source of `topics` topics of `lines` lines each; the last topic is "Topic <topics>".
make_source() {
  awk -v topics="$1" -v lines="$2" 'BEGIN {
    for (t = 1; t <= topics; t++) {
      printf "@topic Topic %d\nTopic %d~\n", t, t
      for (l = 1; l <= lines; l++) printf "Line %d of topic %d, with a few words of text.\n", l, t
    }
  }' >"$work/$3.txt"
  "$bin/pagedoc" "$work/$3.txt" "$work/$3" >/dev/null
}

screen() { tmux -S "$sock" capture-pane -p -t bench; }
wait_for() {
  local limit=$(($(now_ms) + 30000))
  until screen | grep -qF -- "$1"; do
    if [ "$(now_ms)" -gt $limit ]; then
      echo "bench_pageman_vs_less: \"$1\" did not appear; the screen:" >&2
      screen >&2
      exit 1
    fi
    sleep 0.002
  done
}
# Peak resident memory (kB) of the program the pane's shell started.
peak_kb() {
  local shell child
  shell=$(tmux -S "$sock" display -p -t bench '#{pane_pid}')
  child=$(pgrep -P "$shell" | head -1)
  awk '/VmHWM/ {print $2}' "/proc/$child/status"
}
start() { tmux -S "$sock" -f /dev/null new-session -d -s bench -x 80 -y 25 "cd '$work' && TERM=tmux-256color $1; sleep 600"; }
stop() { tmux -S "$sock" kill-server; sleep 0.2; }

measure_pageman() {  # name topics
  local name=$1 topics=$2 begin menu opened i
  begin=$(now_ms)
  start "'$bin/pageman' $name"
  wait_for "F6-Print All"
  menu=$(($(now_ms) - begin))
  for ((i = 0; i < topics / 10 + 1; i++)); do
    local before
    before=$(screen)
    tmux -S "$sock" send-keys -t bench NPage
    while [ "$(screen)" = "$before" ] && [ $i -lt $((topics / 10)) ]; do sleep 0.002; done
  done
  wait_for ">Topic $topics"
  sleep 0.1
  begin=$(now_ms)
  tmux -S "$sock" send-keys -t bench Enter
  wait_for "Line 1 of topic $topics,"
  opened=$(($(now_ms) - begin))
  echo "$((menu + opened)) $(peak_kb)"
  stop
}

measure_less() {  # name topics lines
  local begin ms
  begin=$(now_ms)
  start "less +G '$work/$1.QTA'"
  wait_for "Line $3 of topic $2,"
  ms=$(($(now_ms) - begin))
  echo "$ms $(peak_kb)"
  stop
}

measure_less_then_g() {  # name topics lines: the same key round trip as pageman's Enter
  local begin first ms
  begin=$(now_ms)
  start "less '$work/$1.QTA'"
  wait_for "Topic 1~"
  first=$(($(now_ms) - begin))
  sleep 0.1
  begin=$(now_ms)
  tmux -S "$sock" send-keys -t bench G
  wait_for "Line $3 of topic $2,"
  ms=$((first + $(now_ms) - begin))
  echo "$ms $(peak_kb)"
  stop
}

make_source 4 40 SMALL
make_source 200 1600 LARGE
small_kb=$(($(stat -c %s "$work/SMALL.QTA") / 1024))
large_kb=$(($(stat -c %s "$work/LARGE.QTA") / 1024))

# The median time and the largest peak of five runs, one after another: each run ends its tmux
# server before the next starts.
five() {
  local runs=() i
  for i in 1 2 3 4 5; do runs+=("$("$@")"); done
  printf '%s\n' "${runs[@]}" | sort -n | awk '{ms[NR] = $1; if ($2 > mem) mem = $2} END {print ms[3], mem}'
}
read -r p_small_ms p_small_mem <<<"$(five measure_pageman SMALL 4)"
read -r p_large_ms p_large_mem <<<"$(five measure_pageman LARGE 200)"
read -r l_small_ms l_small_mem <<<"$(five measure_less SMALL 4 40)"
read -r l_large_ms l_large_mem <<<"$(five measure_less LARGE 200 1600)"
read -r g_small_ms g_small_mem <<<"$(five measure_less_then_g SMALL 4 40)"
read -r g_large_ms g_large_mem <<<"$(five measure_less_then_g LARGE 200 1600)"

printf 'start to the last topic'"'"'s first page in a pseudo-terminal (tmux), median of 5 runs\n'
printf '(pageman: start to its menu, then Enter on the last topic; less +G: start to the end of the\n'
printf 'text; less, then G: start to its first page, then G, the same key round trip as Enter)\n'
printf '%-24s %12s %12s\n' "" "${small_kb} KB volume" "${large_kb} KB volume"
printf '%-24s %9s ms %9s ms\n' "pageman" "$p_small_ms" "$p_large_ms"
printf '%-24s %9s ms %9s ms\n' "less +G" "$l_small_ms" "$l_large_ms"
printf '%-24s %9s ms %9s ms\n' "less, then G" "$g_small_ms" "$g_large_ms"
ratio() { awk "BEGIN {printf \"%.2fx\", $1 / $2}"; }
printf '%-24s %12s %12s\n' "pageman / less +G" "$(ratio "$p_small_ms" "$l_small_ms")" "$(ratio "$p_large_ms" "$l_large_ms")"
printf '%-24s %12s %12s\n' "pageman / less, then G" "$(ratio "$p_small_ms" "$g_small_ms")" "$(ratio "$p_large_ms" "$g_large_ms")"
printf '%-24s %9s kB %9s kB   (large / small %s)\n' "pageman peak memory" "$p_small_mem" "$p_large_mem" \
  "$(awk "BEGIN {printf \"%.2fx\", $p_large_mem / $p_small_mem}")"
printf '%-24s %9s kB %9s kB\n' "less peak memory" "$l_small_mem" "$l_large_mem"
