#!/usr/bin/env bash
# GET /patio with 50 open tickets (and GET /ping) from tarvola-servidor on loopback, keep-alive,
# measured with wrk; beside it, nginx serving the very same /patio bytes from a file, as the
# anchor of what this machine does. Prints requests per second, p99 and the ratio.
#
# Usage: bench/patio-wrk.sh [segundos=10] [conexoes=32]
# Needs wrk and nginx (apt-get install wrk nginx); nginx runs from a temporary configuration
# on a loopback port, never as the system's service.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
segundos="${1:-10}"
conexoes="${2:-32}"

"$raiz/scripts/compilar.sh" tarvola-servidor >/dev/null
build="${TARVOLA_BUILD:-$raiz/build}"
servidor="$build/server/tarvola-servidor"

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-wrk.XXXXXX")"
pid_servidor=""
encerrar() {
  [ -n "$pid_servidor" ] && kill "$pid_servidor" 2>/dev/null && wait "$pid_servidor" 2>/dev/null || true
  [ -f "$pasta/nginx.pid" ] && kill "$(cat "$pasta/nginx.pid")" 2>/dev/null || true
  rm -rf "$pasta"
}
trap encerrar EXIT

"$servidor" criar-empresa --banco "$pasta/wrk.db" --nome "Estacionamento" --login admin --quantidade 1 \
  >"$pasta/empresa.tsv"
IFS=$'\t' read -r _ chave login senha <"$pasta/empresa.tsv"

"$servidor" servir --banco "$pasta/wrk.db" --porta 0 >"$pasta/servidor.log" 2>&1 &
pid_servidor=$!
porta=""
for _ in $(seq 100); do
  porta="$(sed -n 's|^Ouvindo em http://[^:]*:\([0-9]*\)/.*|\1|p' "$pasta/servidor.log")"
  [ -n "$porta" ] && break
  sleep 0.1
done
[ -n "$porta" ] || { cat "$pasta/servidor.log" >&2; exit 1; }
api="http://127.0.0.1:$porta/api/v1"
estacao="CAIXA1-020000000001"

pedir() { # método rota [corpo] [token]
  curl -sf --noproxy '*' -X "$1" "$api$2" -H "X-App-Key: $chave" -H "X-Estacao: $estacao" \
    -H "Content-Type: application/json" -H "Idempotency-Key: $RANDOM$RANDOM$RANDOM" \
    ${4:+-H "Authorization: Bearer $4"} ${3:+-d "$3"}
}
campo() { python3 -c 'import json,sys; print(json.load(sys.stdin)["data"][sys.argv[1]])' "$1"; }

token="$(pedir POST /auth/login "{\"login\":\"$login\",\"senha\":\"$senha\"}" | campo access_token)"
pedir POST /auth/senha "{\"senha_atual\":\"$senha\",\"senha_nova\":\"$senha-nova\"}" "$token" >/dev/null
pedir POST /caixa/abrir '{"valor_abertura":100.0}' "$token" >/dev/null
for i in $(seq 50); do
  pedir POST /patio "{\"placa\":\"ABC$((1000 + i))\",\"marca\":\"VW\",\"modelo\":\"Gol\",\"cor\":\"Prata\"}" "$token" \
    >/dev/null
done
pedir GET /patio "" "$token" >"$pasta/patio.json"

porta_nginx=$((porta + 1))
mkdir -p "$pasta/nginx/api/v1"
cp "$pasta/patio.json" "$pasta/nginx/api/v1/patio"
pedir GET /ping >"$pasta/nginx/api/v1/ping"
cat >"$pasta/nginx.conf" <<CONF
worker_processes 2;
pid $pasta/nginx.pid;
error_log $pasta/nginx-erro.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $pasta/nginx;
  keepalive_requests 100000;
  server {
    listen 127.0.0.1:$porta_nginx;
    root $pasta/nginx;
    default_type application/json;
  }
}
CONF
nginx -c "$pasta/nginx.conf" -p "$pasta"

medir() { # nome url [token]
  local saida
  saida="$(wrk -t2 -c"$conexoes" -d"${segundos}s" --latency -H "X-App-Key: $chave" -H "X-Estacao: $estacao" \
    ${3:+-H "Authorization: Bearer $3"} "$2")"
  local rps p99
  rps="$(awk '/^Requests\/sec/ {print $2}' <<<"$saida")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$saida")"
  printf '%-22s %12s req/s   p99 %s\n' "$1" "$rps" "$p99" >&2
  echo "$rps"
}

echo "$(wc -c <"$pasta/patio.json") bytes em /patio; $conexoes conexões keep-alive, ${segundos} s cada" >&2
servidor_patio="$(medir "servidor GET /patio" "$api/patio" "$token")"
nginx_patio="$(medir "nginx mesmos bytes" "http://127.0.0.1:$porta_nginx/api/v1/patio")"
servidor_ping="$(medir "servidor GET /ping" "$api/ping")"
nginx_ping="$(medir "nginx /ping" "http://127.0.0.1:$porta_nginx/api/v1/ping")"
awk -v s="$servidor_patio" -v n="$nginx_patio" 'BEGIN { printf "razão /patio servidor/nginx = %.3f\n", s / n }'
awk -v s="$servidor_ping" -v n="$nginx_ping" 'BEGIN { printf "razão /ping  servidor/nginx = %.3f\n", s / n }'
