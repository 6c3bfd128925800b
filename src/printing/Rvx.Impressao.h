#pragma once
// Receipt composition: turns the server's receipt data into a prepared report.
#include "Rvx.Relatorio.h"

#include <nlohmann/json.hpp>

#include <map>

class TComprovante {
public:
    // Dados is the receipt's data object; Pasta the template folder ("FR3", see PastaModelos).
    explicit TComprovante(const nlohmann::ordered_json& Dados, QString Pasta = PastaModelos());

    // Loads the template, fills it and prepares it: empty text on success, else a message for the user.
    QString Preparar(TRelatorio& Relatorio) const;

    const std::map<QString, QString>& Valores() const { return FValores; }
    QString Valor(const QString& Nome) const; // empty when absent
    const QString& Tipo() const { return FTipo; }
    const QString& Papel() const { return FPapel; }
    const QString& Impressora() const { return FImpressora; }

    // "FR3" beside the executable when it exists, else ../../../FR3 from there; with a trailing separator.
    static QString PastaModelos();

private:
    void Achatar(const nlohmann::ordered_json& Objeto, const QString& Prefixo);
    void Derivar();
    QString CarregarModelo(TRelatorio& Relatorio, QString& Fonte) const;
    bool Verdadeiro(const QString& Nome) const;

    std::map<QString, QString> FValores;
    QString FTipo, FPapel, FImpressora;
    QString FPasta;
};
