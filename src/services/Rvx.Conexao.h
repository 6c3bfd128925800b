#pragma once
// Health and version check of the server, made at start and every half hour.

#include <QString>
#include <QtGlobal>

struct TValidacao {
    bool Online = false;
    QString Mensagem; // why the server is not usable, when Online is false
    QString Bloqueio; // not empty: this build may not run
    QString Empresa;
    QString VersaoApi;
    qint64 Ms = 0; // duration of the health request
    bool AtualizacaoDisponivel = false;
    bool AtualizacaoObrigatoria = false;
    QString VersaoAtual;
    QString Sha256;
    QString Assinatura; // hex Ed25519 signature of the newest build's file
    qint64 Tamanho = 0;
    QString Notas;
};

// "/ping", then "/versao" when a company key is set. Blocking, any thread.
TValidacao ValidarServidor();
