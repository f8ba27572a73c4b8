#!/usr/bin/env bash
# Times how long the window takes to appear on a fresh virtual display, with
# no session bus (Qt falls back to D-Bus autolaunch) and with a private one,
# the way ./run.sh starts it. Prints each run and the medians side by side.
# Usage: scripts/startup-time.sh <folder holding Selvane> [runs]
set -euo pipefail

bin="$(cd "$1" && pwd)"
runs="${2:-3}"
display=":$((90 + RANDOM % 100))"

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do xwininfo -display "$display" -root >/dev/null 2>&1 && break; sleep 0.1; done

# Seconds from start until a top-level window named after the program is mapped.
time_one() {
  local start end pid
  start=$(date +%s.%N)
  (cd "$bin" && exec env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" "$@" ./Selvane) >/dev/null 2>&1 &
  pid=$!
  until xwininfo -display "$display" -name Selvane 2>/dev/null | grep -q IsViewable; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared" >&2; return 1; }
    sleep 0.01
  done
  end=$(date +%s.%N)
  pkill -P "$pid" 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

bare=() bus=()
for i in $(seq "$runs"); do
  bare+=("$(time_one)")
  bus+=("$(time_one dbus-run-session --)")
done
printf '%-26s %s   median %s s\n' "no session bus:" "${bare[*]}" "$(printf '%s\n' "${bare[@]}" | median)"
printf '%-26s %s   median %s s\n' "dbus-run-session (run.sh):" "${bus[*]}" "$(printf '%s\n' "${bus[@]}" | median)"
