#!/usr/bin/env bash
# Checks in Ardour that the plug-in's delay is compensated: at each of a few
# sample rates a headless Ardour session (its dummy backend, no sound card)
# plays a recording of impulses on a dry track and on a track through the
# plug-in with its limiter on, and the check passes when the master bus hears
# the two in time (their difference is silence, their sum twice the peak).
#
# Usage: tools/ardour-check.sh PLUGIN.so [RATE...]   (default 44100 48000 96000)
# Installs Debian's Ardour when it is missing and it can; ends with status 77
# and a message when Ardour cannot be had, 1 when a check fails.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
plugin="${1:?usage: ardour-check.sh PLUGIN.so [RATE...]}"
shift
rates=("$@")
[ ${#rates[@]} -eq 0 ] && rates=(44100 48000 96000)

if ! command -v ardour7-lua >/dev/null 2>&1; then
  source "$here/packages.sh"
  selvarine_install_packages "${SELVARINE_ARDOUR_PACKAGES[@]}" >/dev/null 2>&1 || true
fi
if ! command -v ardour7-lua >/dev/null 2>&1 || [ ! -x /usr/lib/ardour7/ardour-vst-scanner ]; then
  echo "SKIPPED: Ardour 7 (Debian package ardour: ardour7-lua) is not installed and could not be installed"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A private home, so that the user's own Ardour settings and plug-in cache
# play no part; the plug-in alone in the VST folder Ardour is given.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$work/vst"
cp "$here/ardour/peak_hold.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
cp "$plugin" "$work/vst/"
# The cache is stale when the library looks newer; its time is kept to the second.
touch -d "@$(( $(date +%s) - 60 ))" "$work/vst/$(basename "$plugin")"
export LXVST_PATH="$work/vst"
# Headless Ardour finds VST plug-ins through its scanner's cache only.
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner "$work/vst/$(basename "$plugin")" \
    >"$work/scan.log" 2>&1; then
  cat "$work/scan.log"
  echo "FAIL: Ardour's scanner refused the plug-in"
  exit 1
fi

failures=0
for rate in "${rates[@]}"; do
  mkdir -p "$work/$rate"
  CHECK_DIR="$work/$rate" CHECK_RATE="$rate" timeout 300 ardour7-lua "$here/ardour/latency-session.lua" \
    >"$work/$rate/log" 2>&1
  status=$?
  reported=$(awk '$1 == "reported" { print $2 }' "$work/$rate/log")
  sum=$(awk '$1 == "sum" { print $2 }' "$work/$rate/log")
  difference=$(awk '$1 == "difference" { print $2 }' "$work/$rate/log")
  if [ $status -ne 0 ] || [ -z "$sum" ] || [ -z "$difference" ]; then
    grep -v "new MIDI buffer\|call-slot" "$work/$rate/log" | tail -20
    echo "FAIL $rate Hz: the Ardour session did not run to the end (status $status)"
    failures=$((failures + 1))
    continue
  fi
  # The recording's impulses are at full scale: in time, the sum peaks at 2
  # and the difference is float rounding; a delay left uncompensated
  # leaves whole impulses in the difference.
  if awk -v s="$sum" -v d="$difference" -v r="$reported" \
      'BEGIN { exit !(r > 0 && s > 1.999 && s < 2.001 && d < 1e-4) }'; then
    echo "ok   $rate Hz: delay $reported samples compensated; sum peak $sum, difference peak $difference"
  else
    echo "FAIL $rate Hz: delay $reported samples; sum peak $sum (want 2), difference peak $difference (want < 1e-4)"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ]
