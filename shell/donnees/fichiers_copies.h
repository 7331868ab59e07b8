// Les opérations de fichier des dossiers de copies : écriture sûre, liste et élagage par nom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "plateforme/statut.h"

namespace ordalis::donnees {

using Chemin = std::filesystem::path;

// Écrit les octets dans « cible » avec l'extension remplacée par « tmp » (droits 0600), les pousse
// sur le disque, puis renomme sur la cible. Échec : l'erreur du système de la première étape ratée ;
// la cible garde alors son contenu d'avant, et le temporaire est supprimé.
Statut ecrire_atomique(const Chemin& cible, std::string_view octets);

// Les noms de copie valides du dossier, du plus récent au plus ancien (ordre des octets inversé),
// quel que soit le type d'entrée. Un dossier illisible donne une liste vide.
std::vector<std::string> lister_copies(const Chemin& dossier);

// Garde les « garder » premiers noms de lister_copies et supprime les autres, sauf « ecrit » (le nom
// qu'on vient d'écrire), qui reste toujours et compte alors parmi les gardés. Les échecs sont muets.
void elaguer_copies(const Chemin& dossier, std::size_t garder, std::string_view ecrit);

// La taille d'un fichier selon ses métadonnées, 0 quand elles sont illisibles.
std::uint64_t taille_fichier(const Chemin& chemin);

// Lit un fichier entier. Échec : le texte du système.
Resultat<std::string> lire_fichier(const Chemin& chemin);

// Crée ou tronque un fichier et y écrit les octets, sans temporaire. Échec : le texte du système.
Statut ecrire_direct(const Chemin& chemin, std::string_view octets);

// Crée le dossier (0700) s'il manque ; un dossier déjà là n'est pas une erreur.
Statut creer_dossier(const Chemin& dossier);

}  // namespace ordalis::donnees
