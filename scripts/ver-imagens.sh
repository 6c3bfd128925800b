#!/usr/bin/env bash
# Draws screens, dialogs or receipts from realistic sample data into PNG files, to check their
# look by eye (under Xvfb when it is installed, else offscreen).
# Usage: scripts/ver-imagens.sh dialogos|comprovantes|principal|entrada|saida|caixa|telas [folder]
#        (default folder: build/<what>)
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"

declare -A testes=(
  [dialogos]=t_ui_DialogosImagem_test
  [comprovantes]=t_printing_ComprovanteImagem_test
  [principal]=t_screens_PrincipalImagem_test
  [entrada]=t_screens_EntradaImagem_test
  [saida]=t_screens_SaidaImagem_test
  [caixa]=t_screens_CaixaImagem_test
  [telas]=t_screens_TelasImagem_test
)
qual="${1:-}"
if [ -z "$qual" ] || [ -z "${testes[$qual]:-}" ]; then
  echo "uso: $0 ${!testes[*]} [pasta]" | tr ' ' '|' >&2
  exit 2
fi
alvo="${testes[$qual]}"
pasta="$(realpath -m "${2:-$build/$qual}")"
mkdir -p "$pasta"
bash "$raiz/scripts/compilar.sh" "$alvo"

# Each picture test writes into the folder named by TARVOLA_PASTA_<WHAT>.
export "TARVOLA_PASTA_${qual^^}=$pasta"
if command -v xvfb-run >/dev/null; then
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$build/tests/$alvo" --gtest_brief=1
else
  QT_QPA_PLATFORM=offscreen "$build/tests/$alvo" --gtest_brief=1
fi
ls -1 "$pasta"/*.png
