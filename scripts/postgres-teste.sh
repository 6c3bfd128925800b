#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL cluster: initdb into a temporary folder, the server
# listening only on a Unix socket inside that folder (no port to collide with), TARVOLA_TESTE_PG
# exported with its URL, then the server stopped and the folder removed, whatever the command did.
# Usage: scripts/postgres-teste.sh <command> [args...]
set -euo pipefail
binarios="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
if [ -z "$binarios" ]; then
  echo "PostgreSQL não encontrado (scripts/instalar-dependencias.sh instala)" >&2
  exit 1
fi
pasta="$(mktemp -d /tmp/tarvola-pg-XXXXXX)"
# PostgreSQL refuses to run as root: then the cluster belongs to the postgres user.
como=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$pasta"
  como=(runuser -u postgres --)
fi
parar() {
  "${como[@]}" "$binarios/pg_ctl" -D "$pasta/dados" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$pasta"
}
trap parar EXIT
"${como[@]}" "$binarios/initdb" -D "$pasta/dados" -U tarvola --auth=trust -E UTF8 --locale=C.UTF-8 >"$pasta/initdb.log" 2>&1 \
  || { cat "$pasta/initdb.log" >&2; exit 1; }
# A test cluster: nothing on it needs to survive a power cut, so it does not wait for the disk.
"${como[@]}" "$binarios/pg_ctl" -D "$pasta/dados" -l "$pasta/servidor.log" -w start \
  -o "-c listen_addresses='' -c unix_socket_directories='$pasta' -c max_connections=300 -c fsync=off \
      -c synchronous_commit=off -c full_page_writes=off" >/dev/null \
  || { cat "$pasta/servidor.log" >&2; exit 1; }
export TARVOLA_TESTE_PG="postgresql://tarvola@/postgres?host=$pasta"
"$@"
