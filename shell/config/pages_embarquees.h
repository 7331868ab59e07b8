// Les fichiers de pages/ compilés dans le programme (flux Brotli bruts) et les règles qui
// mènent d'une adresse ordalis://localhost/... à l'un d'eux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ordalis::config {

// Un fichier de la table : clé « /chemin », octets compressés, taille une fois décompressé.
struct FichierEmbarque {
  std::string_view cle;
  const std::uint8_t* donnees;
  std::size_t taille_compressee;
  std::size_t taille;
};

// La table produite à la construction (triée par clé, pour une recherche exacte).
std::span<const FichierEmbarque> table_pages();

// Le fichier rangé sous exactement ce nom relatif (« bibliotheque/catalogue.js »), décompressé ;
// rien quand le programme n'a pas ce fichier : aucun autre, pas même la page d'accueil, ne le
// remplace.
std::optional<std::string> fichier_embarque(std::string_view nom);
std::optional<std::string> fichier_embarque(std::span<const FichierEmbarque> table, std::string_view nom);

// Ce que le schéma des pages rend pour une adresse.
struct PageServie {
  std::string cle;        // « /Hub.html »
  std::string octets;     // décompressés
  std::string type;       // Content-Type
  bool est_page = false;  // text/html : reçoit l'en-tête Content-Security-Policy
};

// Chemin de l'adresse (encore encodé en pourcent, tel que le moteur le donne) → le fichier servi :
// une barre finale ôtée, décodage, puis /chemin, chemin.html, chemin/index.html, enfin index.html.
// Rien seulement si même index.html manque.
std::optional<PageServie> servir_adresse(std::span<const FichierEmbarque> table, std::string_view chemin);

// Le type d'un fichier : sa signature d'abord (sauf .svg), sinon son extension.
std::string type_contenu(std::string_view nom, std::string_view octets);

}  // namespace ordalis::config
