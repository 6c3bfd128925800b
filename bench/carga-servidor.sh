#!/usr/bin/env bash
# Loads tarvola-servidor on loopback as a hosted service would be loaded: many
# companies, several workstations each, yard refreshes, entries and exits.
# Prints requests per second and p50/p99 latency per request kind, then the server's resident
# memory once the load is over, and its peak.
#
# Usage: bench/carga-servidor.sh [empresas=1000] [segundos=60] [compressao=1] [opções do gerador...]
#   compressao k divides every interval by k: 100 companies at 10 load the server like 1000 at 1.
#   CARGA_PERF=arquivo records the server with perf during the load (perf report -i arquivo).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
empresas="${1:-1000}"
segundos="${2:-60}"
compressao="${3:-1}"
shift $(( $# < 3 ? $# : 3 ))

"$raiz/scripts/compilar.sh" tarvola-servidor carga-servidor >/dev/null
build="${TARVOLA_BUILD:-$raiz/build}"
servidor="$build/server/tarvola-servidor"
gerador="$build/bench/carga-servidor"

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-carga.XXXXXX")"
pid_servidor=""
pid_perf=""
encerrar() {
  [ -n "$pid_perf" ] && kill -INT "$pid_perf" 2>/dev/null && wait "$pid_perf" 2>/dev/null || true
  [ -n "$pid_servidor" ] && kill "$pid_servidor" 2>/dev/null && wait "$pid_servidor" 2>/dev/null || true
  rm -rf "$pasta"
}
trap encerrar EXIT

inicio=$SECONDS
"$servidor" criar-empresa --banco "$pasta/carga.db" --nome "Estacionamento" --login admin \
  --quantidade "$empresas" >"$pasta/empresas.tsv"
echo "Banco: $empresas empresas criadas em $(( SECONDS - inicio )) s."

"$servidor" servir --banco "$pasta/carga.db" --porta 0 >"$pasta/servidor.log" 2>&1 &
pid_servidor=$!
porta=""
for _ in $(seq 100); do
  porta="$(sed -n 's|^Ouvindo em http://[^:]*:\([0-9]*\)/.*|\1|p' "$pasta/servidor.log")"
  [ -n "$porta" ] && break
  sleep 0.1
done
if [ -z "$porta" ]; then
  echo "O servidor não iniciou:" >&2
  cat "$pasta/servidor.log" >&2
  exit 1
fi

if [ -n "${CARGA_PERF:-}" ]; then
  # Recording starts once the companies are ready, so the profile holds the load only.
  "$gerador" --porta "$porta" --empresas "$pasta/empresas.tsv" --duracao "$segundos" --compressao "$compressao" \
    --sinal-pronto "$pasta/pronto" "$@" &
  pid_gerador=$!
  while [ ! -e "$pasta/pronto" ] && kill -0 "$pid_gerador" 2>/dev/null; do sleep 0.5; done
  perf record -g -p "$pid_servidor" -o "$CARGA_PERF" >/dev/null 2>&1 &
  pid_perf=$!
  wait "$pid_gerador"
else
  "$gerador" --porta "$porta" --empresas "$pasta/empresas.tsv" --duracao "$segundos" --compressao "$compressao" "$@"
fi

memoria() { awk -v nome="$1" '$1 == nome":" {printf "%.0f MiB", $2 / 1024}' "/proc/$pid_servidor/status"; }
echo "Memória do servidor depois da carga: $(memoria VmRSS) residentes, pico $(memoria VmHWM)."
