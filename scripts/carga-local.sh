#!/usr/bin/env bash
# Runs the load benchmark (bench/CargaServidor.cpp) against the server set up on loopback as
# users run it, and prints the setups side by side: requests per second and p50/p99 per route,
# requests refused, requests with no reply (connection errors), and the server's peak memory.
#
#   sqlite      one instance on a SQLite file, the generator talking to it directly
#   postgresql  a throw-away PostgreSQL cluster, two instances on it, nginx in front (TLS,
#               deploy/nginx/tarvola.conf), the generator talking HTTPS to nginx
#
# Usage: scripts/carga-local.sh [--postgres] [--banco <arquivo|postgresql://...>] [--empresas 100]
#        [--segundos 40] [--compressao 10] [--trabalhadores 200]
#   Without options only the sqlite setup runs, on a temporary file. --postgres adds the
#   postgresql setup. --banco replaces the database of the setup it names: a file path for
#   sqlite, a postgresql:// URL (an existing database, no cluster started) for postgresql.
# Everything listens on 127.0.0.1 and is stopped and removed at the end.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"

postgres=0 sem_postgresql=0 banco_sqlite="" banco_pg=""
empresas=100 segundos=40 compressao=10 trabalhadores=200
while [ $# -gt 0 ]; do
  case "$1" in
    --postgres) postgres=1; shift ;;
    --banco)
      case "$2" in
        postgresql://*) banco_pg="$2"; postgres=1 ;;
        *) banco_sqlite="$2" ;;
      esac
      shift 2 ;;
    --empresas) empresas="$2"; shift 2 ;;
    --segundos) segundos="$2"; shift 2 ;;
    --compressao) compressao="$2"; shift 2 ;;
    --trabalhadores) trabalhadores="$2"; shift 2 ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done

"$raiz/scripts/compilar.sh" tarvola-servidor carga-servidor >/dev/null
build="${TARVOLA_BUILD:-$raiz/build}"
servidor="$build/server/tarvola-servidor"
gerador="$build/bench/carga-servidor"

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-carga-local.XXXXXX")"
chmod 755 "$pasta"
pids=()
pg_dados="" pg_bin=""
encerrar() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  [ -f "$pasta/nginx/nginx.pid" ] && kill -QUIT "$(cat "$pasta/nginx/nginx.pid")" 2>/dev/null || true
  if [ -n "$pg_dados" ]; then como_postgres "$pg_bin/pg_ctl" -D "$pg_dados" -m fast stop >/dev/null 2>&1 || true; fi
  rm -rf "$pasta"
}
trap encerrar EXIT

porta_livre() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# PostgreSQL refuses to run as root: the cluster then belongs to the postgres user.
como_postgres() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts "servir" on a free port once its schema is ready (on PostgreSQL the secrets' key sits in the
# temporary folder, shared by both instances): the port in $porta_servida, the pid
# in $pid_servido and $pids.
servir() {
  local banco="$1" registro="$2" porta=""
  "$servidor" servir --banco "$banco" --pasta "$pasta" --porta 0 >"$registro" 2>&1 &
  pid_servido=$!
  pids+=("$pid_servido")
  for _ in $(seq 300); do
    porta="$(sed -n 's|^Ouvindo em http://[^:]*:\([0-9]*\)/.*|\1|p' "$registro")"
    [ -n "$porta" ] && curl -sf "http://127.0.0.1:$porta/api/v1/ping" | grep -q '"schema":"ok"' && break
    sleep 0.1
  done
  if [ -z "$porta" ]; then
    echo "O servidor não iniciou:" >&2
    cat "$registro" >&2
    exit 1
  fi
  porta_servida="$porta"
}

# Peak resident memory of a process, in MiB.
memoria_pico() {
  awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

criar_empresas() {
  local banco="$1" destino="$2" inicio=$SECONDS
  "$servidor" criar-empresa --banco "$banco" --pasta "$pasta" --nome "Estacionamento" --login admin --quantidade "$empresas" \
    >"$destino"
  echo "  $empresas empresas criadas em $(( SECONDS - inicio )) s."
}

carga() {
  local nome="$1"; shift
  echo "  carga: $empresas empresas × 3 estações, $segundos s, tempo comprimido ${compressao}×, $trabalhadores conexões"
  # Measured while no build runs on this machine (builds take the same lock, scripts/compilar.sh).
  flock "${TMPDIR:-/tmp}/tarvola-build.lock" "$gerador" --empresas "$pasta/$nome.empresas" --duracao "$segundos" --compressao "$compressao" \
    --trabalhadores "$trabalhadores" --resumo "$pasta/$nome.resumo" "$@" | sed 's/^/  /'
}

configuracoes=()

echo "== sqlite: uma instância"
banco="${banco_sqlite:-$pasta/carga.db}"
criar_empresas "$banco" "$pasta/sqlite.empresas"
servir "$banco" "$pasta/sqlite.log"
pid_sqlite="$pid_servido"
carga sqlite --porta "$porta_servida"
memoria_pico "$pid_sqlite" >"$pasta/sqlite.memoria"
kill "$pid_sqlite"; wait "$pid_sqlite" 2>/dev/null || true
configuracoes+=(sqlite)

if [ "$postgres" = 1 ]; then
  echo "== postgresql: duas instâncias atrás do nginx (TLS)"
  if [ -z "$banco_pg" ]; then
    pg_bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
    if [ -z "$pg_bin" ]; then
      echo "PostgreSQL não está instalado (Debian: apt-get install postgresql)." >&2
      exit 1
    fi
    pg_dados="$pasta/pg"
    mkdir -p "$pg_dados"
    [ "$(id -u)" = 0 ] && chown postgres: "$pg_dados"
    pg_porta="$(porta_livre)"
    como_postgres "$pg_bin/initdb" -D "$pg_dados" -U tarvola --auth=trust -E UTF8 >/dev/null
    como_postgres "$pg_bin/pg_ctl" -D "$pg_dados" -l "$pg_dados/registro.log" -w \
      -o "-c listen_addresses=127.0.0.1 -c port=$pg_porta -c unix_socket_directories=$pg_dados -c max_connections=200" \
      start >/dev/null
    como_postgres "$pg_bin/createdb" -h 127.0.0.1 -p "$pg_porta" -U tarvola tarvola
    banco_pg="postgresql://tarvola@127.0.0.1:$pg_porta/tarvola"
  fi
  # The server must take the URL itself; nothing here stands in for it.
  if ! "$servidor" emails --banco "$banco_pg" --pasta "$pasta" --limite 1 >"$pasta/pg-sonda.log" 2>&1; then
    echo "Este tarvola-servidor ainda não aceita --banco postgresql://: a configuração postgresql não foi medida." >&2
    sed 's/^/  /' "$pasta/pg-sonda.log" >&2
    sem_postgresql=1
  fi
fi
if [ "$postgres" = 1 ] && [ "$sem_postgresql" = 0 ]; then
  criar_empresas "$banco_pg" "$pasta/postgresql.empresas"
  servir "$banco_pg" "$pasta/pg1.log"; porta1="$porta_servida" pid1="$pid_servido"
  servir "$banco_pg" "$pasta/pg2.log"; porta2="$porta_servida" pid2="$pid_servido"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 \
    -addext subjectAltName=IP:127.0.0.1 -keyout "$pasta/tls.chave" -out "$pasta/tls.pem" 2>/dev/null
  porta_nginx="$(porta_livre)"
  "$raiz/scripts/nginx-local.sh" "$pasta/nginx" "$porta_nginx" "$porta1" "$porta2" "$pasta/tls.pem" "$pasta/tls.chave"
  nginx -p "$pasta/nginx/" -c "$pasta/nginx/nginx.conf"
  carga postgresql --porta "$porta_nginx" --ca "$pasta/tls.pem"
  echo "$(( $(memoria_pico "$pid1") + $(memoria_pico "$pid2") ))" >"$pasta/postgresql.memoria"
  configuracoes+=(postgresql)
fi

echo
echo "== lado a lado (pedidos/s · p50 ms · p99 ms · recusados · erros de conexão)"
printf '%-26s' "tipo"
for c in "${configuracoes[@]}"; do printf ' | %-40s' "$c"; done
echo
for tipo in "patio (GET /patio)" "entrada (POST /patio)" "detalhe (GET /patio/id)" "fechamento (POST fechar)" total; do
  printf '%-26s' "$tipo"
  for c in "${configuracoes[@]}"; do
    awk -F'\t' -v t="$tipo" '$1 == t {
      if (t == "total") printf " | %8.1f %19s %5d %5d", $2, "", $5, $6
      else printf " | %8.1f %6.2f %8.2f %5d %5d", $2, $3, $4, $5, $6 }' "$pasta/$c.resumo"
  done
  echo
done
printf '%-26s' "memória do servidor (pico)"
for c in "${configuracoes[@]}"; do printf ' | %-40s' "$(cat "$pasta/$c.memoria") MiB"; done
echo
exit "$sem_postgresql"
