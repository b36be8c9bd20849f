#!/usr/bin/env bash
# Soak run: the real program (offscreen) against the TNC simulator for MINUTES (default 60) of
# busy traffic: a station linked on each of the four sessions sends a numbered line every second,
# and two numbered monitor frames (UI beacons) come every second. Prints RSS, CPU, descriptors and threads of
# the program at the start and at the end (from /proc), and the lines the stations sent against
# the lines the program shows: the session buffers it saves at its exit (SESSION0.SAV ..
# SESSION4.SAV) hold the last 6000 (monitor) / 20000 (session) characters, so every numbered
# line from the first one in a buffer on must be there, none twice. Not part of ./test.sh.
#   scripts/soak.sh [MINUTES]        (QVRX_SOAK_KEEP=1 keeps the work folder)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qvrx_install_packages
qvrx_build >/dev/null

minutes=${1:-60}
seconds=$((minutes * 60))
warmup=20   # seconds after host mode before the start figures are taken
work=$(mktemp -d "${TMPDIR:-/tmp}/qvrx-soak-XXXXXX")
sim=""
prog=""
cleanup() {
  [ -n "$prog" ] && kill -KILL "$prog" 2>/dev/null || true
  [ -n "$sim" ] && kill -TERM "$sim" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${QVRX_SOAK_KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

cp "$QVRX_TOP"/data/station/* "$work/"
cp "$QVRX_TOP"/data/demo/* "$work/"
# The monitor shows UI frames only, so that its buffer holds the numbered beacons rather than
# the acknowledgements of the four links.
printf 'M UC\r\n' >"$work/TNC.INI"

# The scenario: numbered lines, so that a lost, doubled or reordered line shows.
scenario=$work/soak.scn
{
  echo "clock hostmode"
  for ch in 1 2 3 4; do echo "at $ch connect $ch DL${ch}SOAK"; done
  awk -v s="$seconds" 'BEGIN {
    for (t = 0; t < s; t++) {
      for (ch = 1; ch <= 4; ch++)
        printf "at %.1f send %d SOAK ch=%d n=%06d Dies ist eine Zeile vom Dauertest.\n", 10 + t + ch * 0.2, ch, ch, t
      printf "at %.1f monitor DB0XYZ ID UI F0 SOAK ch=0 n=%06d Bake vom Dauertest\n", 10 + t + 0.9, 2 * t + 1
      printf "at %.2f monitor DB0XYZ ID UI F0 SOAK ch=0 n=%06d Bake vom Dauertest\n", 10 + t + 0.45, 2 * t
    }
  }'
} >"$scenario"

link=$work/tnc-pty
transcript=$work/transcript.txt
"$QVRX_BUILD/quorvex-tncsim" --scenario "$scenario" --transcript "$transcript" --link "$link" \
  --no-stdin >"$work/tncsim.log" 2>&1 &
sim=$!
for _ in $(seq 100); do [ -L "$link" ] && break; sleep 0.1; done
[ -L "$link" ] || { echo "soak: the simulator did not start" >&2; cat "$work/tncsim.log" >&2; exit 1; }

(cd "$work" && QT_QPA_PLATFORM=offscreen QVRX_NO_SOUND=1 exec "$QVRX_BUILD/quorvex" \
  --com1 "$link" --com2 "$link" --com3 "$link" --com4 "$link" >"$work/quorvex.log" 2>&1) &
prog=$!
for _ in $(seq 300); do grep -q "EVENT host mode on" "$transcript" 2>/dev/null && break; sleep 0.1; done
grep -q "EVENT host mode on" "$transcript" || { echo "soak: no host mode within 30 s" >&2; exit 1; }
start=$(date +%s)

ticks=$(getconf CLK_TCK)
# "rss_kB cpu_ticks descriptors threads" of the program
sample() {
  local rss threads cpu fds
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$prog/status")
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$prog/status")
  cpu=$(awk '{print $14 + $15}' "/proc/$prog/stat")
  fds=$(ls "/proc/$prog/fd" | wc -l)
  echo "$rss $cpu $fds $threads"
}
alive() { kill -0 "$prog" 2>/dev/null || { echo "soak: the program ended early" >&2; cat "$work/quorvex.log" >&2; exit 1; }; }

sleep "$warmup"; alive
read -r rss0 cpu0 fds0 thr0 < <(sample)
t0=$(date +%s)
echo "minute  rss_kB  cpu%  fds  threads" >"$work/figures.txt"
last_cpu=$cpu0
last_t=$t0
# Until the last scenario line has gone out (10 s after host mode plus the run) and 10 s more.
end=$((start + 10 + seconds + 10))
while [ "$(date +%s)" -lt "$end" ]; do
  sleep $(( end - $(date +%s) < 60 ? end - $(date +%s) : 60 )) || true
  alive
  read -r rss cpu fds thr < <(sample)
  now=$(date +%s)
  pct=$(awk -v c=$((cpu - last_cpu)) -v t=$((now - last_t)) -v k="$ticks" \
    'BEGIN {printf "%.1f", (t > 0 ? 100 * c / k / t : 0)}')
  printf '%6d  %6d  %4s  %3d  %7d\n' $(((now - t0) / 60)) "$rss" "$pct" "$fds" "$thr" >>"$work/figures.txt"
  last_cpu=$cpu
  last_t=$now
done
read -r rss1 cpu1 fds1 thr1 < <(sample)
t1=$(date +%s)

kill -TERM "$prog"
for _ in $(seq 300); do kill -0 "$prog" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$prog" 2>/dev/null; then echo "soak: the program did not end within 30 s of SIGTERM" >&2; exit 1; fi
rc=0
wait "$prog" || rc=$?
prog=""

echo "Soak: $minutes minutes of traffic, figures $((t1 - t0)) s apart (offscreen, simulator on a pty)"
echo
echo "          RSS kB   CPU s  descriptors  threads"
awk -v k="$ticks" -v a="$rss0" -v b="$cpu0" -v c="$fds0" -v d="$thr0" \
  'BEGIN {printf "start   %8d %7.1f %12d %8d\n", a, b / k, c, d}'
awk -v k="$ticks" -v a="$rss1" -v b="$cpu1" -v c="$fds1" -v d="$thr1" \
  'BEGIN {printf "end     %8d %7.1f %12d %8d\n", a, b / k, c, d}'
awk -v k="$ticks" -v c=$((cpu1 - cpu0)) -v t=$((t1 - t0)) \
  'BEGIN {printf "CPU between them: %.1f s in %d s (%.1f %%)\n", c / k, t, 100 * c / k / t}'
echo "program exit code after SIGTERM: $rc"
echo
echo "Per minute:"
cat "$work/figures.txt"
echo

# Lines sent (the simulator's transcript: one "do: send" / "do: monitor" event per line) against
# the numbered lines in the saved buffers.
status=0
printf '%-8s %6s %8s %11s %7s %7s %9s\n' channel sent in_file first_shown missing doubled after_last
for ch in 0 1 2 3 4; do
  if [ "$ch" = 0 ]; then
    sent=$(grep -c "EVENT do: at [0-9.]* monitor DB0XYZ ID UI F0 SOAK ch=0 " "$transcript" || true)
  else
    sent=$(grep -c "EVENT do: at [0-9.]* send $ch SOAK ch=$ch " "$transcript" || true)
  fi
  file=$work/SESSION$ch.SAV
  nums=$work/shown$ch.txt
  if [ -f "$file" ]; then
    grep -ao "SOAK ch=$ch n=[0-9]*" "$file" | sed 's/.*n=//' >"$nums" || true
  else
    : >"$nums"
  fi
  read -r shown first missing doubled after < <(awk -v sent="$sent" '
    { n = $1 + 0; if (count == 0) first = n; seen[n]++; count++; if (n > max) max = n }
    END {
      if (count == 0) { print 0, "-", 0, 0, sent; exit }
      # The first number in the buffer may be the cut-off end of an earlier line: count from it.
      missing = 0; doubled = 0
      for (i = first; i <= max; i++) { if (!(i in seen)) missing++; else if (seen[i] > 1) doubled++ }
      print count, first, missing, doubled, sent - 1 - max
    }' "$nums")
  printf '%-8s %6s %8s %11s %7s %7s %9s\n' "$ch" "$sent" "$shown" "$first" "$missing" "$doubled" "$after"
  if [ "$shown" = 0 ] || [ "$missing" != 0 ] || [ "$doubled" != 0 ]; then status=1; fi
done
echo "(sent: lines the simulator sent; in_file: numbered lines in SESSIONn.SAV; first_shown: the"
echo " oldest one the buffer still holds; missing/doubled: numbers from it on; after_last: lines"
echo " sent after the newest one shown)"
exit $status
