#!/bin/sh
# with_display.sh: runs a command that opens an OpenGL window, on the display
# when there is one and otherwise on a virtual one (xvfb-run, Debian package xvfb).
if [ -n "${DISPLAY:-}" ]; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
fi
echo "quenvale: drawing the icons needs a display or xvfb-run (Debian packages xvfb and xauth)" >&2
exit 1
