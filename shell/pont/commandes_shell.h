// Les commandes que le shell répond lui-même : enregistrer, ouvrir_lien, imprimer, maj_active,
// codes_essai_rapport.
#pragma once

#include <optional>
#include <string>

#include "plateforme/dialogues.h"
#include "plateforme/fichiers.h"
#include "plateforme/impression.h"
#include "plateforme/lanceur.h"
#include "pont/appel.h"

namespace ordalis::pont {

inline constexpr char kLienRefuse[] = "seuls les liens https sont ouverts";
inline constexpr char kContenuManquant[] = "contenu à enregistrer manquant";

// Le nom que le dialogue d'enregistrement propose, tiré de l'en-tête x-nom (encodé en pourcent).
std::string nom_propose(const std::optional<std::string>& x_nom);

// Écrit `octets` à `chemin` en entier ou pas du tout (fichier temporaire caché du même dossier, puis
// renommage) : un fichier remplacé n'est jamais laissé à moitié écrit. Les droits sont ceux que
// l'umask de l'utilisateur donne. Erreur : texte du système.
Statut ecrire_fichier_choisi(plateforme::Fichiers& fichiers, const std::filesystem::path& chemin,
                             std::string_view octets);

Reponse maj_active(const Appel& appel);
Reponse codes_essai_rapport(const Appel& appel);
// Les trois suivantes gardent une référence au service : il doit vivre aussi longtemps que la table.
Commande commande_enregistrer(plateforme::Dialogues& dialogues, plateforme::Fichiers& fichiers);
Commande commande_ouvrir_lien(plateforme::Lanceur& lanceur);
Commande commande_imprimer(plateforme::Impression& impression);

}  // namespace ordalis::pont
