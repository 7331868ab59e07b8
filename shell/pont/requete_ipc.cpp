#include "pont/requete_ipc.h"

#include <cctype>

#include "pont/origine.h"

namespace ordalis::pont {
namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Le nom de commande du chemin, décodé octet par octet ; un « % » sans deux chiffres reste tel quel
// (le nom ne correspondra alors à aucune commande).
std::string nom_du_chemin(const std::string& chemin) {
  std::string_view s(chemin);
  if (!s.empty() && s.front() == '/') s.remove_prefix(1);
  std::string nom;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      nom.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else {
      nom.push_back(s[i]);
    }
  }
  return nom;
}

std::string type_sans_parametres(const std::map<std::string, std::string>& entetes) {
  auto it = entetes.find("content-type");
  if (it == entetes.end()) return "";
  std::string t = it->second.substr(0, it->second.find(';'));
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

ReponseIpc erreur(int statut, const std::string& texte) {
  return ReponseIpc{statut, "text/plain; charset=utf-8", texte, statut != 403};
}

}  // namespace

Resultat<Appel> lire_requete_ipc(RequeteIpc requete) {
  if (requete.methode != "POST") return Statut::erreur("pont : méthode " + requete.methode + " refusée (POST attendu)");
  Appel appel;
  appel.commande = nom_du_chemin(requete.chemin);
  appel.entetes = std::move(requete.entetes);
  appel.depuis_fenetre = requete.depuis_fenetre;
  appel.vue = requete.vue;
  const std::string type = type_sans_parametres(appel.entetes);
  if (type == "application/octet-stream") {
    appel.corps = requete.corps ? std::move(*requete.corps) : std::string();
  } else if (type == "application/json") {
    const std::string texte = requete.corps.value_or("");
    if (texte.empty()) {
      appel.arguments = Json::object();
    } else {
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
    return ReponseIpc{200, "application/json", reponse.valeur().dump(), true};
  } catch (const std::exception& e) {
    // Par exemple un texte qui n'est pas de l'UTF-8 valide.
    return erreur(400, e.what());
  }
}

void traiter_requete_ipc(const TableCommandes& table, Executeur& executeur, RequeteIpc requete, FinirIpc finir) {
  auto origine = requete.entetes.find("origin");
  if (!origine_autorisee(origine == requete.entetes.end() ? std::nullopt
                                                          : std::optional<std::string_view>(origine->second))) {
    finir(erreur(403, "origine refusée"));
    return;
  }
  Resultat<Appel> appel = lire_requete_ipc(std::move(requete));
  if (!appel.est_ok()) {
    finir(erreur(400, appel.texte()));
    return;
  }
  std::string nom = appel.valeur().commande;
  bool traite = aiguiller_commande(table, executeur, std::move(appel).valeur(),
                                   [finir](Reponse r) { finir(reponse_ipc(r)); });
  if (!traite) finir(erreur(404, erreur_commande_inconnue(nom).texte()));
}

}  // namespace ordalis::pont
