/*
 * Builds the list of bridge commands and registers it in the table. Commands that work on the same
 * data share one environment: a single EnvironnementCopies for the backups and the external
 * folder, a single ServicesCodes for the code library. The keyring and update lambdas refer to
 * their service directly. The lambdas reach the services only when a command is called, so those
 * services must outlive the table.
 */
#include "app/commandes.h"

#include <memory>
#include <utility>

#include "codes/commandes.h"
#include "donnees/copies.h"
#include "donnees/maj.h"
#include "donnees/secrets.h"
#include "pont/commandes_shell.h"

namespace ordalis::app {

// The services argument may be a temporary, as in main.cpp, so no lambda keeps a reference to s
// itself: captures such as &lanceur = s.lanceur bind to the service behind it, and texte_du_chemin
// is copied. A plain [&s] would dangle once this function returns.
Statut brancher_commandes(pont::TableCommandes& table, const ServicesCommandes& s) {
  using pont::Appel;
  // Les environnements des commandes appartiennent à leurs corps, donc à la table.
  auto copies = std::make_shared<donnees::EnvironnementCopies>(donnees::EnvironnementCopies{
      s.fichiers, s.dossier_donnees,
      [&lanceur = s.lanceur](const donnees::Chemin& dossier) { return lanceur.ouvrir(dossier.string()); },
      [&dialogues = s.dialogues,
       texte = s.texte_du_chemin](std::string_view titre) -> Resultat<std::optional<std::string>> {
        Resultat<std::optional<std::filesystem::path>> choix = dialogues.choisir_dossier(std::string(titre));
        // Three outcomes stay apart: a failed dialog returns its error, no folder chosen returns a
        // success holding an empty optional, and a chosen folder returns its path as text.
        if (!choix.est_ok()) return choix.statut();
        if (!choix.valeur()) return std::optional<std::string>();
        return std::optional<std::string>(texte(*choix.valeur()));
      }});
  auto services_codes =
      std::make_shared<codes::ServicesCodes>(codes::ServicesCodes{s.emplacements, s.base_codes, s.fichiers});
  auto reglages = std::make_shared<const donnees::ReglagesMaj>();

  const std::pair<const char*, pont::Commande> commandes[] = {
      // Le shell lui-même.
      {"enregistrer", pont::commande_enregistrer(s.dialogues, s.fichiers)},
      {"ouvrir_lien", pont::commande_ouvrir_lien(s.lanceur)},
      {"imprimer", pont::commande_imprimer(s.impression)},
      {"maj_active", pont::maj_active},
      {"codes_essai_rapport", pont::codes_essai_rapport},
      // Les copies de sécurité et le dossier externe.
      {"copie_ecrire", [copies](const Appel& a) { return donnees::copie_ecrire(*copies, a); }},
      {"copies_lister", [copies](const Appel& a) { return donnees::copies_lister(*copies, a); }},
      {"copie_lire", [copies](const Appel& a) { return donnees::copie_lire(*copies, a); }},
      {"copies_montrer", [copies](const Appel& a) { return donnees::copies_montrer(*copies, a); }},
      {"dossier_externe", [copies](const Appel& a) { return donnees::dossier_externe(*copies, a); }},
      {"dossier_externe_choisir", [copies](const Appel& a) { return donnees::dossier_externe_choisir(*copies, a); }},
      {"dossier_externe_oublier", [copies](const Appel& a) { return donnees::dossier_externe_oublier(*copies, a); }},
      // Le trousseau et la mise à jour.
      {"secret_lire", [&coffre = s.coffre](const Appel& a) { return donnees::secret_lire(coffre, a); }},
      {"secret_ecrire", [&coffre = s.coffre](const Appel& a) { return donnees::secret_ecrire(coffre, a); }},
      {"maj_verifier",
       [&client = s.client, reglages](const Appel& a) { return donnees::maj_verifier(client, *reglages, a); }},
      // La bibliothèque des codes.
      {"codes_lire_pack", [services_codes](const Appel& a) { return codes::codes_lire_pack(*services_codes, a); }},
      {"codes_index_etat", [services_codes](const Appel& a) { return codes::codes_index_etat(*services_codes, a); }},
      {"codes_indexer", [services_codes](const Appel& a) { return codes::codes_indexer(*services_codes, a); }},
      {"codes_indexer_pack",
       [services_codes](const Appel& a) { return codes::codes_indexer_pack(*services_codes, a); }},
      {"codes_chercher", [services_codes](const Appel& a) { return codes::codes_chercher(*services_codes, a); }},
  };
  for (const auto& [nom, corps] : commandes) {
    // Registration stops at the first refusal: if the third name fails, the first two have already
    // been registered and the rest are never tried.
    Statut statut = table.enregistrer(nom, corps);
    if (!statut.est_ok()) return statut;
  }
  return Statut::ok();
}

}  // namespace ordalis::app
