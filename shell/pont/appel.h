// Un appel de commande tel que le pont le reçoit de la page, et les lecteurs de ses arguments.
// Toute commande est une fonction de Appel vers Reponse : sa valeur JSON, ou le texte de son erreur.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "plateforme/statut.h"

namespace ordalis::pont {

using Json = nlohmann::json;
using JsonOrdonne = nlohmann::ordered_json;

struct Appel {
  std::string commande;
  std::optional<Json> arguments;               // arguments nommés (un objet), si la page en a passé
  std::optional<std::string> corps;            // octets bruts, si la page a passé un Uint8Array
  std::map<std::string, std::string> entetes;  // en-têtes de la requête, noms en minuscules
  bool depuis_fenetre = true;                  // l'appelant est la fenêtre de l'application
  void* vue = nullptr;  // opaque pour le noyau : la vue web appelante, valable sur le fil principal
};

using Reponse = Resultat<JsonOrdonne>;
using Commande = std::function<Reponse(const Appel&)>;

// Lecteurs d'arguments : en cas d'argument manquant ou du mauvais type, l'erreur du pont qui nomme
// l'argument et la commande ; le corps de la commande ne doit alors pas s'exécuter.
Resultat<std::string> lire_texte(const Appel& appel, std::string_view nom);
// Absent ou null : std::nullopt ; un texte : ce texte ; autre chose : l'erreur du pont.
Resultat<std::optional<std::string>> lire_texte_optionnel(const Appel& appel, std::string_view nom);
Resultat<std::vector<std::string>> lire_liste_textes(const Appel& appel, std::string_view nom);
Resultat<std::uint64_t> lire_entier(const Appel& appel, std::string_view nom);
// Absent, null ou booléen : accepté (nullopt pour absent ou null) ; autre chose : l'erreur du pont.
Resultat<std::optional<bool>> lire_booleen_optionnel(const Appel& appel, std::string_view nom);
// Le corps brut ; l'erreur du pont quand la page a passé des arguments nommés à la place.
Resultat<std::string> lire_corps(const Appel& appel);
// Un en-tête par son nom (insensible à la casse) ; absent : std::nullopt.
std::optional<std::string> lire_entete(const Appel& appel, std::string_view nom);
// L'erreur du pont pour une commande que la table ne connaît pas.
Statut erreur_commande_inconnue(std::string_view commande);
// L'erreur du pont pour un appelant qui n'est pas une fenêtre.
Statut erreur_pas_une_fenetre(std::string_view commande);

}  // namespace ordalis::pont
