#!/usr/bin/env bash
# Starts a command on a private Xvfb display, waits, and saves the screen as PNG.
# Usage: scripts/capturar-tela.sh saida.png segundos comando [argumentos...]
set -euo pipefail
saida="$1"; espera="$2"; shift 2

faltando=()
for p in xvfb x11-apps netpbm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
if [ ${#faltando[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}" >/dev/null
fi

tela=":$((90 + RANDOM % 100))"
Xvfb "$tela" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pid_x=$!
trap 'kill "$pid_x" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$tela" QT_QPA_PLATFORM=xcb "$@" >/dev/null 2>&1 &
pid_cmd=$!
sleep "$espera"
DISPLAY="$tela" xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > "$saida"
kill "$pid_cmd" 2>/dev/null || true
wait "$pid_cmd" 2>/dev/null || true
echo "$saida"
