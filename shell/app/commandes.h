// Toutes les commandes du pont, branchées en un seul endroit : chaque nom de la table et le corps
// qui lui répond, sur les services que l'assemblage leur donne. Sans GTK : le programme, les essais
// et la cible de fuzzing du pont branchent la même table.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "codes/base.h"
#include "codes/emplacements.h"
#include "plateforme/client_https.h"
#include "plateforme/coffre.h"
#include "plateforme/dialogues.h"
#include "plateforme/fichiers.h"
#include "plateforme/impression.h"
#include "plateforme/lanceur.h"
#include "pont/table.h"

namespace ordalis::app {

// Les services des commandes. Tous doivent vivre aussi longtemps que la table.
struct ServicesCommandes {
  plateforme::Fichiers& fichiers;
  plateforme::Dialogues& dialogues;
  plateforme::Lanceur& lanceur;
  plateforme::Impression& impression;
  Coffre& coffre;
  ClientHttps& client;
  codes::Emplacements& emplacements;
  codes::BaseCodes& base_codes;
  // Le dossier de l'application (créé à chaque appel) ou le texte de son erreur.
  std::function<Resultat<std::filesystem::path>()> dossier_donnees;
  // Un chemin choisi par l'utilisateur, en texte UTF-8 à montrer à la page.
  std::function<std::string(const std::filesystem::path&)> texte_du_chemin;
};

// Attache à `table` le corps de chacune de ses commandes. Au démarrage, avant le premier appel ;
// la première erreur de la table est rendue.
Statut brancher_commandes(pont::TableCommandes& table, const ServicesCommandes& services);

}  // namespace ordalis::app
