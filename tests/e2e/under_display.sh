#!/usr/bin/env bash
# Runs a command under a private X display of its own and returns its exit status.
#   under_display.sh COMMAND [ARGUMENT...]
set -euo pipefail
source "$(dirname "$0")/display.sh"
work=$(mktemp -d /tmp/langque-display.XXXXXX)
trap 'kill "${XVFB_PID:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
start_display "$work/xvfb.log"
"$@"
