/*
 * Declares the functions that fill a TRoteador with handlers, plus the path prefix that every
 * route file puts in front of its patterns. Each function takes the router by reference and gets
 * the environment from it through Ambiente().
 */
#pragma once
// One registration function per area; each adds its routes under /api/v1.
#include "Roteador.h"

// Being inline, every file that includes this header shares one definition of the prefix.
inline const std::string Api = "/api/v1";

void RegistrarRotasSaude(TRoteador& rotas);
void RegistrarRotasAuth(TRoteador& rotas);
void RegistrarRotasEstacao(TRoteador& rotas);
void RegistrarRotasConfiguracoes(TRoteador& rotas);
void RegistrarRotasFormasPagamento(TRoteador& rotas);
void RegistrarRotasTarifas(TRoteador& rotas);
void RegistrarRotasPatio(TRoteador& rotas);
void RegistrarRotasCaixa(TRoteador& rotas);
void RegistrarRotasComprovantes(TRoteador& rotas);
void RegistrarRotasConsultas(TRoteador& rotas);
void RegistrarRotasMensalistas(TRoteador& rotas);
void RegistrarRotasRelatorios(TRoteador& rotas);
void RegistrarRotasCelular(TRoteador& rotas);
void RegistrarRotasBanco(TRoteador& rotas);
void RegistrarRotasPix(TRoteador& rotas);
void RegistrarRotasUsuarios(TRoteador& rotas);
void RegistrarRotasProdutos(TRoteador& rotas);
void RegistrarRotasItens(TRoteador& rotas);
