/*
 * Holds the one shared notifier, built on first use and kept for the rest of the program's run.
 */
#include "uCaixaAviso.h"

TAvisoCaixa& TAvisoCaixa::Instancia()
{
    static TAvisoCaixa aviso;
    return aviso;
}
