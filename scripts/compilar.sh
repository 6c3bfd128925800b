#!/usr/bin/env bash
# Configures (once) and builds into build/. Builds are serialised with a lock so
# that parallel work on one machine never runs two compilers at once.
# Usage: scripts/compilar.sh [ninja targets...]
# TARVOLA_BUILD names another folder; TARVOLA_CONFIGURACAO an initial cache file for its first configure.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
tarefas="${TARVOLA_JOBS:-2}"
exec 9>"${TMPDIR:-/tmp}/tarvola-build.lock"
flock 9
if [ ! -f "$build/build.ninja" ]; then
  # A compiler cache, when the machine has one, makes rebuilds of other checkouts cheap.
  lancador=()
  if command -v ccache >/dev/null 2>&1; then
    lancador=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # A checking build (scripts/sanitizadores.sh) names its initial settings.
  inicial=()
  if [ -n "${TARVOLA_CONFIGURACAO:-}" ]; then
    inicial=(-C "$TARVOLA_CONFIGURACAO")
  fi
  cmake "${inicial[@]}" -S "$raiz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lancador[@]}"
fi
cmake --build "$build" -j "$tarefas" ${1:+--target "$@"}
