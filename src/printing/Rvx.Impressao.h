#pragma once
// Receipt composition: turns the server's receipt data into a prepared report.
#include "Rvx.Relatorio.h"

#include <nlohmann/json.hpp>

#include <map>

class TComprovante {
public:
    // Dados is the receipt's data object; Pasta the template folder ("FR3", see PastaModelos).
    explicit TComprovante(const nlohmann::ordered_json& dados, QString pasta = PastaModelos());

    // Loads the template, fills it and prepares it: empty text on success, else a message for the user.
    QString Preparar(TRelatorio& relatorio) const;

    const std::map<QString, QString>& Valores() const { return FValores; }
    QString Valor(const QString& nome) const; // empty when absent
    const QString& Tipo() const { return FTipo; }
    const QString& Papel() const { return FPapel; }
    const QString& Impressora() const { return FImpressora; }

    // "FR3" in the workstation's folder (PastaDaEstacao) when it exists, else ../../../FR3 from the
    // executable (a build tree); with a trailing separator.
    static QString PastaModelos();

private:
    void Achatar(const nlohmann::ordered_json& objeto, const QString& prefixo);
    void Derivar();
    QString CarregarModelo(TRelatorio& relatorio, QString& fonte) const;
    bool Verdadeiro(const QString& nome) const;

    std::map<QString, QString> FValores;
    QString FTipo, FPapel, FImpressora;
    QString FPasta;
};
