#!/usr/bin/env bash
# Builds Kestrovane (installing anything missing first) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/build.sh --target kestrovane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Kestrovane needs a graphical session: no display was found (DISPLAY or WAYLAND_DISPLAY is unset)." >&2
  echo "Run ./run.sh from a desktop session, or under xvfb-run for a virtual one." >&2
  exit 1
fi
exec ./build/kestrovane "$@"
