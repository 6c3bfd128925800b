#pragma once
// The file picker and the password box of the screens, behind one small interface so that a
// test answers them instead of a person:
//
//   const auto arquivo = EscolhasAtuais().EscolherArquivo(this, filtro);   // nullopt: cancelled
//   const auto senha = EscolhasAtuais().PedirSenha(this, "Tarvola", "Senha do certificado:");
//
// A test installs its own for its lifetime with TTrocaEscolhas.

#include <QString>
#include <optional>

class QWidget;

class IEscolhas {
public:
    virtual ~IEscolhas() = default;
    // An existing file; `filtro` in Qt's form ("Certificado (*.pfx *.p12);;Todos (*)").
    virtual std::optional<QString> EscolherArquivo(QWidget* dono, const QString& filtro) = 0;
    // A password typed with hidden echo; an empty one is a valid answer.
    virtual std::optional<QString> PedirSenha(QWidget* dono, const QString& legenda, const QString& pergunta) = 0;
};

IEscolhas& EscolhasAtuais();

class TTrocaEscolhas {
public:
    explicit TTrocaEscolhas(IEscolhas& substituto);
    ~TTrocaEscolhas();
    TTrocaEscolhas(const TTrocaEscolhas&) = delete;
    TTrocaEscolhas& operator=(const TTrocaEscolhas&) = delete;

private:
    IEscolhas* FAnterior;
};
