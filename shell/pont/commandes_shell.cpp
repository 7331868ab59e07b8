#include "pont/commandes_shell.h"

#include "stockage/codage.h"

namespace ordalis::pont {
namespace {

bool octets_de_texte(std::string_view s) {
  for (unsigned char c : s) {
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

// Sous Linux, « / » et NUL changent le sens d'un nom de fichier : on garde ce qui suit la dernière
// barre oblique, sans NUL (« ../../x.pdf » propose « x.pdf »).
std::string nom_de_base(std::string nom) {
  std::erase(nom, '\0');
  if (auto barre = nom.rfind('/'); barre != std::string::npos) nom.erase(0, barre + 1);
  if (nom == "." || nom == "..") nom.clear();
  return nom;
}

}  // namespace

std::string nom_propose(const std::optional<std::string>& x_nom) {
  if (!x_nom || x_nom->empty() || !octets_de_texte(*x_nom)) return "document";
  std::string nom = nom_de_base(stockage::decoder_pourcent(*x_nom));
  // Que des blancs au sens d'Unicode : aucun nom.
  if (stockage::rogner(nom).empty()) return "document";
  return nom;
}

Statut ecrire_fichier_choisi(plateforme::Fichiers& fichiers, const std::filesystem::path& chemin,
                             std::string_view octets) {
  // Un nom tiré au hasard : rien de l'utilisateur n'est écrasé dans son dossier, et deux
  // enregistrements simultanés n'écrivent pas le même temporaire.
  const std::filesystem::path temporaire =
      chemin.parent_path() / (".ordalis-" + plateforme::aleatoire_hexa(fichiers, 8) + ".tmp");
  return plateforme::ecrire_atomique(fichiers, chemin, temporaire, octets, plateforme::Droits::utilisateur);
}

Reponse maj_active(const Appel&) { return JsonOrdonne(true); }

Reponse codes_essai_rapport(const Appel& appel) {
  auto texte = lire_texte(appel, "texte");
  if (!texte.est_ok()) return texte.statut();
  auto fin = lire_booleen_optionnel(appel, "fin");
  if (!fin.est_ok()) return fin.statut();
  return JsonOrdonne(nullptr);
}

Commande commande_enregistrer(plateforme::Dialogues& dialogues, plateforme::Fichiers& fichiers) {
  return [&dialogues, &fichiers](const Appel& appel) -> Reponse {
    std::string nom = nom_propose(lire_entete(appel, "x-nom"));
    if (!appel.corps) return Statut::erreur(kContenuManquant);
    auto chemin = dialogues.chemin_enregistrement(nom);
    if (!chemin.est_ok()) return chemin.statut();
    if (!chemin.valeur()) return JsonOrdonne(false);
    Statut s = ecrire_fichier_choisi(fichiers, *chemin.valeur(), *appel.corps);
    if (!s.est_ok()) return s;
    return JsonOrdonne(true);
  };
}

Commande commande_ouvrir_lien(plateforme::Lanceur& lanceur) {
  return [&lanceur](const Appel& appel) -> Reponse {
    auto url = lire_texte(appel, "url");
    if (!url.est_ok()) return url.statut();
    // Sensible à la casse, huit octets exacts : « HTTPS:// » et « https:/x » sont refusés.
    if (url.valeur().compare(0, 8, "https://") != 0) return Statut::erreur(kLienRefuse);
    Statut s = lanceur.ouvrir(url.valeur());
    if (!s.est_ok()) return s;
    return JsonOrdonne(nullptr);
  };
}

Commande commande_imprimer(plateforme::Impression& impression) {
  return [&impression](const Appel& appel) -> Reponse {
    if (!appel.depuis_fenetre || appel.vue == nullptr) return erreur_pas_une_fenetre(appel.commande);
    Statut s = impression.imprimer(appel.vue);
    if (!s.est_ok()) return s;
    return JsonOrdonne(nullptr);
  };
}

}  // namespace ordalis::pont
