#include "donnees/copies.h"

#include <cstdio>
#include <mutex>

#include "donnees/nom_copie.h"
#include "donnees/texte.h"

namespace ordalis::donnees {
namespace {

using pont::JsonOrdonne;

constexpr const char* kNomInvalide = "nom de copie invalide";
constexpr const char* kPasUtf8 = "stream did not contain valid UTF-8";

// Deux écritures du même nom partagent le même temporaire : une seule écriture à la fois.
std::mutex s_verrou_copies;  // garde toute l'écriture d'une copie, interne et externe

// L'en-tête est pris octet pour octet : ni décodage %, ni rognage ; seuls tabulation et 32 à 126.
bool entete_visible(std::string_view valeur) {
  for (unsigned char c : valeur) {
    if (c != '\t' && (c < 32 || c > 126)) return false;
  }
  return true;
}

}  // namespace

Resultat<Chemin> dossier_copies(const EnvironnementCopies& env) {
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return app.statut();
  Chemin dossier = app.valeur() / "Sauvegardes";
  Statut s = env.fichiers.creer_dossier(dossier);
  if (!s.est_ok()) return s;
  return dossier;
}

pont::Reponse copie_ecrire(const EnvironnementCopies& env, const pont::Appel& appel) {
  std::optional<std::string> nom = pont::lire_entete(appel, "x-nom");
  if (!nom || !entete_visible(*nom) || !nom_de_copie_valide(*nom)) return Statut::erreur(kNomInvalide);
  if (!appel.corps) return Statut::erreur("contenu manquant");
  std::lock_guard<std::mutex> garde(s_verrou_copies);
  Resultat<Chemin> dossier = dossier_copies(env);
  if (!dossier.est_ok()) return dossier.statut();
  Statut s = ecrire_copie(env.fichiers, dossier.valeur() / *nom, *appel.corps);
  if (!s.est_ok()) {
    std::fprintf(stderr, "[Ordalis] copie de sécurité %s non écrite dans %s : %s\n", nom->c_str(),
                 dossier.valeur().c_str(), s.texte().c_str());
    return s;
  }
  elaguer_copies(env.fichiers, dossier.valeur(), kCopiesGardees, *nom);
  JsonOrdonne resultat = JsonOrdonne::object();
  resultat["interne"] = true;
  resultat["externe"] = copie_externe(env, *nom, *appel.corps);
  return resultat;
}

bool copie_chiffree(Fichiers& fichiers, const Chemin& fichier) {
  static constexpr std::string_view kEntete = "{\"format\":\"ordalis-sauvegarde-chiffree\"";
  Resultat<std::string> debut = fichiers.lire_debut(fichier, kEntete.size());
  return debut.est_ok() && debut.valeur() == kEntete;
}

pont::Reponse copies_claires_retirer(const EnvironnementCopies& env, const pont::Appel& appel) {
  Resultat<std::string> garder = pont::lire_texte(appel, "garder");
  if (!garder.est_ok()) return garder.statut();
  if (!nom_de_copie_valide(garder.valeur())) return Statut::erreur(kNomInvalide);
  std::lock_guard<std::mutex> garde(s_verrou_copies);
  Resultat<Chemin> interne = dossier_copies(env);
  if (!interne.est_ok()) return interne.statut();
  const auto retirer = [&](const Chemin& dossier) {
    int retirees = 0;
    for (const std::string& nom : lister_copies(env.fichiers, dossier)) {
      if (nom == garder.valeur() || copie_chiffree(env.fichiers, dossier / nom)) continue;
      if (env.fichiers.supprimer(dossier / nom).est_ok()) ++retirees;
    }
    return retirees;
  };
  JsonOrdonne resultat = JsonOrdonne::object();
  resultat["interne"] = retirer(interne.valeur());
  std::optional<Chemin> externe = dossier_externe_choisi(env);
  resultat["externe"] = externe ? retirer(*externe) : 0;
  return resultat;
}

pont::Reponse copies_lister(const EnvironnementCopies& env, const pont::Appel&) {
  Resultat<Chemin> dossier = dossier_copies(env);
  if (!dossier.est_ok()) return dossier.statut();
  JsonOrdonne liste = JsonOrdonne::array();
  for (const std::string& nom : lister_copies(env.fichiers, dossier.valeur())) {
    JsonOrdonne entree = JsonOrdonne::object();
    entree["nom"] = nom;
    // Une taille illisible (fichier disparu entre-temps) compte 0.
    Resultat<std::uint64_t> taille = env.fichiers.taille(dossier.valeur() / nom);
    entree["taille"] = taille.est_ok() ? taille.valeur() : 0;
    liste.push_back(std::move(entree));
  }
  return liste;
}

pont::Reponse copie_lire(const EnvironnementCopies& env, const pont::Appel& appel) {
  Resultat<std::string> nom = pont::lire_texte(appel, "nom");
  if (!nom.est_ok()) return nom.statut();
  // Le nom est jugé avant de toucher au dossier : un mauvais nom ne crée pas Sauvegardes.
  if (!nom_de_copie_valide(nom.valeur())) return Statut::erreur(kNomInvalide);
  Resultat<Chemin> dossier = dossier_copies(env);
  if (!dossier.est_ok()) return dossier.statut();
  Resultat<std::string> texte = env.fichiers.lire(dossier.valeur() / nom.valeur());
  if (!texte.est_ok()) return texte.statut();
  if (!est_utf8(texte.valeur())) return Statut::erreur(kPasUtf8);
  return JsonOrdonne(std::move(texte).valeur());
}

pont::Reponse copies_montrer(const EnvironnementCopies& env, const pont::Appel&) {
  Resultat<Chemin> dossier = dossier_copies(env);
  if (!dossier.est_ok()) return dossier.statut();
  Statut s = env.montrer_dossier(dossier.valeur());
  if (!s.est_ok()) return s;
  return JsonOrdonne(nullptr);
}

}  // namespace ordalis::donnees
