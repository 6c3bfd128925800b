#pragma once
// The company's payment methods as an administrator keeps them: the list (inactive ones
// too), the kinds the server knows and saving one method. Methods are never deleted, only
// deactivated. Every operation is one blocking exchange (run it through TAsync::Run).

#include <QString>
#include <cstdint>
#include <vector>

#include "Rvx.Svc.Resultado.h"

// One payment method as administered.
struct TFormaCad {
    int32_t Id = 0; // 0 or less: not saved yet
    QString Nome; // as the payment screen shows it
    QString Tipo; // kind code, see TTipoForma
    bool Agrupa = false; // the drawer summary groups it with the others of its kind
    bool PermiteTroco = false; // accepts more than the amount due
    int32_t Ordem = 0; // position in the lists, 0 to 9999
    bool Ativo = false; // offered to the operator
};

struct TTipoForma {
    QString Tipo;
    QString Nome;
};

// The kinds used when the server offers none, in this order.
const std::vector<TTipoForma>& TiposFormaPadrao();

struct TResultadoFormasCad : TResultadoBase {
    std::vector<TFormaCad> Lista; // in the server's order
};

struct TResultadoTiposForma : TResultadoBase {
    std::vector<TTipoForma> Tipos;
};

struct TResultadoFormaCad : TResultadoBase {
    TFormaCad Forma; // as saved, when the reply carried it
};

class TFormaPagamentoService {
public:
    static TResultadoFormasCad Listar(bool incluirInativas);
    static TResultadoTiposForma Tipos();
    // Creates the method when its Id is 0 or less, else changes it.
    static TResultadoFormaCad Salvar(const TFormaCad& forma);
};
