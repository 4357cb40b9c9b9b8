#!/usr/bin/env bash
# Runs a Windows program of the test run under Wine in the prefix at $1.
# TOLVIN_FIXTURES and TOLVIN_CLI are turned into Windows paths (drive Z:).
set -euo pipefail
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32
to_windows() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }
[ -n "${TOLVIN_FIXTURES:-}" ] && export TOLVIN_FIXTURES="$(to_windows "$TOLVIN_FIXTURES")"
[ -n "${TOLVIN_CLI:-}" ] && export TOLVIN_CLI="$(to_windows "$TOLVIN_CLI")"
exec wine "$@"
