#!/usr/bin/env bash
# Configures (once) and builds into build/. Builds are serialised with a lock so
# that parallel work on one machine never runs two compilers at once.
# Usage: scripts/compilar.sh [ninja targets...]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
tarefas="${TARVOLA_JOBS:-2}"
# Test programs are run once at build time to list their tests; they build widgets.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
exec 9>"${TMPDIR:-/tmp}/tarvola-build.lock"
flock 9
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j "$tarefas" ${1:+--target "$@"}
