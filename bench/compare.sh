#!/usr/bin/env bash
# Side by side: brakkon and the log analyzers of Debian (analog, webalizer, goaccess) on the same
# generated logs (NCSA combined and IIS W3C, 1,000,000 lines each unless ORV_BENCH_LINES says
# otherwise), every report each tool offers switched on, name look-ups off. Installs the three
# tools when they are missing (apt-get, as root or with sudo). Prints one table: seconds, lines per
# second, peak memory and the requests each tool counted (a check that all read the same lines:
# analog counts its successful requests, webalizer and goaccess every request, brakkon the hits
# of its complete log and of its error statistics).
#
# Usage: bench/compare.sh [build-dir]     (default: build; run scripts/build first)
# brakkon's time is its whole process (its first tick runs at once).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
lines="${ORV_BENCH_LINES:-1000000}"
work="${ORV_BENCH_DIR:-/tmp}/orv_compare"
mkdir -p "$work"

missing=()
for tool in analog webalizer goaccess; do command -v "$tool" >/dev/null || missing+=("$tool"); done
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

rows=()
row() {  # tool format seconds peak_kb requests
  local lps
  lps=$(awk -v n="$lines" -v s="$3" 'BEGIN { if (s > 0) printf "%d", n / s; else print "-" }')
  rows+=("$(printf '%-10s %-9s %9.2f %12s %9d %12s' "$1" "$2" "$3" "$lps" $(( $4 / 1024 )) "$5")")
}

for format in combined w3c; do
  log="$work/logs_$format/$format.log"
  if [ ! -f "$log" ] || [ "$(grep -vc '^#' "$log")" -ne "$lines" ]; then
    mkdir -p "$(dirname "$log")"
    "$build/bench/orv_loggen" --format="$format" --lines="$lines" --out="$log" >/dev/null
  fi
  out="$work/out_$format"
  rm -rf "$out"; mkdir -p "$out"

  # brakkon: a fresh installation with one profile over the log folder.
  root="$out/root"
  mkdir -p "$root"
  ORVANTA_ROOT="$root" "$build/bin/orvinit" "$root" >/dev/null
  sqlite3 "$root/registry.db" "INSERT OR REPLACE INTO registry VALUES('SOFTWARE\\Orvanta\\Version 3.0.0.0\\Control', 'MaxLinesPerProfile', '100000000');"
  ORVANTA_ROOT="$root" "$build/bin/orvprofile" add Bench "LOGINDIR=$(dirname "$log")/*.log" CREATEACT=addto >/dev/null
  ORVANTA_ROOT="$root" timed "$out/brakkon" "$build/bin/brakkon"
  read -r secs kb < "$out/brakkon.time"
  db="$root/Sites/Bench/Data/statistics.db"
  requests=$(sqlite3 "$db" "SELECT (SELECT COALESCE(SUM(HITS),0) FROM Complete) + (SELECT COALESCE(SUM(HITS),0) FROM FilesErr);")
  row brakkon "$format" "$secs" "$kb" "$requests"

  # analog: every report on, no name look-ups.
  if [ "$format" = combined ]; then analog_format="LOGFORMAT COMBINED"; else analog_format=""; fi
  cat > "$out/analog.cfg" <<CFG
$analog_format
LOGFILE $log
OUTFILE $out/analog.html
DNS NONE
ALL ON
CFG
  timed "$out/analog" analog -G "+g$out/analog.cfg"
  read -r secs kb < "$out/analog.time"
  requests=$(grep -o 'Successful requests:</span> [0-9,]*' "$out/analog.html" | head -1 | grep -o '[0-9,]*$' | tr -d , || true)
  row analog "$format" "$secs" "$kb" "${requests:--}"

  # webalizer: every table in full, no name look-ups.
  if [ "$format" = combined ]; then web_type=clf; else web_type=w3c; fi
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
  read -r secs kb < "$out/webalizer.time"
  requests=$(cat "$out"/webalizer/usage_*.html 2>/dev/null | tr -d '\n' \
             | grep -o 'Total Hits</FONT></TD>[^B]*<B>[0-9]*' | grep -o '[0-9]*$' \
             | awk '{ s += $1 } END { if (NR) print s }' || true)
  row webalizer "$format" "$secs" "$kb" "${requests:--}"

  # goaccess: every panel (its default), no name look-ups (its default), HTML and JSON reports.
  if [ "$format" = combined ]; then ga_format=COMBINED; else ga_format=W3C; fi
  timed "$out/goaccess" goaccess "$log" --no-global-config --log-format="$ga_format" \
    --no-progress -o "$out/goaccess.html" -o "$out/goaccess.json"
  read -r secs kb < "$out/goaccess.time"
  requests=$(grep -o '"total_requests": *[0-9]*' "$out/goaccess.json" | head -1 | grep -o '[0-9]*$' || true)
  row goaccess "$format" "$secs" "$kb" "${requests:--}"
done

printf '%-10s %-9s %9s %12s %9s %12s\n' tool log seconds lines/s peak_MB requests
printf '%s\n' "${rows[@]}"
