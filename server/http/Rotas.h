#pragma once
// One registration function per area; each adds its routes under /api/v1.
#include "Roteador.h"

inline const std::string Api = "/api/v1";

void RegistrarRotasSaude(TRoteador& Rotas);
void RegistrarRotasAuth(TRoteador& Rotas);
void RegistrarRotasEstacao(TRoteador& Rotas);
void RegistrarRotasConfiguracoes(TRoteador& Rotas);
void RegistrarRotasFormasPagamento(TRoteador& Rotas);
void RegistrarRotasTarifas(TRoteador& Rotas);
void RegistrarRotasPatio(TRoteador& Rotas);
void RegistrarRotasCaixa(TRoteador& Rotas);
void RegistrarRotasComprovantes(TRoteador& Rotas);
void RegistrarRotasConsultas(TRoteador& Rotas);
void RegistrarRotasMensalistas(TRoteador& Rotas);
void RegistrarRotasRelatorios(TRoteador& Rotas);
void RegistrarRotasCelular(TRoteador& rotas);
void RegistrarRotasBanco(TRoteador& rotas);
void RegistrarRotasUsuarios(TRoteador& Rotas);
void RegistrarRotasProdutos(TRoteador& Rotas);
void RegistrarRotasItens(TRoteador& Rotas);
