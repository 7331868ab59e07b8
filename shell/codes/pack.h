// Les packs de codes livrés avec le programme : bibliotheque/<slug>.json.gz dans le dossier des
// ressources, ou, faute de fichier, le script de pack embarqué bibliotheque/<slug>.js.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "codes/emplacements.h"
#include "plateforme/fichiers.h"

namespace ordalis::codes {

// Vrai quand chaque caractère est une minuscule a-z, un chiffre ou « - » (le texte vide passe).
bool slug_valide(std::string_view slug);

// Le JSON du pack, tel quel (ni rogné, ni analysé). Erreurs : « nom de code invalide » avant tout
// accès disque ; le message du disque, de gzip ou de l'UTF-8 quand le fichier s'ouvre mais ne se lit
// pas (le script embarqué n'est alors pas essayé) ; « absent » sans fichier ni script embarqué ;
// « fichier inattendu » pour un script embarqué sans « ] = » suivi d'un « ; ». Sans état : tout fil.
Resultat<std::string> lire_pack(plateforme::Fichiers& fichiers, Emplacements& emplacements, std::string_view slug);

// Le plus gros pack réel fait moins de 30 Mo décompressé (le code du travail, le plus long, moins de
// 9 Mo aujourd'hui) : 64 Mio laissent aux codes le double de place pour grandir, et arrêtent une
// bombe gzip (400 Ko qui s'ouvrent en 400 Mo) avant qu'elle n'occupe la mémoire.
inline constexpr std::size_t kPackDecompresseMax = std::size_t{64} << 20;

// Décompresse un flux gzip entier, contrôles de fin (CRC32, longueur) compris ; au-delà de `maximum`
// octets décompressés, une erreur, sans aller plus loin.
Resultat<std::string> decompresser_gzip(std::string_view octets, std::size_t maximum = kPackDecompresseMax);

// Le JSON d'un script de pack : le texte entre le premier « ] = » et le dernier « ; ».
Resultat<std::string> extraire_script_pack(std::string_view script);

}  // namespace ordalis::codes
