/*
 * Carries one request from transport to answer. traiter_requete_ipc checks the origin, has
 * lire_requete_ipc turn the request into an Appel, then hands it to aiguiller_commande, whose
 * callback formats the Reponse through reponse_ipc. Each failure on the way becomes a plain-text
 * answer: 403 for the origin, 400 for an unreadable request or a failed command, 404 for a name
 * outside the table. The body limit depends on the command, so the name is decoded before the body
 * is examined.
 */
#include "pont/requete_ipc.h"

#include <cctype>

#include "pont/json_borne.h"
#include "pont/origine.h"
#include "stockage/codage.h"

namespace ordalis::pont {
namespace {

// Le nom de commande du chemin, décodé octet par octet ; un « % » sans deux chiffres reste tel quel
// (le nom ne correspondra alors à aucune commande).
std::string nom_du_chemin(const std::string& chemin) {
  std::string_view s(chemin);
  if (!s.empty() && s.front() == '/') s.remove_prefix(1);
  return stockage::decoder_pourcent_brut(s);
}

std::string type_sans_parametres(const std::map<std::string, std::string>& entetes) {
  auto it = entetes.find("content-type");
  if (it == entetes.end()) return "";
  // Without a semicolon, find gives npos and substr keeps the whole value; "Application/JSON;
  // charset=utf-8" becomes "application/json".
  std::string t = it->second.substr(0, it->second.find(';'));
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

ReponseIpc erreur(int statut, const std::string& texte) {
  // A 403 is the one status that withholds the allow-origin header.
  return ReponseIpc{statut, "text/plain; charset=utf-8", texte, statut != 403};
}

// « 8 Gio » plutôt qu'un nombre d'octets à douze chiffres.
std::string taille_lisible(std::uint64_t octets) {
  // Rounds down to a whole unit: a limit of 4 Mio plus 64 Kio reads "4 Mio".
  if (octets >= (1u << 30)) return std::to_string(octets >> 30) + " Gio";
  if (octets >= (1u << 20)) return std::to_string(octets >> 20) + " Mio";
  if (octets >= (1u << 10)) return std::to_string(octets >> 10) + " Kio";
  return std::to_string(octets) + " octets";
}

}  // namespace

std::uint64_t corps_max_du_chemin(const std::string& chemin) { return corps_max_de(nom_du_chemin(chemin)); }

Resultat<Appel> lire_requete_ipc(RequeteIpc requete, std::optional<std::uint64_t> corps_max) {
  if (requete.methode != "POST") return Statut::erreur("pont : méthode " + requete.methode + " refusée (POST attendu)");
  Appel appel;
  appel.commande = nom_du_chemin(requete.chemin);
  const std::uint64_t borne = corps_max.value_or(corps_max_de(appel.commande));
  // Hors table, la commande inconnue répond d'abord (404), quel que soit son corps.
  const bool connue = sorte_de(appel.commande).has_value();
  // The flag is needed besides the size, since a transport that stopped reading may deliver a body
  // within the limit.
  if (connue && (requete.corps_tronque || (requete.corps && requete.corps->size() > borne))) {
    return Statut::erreur("commande « " + appel.commande + " » : corps de la requête trop volumineux (plus de " +
                          taille_lisible(borne) + ")");
  }
  appel.entetes = std::move(requete.entetes);
  appel.depuis_fenetre = requete.depuis_fenetre;
  appel.vue = requete.vue;
  // Read from appel.entetes, as the request's own map has just been moved from.
  const std::string type = type_sans_parametres(appel.entetes);
  if (type == "application/octet-stream") {
    appel.corps = requete.corps ? std::move(*requete.corps) : std::string();
  } else if (type == "application/json") {
    const std::string texte = requete.corps.value_or("");
    if (texte.empty()) {
      // An empty JSON body counts as an object without keys, so optional arguments read as absent.
      appel.arguments = Json::object();
    } else {
      if (!profondeur_json_permise(texte)) {
        return Statut::erreur("commande « " + appel.commande + " » : arguments JSON trop imbriqués (plus de " +
                              std::to_string(kProfondeurJsonMax) + " niveaux)");
      }
      // With exceptions off, a syntax error comes back as a discarded value.
      Json lu = Json::parse(texte, nullptr, /*allow_exceptions=*/false);
      if (lu.is_discarded()) return Statut::erreur("commande « " + appel.commande + " » : arguments JSON illisibles");
      appel.arguments = std::move(lu);
    }
  } else {
    return Statut::erreur("commande « " + appel.commande + " » : type de contenu « " + type + " » inattendu");
  }
  return appel;
}

ReponseIpc reponse_ipc(const Reponse& reponse) {
  if (!reponse.est_ok()) return erreur(400, reponse.texte());
  try {
    // The dump stays inside the try because nlohmann throws on strings that are not valid UTF-8.
    return ReponseIpc{200, "application/json", reponse.valeur().dump(), true};
  } catch (const std::exception& e) {
    // Par exemple un texte qui n'est pas de l'UTF-8 valide.
    return erreur(400, e.what());
  }
}

void traiter_requete_ipc(const TableCommandes& table, Executeur& executeur, RequeteIpc requete, FinirIpc finir,
                         std::optional<std::uint64_t> corps_max) {
  auto origine = requete.entetes.find("origin");
  // The view points into requete.entetes, so this check has to finish before the request is moved
  // below.
  if (!origine_autorisee(origine == requete.entetes.end() ? std::nullopt
                                                          : std::optional<std::string_view>(origine->second))) {
    finir(erreur(403, "origine refusée"));
    return;
  }
  Resultat<Appel> appel = lire_requete_ipc(std::move(requete), corps_max);
  if (!appel.est_ok()) {
    finir(erreur(400, appel.texte()));
    return;
  }
  // Copied before the Appel is moved away, for the 404 text.
  std::string nom = appel.valeur().commande;
  // The callback captures a copy of finir, leaving the original usable below. When
  // aiguiller_commande returns false it has not called the callback, so the 404 is the only
  // answer.
  bool traite =
      aiguiller_commande(table, executeur, std::move(appel).valeur(), [finir](Reponse r) { finir(reponse_ipc(r)); });
  if (!traite) finir(erreur(404, erreur_commande_inconnue(nom).texte()));
}

}  // namespace ordalis::pont
