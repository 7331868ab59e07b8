/*
 * Shows native file dialogs for worker threads, or answers them from environment variables during
 * automated runs. A call first reaches the test class, which replies itself or passes the request
 * on to the GTK class. There, demander posts the dialog to the main loop and sleeps on a condition
 * variable until sur_reponse stores the choice and wakes it. The Attente that both threads share
 * lives on the worker's stack, so the worker must not return before the response has been
 * recorded.
 */
#include "adaptateurs/dialogues_gtk.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "adaptateurs/pool_taches.h"

namespace ordalis::plateforme {
namespace {

using Choix = Resultat<std::optional<std::filesystem::path>>;

// Une question posée depuis un fil de travail, à laquelle la boucle principale répond.
struct Attente {
  std::mutex verrou;
  std::condition_variable fini_cv;
  bool fini = false;                            // gardé par verrou
  // Stays empty when the user cancels, which reaches the caller as a successful result without a
  // path, distinct from an error status.
  std::optional<std::filesystem::path> choisi;  // gardé par verrou
};

// Runs on the main loop when the dialog closes. Any response other than accept, such as cancel or
// closing the window, leaves the choice empty but must still wake the worker.
void sur_reponse(GtkNativeDialog* dialogue, gint reponse, gpointer donnee) {
  auto* attente = static_cast<Attente*>(donnee);
  std::optional<std::filesystem::path> choisi;
  if (reponse == GTK_RESPONSE_ACCEPT) {
    if (char* nom = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogue))) {
      choisi = std::filesystem::path(nom);
      g_free(nom);
    }
  }
  // Drops the reference obtained when the dialog was created. The file name has to be read before
  // this point.
  g_object_unref(dialogue);
  // Prévenir sous le verrou : sitôt réveillé, le fil de travail détruit `attente`.
  std::lock_guard<std::mutex> garde(attente->verrou);
  attente->choisi = std::move(choisi);
  attente->fini = true;
  attente->fini_cv.notify_one();
}

Choix demander(GtkFileChooserAction action, const std::string& titre, const std::string& nom_propose,
               const std::function<GtkWindow*()>& proprietaire) {
  // Sur la boucle principale, attendre ici la bloquerait pour toujours.
  if (g_main_context_is_owner(g_main_context_default())) {
    return Statut::erreur("dialogue demandé depuis la boucle principale");
  }
  Attente attente;
  // Capturing by reference is valid although the closure runs on another thread: the locals and
  // parameters it uses stay alive because this function waits below until the response arrives.
  sur_boucle_principale([&]() {
    GtkWindow* parent = proprietaire ? proprietaire() : nullptr;
    const char* accepter = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Enregistrer" : "_Choisir";
    GtkFileChooserNative* dialogue =
        gtk_file_chooser_native_new(titre.empty() ? nullptr : titre.c_str(), parent, action, accepter, "_Annuler");
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialogue), parent != nullptr);
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialogue), TRUE);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialogue), nom_propose.c_str());
    }
    g_signal_connect(dialogue, "response", G_CALLBACK(sur_reponse), &attente);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialogue));
  });
  std::unique_lock<std::mutex> garde(attente.verrou);
  // The predicate covers spurious wake-ups and also a response that arrives before the wait
  // begins: fini is then already true and the wait returns at once.
  attente.fini_cv.wait(garde, [&] { return attente.fini; });
  return attente.choisi;
}

// Répond comme l'utilisateur des essais : le dossier donné, ou « annuler ». Les variables ne sont
// lues que sous automatisation ; absentes, le vrai dialogue s'ouvre.
class DialoguesEssai : public Dialogues {
 public:
  DialoguesEssai(std::unique_ptr<Dialogues> vrais, std::function<bool()> automatisation)
      : vrais_(std::move(vrais)), automatisation_(std::move(automatisation)) {}

  Choix chemin_enregistrement(const std::string& nom_propose) override {
    const char* reponse = automatisation_() ? std::getenv("ORDALIS_ESSAI_ENREGISTRER") : nullptr;
    if (!reponse) return vrais_->chemin_enregistrement(nom_propose);
    if (std::string_view(reponse) == "annuler") return std::optional<std::filesystem::path>();
    // With the variable set to /tmp/out and a proposed name of a.json, the answer is
    // /tmp/out/a.json. The folder is neither checked nor created here.
    return std::optional(std::filesystem::path(reponse) / nom_propose);
  }
  Choix choisir_dossier(const std::string& titre) override {
    const char* reponse = automatisation_() ? std::getenv("ORDALIS_ESSAI_DOSSIER") : nullptr;
    if (!reponse) return vrais_->choisir_dossier(titre);
    if (std::string_view(reponse) == "annuler") return std::optional<std::filesystem::path>();
    return std::optional(std::filesystem::path(reponse));
  }

 private:
  std::unique_ptr<Dialogues> vrais_;
  std::function<bool()> automatisation_;
};

}  // namespace

DialoguesGtk::DialoguesGtk(std::function<GtkWindow*()> proprietaire) : proprietaire_(std::move(proprietaire)) {}

Choix DialoguesGtk::chemin_enregistrement(const std::string& nom_propose) {
  return demander(GTK_FILE_CHOOSER_ACTION_SAVE, "", nom_propose, proprietaire_);
}

Choix DialoguesGtk::choisir_dossier(const std::string& titre) {
  return demander(GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, titre, "", proprietaire_);
}

std::unique_ptr<Dialogues> creer_dialogues(std::function<bool()> automatisation,
                                           std::function<GtkWindow*()> proprietaire) {
  // The test class is installed in every run; automatisation decides at each call whether the
  // environment is consulted.
  return std::make_unique<DialoguesEssai>(std::make_unique<DialoguesGtk>(std::move(proprietaire)),
                                          std::move(automatisation));
}

std::string texte_du_chemin(const std::filesystem::path& chemin) {
  // GLib returns a newly allocated string, hence the copy and the free. The text is for display:
  // once bytes have been replaced, it can no longer be turned back into the original path.
  gchar* texte = g_filename_display_name(chemin.c_str());
  std::string resultat(texte);
  g_free(texte);
  return resultat;
}

}  // namespace ordalis::plateforme
