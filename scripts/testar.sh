#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"
cd "${TARVOLA_BUILD:-$raiz/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j 2 "$@"
