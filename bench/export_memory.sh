#!/usr/bin/env bash
# Peak memory and time of `siftlab-cli export` on a large generated results file, per format, and
# of `siftlab-cli stats` (which holds every value) on the same file.
#
#   bash bench/export_memory.sh [CLI] [MEGABYTES]
#
# CLI defaults to build/siftlab-cli, MEGABYTES (the size of the generated file) to 150. The file
# holds pixel records of four values ("123 45 4321 250 \r\n", about 19 bytes each) and is made
# once in $TMPDIR. Prints one line per run: format, options, peak resident set (MB), seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=${1:-build/siftlab-cli}
megabytes=${2:-150}
dir=${TMPDIR:-/tmp}/siftlab-export-bench
mkdir -p "$dir"
results="$dir/results-${megabytes}mb.txt"
if [ ! -f "$results" ]; then
  awk -v bytes=$((megabytes * 1048576)) 'BEGIN {
    srand(1); n = 0
    while (n < bytes) {
      line = sprintf("%d %d %d %d \r\n", 20 + int(rand() * 400), 10 + int(rand() * 200),
                     300 + int(rand() * 90000), 60 + int(rand() * 1500))
      printf "%s", line; n += length(line)
    }
  }' > "$results"
fi
echo "file: $results ($(du -m "$results" | cut -f1) MB, $(wc -l < "$results") records)"
for run in "txt" "prn" "dif" "rtf" "csv" "txt --mm 600"; do
  read -r format extra <<< "$run"
  # shellcheck disable=SC2086  # extra options are words on purpose
  /usr/bin/time -f "%M %e" -o "$dir/time.txt" "$cli" export --format "$format" $extra "$results" "$dir/out.$format" \
    2> "$dir/stderr.txt" || { echo "$run: failed: $(cat "$dir/stderr.txt")"; continue; }
  read -r kb seconds < "$dir/time.txt"
  printf '%-14s peak %6d MB  %6.1f s  output %d MB\n' "$run" $((kb / 1024)) "$seconds" \
    $(($(stat -c %s "$dir/out.$format") / 1048576))
done
/usr/bin/time -f "%M %e" -o "$dir/time.txt" "$cli" stats "$results" > /dev/null
read -r kb seconds < "$dir/time.txt"
printf '%-14s peak %6d MB  %6.1f s\n' "stats" $((kb / 1024)) "$seconds"
rm -f "$dir"/out.*
