#!/usr/bin/env bash
# Side by side: brakkon and the log analyzers of Debian (analog, webalizer, goaccess) on the same
# generated logs (NCSA combined and IIS W3C), every report each tool offers switched on, name
# look-ups off. Installs the three tools when they are missing (apt-get, as root or with sudo).
# Prints one table: the median seconds of the runs (their range), lines per second, peak memory,
# the requests each tool counted (a check that all read the same lines: analog counts its
# successful requests, webalizer and goaccess every request, brakkon the hits of its complete
# log and of its error statistics) and each tool's time against analog's.
#
# Usage: bench/compare.sh [build-dir]     (default: build; run scripts/build first)
# Environment:
#   ORV_BENCH_LINES    lines of each log, one count or several (blank or comma separated) for a
#                      scaling run (default 1000000)
#   ORV_BENCH_RUNS     runs of each tool on each log, the tools taking turns (default 1)
#   ORV_BENCH_FORMATS  the logs (default "combined w3c")
#   ORV_BENCH_TOOLS    the tools (default "brakkon analog webalizer goaccess")
#   ORV_BENCH_DIR      where the logs and outputs go (default /tmp)
# brakkon's time is its whole process, `brakkon --console` on a fresh installation with the line
# cap (MaxLinesPerProfile) lifted.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
read -r -a line_counts <<< "$(echo "${ORV_BENCH_LINES:-1000000}" | tr ',' ' ')"
runs="${ORV_BENCH_RUNS:-1}"
read -r -a formats <<< "${ORV_BENCH_FORMATS:-combined w3c}"
read -r -a tools <<< "${ORV_BENCH_TOOLS:-brakkon analog webalizer goaccess}"
work="${ORV_BENCH_DIR:-/tmp}/orv_compare"
mkdir -p "$work"

missing=()
for tool in "${tools[@]}"; do [ "$tool" = brakkon ] || command -v "$tool" >/dev/null || missing+=("$tool"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi


# timed <outfile-prefix> <command...>: runs the command, leaves "seconds peak_kb" in <prefix>.time
timed() {
  local prefix="$1"; shift
  /usr/bin/time -f "%e %M" -o "$prefix.time" "$@" >"$prefix.out" 2>"$prefix.err" || {
    echo "compare: $* failed:" >&2; tail -5 "$prefix.err" >&2; return 1; }
}

# run_<tool> <format> <log> <out-folder>: one run; prints "seconds peak_kb requests".

run_brakkon() {  # a fresh installation with one profile over the log's folder
  local format="$1" log="$2" out="$3" root="$3/root"
  mkdir -p "$root"
  ORVANTA_ROOT="$root" "$build/bin/orvinit" "$root" >/dev/null
  sqlite3 "$root/registry.db" "INSERT OR REPLACE INTO registry VALUES('SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control', 'MaxLinesPerProfile', '100000000');"
  ORVANTA_ROOT="$root" "$build/bin/orvprofile" add Bench "LOGINDIR=$(dirname "$log")/*.log" CREATEACT=addto >/dev/null
  ORVANTA_ROOT="$root" timed "$out/brakkon" "$build/bin/brakkon" --console
  local db="$root/Sites/Bench/Data/statistics.db" requests
  requests=$(sqlite3 "$db" "SELECT (SELECT COALESCE(SUM(HITS),0) FROM Complete) + (SELECT COALESCE(SUM(HITS),0) FROM FilesErr);")
  echo "$(cat "$out/brakkon.time") $requests"
}

run_analog() {  # every report on, no name look-ups
  local format="$1" log="$2" out="$3" analog_format="" requests
  if [ "$format" = combined ]; then analog_format="LOGFORMAT COMBINED"; fi
  cat > "$out/analog.cfg" <<CFG
$analog_format
LOGFILE $log
OUTFILE $out/analog.html
DNS NONE
ALL ON
CFG
  timed "$out/analog" analog -G "+g$out/analog.cfg"
  requests=$(grep -o 'Successful requests:</span> [0-9,]*' "$out/analog.html" | head -1 | grep -o '[0-9,]*$' | tr -d , || true)
  echo "$(cat "$out/analog.time") ${requests:--}"
}

run_webalizer() {  # every table in full, no name look-ups
  local format="$1" log="$2" out="$3" web_type=w3c requests
  if [ "$format" = combined ]; then web_type=clf; fi
  mkdir -p "$out/webalizer"
  cat > "$out/webalizer.conf" <<CFG
LogFile $log
LogType $web_type
OutputDir $out/webalizer
Incremental no
Quiet yes
DNSChildren 0
AllSites yes
AllURLs yes
AllReferrers yes
AllAgents yes
AllSearchStr yes
AllUsers yes
DailyGraph yes
DailyStats yes
HourlyGraph yes
HourlyStats yes
CountryGraph yes
CFG
  timed "$out/webalizer" webalizer -c "$out/webalizer.conf"
  requests=$(cat "$out"/webalizer/usage_*.html 2>/dev/null | tr -d '\n' \
             | grep -o 'Total Hits</FONT></TD>[^B]*<B>[0-9]*' | grep -o '[0-9]*$' \
             | awk '{ s += $1 } END { if (NR) print s }' || true)
  echo "$(cat "$out/webalizer.time") ${requests:--}"
}

run_goaccess() {  # every panel (its default), no name look-ups (its default), HTML and JSON
  local format="$1" log="$2" out="$3" ga_format=W3C requests
  if [ "$format" = combined ]; then ga_format=COMBINED; fi
  timed "$out/goaccess" goaccess "$log" --no-global-config --log-format="$ga_format" \
    --no-progress -o "$out/goaccess.html" -o "$out/goaccess.json"
  requests=$(grep -o '"total_requests": *[0-9]*' "$out/goaccess.json" | head -1 | grep -o '[0-9]*$' || true)
  echo "$(cat "$out/goaccess.time") ${requests:--}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %-9s %9s %5s %9s %-13s %12s %8s %12s %9s\n' \
  tool log lines runs seconds range lines/s peak_MB requests x_analog
for lines in "${line_counts[@]}"; do
  for format in "${formats[@]}"; do
    log="$work/logs_${format}_$lines/$format.log"
    if [ ! -f "$log" ] || [ "$(grep -vc '^#' "$log")" -ne "$lines" ]; then
      mkdir -p "$(dirname "$log")"
      "$build/bench/orv_loggen" --format="$format" --lines="$lines" --out="$log" >/dev/null
    fi
    results="$work/results_${format}_$lines"
    rm -f "$results"
    # The tools take turns, each round starting with the next one, so a slow minute of a shared
    # machine falls on every tool alike.
    for ((r = 0; r < runs; r++)); do
      for ((k = 0; k < ${#tools[@]}; k++)); do
        tool="${tools[$(( (k + r) % ${#tools[@]} ))]}"
        out="$work/out_${format}_$tool"
        rm -rf "$out"; mkdir -p "$out"
        echo "$tool $("run_$tool" "$format" "$log" "$out")" >> "$results"
      done
    done
    analog_s=$(awk '$1 == "analog" { print $2 }' "$results" | median)
    for tool in "${tools[@]}"; do
      secs=$(awk -v t="$tool" '$1 == t { print $2 }' "$results" | median)
      range=$(awk -v t="$tool" '$1 == t { print $2 }' "$results" | sort -g | sed -n '1p;$p' | paste -sd- -)
      kb=$(awk -v t="$tool" '$1 == t { print $3 }' "$results" | sort -g | tail -1)
      requests=$(awk -v t="$tool" '$1 == t { print $4 }' "$results" | tail -1)
      awk -v tool="$tool" -v f="$format" -v n="$lines" -v runs="$runs" -v s="$secs" -v range="$range" \
          -v kb="$kb" -v req="$requests" -v a="${analog_s:-0}" 'BEGIN {
        printf "%-10s %-9s %9d %5d %9.2f %-13s %12s %8d %12s %9s\n", tool, f, n, runs, s, range,
               (s > 0 ? sprintf("%d", n / s) : "-"), kb / 1024, req,
               (a > 0 ? sprintf("%.2f", s / a) : "-") }'
    done
  done
done
