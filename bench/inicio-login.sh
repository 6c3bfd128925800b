#!/usr/bin/env bash
# Start-up time of the client beside its anchor, in one run: from process start to the sign-in
# screen painted (`tarvola` with TARVOLA_SAIR_NO_LOGIN=1, against a local tarvola-servidor) and
# from process start to an empty dialog painted (bench_dialogo_nu). Both programs end right
# there, so each round is the wall time of one process, exit included. The two alternate round
# by round so that the machine's load falls on both alike; medians are printed with the ratio.
#
# Usage: bench/inicio-login.sh [rodadas=15]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
rodadas="${1:-15}"

"$raiz/scripts/compilar.sh" tarvola tarvola-servidor bench_dialogo_nu >/dev/null
build="${TARVOLA_BUILD:-$raiz/build}"
servidor="$build/server/tarvola-servidor"
cliente="$build/src/tarvola"
ancora="$build/bench/bench_dialogo_nu"

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-inicio.XXXXXX")"
pid_servidor=""
encerrar() {
  [ -n "$pid_servidor" ] && kill "$pid_servidor" 2>/dev/null && wait "$pid_servidor" 2>/dev/null || true
  rm -rf "$pasta"
}
trap encerrar EXIT

"$servidor" servir --banco "$pasta/inicio.db" --porta 0 >"$pasta/servidor.log" 2>&1 &
pid_servidor=$!
url=""
for _ in $(seq 100); do
  url="$(sed -n 's|^Ouvindo em \(http://[^ ]*\).*|\1|p' "$pasta/servidor.log")"
  [ -n "$url" ] && break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "O servidor não iniciou:" >&2
  cat "$pasta/servidor.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" TARVOLA_URL_BASE="${url%/}" TARVOLA_SAIR_NO_LOGIN=1

# Milliseconds of one run of the program given; a run that fails stops the bench.
cronometrar() {
  local inicio fim
  inicio=$(date +%s%N)
  if ! "$@" >/dev/null 2>"$pasta/erro.txt"; then
    echo "$1 falhou:" >&2
    cat "$pasta/erro.txt" >&2
    exit 1
  fi
  fim=$(date +%s%N)
  echo $(( (fim - inicio) / 1000 ))
}

mediana() {
  sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}

# A first round of each warms the page cache and is not counted.
cronometrar "$cliente" >/dev/null
cronometrar "$ancora" >/dev/null
: >"$pasta/cliente.txt"
: >"$pasta/ancora.txt"
for _ in $(seq "$rodadas"); do
  cronometrar "$cliente" >>"$pasta/cliente.txt"
  cronometrar "$ancora" >>"$pasta/ancora.txt"
done

cliente_ms="$(mediana <"$pasta/cliente.txt")"
ancora_ms="$(mediana <"$pasta/ancora.txt")"
echo "Início até a tela de entrada ($rodadas rodadas, medianas, $QT_QPA_PLATFORM):"
printf '  %-40s %8s ms\n' "tarvola (até a tela de entrada)" "$cliente_ms" "QDialog vazio (âncora)" "$ancora_ms"
awk -v c="$cliente_ms" -v a="$ancora_ms" 'BEGIN { printf "  razão tarvola / âncora: %.2f\n", c / a }'
