// La recherche de mise à jour : lecture du flux public et comparaison des versions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "plateforme/client_https.h"
#include "pont/appel.h"

namespace ordalis::donnees {

inline constexpr std::size_t kNouveautesMax = 12;

// Les réglages de la recherche. La racine du site est une adresse https finissant par
// « Ordalis-Site/ » ; les liens de téléchargement restent sous elle.
struct ReglagesMaj {
  std::string racine = std::string(config::kOrigineDepot) + "/Ordalis-Site/";
  std::string courante = std::string(config::kTexteVersion);  // la version de ce programme, en texte
  std::string flux() const { return racine + "logiciels/version.json"; }
};

// Un morceau de version : rogné des espaces Unicode, un « + » facultatif puis des chiffres ASCII
// jusqu'à 2^64−1 ; tout le reste vaut 0.
std::uint64_t partie_version(std::string_view morceau);
// Autant de nombres que de morceaux séparés par « . » (« » donne [0], « 1.3. » donne [1, 3, 0]).
std::vector<std::uint64_t> decouper_version(std::string_view version);
// Vrai quand « a » est strictement plus récente que « b » (à préfixe égal, la plus longue l'est).
bool plus_recente(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b);

// Le ResultatMaj {courante, derniere, nouvelle, date, nouveautes, lien} tiré du corps du flux, ou
// « réponse illisible ».
pont::Reponse lire_resultat_maj(std::string_view corps, const ReglagesMaj& reglages);

// La commande : lit le flux avec le client (bloquant : fil de travail) puis l'analyse.
pont::Reponse maj_verifier(ClientHttps& client, const ReglagesMaj& reglages, const pont::Appel& appel);

}  // namespace ordalis::donnees
