// La règle des noms de copie de sécurité : « ordalis-auto-<…>.json », ASCII sans séparateur.
#pragma once

#include <string_view>

namespace ordalis::donnees {

// Vrai pour 13 à 59 octets commençant par « ordalis-auto- », finissant par « .json », faits
// seulement de lettres et chiffres ASCII, de « - » et de « . ». Un tel nom ne sort jamais du dossier.
bool nom_de_copie_valide(std::string_view nom);

}  // namespace ordalis::donnees
