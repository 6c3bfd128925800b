#pragma once
// JSON written straight into a string, for the long lists: building a tree of a few thousand
// values only to dump it took about half of a yard listing's time. The text is the one the tree's
// dump gives (EscreverJson): no spaces, UTF-8 kept as it is, control characters escaped, invalid
// UTF-8 replaced by U+FFFD, money as the shortest decimal of its value in reais. Keys are written
// in the order they are given; a caller that replaces a tree writes them sorted, as the tree did.
//
//   TEscritorJson e;
//   e.AbrirObjeto().Chave("id").Inteiro(7).Chave("placa").Texto("ABC1D23").FecharObjeto();
//   std::string texto = e.Tirar();
#include <cstdint>
#include <string>
#include <string_view>

class TEscritorJson {
public:
    TEscritorJson& AbrirObjeto();
    TEscritorJson& FecharObjeto();
    TEscritorJson& AbrirLista();
    TEscritorJson& FecharLista();
    TEscritorJson& Chave(std::string_view nome);
    TEscritorJson& Texto(std::string_view texto);
    TEscritorJson& Inteiro(int64_t numero);
    TEscritorJson& Booleano(bool valor);
    TEscritorJson& Nulo();
    // An amount kept in centavos, written as the number of reais the tree held (EmReais).
    TEscritorJson& Reais(int64_t centavos);

    // The text written so far; the writer starts over empty.
    std::string Tirar();

private:
    void AntesDoValor();
    void Escapado(std::string_view texto);

    std::string FSaida;
    bool FVirgula = false; // a value was completed in the open container
};
