#pragma once
// Printing a composed receipt on the workstation's receipt printer (or previewing it), with
// what receipt printers need: the unprintable strip at the left edge and a driver paper form
// for long receipts. Printers are reached through IImpressoras, which a test replaces.
#include "Rvx.Relatorio.h"

#include <nlohmann/json.hpp>

#include <QPageSize>
#include <QString>
#include <QStringList>

#include <vector>

// The printers of this machine. Production talks to CUPS through Qt PrintSupport.
class IImpressoras {
public:
    virtual ~IImpressoras() = default;
    // Name of the default printer; empty when there is none.
    virtual QString Padrao() const = 0;
    // Names of the printers installed here, in the system's order (CUPS's unless replaced).
    virtual QStringList Instaladas() const;
    // Width of the strip at the paper's left edge the printer cannot print on; 0 when unknown.
    virtual double MargemEsquerdaMm(const QString& nome) const = 0;
    // The paper forms the printer's driver offers.
    virtual std::vector<QPageSize> Papeis(const QString& nome) const = 0;
    // Prints without any dialog: empty text on success, else the failure.
    virtual QString Imprimir(const std::vector<TPaginaPronta>& paginas, const QString& nome) = 0;
};

// The implementation every print uses right now.
IImpressoras& ImpressorasAtuais();

// Installs a replacement for its lifetime and puts the previous one back afterwards.
class TTrocaImpressoras {
public:
    explicit TTrocaImpressoras(IImpressoras& substituta);
    ~TTrocaImpressoras();
    TTrocaImpressoras(const TTrocaImpressoras&) = delete;
    TTrocaImpressoras& operator=(const TTrocaImpressoras&) = delete;

private:
    IImpressoras* FAnterior;
};

// Composes the receipt data object and prints it, or previews it when the program runs in
// preview mode. Empty text when printed or previewed, else the message for the user.
// Interface thread only.
QString ImprimirComprovante(const nlohmann::ordered_json& dados);
// The same from the object's JSON text.
QString ImprimirComprovante(const QString& dadosJson);

// Nome itself, unless it is empty or "Default" (any case): then the default printer, or empty.
QString ResolverImpressora(const QString& nome);
// The printer's unprintable left strip in millimetres; 0 for an empty name.
double MargemFisicaMm(const QString& impressora);
// From half a millimetre on, widens every page and its left margin by Mm, so that the content
// starts after the printer's unprintable strip and keeps its full width.
void DeslocarPaginas(TRelatorio& relatorio, double mm);
// For receipts taller than 200 mm: the driver paper form nearest in width and, among those,
// the shortest that holds the whole receipt (else the tallest) for every page that long.
void AjustarPapel(TRelatorio& relatorio, const QString& impressora);
