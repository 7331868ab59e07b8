// Le dossier externe des copies : son choix dans deux petits fichiers, et la seconde copie.
#include "donnees/copies.h"
#include "donnees/texte.h"

namespace ordalis::donnees {
namespace {

using pont::JsonOrdonne;

constexpr const char* kFichierTexte = "dossier-copies.txt";
constexpr const char* kFichierSignet = "dossier-copies.signet";

// Both the relative path refusal and a failed write in copie_externe go through this wrapper, so
// the user is told to choose the folder again; read errors keep their own text.
std::string inaccessible(const std::string& raison) {
  return "dossier de copies inaccessible (" + raison + ") : choisissez-le de nouveau";
}

}  // namespace

// Returns a status text instead of a failed Resultat, so the caller can report on the second copy
// separately from the first. The checks run from cheapest to most costly, and the folder is
// written to only after they all pass.
std::string copie_externe(const EnvironnementCopies& env, std::string_view nom,
                          const std::function<Resultat<std::string_view>()>& octets) {
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return app.texte();
  // Seule l'existence du fichier dit qu'un dossier est choisi ; rien n'est gardé en mémoire.
  if (!env.fichiers.existe(app.valeur() / kFichierTexte)) return "aucun";
  app = env.dossier_donnees();
  if (!app.est_ok()) return app.texte();
  Resultat<std::string> texte = env.fichiers.lire(app.valeur() / kFichierTexte);
  if (!texte.est_ok()) return texte.texte();
  if (!est_utf8(texte.valeur())) return "stream did not contain valid UTF-8";
  // This is a view into texte, which must stay alive and unmodified until dossier has been built
  // from it.
  std::string_view dossier_texte = rogner(texte.valeur());
  // Un texte vide ou relatif viserait le dossier courant du programme : jamais d'écriture là.
  if (dossier_texte.empty()) return "aucun";
  Chemin dossier(dossier_texte);
  if (!dossier.is_absolute()) return inaccessible("chemin relatif refusé");
  // Asked for only once the path is known to be usable, so no content is fetched for a missing or
  // refused folder. The returned view must stay valid until ecrire_copie is done.
  Resultat<std::string_view> lus = octets();
  if (!lus.est_ok()) return lus.texte();
  Statut ecrit = ecrire_copie(env.fichiers, dossier / nom, lus.valeur());
  if (!ecrit.est_ok()) return inaccessible(ecrit.texte());
  // Runs only after a successful write, so a failed copy never costs an older one. Passing nom
  // reserves it a place: with 31 valid names and nom sorted last, 29 others are kept, one is
  // deleted and nom stays.
  elaguer_copies(env.fichiers, dossier, kCopiesGardeesExterne, nom);
  return "ok";
}

// Every obstacle gives the same empty result here, whether no choice, an unreadable file, invalid
// UTF-8 or a relative path; copie_externe reports those cases separately.
std::optional<Chemin> dossier_externe_choisi(const EnvironnementCopies& env) {
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return std::nullopt;
  Resultat<std::string> texte = env.fichiers.lire(app.valeur() / kFichierTexte);
  if (!texte.est_ok() || !est_utf8(texte.valeur())) return std::nullopt;
  Chemin dossier(rogner(texte.valeur()));
  if (dossier.empty() || !dossier.is_absolute()) return std::nullopt;
  return dossier;
}

pont::Reponse dossier_externe(const EnvironnementCopies& env, const pont::Appel&) {
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return app.statut();
  Resultat<std::string> texte = env.fichiers.lire(app.valeur() / kFichierTexte);
  if (!texte.est_ok() || !est_utf8(texte.valeur())) return JsonOrdonne(nullptr);
  // Only emptiness is tested, so a relative path is still returned as text, although
  // dossier_externe_choisi would refuse it.
  std::string_view dossier = rogner(texte.valeur());
  if (dossier.empty()) return JsonOrdonne(nullptr);
  return JsonOrdonne(std::string(dossier));
}

pont::Reponse dossier_externe_choisir(const EnvironnementCopies& env, const pont::Appel&) {
  Resultat<std::optional<std::string>> choix = env.choisir_dossier(kTitreChoixDossier);
  if (!choix.est_ok()) return choix.statut();
  // Annuler ne touche à rien : un choix d'avant reste en place.
  if (!choix.valeur()) return JsonOrdonne(nullptr);
  const std::string& chemin = *choix.valeur();
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return app.statut();
  // The text file is written last because its existence marks the choice: if this first write
  // fails, the earlier choice has not been touched.
  Statut s = env.fichiers.ecrire(app.valeur() / kFichierSignet, "", plateforme::Droits::prives);
  if (!s.est_ok()) return s;
  s = env.fichiers.ecrire(app.valeur() / kFichierTexte, chemin, plateforme::Droits::prives);
  if (!s.est_ok()) return s;
  return JsonOrdonne(chemin);
}

// The text file goes first, since copie_externe looks at that file alone to decide whether a
// folder is chosen. Forgetting when nothing was chosen also answers null.
pont::Reponse dossier_externe_oublier(const EnvironnementCopies& env, const pont::Appel&) {
  Resultat<Chemin> app = env.dossier_donnees();
  if (!app.est_ok()) return app.statut();
  (void)env.fichiers.supprimer(app.valeur() / kFichierTexte);
  app = env.dossier_donnees();
  if (!app.est_ok()) return app.statut();
  (void)env.fichiers.supprimer(app.valeur() / kFichierSignet);
  return JsonOrdonne(nullptr);
}

}  // namespace ordalis::donnees
