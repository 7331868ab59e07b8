// Les cinq commandes de la bibliothèque des codes, sous la forme du pont : Appel → Reponse.
#pragma once

#include <string>
#include <vector>

#include "codes/base.h"
#include "codes/emplacements.h"
#include "plateforme/fichiers.h"
#include "pont/appel.h"

namespace ordalis::codes {

// Ce dont les commandes ont besoin ; tous doivent survivre aux commandes enregistrées.
struct ServicesCodes {
  Emplacements& emplacements;
  BaseCodes& base;
  plateforme::Fichiers& fichiers;  // pour lire les packs livrés
};

// {slug} → le JSON du pack, en une chaîne JSON.
pont::Reponse codes_lire_pack(ServicesCodes& services, const pont::Appel& appel);
// {} → {slug: version} des codes indexés. Attend si une indexation tient le verrou. La clé
// kIndexReconstruit (vrai) s'y ajoute à la première réponse après qu'une base illisible a été reprise vide.
inline constexpr const char* kIndexReconstruit = "#reconstruit";
pont::Reponse codes_index_etat(ServicesCodes& services, const pont::Appel& appel);
// corps brut (UTF-8 du Code), ou chaîne JSON, ou valeur JSON réécrite → le nombre d'entrées.
pont::Reponse codes_indexer(ServicesCodes& services, const pont::Appel& appel);
// {slug} → lit le pack livré puis l'indexe ; refuse un pack d'un autre slug (« fichier inattendu »).
pont::Reponse codes_indexer_pack(ServicesCodes& services, const pont::Appel& appel);
// {q, numero?, slugs, limite} → [ResultatRecherche…].
pont::Reponse codes_chercher(ServicesCodes& services, const pont::Appel& appel);

}  // namespace ordalis::codes
