/*
 * Connects web content to the native services: the ipc: scheme receives the command table and the
 * thread pool, and the content manager receives the print handlers and the injected scripts. The
 * scheme keeps pointers to the table and pool, so they must stay alive while requests can arrive.
 */
#include "adaptateurs/pont_webkit.h"

#include "adaptateurs/dialogues_gtk.h"
#include "adaptateurs/schema_ipc.h"
#include "adaptateurs/scripts_injectes.h"
#include "pont/commandes_shell.h"

namespace ordalis::plateforme {
namespace {

void injecter(WebKitUserContentManager* contenu, const char* nom) {
  std::string texte(script_injecte(nom));
  WebKitUserScript* script = webkit_user_script_new(texte.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, script);
  webkit_user_script_unref(script);
}

}  // namespace

PontWebKit::PontWebKit(std::function<bool()> automatisation, std::function<GtkWindow*()> fenetre_main)
    : dialogues_(creer_dialogues(std::move(automatisation), std::move(fenetre_main))) {}

PontWebKit::~PontWebKit() = default;

void PontWebKit::installer_schema(WebKitWebContext* contexte) { installer_schema_ipc(contexte, table_, pool_); }

void PontWebKit::installer_scripts(WebKitUserContentManager* contenu) {
  impression_.installer(contenu);
  // L'ordre compte : le script d'initialisation prend window.ordalisNatif.invoke à son démarrage.
  injecter(contenu, "pont.js");
  injecter(contenu, "initialisation.js");
  injecter(contenu, "impression.js");
}

// Builds the call by hand and runs the command's function directly on the calling thread, without
// going through the table or the pool; only the status of its result is returned.
Statut PontWebKit::ouvrir_lien(const std::string& url) {
  pont::Appel appel;
  appel.commande = "ouvrir_lien";
  appel.arguments = pont::Json{{"url", url}};
  return pont::commande_ouvrir_lien(lanceur_)(appel).statut();
}

}  // namespace ordalis::plateforme
