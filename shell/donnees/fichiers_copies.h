// Les opérations de fichier des dossiers de copies : écriture sûre, liste et élagage par nom.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plateforme/fichiers.h"

namespace ordalis::donnees {

using plateforme::Chemin;
using plateforme::Fichiers;

// Écrit les octets dans « cible » en entier ou pas du tout, par un temporaire du même nom
// d'extension « tmp » (droits 0600). Échec : l'erreur du système de la première étape ratée ; la
// cible garde alors son contenu d'avant, et le temporaire est supprimé.
Statut ecrire_copie(Fichiers& fichiers, const Chemin& cible, std::string_view octets);

// Le temporaire de ecrire_copie pour « cible ».
Chemin temporaire_de_copie(const Chemin& cible);

// Les noms de copie valides du dossier, du plus récent au plus ancien (ordre des octets inversé),
// quel que soit le type d'entrée. Un dossier illisible donne une liste vide.
std::vector<std::string> lister_copies(Fichiers& fichiers, const Chemin& dossier);

// Garde les « garder » premiers noms de lister_copies et supprime les autres, sauf « ecrit » (le nom
// qu'on vient d'écrire), qui reste toujours et compte alors parmi les gardés. Les échecs sont muets.
void elaguer_copies(Fichiers& fichiers, const Chemin& dossier, std::size_t garder, std::string_view ecrit);

}  // namespace ordalis::donnees
