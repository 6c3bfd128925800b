#!/usr/bin/env bash
# Checks the files in deploy/ with the tools that will read them: nginx -t on the proxy
# configuration (inside a minimal nginx.conf, in a temporary prefix, with a throw-away
# certificate and loopback ports, never touching the system's nginx), and systemd-analyze
# verify on the units. Exit 0 when they pass, 77 when a tool is missing, 1 otherwise.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
servidor="${1:-$raiz/build/server/tarvola-servidor}"

for ferramenta in nginx openssl systemd-analyze; do
  if ! command -v "$ferramenta" >/dev/null; then
    echo "Falta $ferramenta: verificação não feita." >&2
    exit 77
  fi
done

# A checking build (sanitizers) builds only its tests, not the program the units start.
if [ ! -x "$servidor" ]; then
  echo "Sem $servidor nesta compilação: verificação não feita." >&2
  exit 77
fi

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-implantacao.XXXXXX")"
trap 'rm -rf "$pasta"' EXIT

# The configuration as the load script runs it: same file, loopback ports, throw-away certificate.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$pasta/chave.pem" -out "$pasta/cert.pem" 2>/dev/null
"$raiz/scripts/nginx-local.sh" "$pasta" 18443 18471 18472 "$pasta/cert.pem" "$pasta/chave.pem"
nginx -t -q -p "$pasta/" -c "$pasta/nginx.conf"
echo "nginx: deploy/nginx/tarvola.conf válido."

# The units as installed, the program path pointing at this build.
mkdir -p "$pasta/unidades"
sed "s#/usr/bin/tarvola-servidor#$servidor#" "$raiz/deploy/systemd/tarvola-servidor@.service" \
  >"$pasta/unidades/tarvola-servidor@.service"
ln -s "tarvola-servidor@.service" "$pasta/unidades/tarvola-servidor@8471.service"
saida="$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no \
  "$pasta/unidades/tarvola-servidor@8471.service" 2>&1 || true)"
# Outside a booted system the analyser cannot resolve the units it is ordered after.
problemas="$(grep -v -e 'network-online.target' -e 'postgresql.service' -e 'multi-user.target' \
  -e '^$' <<<"$saida" || true)"
if [ -n "$problemas" ]; then
  echo "systemd: problemas em tarvola-servidor@.service:" >&2
  echo "$problemas" >&2
  exit 1
fi
echo "systemd: tarvola-servidor@.service válido."
