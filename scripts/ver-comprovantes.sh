#!/usr/bin/env bash
# Renders the built-in receipts from sample data to PNG (203 dpi) so they can be looked at.
# Usage: scripts/ver-comprovantes.sh [folder]   (default: build/comprovantes)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
pasta="$(realpath -m "${1:-$build/comprovantes}")"
mkdir -p "$pasta"
export QT_QPA_PLATFORM=offscreen
bash "$raiz/scripts/compilar.sh" t_printing_ComprovanteImagem_test
TARVOLA_PASTA_COMPROVANTES="$pasta" "$build/tests/t_printing_ComprovanteImagem_test" --gtest_brief=1
ls -1 "$pasta"/*.png
