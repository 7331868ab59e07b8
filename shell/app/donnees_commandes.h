// Le branchement des commandes des copies, du dossier externe, du trousseau et de la mise à jour.
#pragma once

#include <filesystem>
#include <functional>

#include "plateforme/dialogues.h"
#include "plateforme/lanceur.h"
#include "plateforme/statut.h"
#include "pont/table.h"

namespace ordalis::app {

// Attache copie_ecrire, copies_lister, copie_lire, copies_montrer, dossier_externe,
// dossier_externe_choisir, dossier_externe_oublier, secret_lire, secret_ecrire et maj_verifier à la
// table. `dossier_donnees` donne le dossier de l'application (créé à chaque appel) ou le texte de son
// erreur. Le lanceur, les dialogues et la table doivent vivre aussi longtemps que l'application.
Statut brancher_commandes_donnees(pont::TableCommandes& table, plateforme::Lanceur& lanceur,
                                  plateforme::Dialogues& dialogues,
                                  std::function<Resultat<std::filesystem::path>()> dossier_donnees);

}  // namespace ordalis::app
