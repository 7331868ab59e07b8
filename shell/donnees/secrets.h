// Les commandes secret_lire et secret_ecrire : le mot de passe des copies et les clés d'IA.
#pragma once

#include "plateforme/coffre.h"
#include "pont/appel.h"

namespace ordalis::donnees {

// Au plus 1 280 unités UTF-16 par secret, vérifié avant tout appel au trousseau.
inline constexpr std::size_t kSecretUnitesMax = 1280;

// {compte} → le secret (texte) ou null. Bloque le temps du trousseau : fil de travail.
pont::Reponse secret_lire(Coffre& coffre, const pont::Appel& appel);
// {compte, valeur} → null ; une valeur vide ou « {} » (aux espaces près) supprime l'élément.
pont::Reponse secret_ecrire(Coffre& coffre, const pont::Appel& appel);

}  // namespace ordalis::donnees
