#pragma once
// Money and quantity fields (and a scanner's search box) are replaced, not edited: whatever
// gives them the focus — Tab, a click, the screen itself — selects their whole text, so that
// the first key typed starts the new value instead of landing after "0,00".

class QLineEdit;

void SelecionarTudoAoFocar(QLineEdit* campo);
