#include "donnees/copies.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "donnees/nom_copie.h"
#include "donnees/texte.h"

namespace ordalis::donnees {
namespace {

using pont::JsonOrdonne;

constexpr const char* kNomInvalide = "nom de copie invalide";
constexpr const char* kPasUtf8 = "stream did not contain valid UTF-8";
constexpr const char* kMorceauInvalide = "morceau de copie invalide";
constexpr const char* kMorceauInattendu = "morceau de copie inattendu";
constexpr const char* kCopieIncomplete = "copie incomplète";
constexpr const char* kLieuInvalide = "lieu de copie invalide";
constexpr const char* kAucunDossierExterne = "aucun dossier externe choisi";
constexpr const char* kCopieIntrouvable = "copie introuvable : elle n’est pas réécrite";

// Où va une écriture : une copie neuve (Sauvegardes, élagage, seconde copie), ou la réécriture d'une
// copie qui existe déjà, dans l'un des deux dossiers seulement, sans rien élaguer.
enum class Lieu { copie, interne, externe };

// Deux écritures du même nom partagent le même temporaire : une seule écriture à la fois.
std::mutex s_verrou_copies;  // garde toute l'écriture d'une copie, interne et externe, et s_envoi

// L'envoi par morceaux en cours.
struct Envoi {
  std::string id;
  std::string nom;
  Chemin temporaire;
  std::uint64_t recus = 0;                         // octets déjà dans le temporaire, d'un seul tenant
  std::optional<std::uint64_t> total;              // donné par le dernier morceau
  std::map<std::uint64_t, std::string> en_avance;  // morceaux arrivés avant leur tour, par rang
};
constexpr std::size_t kMorceauxEnAvanceMax = 4;
std::optional<Envoi> s_envoi;  // sous s_verrou_copies

// L'en-tête est pris octet pour octet : ni décodage %, ni rognage ; seuls tabulation et 32 à 126.
bool entete_visible(std::string_view valeur) {
  for (unsigned char c : valeur) {
    if (c != '\t' && (c < 32 || c > 126)) return false;
  }
  return true;
}

bool identifiant_valide(std::string_view id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

// Un nombre d'octets écrit en chiffres décimaux seuls ; 19 chiffres au plus, qui tiennent sur 64 bits.
bool lire_nombre(std::string_view texte, std::uint64_t& n) {
  if (texte.empty() || texte.size() > 19) return false;
  n = 0;
  for (char c : texte) {
    if (c < '0' || c > '9') return false;
    n = 10 * n + static_cast<std::uint64_t>(c - '0');
  }
  return true;
}

// Abandonne l'envoi en cours : son temporaire n'est plus à personne.
void abandonner(Fichiers& fichiers) {
  if (!s_envoi) return;
  (void)fichiers.supprimer(s_envoi->temporaire);
  s_envoi.reset();
}

void signaler_echec(std::string_view nom, const Chemin& dossier, const Statut& s) {
  std::fprintf(stderr, "[Ordalis] copie de sécurité %.*s non écrite dans %s : %s\n", static_cast<int>(nom.size()),
               nom.data(), dossier.c_str(), s.texte().c_str());
}

// Ce qui suit l'écriture de la copie interne : l'élagage, la seconde copie et la réponse.
pont::Reponse copie_faite(const EnvironnementCopies& env, const Chemin& dossier, const std::string& nom,
                          const std::function<Resultat<std::string_view>()>& octets) {
  elaguer_copies(env.fichiers, dossier, kCopiesGardees, nom);
  JsonOrdonne resultat = JsonOrdonne::object();
  resultat["interne"] = true;
  resultat["externe"] = copie_externe(env, nom, octets);
  return resultat;
}

// Un morceau d'un envoi (voir copies.h), sous le verrou des copies.
Resultat<Chemin> dossier_du_lieu(const EnvironnementCopies& env, Lieu lieu) {
  if (lieu != Lieu::externe) return dossier_copies(env);
  std::optional<Chemin> externe = dossier_externe_choisi(env);
  if (!externe) return Statut::erreur(kAucunDossierExterne);
  return *externe;
}

// Une réécriture ne fait jamais revenir une copie que l'élagage a retirée entre-temps.
Statut reecriture_permise(const EnvironnementCopies& env, Lieu lieu, const Chemin& cible) {
  if (lieu == Lieu::copie || env.fichiers.existe(cible)) return Statut::ok();
  return Statut::erreur(kCopieIntrouvable);
}

pont::Reponse ecrire_morceau(const EnvironnementCopies& env, const std::string& nom, const pont::Appel& appel,
                             const std::string& id, Lieu lieu) {
  std::optional<std::string> position_texte = pont::lire_entete(appel, "x-position");
  std::optional<std::string> total_texte = pont::lire_entete(appel, "x-total");
  std::uint64_t position = 0, total = 0;
  const bool dernier = total_texte.has_value();
  if (!identifiant_valide(id) || !position_texte || !lire_nombre(*position_texte, position) ||
      (dernier && !lire_nombre(*total_texte, total))) {
    return Statut::erreur(kMorceauInvalide);
  }
  if (!appel.corps) return Statut::erreur("contenu manquant");
  const std::string_view octets = *appel.corps;
  Fichiers& fichiers = env.fichiers;

  const bool meme_envoi = s_envoi && s_envoi->id == id && s_envoi->nom == nom;
  if (position != 0 && !meme_envoi) return Statut::erreur(kMorceauInattendu);
  Resultat<Chemin> dossier = dossier_du_lieu(env, lieu);
  if (!dossier.est_ok()) {
    if (meme_envoi) abandonner(fichiers);
    return dossier.statut();
  }
  const Chemin cible = dossier.valeur() / nom;
  if (meme_envoi && s_envoi->temporaire != temporaire_de_copie(cible)) return Statut::erreur(kMorceauInattendu);
  if (position == 0) {
    if (Statut s = reecriture_permise(env, lieu, cible); !s.est_ok()) return s;
    // Un envoi commence par son premier morceau, seul en route ; il remplace celui qui était en
    // cours, jamais fini.
    if (s_envoi && s_envoi->temporaire != temporaire_de_copie(cible)) abandonner(fichiers);
    s_envoi = Envoi{id, nom, temporaire_de_copie(cible), 0, std::nullopt, {}};
  }
  Envoi& e = *s_envoi;
  // Tout ce qui ne peut plus donner la copie finit l'envoi : ce qui suivrait serait refusé.
  const auto echec = [&](Statut statut) -> pont::Reponse {
    abandonner(fichiers);
    return statut;
  };
  const std::uint64_t fin = position + octets.size();  // 19 chiffres et un corps borné : pas de débordement
  if (position < e.recus || e.en_avance.contains(position)) return echec(Statut::erreur(kMorceauInattendu));
  if (dernier) {
    if (e.total || fin != total) return echec(Statut::erreur(kCopieIncomplete));
    e.total = total;
  }
  if (e.total && fin > *e.total) return echec(Statut::erreur(kCopieIncomplete));
  if (position > e.recus) {
    // Arrivé avant son tour (deux morceaux en route à la fois) : gardé jusqu'à ce que le trou se comble.
    if (e.en_avance.size() >= kMorceauxEnAvanceMax) return echec(Statut::erreur(kMorceauInattendu));
    e.en_avance.emplace(position, octets);
    return JsonOrdonne(nullptr);
  }
  const auto ajouter = [&](std::string_view o) {
    Statut s =
        e.recus == 0 ? fichiers.ecrire(e.temporaire, o, plateforme::Droits::prives) : fichiers.ajouter(e.temporaire, o);
    if (s.est_ok()) e.recus += o.size();
    return s;
  };
  Statut s = ajouter(octets);
  while (s.est_ok() && !e.en_avance.empty() && e.en_avance.begin()->first <= e.recus) {
    if (e.en_avance.begin()->first < e.recus) return echec(Statut::erreur(kMorceauInattendu));  // chevauchement
    s = ajouter(e.en_avance.begin()->second);
    e.en_avance.erase(e.en_avance.begin());
  }
  if (!s.est_ok()) {
    signaler_echec(nom, dossier.valeur(), s);
    return echec(s);
  }
  if (!e.total || e.recus < *e.total) return JsonOrdonne(nullptr);
  if (e.recus != *e.total || !e.en_avance.empty()) return echec(Statut::erreur(kCopieIncomplete));
  const Chemin temporaire = s_envoi->temporaire;
  s_envoi.reset();
  s = plateforme::installer_temporaire(fichiers, temporaire, cible);
  if (!s.est_ok()) {
    signaler_echec(nom, dossier.valeur(), s);
    return s;
  }
  if (lieu != Lieu::copie) return JsonOrdonne(true);
  std::string relus;
  return copie_faite(env, dossier.valeur(), nom, [&]() -> Resultat<std::string_view> {
    Resultat<std::string> lu = fichiers.lire(cible);
    if (!lu.est_ok()) return lu.statut();
    relus = std::move(lu).valeur();
    return std::string_view(relus);
  });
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
  std::optional<std::string> id = pont::lire_entete(appel, "x-copie");
  std::optional<std::string> lieu_texte = pont::lire_entete(appel, "x-lieu");
  Lieu lieu = Lieu::copie;
  if (lieu_texte) {
    if (*lieu_texte == "interne") lieu = Lieu::interne;
    else if (*lieu_texte == "externe") lieu = Lieu::externe;
    else return Statut::erreur(kLieuInvalide);
  }
  std::lock_guard<std::mutex> garde(s_verrou_copies);
  if (id) return ecrire_morceau(env, *nom, appel, *id, lieu);
  if (!appel.corps) return Statut::erreur("contenu manquant");
  Resultat<Chemin> dossier = dossier_du_lieu(env, lieu);
  if (!dossier.est_ok()) return dossier.statut();
  const Chemin cible = dossier.valeur() / *nom;
  if (Statut s = reecriture_permise(env, lieu, cible); !s.est_ok()) return s;
  // Le temporaire du même nom va être réécrit : l'envoi qui s'en servait ne peut plus finir.
  if (s_envoi && s_envoi->temporaire == temporaire_de_copie(cible)) s_envoi.reset();
  Statut s = ecrire_copie(env.fichiers, cible, *appel.corps);
  if (!s.est_ok()) {
    signaler_echec(*nom, dossier.valeur(), s);
    return s;
  }
  if (lieu != Lieu::copie) return JsonOrdonne(true);
  return copie_faite(env, dossier.valeur(), *nom,
                     [&]() -> Resultat<std::string_view> { return std::string_view(*appel.corps); });
}

// Vrai quand l'appel vise le dossier externe (argument « externe ») ; rien, ou une erreur d'argument.
Resultat<bool> vise_l_externe(const pont::Appel& appel) {
  if (!appel.arguments || !appel.arguments->is_object()) return false;
  Resultat<std::optional<bool>> externe = pont::lire_booleen_optionnel(appel, "externe");
  if (!externe.est_ok()) return externe.statut();
  return externe.valeur().value_or(false);
}

pont::Reponse copies_lister(const EnvironnementCopies& env, const pont::Appel& appel) {
  Resultat<bool> externe = vise_l_externe(appel);
  if (!externe.est_ok()) return externe.statut();
  if (externe.valeur() && !dossier_externe_choisi(env)) return JsonOrdonne::array();
  Resultat<Chemin> dossier = dossier_du_lieu(env, externe.valeur() ? Lieu::externe : Lieu::copie);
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
  Resultat<bool> externe = vise_l_externe(appel);
  if (!externe.est_ok()) return externe.statut();
  Resultat<Chemin> dossier = dossier_du_lieu(env, externe.valeur() ? Lieu::externe : Lieu::copie);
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
