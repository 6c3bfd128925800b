#!/usr/bin/env bash
# Builds the two Debian packages, tarvola and tarvola-servidor, into build/pacotes/ and checks
# them with lintian (errors fail; warnings are printed and explained in the README).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLA_BUILD:-$raiz/build}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
for ferramenta in lintian dpkg-shlibdeps; do
  if ! command -v "$ferramenta" >/dev/null; then
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends lintian dpkg-dev
    break
  fi
done

bash "$raiz/scripts/compilar.sh" tarvola tarvola-servidor tarvola_arquivos_pacote
rm -rf "$build/pacotes"
# Packages are written under a umask that keeps files readable by everyone, whatever the caller's.
(cd "$build" && umask 022 && cpack -G DEB -C RelWithDebInfo >/dev/null)
rm -rf "$build/pacotes/_CPack_Packages"
ls "$build"/pacotes/*.deb

# lintian as a package's user would run it; root is allowed in CI.
lintian --allow-root --tag-display-limit 0 --fail-on error "$build"/pacotes/*.deb
