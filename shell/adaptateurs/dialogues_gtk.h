// Les dialogues natifs (GtkFileChooserNative), et leur remplaçant des essais automatisés.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "plateforme/dialogues.h"

namespace ordalis::plateforme {

// Ouvre les dialogues sur la boucle principale et bloque le fil de travail appelant jusqu'à la
// réponse. `proprietaire` est demandé sur la boucle principale à chaque dialogue : la fenêtre
// « main » quand elle existe (le dialogue lui est alors modal), sinon nullptr.
class DialoguesGtk : public Dialogues {
 public:
  explicit DialoguesGtk(std::function<GtkWindow*()> proprietaire);
  Resultat<std::optional<std::filesystem::path>> chemin_enregistrement(const std::string& nom_propose) override;
  Resultat<std::optional<std::filesystem::path>> choisir_dossier(const std::string& titre) override;

 private:
  std::function<GtkWindow*()> proprietaire_;
};

// Les dialogues de l'application. Quand `automatisation()` est vrai (et seulement alors), les variables
// ORDALIS_ESSAI_ENREGISTRER (un dossier où enregistrer sous le nom proposé, ou « annuler ») et
// ORDALIS_ESSAI_DOSSIER (le dossier choisi, ou « annuler ») répondent à la place de l'utilisateur ;
// une variable absente laisse le vrai dialogue. Sans automatisation, elles ne sont jamais lues.
std::unique_ptr<Dialogues> creer_dialogues(std::function<bool()> automatisation,
                                           std::function<GtkWindow*()> proprietaire);

// Un chemin en texte à montrer : les noms de fichiers sont des octets, et chaque octet qui n'est pas
// de l'UTF-8 devient U+FFFD.
std::string texte_du_chemin(const std::filesystem::path& chemin);

}  // namespace ordalis::plateforme
