# Sourced by the program tests after they have set `build`. bounded MB CMD...
# runs CMD with its memory held to MB megabytes: by `ulimit -v` in a plain
# build. The sanitizer's shadow memory takes terabytes of address space, so
# in the sanitizer build its own hard_rss_limit_mb holds the program instead
# (it ends the program with a report when its memory passes the bound).
bounded() {
  local mb=$1
  shift
  if grep -q '^MORVEK_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" 2>/dev/null; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=$mb" "$@"
  else
    (ulimit -v $((mb * 1024)) && exec "$@")
  fi
}
