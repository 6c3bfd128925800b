#!/usr/bin/env bash
# Demo: installs and builds what is missing, starts tarvola-servidor on a demo
# database kept in demo/ between runs, points the client at it and starts the
# client; the server stops when the client exits.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
demo="$raiz/demo"
porta="${TARVOLA_PORTA:-8470}"
banco="$demo/tarvola.db"
servidor="$build/server/tarvola-servidor"
cliente="$build/src/tarvola"
ini="$build/src/tarvola.ini"

bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh" tarvola-servidor
bash "$raiz/scripts/compilar.sh" tarvola

mkdir -p "$demo"
chmod 700 "$demo"
if [ ! -f "$demo/empresa.txt" ]; then
  saida="$("$servidor" criar-empresa --banco "$banco" --nome "Estacionamento Demonstração" \
           --cnpj 11222333000181 --email demo@example.com --login admin)"
  # Kept only here, readable only by this user: the key is shown once.
  (umask 077; printf '%s\n' "$saida" > "$demo/empresa.txt")
  echo "Empresa de demonstração criada."
  printf '%s\n' "$saida" | grep -E '^(Login|Senha provisória):'
fi
chave="$(sed -n 's/^Chave da empresa: //p' "$demo/empresa.txt")"

# The demo company gets tariffs that charge and vehicles already in the yard, once (also for a
# demo created before this step existed).
if [ ! -f "$demo/dados-preparados" ]; then
  empresa="$(sed -n 's/^Empresa criada (id \([0-9]*\)).*/\1/p' "$demo/empresa.txt")"
  "$servidor" preparar-demo --banco "$banco" --empresa "$empresa"
  touch "$demo/dados-preparados"
fi

# Receipts' QR codes point at the public ticket page; on this machine the demo serves it itself.
"$servidor" ajustar url_publica "http://127.0.0.1:$porta" --banco "$banco" >/dev/null

# Writes [Empresa] Chave= into the client's settings, keeping every other section.
mkdir -p "$(dirname "$ini")"
touch "$ini"
awk -v chave="$chave" '
  /^\[/ { if (secao == "Empresa" && !feito) { print "Chave=" chave; feito = 1 }
          secao = substr($0, 2, index($0, "]") - 2) }
  secao == "Empresa" && /^Chave=/ { if (!feito) { print "Chave=" chave; feito = 1 } next }
  { print }
  END { if (!feito) { if (secao != "Empresa") print "[Empresa]"; print "Chave=" chave } }
' "$ini" > "$ini.tmp" && mv "$ini.tmp" "$ini"

"$servidor" servir --banco "$banco" --porta "$porta" &
pid_servidor=$!
trap 'kill "$pid_servidor" 2>/dev/null; wait "$pid_servidor" 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do
  if curl -fsS "http://127.0.0.1:$porta/api/v1/ping" 2>/dev/null | grep -q '"schema":"ok"'; then break; fi
  if ! kill -0 "$pid_servidor" 2>/dev/null; then echo "O servidor não subiu." >&2; exit 1; fi
  sleep 0.2
done

echo "Login: admin (a senha provisória está em demo/empresa.txt enquanto não for trocada)."
TARVOLA_URL_BASE="http://127.0.0.1:$porta/api/v1" "$cliente" "$@"
