// Le protocole du schéma ordalis-data : une requête de la page devient une réponse, toujours.
//
// Seule l'origine de l'application est servie : une autre (un cadre étranger, une page venue
// d'ailleurs) est refusée avant toute lecture. Tant que le magasin est fermé, toute requête reçoit
// 503 « magasin indisponible ».
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stockage/magasin.h"

namespace ordalis::stockage {

inline constexpr std::string_view kOrigineApplication = "ordalis://localhost";
// Présent sur chaque réponse tant que la dernière sauvegarde a échoué : le motif de l'échec
// (« disque-plein », « lecture-seule », « erreur-disque »).
inline constexpr std::string_view kEnteteEnregistrement = "X-Ordalis-Enregistrement";
// Sur la réponse à `all` seulement : le jeton des messages de départ, que la page reçoit ainsi sans
// requête de plus à chaque chargement.
inline constexpr std::string_view kEnteteJeton = "X-Ordalis-Jeton";

struct RequeteMagasin {
  std::string methode;                 // tel que reçu ; seuls GET, POST et OPTIONS sont reconnus
  std::string adresse;                 // chemin et requête, encore codés, sans fragment (« /get?k=a »)
  std::string corps;                   // octets du corps ; vide sans corps
  std::optional<std::string> origine;  // l'en-tête Origin, s'il y en a un
};

struct ReponseMagasin {
  std::uint16_t statut = 200;
  std::vector<std::pair<std::string, std::string>> entetes;  // dans l'ordre d'envoi
  std::string corps;
};

// Toute la logique du protocole, sur le magasin donné (nul : fermé). N’échoue jamais.
ReponseMagasin traiter_requete(const RequeteMagasin& requete, Magasin* magasin);
// Le gestionnaire du schéma : traiter_requete sur le magasin du processus.
ReponseMagasin protocole_donnees(const RequeteMagasin& requete);

// Le chemin et la requête d'une adresse complète (« ordalis-data://localhost/get?k=a#x » donne
// « /get?k=a ») : le fragment ôté, rien de décodé ; « / » quand l'adresse n'a pas de chemin.
std::string adresse_de_uri(std::string_view uri);

// La clé de l'adresse : le premier morceau « k=… » de la requête, décodé, de 1 à 299 octets
// d'UTF-8 valide ; des octets décodés qui ne sont pas de l'UTF-8 ne font pas une clé (400).
std::optional<std::string> cle_de_requete(std::string_view adresse);

ReponseMagasin reponse_ok(std::string corps);
ReponseMagasin reponse_texte(std::uint16_t statut, std::string texte);

// Une écriture que la page envoie par message pendant qu'on la quitte (une requête synchrone y est
// refusée par le moteur) : mêmes contrôles et même effet que `set`, `del` et `clear`. Le jeton,
// que seule l'origine de l'application obtient (avec `all`), remplace le contrôle d'origine.
struct MessageMagasin {
  std::string jeton;
  std::string operation;  // « set », « del » ou « clear »
  std::string cle;
  std::string valeur;
};
// Ok, ou le texte du refus (jeton, clé, texte, opération, magasin fermé) ; rien n'a changé alors.
Statut traiter_message(const MessageMagasin& message, Magasin* magasin);

}  // namespace ordalis::stockage
