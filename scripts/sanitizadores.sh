#!/usr/bin/env bash
# The checking builds, each in its own folder and building only what it runs:
#   asan  server, core and service tests under AddressSanitizer + UndefinedBehaviorSanitizer,
#         then every fuzz program for a bounded time from its corpus (same build: clang);
#   tsan  the background runner and token renewal tests under ThreadSanitizer;
#   cliente  the screen tests that hand calls to the background runner and answer dialogs, under
#         AddressSanitizer + UndefinedBehaviorSanitizer (the asan folder: the core it built is reused),
#         each test in a process of its own, as the test command runs them.
# The first report fails the run. Usage: scripts/sanitizadores.sh [asan] [tsan] [cliente] (all three
# when none).
# TARVOLA_FUZZ_SEGUNDOS sets each fuzz program's time (20 s).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
segundos_fuzz="${TARVOLA_FUZZ_SEGUNDOS:-20}"
trava="${TMPDIR:-/tmp}/tarvola-build.lock"
etapas=("$@")
[ ${#etapas[@]} -eq 0 ] && etapas=(asan cliente tsan)

export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}" NO_PROXY="127.0.0.1,localhost${NO_PROXY:+,$NO_PROXY}"
export TZ=UTC QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$raiz/scripts/verificacao/tsan.supp"
export LSAN_OPTIONS="suppressions=$raiz/scripts/verificacao/lsan.supp:print_suppressions=0"

# The screens of the cliente stage: the drawer (modal dialogs opened from a delivery, print jobs
# after a closing), the main window (every other screen opened from it), entry and exit (print jobs,
# questions), sign-in (the session written by a call) and the closed tickets (corrections).
telas_cliente=()
for tela in Caixa CaixaHistorico Principal Entrada Saida Login TicketsFechados ItensTicket; do
  telas_cliente+=("t_screens_${tela}_test")
done

relatar() { printf '== %s: %d min %02d s\n' "$1" $(($2 / 60)) $(($2 % 60)); }

# Builds targets into a folder configured (once) from scripts/verificacao/<tipo>.cmake.
compilar() {
  local tipo="$1"
  shift
  TARVOLA_BUILD="$raiz/build-$tipo" TARVOLA_CONFIGURACAO="$raiz/scripts/verificacao/$tipo.cmake" \
    bash "$raiz/scripts/compilar.sh" "$@"
}

# Runs the tests the folder built (the others are listed as *_NOT_BUILT); extra ctest arguments follow.
testar() {
  local pasta="$1"
  shift
  (cd "$pasta" && flock "$trava" ctest --output-on-failure --timeout 600 -j 2 -E '_NOT_BUILT$' "$@")
}

fuzz() {
  local pasta="$1" programa corpus nome
  for programa in "$pasta"/tests/fuzz/*_fuzz; do
    nome="$(basename "$programa" _fuzz)"
    corpus="$raiz/tests/fuzz/$nome"
    # New inputs go to a scratch folder first, so the kept corpus only changes by hand.
    local novos="$pasta/fuzz-novos/$nome" falhas="$pasta/fuzz-falhas/$nome/"
    mkdir -p "$novos" "$falhas"
    echo "-- fuzz $nome (${segundos_fuzz} s)"
    flock "$trava" "$programa" -max_total_time="$segundos_fuzz" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$falhas" "$novos" "$corpus"
  done
}

for etapa in "${etapas[@]}"; do
  inicio=$SECONDS
  case "$etapa" in
    asan)
      pasta="$raiz/build-asan"
      compilar asan testes_servidor testes_core testes_services testes_fuzz
      relatar "asan: build" $((SECONDS - inicio))
      meio=$SECONDS
      testar "$pasta"
      relatar "asan: tests" $((SECONDS - meio))
      meio=$SECONDS
      fuzz "$pasta"
      relatar "asan: fuzz" $((SECONDS - meio))
      ;;
    tsan)
      pasta="$raiz/build-tsan"
      compilar tsan t_core_Async_test t_core_Http_test t_core_Session_test
      relatar "tsan: build" $((SECONDS - inicio))
      meio=$SECONDS
      testar "$pasta"
      relatar "tsan: tests" $((SECONDS - meio))
      ;;
    cliente)
      pasta="$raiz/build-asan"
      compilar asan "${telas_cliente[@]}"
      relatar "cliente: build" $((SECONDS - inicio))
      meio=$SECONDS
      testar "$pasta" -L '^screens$'
      relatar "cliente: tests" $((SECONDS - meio))
      ;;
    *)
      echo "etapa desconhecida: $etapa (asan, tsan ou cliente)" >&2
      exit 2
      ;;
  esac
  relatar "$etapa" $((SECONDS - inicio))
done
