#pragma once
// The companion app's phones on the server: the company's phone key with its QR text, where
// the app is downloaded, and the administrator's decisions on each phone. One blocking exchange
// per call (run it through TAsync::Run); failures are records, never exceptions.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

enum class TCelularStatus { csPendente, csAprovado, csRecusado, csRevogado };

// "pendente", "aprovado", "recusado"; any other text (none too) is a blocked phone.
TCelularStatus CelularStatusDe(const QString& texto);
// "Aguardando", "Liberado", "Recusado", "Bloqueado".
QString TextoDoStatus(TCelularStatus status);

struct TCelular {
    int32_t Id = 0;
    QString Modelo;
    QString Versao;
    TCelularStatus Status = TCelularStatus::csRevogado;
    QDateTime PedidoEm; // invalid when absent
    QDateTime ResolvidoEm;
    QString ResolvidoPor;
    QDateTime UltimoUso;
};

struct TResultadoCelular : TResultadoBase {
    QString Chave;
    QString Qr;
    QString DownloadUrl;
    bool DownloadDisponivel = false;
    std::vector<TCelular> Lista;
    bool TemLista = false;
};

class TCelularService {
public:
    static TResultadoCelular Painel();
    // A new key: the old one stops working and the waiting requests are cancelled.
    static TResultadoCelular TrocarChave();
    static TResultadoCelular Aprovar(int32_t id);
    static TResultadoCelular Recusar(int32_t id);
    static TResultadoCelular Revogar(int32_t id);
};
