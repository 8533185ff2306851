#!/usr/bin/env bash
# run.sh FUZZER SEED_DIR WORK_DIR SECONDS [DICT]: one bounded libFuzzer run.
# New inputs go to WORK_DIR (the seed corpus in the tree is only read); a
# crash leaves its input there and fails the test. DICT, when given, is the
# target's dictionary of tokens its reader looks for.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4 dict=${5:-}
mkdir -p "$work/corpus"
cd "$work"
dirs=("$work/corpus")
[ -d "$seeds" ] && dirs+=("$seeds")
options=()
[ -n "$dict" ] && options+=("-dict=$dict")
exec "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -artifact_prefix="$work/" "${options[@]}" "${dirs[@]}"
