#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent and non-interactive: nothing is done when everything is present.
set -euo pipefail

PACOTES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  libcurl4-openssl-dev ca-certificates curl
  nlohmann-json3-dev libsimdjson-dev libsodium-dev libzint-dev libzbar-dev
  libcpp-httplib-dev libssl-dev libsqlite3-dev
  # The server decodes uploaded logos with the real decoders.
  libpng-dev libjpeg62-turbo-dev
  # The server also stores on PostgreSQL; the tests run it a second time on a throw-away cluster.
  libpqxx-dev postgresql
  # Deployment: the tests check deploy/ with nginx and systemd, and run two instances behind nginx.
  nginx openssl systemd
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-dejavu-core
  # Qt's own dialogs and menus in Portuguese.
  qt6-translations-l10n
  xvfb xauth
  # pdftotext: the end-to-end tests read back the text of the PDFs the reports write.
  poppler-utils
  # Only the checking builds (scripts/sanitizadores.sh): clang with its sanitizer and fuzzer runtimes.
  clang libclang-rt-14-dev
)
# Not needed by the program: with TARVOLA_FONTES_EXTRAS=1 (CI sets it) the machine also gets fonts
# that fontconfig prefers to the ones the program pins, so the tests show receipts lay out the same.
if [ "${TARVOLA_FONTES_EXTRAS:-0}" = 1 ]; then
  PACOTES+=(fonts-noto-mono fonts-urw-base35)
fi

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# A mirror that drops one request should not fail the whole set-up: three tries, a pause between.
tentar() {
  local vez
  for vez in 1 2 3; do
    "$@" && return 0
    [ "$vez" -lt 3 ] && sleep $((vez * 10))
  done
  return 1
}
tentar $SUDO apt-get update -q
tentar $SUDO apt-get install -y -q --no-install-recommends "${faltando[@]}"
