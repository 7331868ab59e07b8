// Le transport du pont, sans WebKit : une requête ipc://localhost/<commande> devient un Appel, et
// une Reponse devient le statut et le texte que la page reçoit.
//
// Côté page (pont.js) : POST, corps JSON (Content-Type application/json) pour des arguments
// nommés, octets bruts (application/octet-stream) pour un Uint8Array ; 200 et du JSON en cas de
// réussite, tout autre statut porte le texte d'erreur.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "pont/aiguiller.h"

namespace ordalis::pont {

struct RequeteIpc {
  std::string methode;
  std::string chemin;                          // encore encodé en pourcent : "/ouvrir_lien"
  std::map<std::string, std::string> entetes;  // noms en minuscules
  std::optional<std::string> corps;            // WebKit ne donne rien pour un corps vide
  bool corps_tronque = false;  // le transport a cessé de lire : le corps dépassait la borne de la commande
  bool depuis_fenetre = false;
  void* vue = nullptr;  // opaque pour le noyau : la vue web appelante (fil principal seulement)
};

struct ReponseIpc {
  int statut = 200;
  std::string type;                // Content-Type
  std::string corps;               // JSON (200) ou texte d'erreur
  bool autoriser_origine = false;  // ajouter Access-Control-Allow-Origin: ordalis://localhost
};

using FinirIpc = std::function<void(ReponseIpc)>;

// La borne du corps d'une requête : celle de sa commande (corps_max_de), ou 0 hors table.
std::uint64_t corps_max_du_chemin(const std::string& chemin);

// La requête lue : l'Appel, ou le texte d'erreur du pont (méthode, nom ou arguments illisibles, corps
// de plus de `corps_max` octets, la borne de la commande par défaut, arguments JSON imbriqués au-delà
// de kProfondeurJsonMax). Prise par valeur : le corps (jusqu'à des centaines de Mo) passe à l'Appel
// sans copie.
Resultat<Appel> lire_requete_ipc(RequeteIpc requete, std::optional<std::uint64_t> corps_max = std::nullopt);

// Une réponse de commande mise en forme ; une valeur que le JSON ne sait pas écrire devient
// l'erreur de l'écrivain JSON.
ReponseIpc reponse_ipc(const Reponse& reponse);

// Tout le chemin d'une requête : contrôle d'origine (refus 403, rien ne s'exécute), lecture,
// aiguillage, réponse. `finir` est appelé exactement une fois, peut-être depuis un fil de travail.
void traiter_requete_ipc(const TableCommandes& table, Executeur& executeur, RequeteIpc requete, FinirIpc finir,
                         std::optional<std::uint64_t> corps_max = std::nullopt);

}  // namespace ordalis::pont
