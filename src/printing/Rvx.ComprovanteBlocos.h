#pragma once
// Changes that receipt composition makes to a loaded template: logo on top,
// hidden objects that give their space back, and the QR block at the bottom.
#include "Rvx.Relatorio.h"

// Invisible (a memo also loses its text and height); an object at the bottom of its band
// cuts the band at the object's top.
void OcultarObjeto(TRelatorio& relatorio, TRelObjeto& objeto);
// The "Logo" picture at the top of the title band, 24 to 90 units high, pushing everything down.
void PosicionarLogo(TRelatorio& relatorio, const QString& logoBase64);
// Caption, QR code and spacing below the lowest visible object of the title band.
void AdicionarBlocoQr(TRelatorio& relatorio, const QString& link);
