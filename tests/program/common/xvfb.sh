# Sourced by the program tests after they have set `build`: re-runs the
# calling test inside an X server of its own (Xvfb, no window manager), and
# gives it a work folder that goes with it and fail(). The server must not
# reset when its last client leaves: a program started just after another
# ended would then find no display while the reset runs.
if [ -z "${MORVEK_IN_XVFB:-}" ]; then
  MORVEK_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
unset SDL_VIDEODRIVER
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
