#!/bin/bash
# distinct_log.sh <combined log> <out log>
# Rewrites a combined log so that every line has a client, a URL and a referrer of its own,
# made from the line number: client 10.a.b.c, URL /pages/p<n>.html and referrer
# http://site<n>.example.com/from/<n>.html. Times, agents, status codes and sizes stay as they
# were. The merge's peak memory over such a log is the figure for "every key distinct".
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: distinct_log.sh <combined log> <out log>" >&2
  exit 2
fi
awk '
{
  n = NR
  if (!match($0, /^[^ ]+ /)) { print; next }
  rest = substr($0, RLENGTH + 1)
  client = sprintf("10.%d.%d.%d", int(n / 65536) % 256, int(n / 256) % 256, n % 256)
  # "METHOD URL PROTO" status size "referrer" "agent"
  q1 = index(rest, "\"")
  head = substr(rest, 1, q1)
  tail = substr(rest, q1 + 1)
  sp = index(tail, " ")
  method = substr(tail, 1, sp)
  tail = substr(tail, sp + 1)
  sp = index(tail, " ")
  tail = substr(tail, sp)
  line = head method "/pages/p" n ".html" tail
  # the referrer is the fourth quoted field counted by quotes: after the request and its close
  q = 0
  for (i = 1; i <= length(line); i++) {
    if (substr(line, i, 1) == "\"") {
      q++
      if (q == 3) { start = i }
      if (q == 4) { stop = i; break }
    }
  }
  if (q == 4) {
    line = substr(line, 1, start) "http://site" n ".example.com/from/" n ".html" substr(line, stop)
  }
  print client " " line
}' "$1" >"$2"
