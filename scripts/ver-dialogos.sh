#!/usr/bin/env bash
# Renders one message dialog of each kind over a dimmed window into PNG files, to check their
# look by eye. Usage: scripts/ver-dialogos.sh [output folder]  (default: build/dialogos)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
pasta="$(realpath -m "${1:-$build/dialogos}")"
bash "$raiz/scripts/compilar.sh" t_ui_DialogosImagem_test
QT_QPA_PLATFORM=offscreen TARVOLA_PASTA_DIALOGOS="$pasta" \
  "$build/tests/t_ui_DialogosImagem_test" --gtest_brief=1
echo "Imagens em $pasta:"
ls -1 "$pasta"
