#include "stockage/protocole.h"

#include <variant>

#include <nlohmann/json.hpp>

#include "stockage/codage.h"

namespace ordalis::stockage {

namespace {

constexpr std::size_t kCleMax = 299;

ReponseMagasin reponse(std::uint16_t statut, std::string corps) {
  ReponseMagasin r;
  r.statut = statut;
  r.entetes = {{"Content-Type", "text/plain; charset=utf-8"},
               {"Access-Control-Allow-Origin", "*"},
               {"Cache-Control", "no-store"}};
  r.corps = std::move(corps);
  return r;
}

ReponseMagasin reponse_preliminaire() {
  ReponseMagasin r;
  r.statut = 204;
  r.entetes = {{"Access-Control-Allow-Origin", "*"},
               {"Access-Control-Allow-Methods", "GET, POST"},
               {"Access-Control-Allow-Headers", "Content-Type"}};
  return r;
}

ReponseMagasin inconnu() { return reponse_texte(404, "inconnu"); }
ReponseMagasin cle_manquante() { return reponse_texte(400, "clé manquante"); }
bool cle_acceptable(std::string_view cle) { return !cle.empty() && cle.size() <= kCleMax; }
constexpr const char* kCleNonUtf8 = "clé invalide : pas de l’UTF-8";

// Le premier morceau « k=… » de la requête, encore codé ; rien sans requête ni morceau « k= ».
std::optional<std::string_view> morceau_cle(std::string_view adresse) {
  const std::size_t q = adresse.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view reste = adresse.substr(q + 1);
  for (;;) {
    const std::size_t fin = reste.find('&');
    const std::string_view morceau = reste.substr(0, fin);
    if (morceau.size() >= 2 && morceau.substr(0, 2) == "k=") return morceau.substr(2);
    if (fin == std::string_view::npos) return std::nullopt;
    reste.remove_prefix(fin + 1);
  }
}

// La clé de la requête, ou la réponse qui la refuse. Une clé dont les octets décodés ne sont pas
// de l'UTF-8 est refusée : remplacée par U+FFFD, « %FF » et « %FE » désigneraient la même entrée.
std::variant<std::string, ReponseMagasin> cle_ou_refus(std::string_view adresse) {
  const auto morceau = morceau_cle(adresse);
  if (!morceau) return cle_manquante();
  std::string cle = decoder_pourcent_brut(*morceau);
  if (!cle_acceptable(cle)) return cle_manquante();
  if (!est_utf8(cle)) return reponse_texte(400, kCleNonUtf8);
  return cle;
}

// Le chemin sans sa requête, toutes les « / » de tête ôtées, sans décodage.
std::string_view route_de(std::string_view adresse) {
  std::string_view chemin = adresse.substr(0, adresse.find('?'));
  while (!chemin.empty() && chemin.front() == '/') chemin.remove_prefix(1);
  return chemin;
}

// Un objet JSON dont tous les membres sont des textes Unicode valides, ou rien.
std::optional<std::vector<std::pair<std::string, std::string>>> lire_import(const std::string& corps) {
  if (corps.starts_with("\xEF\xBB\xBF")) return std::nullopt;  // le lecteur JSON passerait cette marque
  const nlohmann::json objet = nlohmann::json::parse(corps, nullptr, /*allow_exceptions=*/false);
  if (objet.is_discarded() || !objet.is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entrees;
  entrees.reserve(objet.size());
  for (const auto& [cle, valeur] : objet.items()) {
    if (!valeur.is_string()) return std::nullopt;
    entrees.emplace_back(cle, valeur.get<std::string>());
  }
  return entrees;
}

ReponseMagasin ping(Magasin& magasin) {
  return reponse_ok(std::string("{\"ok\":true,\"migre\":") + (magasin.migre() ? "true" : "false") + "}");
}

ReponseMagasin tout(Magasin& magasin) {
  ReponseMagasin r = reponse_ok(magasin.tout_en_json());
  r.entetes.emplace_back(std::string(kEnteteJeton), magasin.jeton());
  return r;
}

ReponseMagasin get(Magasin& magasin, std::string_view adresse) {
  auto lue = cle_ou_refus(adresse);
  if (auto* refus = std::get_if<ReponseMagasin>(&lue)) return std::move(*refus);
  const std::string& cle = std::get<std::string>(lue);
  auto valeur = magasin.lire(cle);
  if (!valeur) return reponse(404, "");
  return reponse_ok(std::move(*valeur));
}

ReponseMagasin set(Magasin& magasin, std::string_view adresse, const std::string& corps) {
  auto lue = cle_ou_refus(adresse);
  if (auto* refus = std::get_if<ReponseMagasin>(&lue)) return std::move(*refus);
  if (!est_utf8(corps)) return reponse_texte(400, "texte invalide");
  magasin.ecrire(std::get<std::string>(lue), corps);
  magasin.planifier_sauvegarde();
  return reponse_texte(200, "ok");
}

ReponseMagasin del(Magasin& magasin, std::string_view adresse) {
  auto lue = cle_ou_refus(adresse);
  if (auto* refus = std::get_if<ReponseMagasin>(&lue)) return std::move(*refus);
  magasin.supprimer(std::get<std::string>(lue));
  magasin.planifier_sauvegarde();
  return reponse_texte(200, "ok");
}

ReponseMagasin clear(Magasin& magasin) {
  magasin.vider();
  magasin.planifier_sauvegarde();
  return reponse_texte(200, "ok");
}

ReponseMagasin import(Magasin& magasin, const std::string& corps) {
  auto entrees = lire_import(corps);
  if (!entrees) return reponse_texte(400, "contenu invalide");
  magasin.importer(std::move(*entrees));
  magasin.sauver();  // tout l'import est sur le disque avant la réponse
  magasin.marquer_migre();
  return reponse_texte(200, "ok");
}

// Comparaison en temps constant : le temps de réponse ne dit rien du jeton.
bool meme_jeton(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace

ReponseMagasin reponse_ok(std::string corps) { return reponse(200, std::move(corps)); }

ReponseMagasin reponse_texte(std::uint16_t statut, std::string texte) { return reponse(statut, std::move(texte)); }

std::string adresse_de_uri(std::string_view uri) {
  uri = uri.substr(0, uri.find('#'));
  const std::size_t schema = uri.find("://");
  std::size_t debut = schema == std::string_view::npos ? 0 : schema + 3;
  const std::size_t fin_autorite = uri.find_first_of("/?", debut);
  if (fin_autorite == std::string_view::npos) return "/";
  std::string adresse(uri.substr(fin_autorite));
  if (adresse.front() == '?') adresse.insert(adresse.begin(), '/');
  return adresse;
}

std::optional<std::string> cle_de_requete(std::string_view adresse) {
  auto lue = cle_ou_refus(adresse);  // le premier « k= » décide seul
  if (auto* cle = std::get_if<std::string>(&lue)) return std::move(*cle);
  return std::nullopt;
}

namespace {

ReponseMagasin traiter(const RequeteMagasin& requete, Magasin* magasin) {
  // Le moteur n'applique pas CORS aux schémas propres : l'origine est vérifiée ici, avant tout.
  if (requete.origine != std::optional<std::string>(kOrigineApplication)) {
    return reponse_texte(403, "origine refusée");
  }
  if (magasin == nullptr) return reponse_texte(503, "magasin indisponible");
  const std::string_view route = route_de(requete.adresse);
  if (requete.methode == "OPTIONS") return reponse_preliminaire();
  if (requete.methode == "GET") {
    if (route == "ping") return ping(*magasin);
    if (route == "all") return tout(*magasin);
    if (route == "get") return get(*magasin, requete.adresse);
    return inconnu();
  }
  if (requete.methode == "POST") {
    if (route == "set") return set(*magasin, requete.adresse, requete.corps);
    if (route == "del") return del(*magasin, requete.adresse);
    if (route == "clear") return clear(*magasin);
    if (route == "import") return import(*magasin, requete.corps);
    return inconnu();
  }
  return inconnu();
}

}  // namespace

ReponseMagasin traiter_requete(const RequeteMagasin& requete, Magasin* magasin) {
  ReponseMagasin r = traiter(requete, magasin);
  // Une valeur acceptée n'est pas encore sur le disque : tant que la dernière sauvegarde a échoué,
  // chaque réponse le dit, et la page avertit l'utilisateur.
  if (r.statut != 403 && r.statut != 204 && magasin != nullptr) {
    if (std::optional<EchecEnregistrement> echec = magasin->echec()) {
      r.entetes.emplace_back(std::string(kEnteteEnregistrement), echec->motif);
    }
  }
  // La page lit ces en-têtes-là ; la forme http du schéma (sous Windows) passe par CORS.
  std::string exposes;
  for (const auto& [nom, valeur] : r.entetes) {
    if (nom != kEnteteJeton && nom != kEnteteEnregistrement) continue;
    exposes += (exposes.empty() ? "" : ", ") + nom;
  }
  if (!exposes.empty()) r.entetes.emplace_back("Access-Control-Expose-Headers", std::move(exposes));
  return r;
}

ReponseMagasin protocole_donnees(const RequeteMagasin& requete) { return traiter_requete(requete, Magasin::ouvert()); }

Statut traiter_message(const MessageMagasin& message, Magasin* magasin) {
  // Sans magasin, aucun jeton n'a pu être donné.
  if (magasin == nullptr) return Statut::erreur("magasin indisponible");
  if (!meme_jeton(message.jeton, magasin->jeton())) return Statut::erreur("origine refusée");
  if (message.operation == "clear") {
    magasin->vider();
  } else if (message.operation == "set" || message.operation == "del") {
    if (!cle_acceptable(message.cle) || !est_utf8(message.cle)) return Statut::erreur("clé manquante");
    if (message.operation == "del") {
      magasin->supprimer(message.cle);
    } else {
      if (!est_utf8(message.valeur)) return Statut::erreur("texte invalide");
      magasin->ecrire(message.cle, message.valeur);
    }
  } else {
    return Statut::erreur("inconnu");
  }
  magasin->planifier_sauvegarde();
  return Statut::ok();
}

}  // namespace ordalis::stockage
