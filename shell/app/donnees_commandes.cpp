/*
 * Binds the commands for backups, the external folder, the keyring and the update check to
 * services created here for Linux. Those services are static locals, built on the first call and
 * kept until the program ends, which is why the command lambdas need no captures. The functions in
 * env are assigned before the commands are registered, so no command can run before they are in
 * place.
 */
#include "app/donnees_commandes.h"

#include <glib.h>

#include "config/configuration.h"
#include "donnees/copies.h"
#include "donnees/maj.h"
#include "donnees/secrets.h"
#include "plateforme/linux/client_curl.h"
#include "plateforme/linux/coffre_libsecret.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::app {

Statut brancher_commandes_donnees(pont::TableCommandes& table, plateforme::Lanceur& lanceur,
                                  plateforme::Dialogues& dialogues,
                                  std::function<Resultat<std::filesystem::path>()> dossier_donnees) {
  // Tout vit jusqu'à la fin du programme : les commandes gardent des références à ces services.
  static donnees::EnvironnementCopies env{plateforme::fichiers_posix(), {}, {}, {}};
  static plateforme::CoffreLibsecret coffre{std::string(config::kIdentifiant)};
  static plateforme::ClientCurl client;
  static const donnees::ReglagesMaj reglages;
  // A second call wouldn't rebuild env but would replace its three functions, also for the
  // commands already registered.
  env.dossier_donnees = std::move(dossier_donnees);
  // The captured reference ends up in a static object, so lanceur must outlive this function; the
  // same goes for dialogues below.
  env.montrer_dossier = [&lanceur](const donnees::Chemin& dossier) { return lanceur.ouvrir(dossier.string()); };
  env.choisir_dossier = [&dialogues](std::string_view titre) -> Resultat<std::optional<std::string>> {
    Resultat<std::optional<std::filesystem::path>> choix = dialogues.choisir_dossier(std::string(titre));
    if (!choix.est_ok()) return choix.statut();
    if (!choix.valeur()) return std::optional<std::string>();
    // Le chemin en texte : un octet qui n'est pas de l'UTF-8 devient U+FFFD.
    gchar* texte = g_filename_display_name(choix.valeur()->c_str());
    // g_filename_display_name returns a new string that belongs to the caller, so it is copied
    // before g_free releases it.
    std::string chemin(texte);
    g_free(texte);
    return std::optional<std::string>(std::move(chemin));
  };

  const std::pair<const char*, pont::Commande> commandes[] = {
      {"copie_ecrire", [](const pont::Appel& a) { return donnees::copie_ecrire(env, a); }},
      {"copies_lister", [](const pont::Appel& a) { return donnees::copies_lister(env, a); }},
      {"copie_lire", [](const pont::Appel& a) { return donnees::copie_lire(env, a); }},
      {"copies_montrer", [](const pont::Appel& a) { return donnees::copies_montrer(env, a); }},
      {"dossier_externe", [](const pont::Appel& a) { return donnees::dossier_externe(env, a); }},
      {"dossier_externe_choisir", [](const pont::Appel& a) { return donnees::dossier_externe_choisir(env, a); }},
      {"dossier_externe_oublier", [](const pont::Appel& a) { return donnees::dossier_externe_oublier(env, a); }},
      {"copies_claires_retirer", [](const pont::Appel& a) { return donnees::copies_claires_retirer(env, a); }},
      {"secret_lire", [](const pont::Appel& a) { return donnees::secret_lire(coffre, a); }},
      {"secret_ecrire", [](const pont::Appel& a) { return donnees::secret_ecrire(coffre, a); }},
      {"maj_verifier", [](const pont::Appel& a) { return donnees::maj_verifier(client, reglages, a); }},
  };
  for (const auto& [nom, corps] : commandes) {
    // The order of the list decides what is bound after an error: entries before the refused one
    // have been registered, later ones haven't.
    Statut s = table.enregistrer(nom, corps);
    if (!s.est_ok()) return s;
  }
  return Statut::ok();
}

}  // namespace ordalis::app
