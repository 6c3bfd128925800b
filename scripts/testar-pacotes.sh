#!/usr/bin/env bash
# The packages as a parking lot installs them: builds both (scripts/empacotar.sh), installs them
# with apt-get, creates a company and serves it with /usr/bin/tarvola-servidor on a scratch
# configuration, runs the installed client's self-test against it (the company key checked by the
# server), verifies the installed systemd unit, then purges both and checks that no file they
# brought is left behind. Changes the machine's packages: run as root or with sudo.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

bash "$raiz/scripts/empacotar.sh"

pasta="$(mktemp -d "${TMPDIR:-/tmp}/tarvola-pacotes.XXXXXX")"
servidor_pid=""
purgar() { $SUDO apt-get purge -y -q tarvola tarvola-servidor >"$pasta/purge.log" 2>&1; }
encerrar() {
  [ -n "$servidor_pid" ] && kill "$servidor_pid" 2>/dev/null && wait "$servidor_pid" 2>/dev/null
  if dpkg-query -W -f='${Status}' tarvola tarvola-servidor 2>/dev/null | grep -q installed; then purgar || true; fi
  rm -rf "$pasta"
}
trap encerrar EXIT

# What the machine holds outside the package manager's own records, before and after. The server's
# system user stays, as Debian keeps system users; adding it may leave the account files' backups.
retrato() {
  find /etc /usr /opt /var -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache \
    -o -path /var/log -o -path /var/tmp -o -path /var/backups -o -path /var/lib/postgresql \
    -o -path /etc/passwd- -o -path /etc/group- -o -path /etc/shadow- -o -path /etc/gshadow- \) -prune \
    -o -print 2>/dev/null | sort
}
retrato >"$pasta/antes.txt"

$SUDO apt-get install -y -q "$build"/pacotes/tarvola-servidor_*.deb "$build"/pacotes/tarvola_*.deb \
  >"$pasta/instalar.log" 2>&1 || { cat "$pasta/instalar.log" >&2; exit 1; }
echo "Pacotes instalados."

# The server from /usr/bin on a scratch configuration (any free port).
cat >"$pasta/servidor.conf" <<CONF
banco = $pasta/tarvola.db
endereco = 127.0.0.1
porta = 0
CONF
/usr/bin/tarvola-servidor criar-empresa --configuracao "$pasta/servidor.conf" --nome "Estacionamento Pacote" \
  --login admin >"$pasta/empresa.txt"
chave="$(sed -n 's/^Chave da empresa: //p' "$pasta/empresa.txt")"
[ -n "$chave" ] || { echo "criar-empresa não mostrou a chave:" >&2; cat "$pasta/empresa.txt" >&2; exit 1; }
/usr/bin/tarvola-servidor servir --configuracao "$pasta/servidor.conf" >"$pasta/servidor.log" 2>&1 &
servidor_pid=$!
for _ in $(seq 100); do
  grep -q "^Ouvindo em" "$pasta/servidor.log" && break
  kill -0 "$servidor_pid" 2>/dev/null || { cat "$pasta/servidor.log" >&2; exit 1; }
  sleep 0.1
done
url="$(sed -n 's/^Ouvindo em //p' "$pasta/servidor.log")"
[ -n "$url" ] || { echo "O servidor não começou a ouvir." >&2; exit 1; }

# The installed client keeps its settings under the user's ~/.config/Tarvola.
cliente() {
  env HOME="$pasta/casa" XDG_CONFIG_HOME="$pasta/casa/.config" XDG_RUNTIME_DIR="$pasta" QT_QPA_PLATFORM=offscreen \
    TARVOLA_URL_BASE="$url" /usr/bin/tarvola smoke 2>"$pasta/cliente.err"
}
config="$pasta/casa/.config/Tarvola"
mkdir -p "$config"
printf '[Empresa]\nChave=%s\n' "outra-chave" >"$config/tarvola.ini"
if cliente; then
  echo "O autoteste aceitou uma chave que o servidor não conhece." >&2
  exit 1
fi
printf '[Empresa]\nChave=%s\n' "$chave" >"$config/tarvola.ini"
cliente || { cat "$pasta/cliente.err" "$config/tarvola.smoke.log" >&2; exit 1; }
grep -q "^OK    servidor .*: Estacionamento Pacote$" "$config/tarvola.smoke.log" || {
  cat "$config/tarvola.smoke.log" >&2
  exit 1
}
if grep -v "^OK    " "$config/tarvola.smoke.log" >&2; then exit 1; fi
echo "tarvola smoke (/usr/bin) falou com $url."
kill "$servidor_pid"
wait "$servidor_pid" || true
servidor_pid=""

# The unit as installed (starting it needs a booted systemd, which CI has not).
saida="$(SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no /lib/systemd/system/tarvola-servidor.service 2>&1 || true)"
problemas="$(grep -v -e 'network-online.target' -e 'postgresql.service' -e 'multi-user.target' -e '^$' <<<"$saida" || true)"
if [ -n "$problemas" ]; then
  echo "systemd: problemas em tarvola-servidor.service:" >&2
  echo "$problemas" >&2
  exit 1
fi
echo "systemd-analyze verify: tarvola-servidor.service válido."

# The state folder exists once installed, and purging takes it away with everything else.
[ -d /var/lib/tarvola ] || { echo "/var/lib/tarvola não foi criada." >&2; exit 1; }
purgar || { cat "$pasta/purge.log" >&2; exit 1; }
retrato >"$pasta/depois.txt"
sobras=()
while IFS= read -r caminho; do
  # Packages apt brought in as dependencies stay, as apt leaves them; anything else is ours.
  dpkg-query -S "$caminho" >/dev/null 2>&1 || sobras+=("$caminho")
done < <(comm -13 "$pasta/antes.txt" "$pasta/depois.txt")
if [ ${#sobras[@]} -gt 0 ]; then
  echo "Ficaram depois do purge:" >&2
  printf '  %s\n' "${sobras[@]}" >&2
  exit 1
fi
echo "Pacotes removidos sem deixar arquivos."
