#!/usr/bin/env bash
# Draws the main window over a realistic yard (served by the scripted test server) into a PNG,
# under Xvfb when it is installed, else offscreen.
# Usage: scripts/ver-principal.sh [output folder]  (default: build/principal)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
pasta="$(realpath -m "${1:-$build/principal}")"
bash "$raiz/scripts/compilar.sh" t_screens_PrincipalImagem_test
programa="$build/tests/t_screens_PrincipalImagem_test"
if command -v xvfb-run >/dev/null; then
  TARVOLA_PASTA_PRINCIPAL="$pasta" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
    "$programa" --gtest_brief=1
else
  TARVOLA_PASTA_PRINCIPAL="$pasta" QT_QPA_PLATFORM=offscreen "$programa" --gtest_brief=1
fi
echo "Imagem em $pasta/principal.png"
