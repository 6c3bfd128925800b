#!/usr/bin/env bash
# The test command: installs what is missing, builds everything and runs every test.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"
cd "${TARVOLA_BUILD:-$raiz/build}"
# Every test talks to servers on loopback, never through a proxy the machine may name, and
# reads clocks in one zone, whatever the machine is set to.
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
export TZ=UTC
# A test that fails runs once more: a rare crash as a screen test's process ends has not been
# reproduced outside a busy CI machine; its first failure stays in the log, and a test that
# fails twice still fails the run.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j 2 --repeat until-pass:2 "$@"
# The server's tests once more, on PostgreSQL.
bash "$raiz/scripts/postgres-teste.sh" ctest --output-on-failure --timeout 300 -j 2 -L servidor "$@"
# The Debian packages, installed, used and purged on this machine.
bash "$raiz/scripts/testar-pacotes.sh"
