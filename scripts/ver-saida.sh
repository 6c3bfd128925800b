#!/usr/bin/env bash
# Draws the exit screen (charge in several segments, candidate list) and the payment dialog
# into PNGs, under Xvfb when it is installed, else offscreen.
# Usage: scripts/ver-saida.sh [output folder]  (default: build/saida)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
pasta="$(realpath -m "${1:-$build/saida}")"
bash "$raiz/scripts/compilar.sh" t_screens_SaidaImagem_test
programa="$build/tests/t_screens_SaidaImagem_test"
if command -v xvfb-run >/dev/null; then
  TARVOLA_PASTA_SAIDA="$pasta" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$programa" --gtest_brief=1
else
  TARVOLA_PASTA_SAIDA="$pasta" QT_QPA_PLATFORM=offscreen "$programa" --gtest_brief=1
fi
echo "Imagens em $pasta"
