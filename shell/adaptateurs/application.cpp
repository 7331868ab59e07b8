#include "adaptateurs/application.h"

#include <glib-unix.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "adaptateurs/etat_fenetre_gtk.h"
#include "adaptateurs/schema_pages.h"
#include "config/configuration.h"
#include "config/dossiers.h"
#include "config/pages_embarquees.h"
#include "config/reprise_profil.h"
#include "config/verrou_instance.h"
#include "config/verrou_navigation.h"
#include "plateforme/chrono.h"
#include "plateforme/linux/environnement_posix.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::plateforme {

namespace {

constexpr char kPageDepart[] = "ordalis://localhost/Hub.html";
// La suite est en français quelle que soit la langue du système : formats des champs de date,
// navigator.language, en-tête Accept-Language.
constexpr const char* kLangues[] = {"fr-FR", "fr", nullptr};
constexpr guint kDelaiFermetureMs = 5000;

// L'état du programme ; le fil principal seul y touche.
struct Etat {
  const Branchements* branchements = nullptr;
  const config::Environnement* env = nullptr;
  config::Configuration configuration;
  bool automation = false;
  WebKitWebContext* contexte = nullptr;
  GtkWindow* fenetre = nullptr;
  WebKitWebView* vue = nullptr;
  bool fermeture_demandee = false;
  bool etat_sauve = false;
  int pdf_en_attente = 0;  // réponses PDF de l'application acceptées, que le lecteur n'a pas encore prises
};
Etat s_etat;

void detruire_fenetre() {
  if (s_etat.fenetre != nullptr) gtk_widget_destroy(GTK_WIDGET(s_etat.fenetre));
}

void sauver_une_fois() {
  if (s_etat.etat_sauve || s_etat.fenetre == nullptr) return;
  s_etat.etat_sauve = true;
  sauver_fenetre(s_etat.fenetre, fichiers_posix());
}

gboolean sur_delai_fermeture(gpointer) {
  if (!s_etat.fermeture_demandee || s_etat.vue == nullptr) return G_SOURCE_REMOVE;
  // Une page qui ne répond plus ne doit pas retenir la fenêtre ; une page qui répond a pu
  // demander à rester (beforeunload) : la prochaine demande repart de zéro.
  if (!webkit_web_view_get_is_web_process_responsive(s_etat.vue)) {
    detruire_fenetre();
  } else {
    s_etat.fermeture_demandee = false;
    s_etat.etat_sauve = false;
  }
  return G_SOURCE_REMOVE;
}

// Fermeture par le bouton, par un signal ou par une demande de la vue : l'état de la fenêtre est
// écrit, puis la page reçoit beforeunload et pagehide avant que la vue ne dise « close ».
void demander_fermeture() {
  if (s_etat.fenetre == nullptr) return;
  sauver_une_fois();
  if (s_etat.fermeture_demandee) return;
  s_etat.fermeture_demandee = true;
  webkit_web_view_try_close(s_etat.vue);
  g_timeout_add(kDelaiFermetureMs, sur_delai_fermeture, nullptr);
}

gboolean sur_suppression(GtkWidget*, GdkEvent*, gpointer) {
  demander_fermeture();
  return TRUE;  // la fenêtre ne part qu'au signal « close » de la vue
}

void sur_fermeture_vue(WebKitWebView*, gpointer) {
  sauver_une_fois();
  detruire_fenetre();
}

void sur_destruction(GtkWidget*, gpointer) {
  // La dernière fenêtre retirée de l'application, g_application_run rend la main.
  s_etat.fenetre = nullptr;
  s_etat.vue = nullptr;
}

gboolean sur_signal(gpointer) {
  // Un second signal pendant une fermeture en cours ferme sans attendre la page.
  if (s_etat.fermeture_demandee) detruire_fenetre();
  else demander_fermeture();
  return G_SOURCE_CONTINUE;
}

void confier_lien(const char* adresse) {
  if (adresse != nullptr && s_etat.branchements->lien_externe) s_etat.branchements->lien_externe(adresse);
}

gboolean sur_decision(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  chrono::Cumul mesure("décisions de navigation");
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Une réponse que la vue ne sait pas afficher deviendrait un téléchargement : refusée.
    WebKitResponsePolicyDecision* r = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(r)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    WebKitURIResponse* reponse = webkit_response_policy_decision_get_response(r);
    const char* uri = webkit_uri_response_get_uri(reponse);
    const char* type = webkit_uri_response_get_mime_type(reponse);
    // Le moteur montre un PDF dans son propre lecteur : celui-ci n'est admis que pour un PDF à nous.
    if (config::reponse_pdf_de_l_application(uri ? uri : "", type ? type : "") && s_etat.pdf_en_attente < 8) {
      ++s_etat.pdf_en_attente;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* adresse = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string_view texte = adresse != nullptr ? adresse : "";
  const config::Navigation choix = config::decider_navigation(texte, s_etat.pdf_en_attente > 0);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Jamais de seconde fenêtre : https part au navigateur du système, le reste est ignoré.
    if (choix == config::Navigation::lien_externe) confier_lien(adresse);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  switch (choix) {
    case config::Navigation::autoriser:
      if (config::adresse_lecteur_pdf(texte)) --s_etat.pdf_en_attente;
      webkit_policy_decision_use(decision);
      break;
    case config::Navigation::lien_externe:
      confier_lien(adresse);
      webkit_policy_decision_ignore(decision);
      break;
    case config::Navigation::ignorer: webkit_policy_decision_ignore(decision); break;
  }
  return TRUE;
}

void sur_telechargement(WebKitWebContext*, WebKitDownload* telechargement, gpointer) {
  // Les pages enregistrent par la commande enregistrer ; un téléchargement qu'elles n'ont pas
  // intercepté ne doit rien écrire en silence.
  webkit_download_cancel(telechargement);
  if (s_etat.automation) {
    WebKitURIRequest* requete = webkit_download_get_request(telechargement);
    std::printf("ordalis: téléchargement annulé %s\n", requete ? webkit_uri_request_get_uri(requete) : "");
    std::fflush(stdout);
  }
}

gboolean sur_menu_contextuel(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  // Ces entrées ouvriraient une autre fenêtre ou téléchargeraient sans passer par les pages.
  static const WebKitContextMenuAction kRetirees[] = {
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,  WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
      WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
      WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,   WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
  };
  GList* elements = g_list_copy(webkit_context_menu_get_items(menu));
  for (GList* l = elements; l != nullptr; l = l->next) {
    auto* element = static_cast<WebKitContextMenuItem*>(l->data);
    const WebKitContextMenuAction a = webkit_context_menu_item_get_stock_action(element);
    for (WebKitContextMenuAction r : kRetirees)
      if (a == r) webkit_context_menu_remove(menu, element);
  }
  g_list_free(elements);
  return FALSE;
}

// Sous --automation ou ORDALIS_CHRONO=1 : une ligne par page chargée, que les tests et le banc de
// démarrage attendent (avec, pour le banc, le relevé du démarrage avant la première).
void sur_chargement(WebKitWebView* vue, WebKitLoadEvent evenement, gpointer) {
  if (evenement == WEBKIT_LOAD_COMMITTED) chrono::marquer_premiere("première page engagée");
  if (evenement != WEBKIT_LOAD_FINISHED) return;
  if (chrono::actif()) {
    chrono::publier(webkit_web_view_get_uri(vue));
    return;
  }
  std::printf("ordalis: page chargée %s\n", webkit_web_view_get_uri(vue));
  std::fflush(stdout);
}

WebKitWebView* sur_vue_demandee(WebKitAutomationSession*, gpointer) { return s_etat.vue; }

void sur_automation(WebKitWebContext*, WebKitAutomationSession* session, gpointer) {
  // La session pilote la fenêtre elle-même, jamais une autre.
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "Ordalis");
  webkit_application_info_set_version(info, guint64(s_etat.configuration.version.majeure),
                                      guint64(s_etat.configuration.version.mineure),
                                      guint64(s_etat.configuration.version.correctif));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(sur_vue_demandee), nullptr);
}

// Posée une fois la page demandée, quand le fil principal n'a rien d'autre à faire : décoder et
// réduire l'image ne retarde ni la fenêtre ni le processus web.
gboolean poser_icone(gpointer) {
  GtkWindow* fenetre = s_etat.fenetre;
  std::optional<std::string> png = fenetre != nullptr ? config::fichier_embarque("icons/icon-192.png") : std::nullopt;
  if (!png) return G_SOURCE_REMOVE;
  g_autoptr(GdkPixbufLoader) chargeur = gdk_pixbuf_loader_new();
  bool ok = gdk_pixbuf_loader_write(chargeur, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr);
  ok = gdk_pixbuf_loader_close(chargeur, nullptr) && ok;
  GdkPixbuf* image = ok ? gdk_pixbuf_loader_get_pixbuf(chargeur) : nullptr;
  if (image == nullptr) return G_SOURCE_REMOVE;
  GList* liste = nullptr;
  for (int taille : {16, 32, 48, 64, 128}) {
    liste = g_list_append(liste, gdk_pixbuf_scale_simple(image, taille, taille, GDK_INTERP_BILINEAR));
  }
  gtk_window_set_icon_list(fenetre, liste);
  g_list_free_full(liste, g_object_unref);
  return G_SOURCE_REMOVE;
}

WebKitWebContext* creer_contexte(const config::Environnement& env) {
  // Le profil du moteur (stockage des pages, IndexedDB des pièces jointes) est persistant et
  // jamais dans le cache : il contient des données de l'utilisateur.
  std::optional<config::Chemin> local = config::dossier_local(env);
  WebKitWebsiteDataManager* donnees = nullptr;
  if (local) {
    const config::Chemin web = *local / "web";
    const config::Chemin cache = config::Chemin(g_get_user_cache_dir()) / std::string(config::kIdentifiant);
    // Le moteur crée ses dossiers selon le masque du processus : ils sont faits privés d'abord, et
    // ce qu'une version d'avant a laissé ouvert est resserré.
    Fichiers& fichiers = fichiers_posix();
    for (const config::Chemin& d : {*local, web, cache, cache / "web"}) (void)fichiers.creer_dossier(d);
    fichiers.resserrer(*local);
    fichiers.resserrer(cache);
    donnees = webkit_website_data_manager_new("base-data-directory", web.c_str(), "base-cache-directory",
                                              (cache / "web").c_str(), nullptr);
  } else {
    donnees = webkit_website_data_manager_new(nullptr);
  }
  WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(donnees);
  g_object_unref(donnees);
  if (s_etat.automation) webkit_web_context_set_automation_allowed(contexte, TRUE);
  webkit_web_context_set_preferred_languages(contexte, kLangues);
  enregistrer_schema(contexte, "ordalis", servir_page, &s_etat.configuration.politique_securite);
  for (const auto& schema : s_etat.branchements->schemas) schema(contexte);
  g_signal_connect(contexte, "download-started", G_CALLBACK(sur_telechargement), nullptr);
  if (s_etat.automation) g_signal_connect(contexte, "automation-started", G_CALLBACK(sur_automation), nullptr);
  return contexte;
}

void creer_fenetre(GtkApplication* application) {
  const config::DefinitionFenetre& def = s_etat.configuration.fenetre;
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  s_etat.fenetre = GTK_WINDOW(fenetre);
  gtk_application_add_window(application, s_etat.fenetre);
  gtk_window_set_role(s_etat.fenetre, def.etiquette.c_str());
  gtk_window_set_title(s_etat.fenetre, def.titre.c_str());
  gtk_window_set_default_size(s_etat.fenetre, def.largeur, def.hauteur);
  GdkGeometry limites{};
  limites.min_width = def.largeur_min;
  limites.min_height = def.hauteur_min;
  gtk_window_set_geometry_hints(s_etat.fenetre, nullptr, &limites, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(s_etat.fenetre, def.redimensionnable);
  if (def.centree) gtk_window_set_position(s_etat.fenetre, GTK_WIN_POS_CENTER);

  WebKitUserContentManager* contenus = webkit_user_content_manager_new();
  for (const auto& ajout : s_etat.branchements->contenus) ajout(contenus);
  WebKitSettings* reglages = webkit_settings_new_with_settings(
      "enable-developer-extras", FALSE, "javascript-can-open-windows-automatically", FALSE,
      "enable-write-console-messages-to-stdout", s_etat.automation ? TRUE : FALSE, nullptr);
  s_etat.vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s_etat.contexte,
                                            "user-content-manager", contenus, "settings", reglages,
                                            "is-controlled-by-automation", s_etat.automation ? TRUE : FALSE, nullptr));
  g_object_unref(reglages);
  g_object_unref(contenus);
  gtk_container_add(GTK_CONTAINER(fenetre), GTK_WIDGET(s_etat.vue));

  g_signal_connect(s_etat.vue, "decide-policy", G_CALLBACK(sur_decision), nullptr);
  g_signal_connect(s_etat.vue, "close", G_CALLBACK(sur_fermeture_vue), nullptr);
  g_signal_connect(s_etat.vue, "context-menu", G_CALLBACK(sur_menu_contextuel), nullptr);
  if (s_etat.automation || chrono::actif())
    g_signal_connect(s_etat.vue, "load-changed", G_CALLBACK(sur_chargement), nullptr);
  g_signal_connect(fenetre, "delete-event", G_CALLBACK(sur_suppression), nullptr);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(sur_destruction), nullptr);
}

// Le crochet d'installation : dossier de l'application, magasin, puis la fenêtre restaurée.
// Il tourne avant que la fenêtre se montre, et avant que la boucle ne serve la moindre requête
// de la page : la première requête au magasin le trouve ouvert.
void initialiser() {
  std::optional<config::Chemin> dossier;
  if (std::optional<config::Chemin> base = config::dossier_donnees_utilisateur(environnement_posix())) {
    dossier = *base / std::string(config::kIdentifiant);
    (void)fichiers_posix().creer_dossier(*dossier);  // un échec laisse le magasin s'ouvrir vide
    fichiers_posix().resserrer(*dossier);
  }
  if (s_etat.branchements->ouvrir_magasin) s_etat.branchements->ouvrir_magasin(dossier);
  chrono::marquer("magasin ouvert");
  restaurer_fenetre(s_etat.fenetre, fichiers_posix());
  chrono::marquer("fenêtre restaurée");
}

// `devant` : la fenêtre ouverte a été appelée devant ; sinon, l'utilisateur doit aller la chercher.
void dire_deja_ouvert(const config::Chemin& dossier, bool devant, bool dialogue) {
  const std::string texte = std::string(config::kTexteDejaOuvert) + " (" + dossier.string() +
                            (devant ? ") : sa fenêtre passe devant." : ") : utilisez la fenêtre déjà ouverte.");
  std::fprintf(stderr, "%s\n", texte.c_str());
  if (!dialogue) return;
  GtkWidget* boite =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", texte.c_str());
  gtk_dialog_add_button(GTK_DIALOG(boite), "_Fermer", GTK_RESPONSE_CLOSE);
  gtk_window_set_title(GTK_WINDOW(boite), "Ordalis");
  gtk_dialog_run(GTK_DIALOG(boite));
  gtk_widget_destroy(boite);
}

// Les boîtes de GTK et de WebKit (fichiers, dossiers, impression, messages des champs) parlent
// français quelle que soit la langue de la session : gettext suit LANGUAGE, que les processus web
// héritent, sauf sous la locale « C » nue, où les messages passent alors en C.UTF-8 (toujours
// présente) ou en fr_FR.UTF-8 quand elle existe. Les autres catégories restent celles de la session.
void parler_francais() {
  g_setenv("LANGUAGE", "fr_FR:fr", TRUE);
  gtk_disable_setlocale();
  std::setlocale(LC_ALL, "");
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages != nullptr && std::strcmp(messages, "C") != 0 && std::strcmp(messages, "POSIX") != 0) return;
  const char* locale = std::setlocale(LC_MESSAGES, "fr_FR.UTF-8") != nullptr ? "fr_FR.UTF-8" : "C.UTF-8";
  std::setlocale(LC_MESSAGES, locale);
  // Les processus web lisent l'environnement : LC_ALL=C (ou LC_MESSAGES=C) y ferait taire LANGUAGE.
  g_setenv(std::getenv("LC_ALL") != nullptr && *std::getenv("LC_ALL") != '\0' ? "LC_ALL" : "LC_MESSAGES", locale, TRUE);
}

// Premier `activate` : la fenêtre `main` et sa vue sur la première page, le crochet
// d'installation, puis la fenêtre se montre. La page est demandée d'abord, pour que le processus
// web démarre pendant le crochet et l'affichage ; ses requêtes ne sont servies qu'une fois cette
// fonction rendue, sur ce même fil. Les `activate` suivants viennent d'un second lancement : la
// fenêtre ouverte passe devant.
void sur_activation(GtkApplication* application, gpointer) {
  if (s_etat.fenetre != nullptr) {
    gtk_window_present(s_etat.fenetre);
    return;
  }
  chrono::marquer("activation");
  s_etat.contexte = creer_contexte(*s_etat.env);
  chrono::marquer("contexte web");
  creer_fenetre(application);
  chrono::marquer("fenêtre et vue créées");
  webkit_web_view_load_uri(s_etat.vue, kPageDepart);
  chrono::marquer("première page demandée");
  initialiser();
  gtk_widget_show_all(GTK_WIDGET(s_etat.fenetre));
  chrono::marquer("fenêtre montrée");
  g_idle_add_full(G_PRIORITY_LOW, poser_icone, nullptr, nullptr);
}

// L'application unique de la session : un second lancement réveille la première par D-Bus.
// `unique` faux : une autre instance tient le nom sur un autre dossier de données ; celle-ci
// vit à côté sans le prendre.
GtkApplication* nouvelle_application(bool unique) {
  return gtk_application_new(config::kIdentifiant.data(),
                             unique ? G_APPLICATION_DEFAULT_FLAGS : G_APPLICATION_NON_UNIQUE);
}

// La connexion au bus de session (poignée de main, Hello) se fait sur un fil de GLib pendant que
// GTK s'initialise ; g_application_register reprend ensuite la même connexion partagée, ou
// attend qu'elle soit établie. Le résultat, bon ou mauvais, est celui qu'il aurait obtenu seul.
void sur_bus(GObject*, GAsyncResult* resultat, gpointer) {
  GDBusConnection* bus = g_bus_get_finish(resultat, nullptr);
  if (bus != nullptr) g_object_unref(bus);
}

}  // namespace

void enregistrer_schema(WebKitWebContext* contexte, const char* nom, WebKitURISchemeRequestCallback rappel,
                        gpointer donnee) {
  webkit_web_context_register_uri_scheme(contexte, nom, rappel, donnee, nullptr);
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, nom);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, nom);
}

GtkWindow* fenetre_principale() { return s_etat.fenetre; }
WebKitWebView* vue_principale() { return s_etat.vue; }
bool sous_automation() { return s_etat.automation; }

bool demander_reessai(const std::string& texte) {
  GtkWidget* boite = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE,
                                            "Enregistrement impossible : disque plein ou en lecture seule");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(boite),
                                           "%s\n\nLibérez de la place ou rendez le "
                                           "dossier accessible en écriture, puis choisissez « Réessayer ».",
                                           texte.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(boite), "Fermer sans enregistrer", GTK_RESPONSE_CLOSE, "Réessayer",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(boite), GTK_RESPONSE_ACCEPT);
  gtk_window_set_title(GTK_WINDOW(boite), "Ordalis");
  const gint reponse = gtk_dialog_run(GTK_DIALOG(boite));
  gtk_widget_destroy(boite);
  while (gtk_events_pending()) gtk_main_iteration();
  return reponse == GTK_RESPONSE_ACCEPT;
}

int lancer_application(int argc, char** argv, const Branchements& branchements) {
  chrono::marquer("entrée du programme");
  s_etat.branchements = &branchements;
  const config::Environnement& env = environnement_posix();

  // 1. Le profil web de l'identifiant précédent, une fois ; aucune erreur n'arrête le démarrage.
  config::reprendre_profil(fichiers_posix(), env);
  chrono::marquer("profil d'avant repris");

  // 2. La configuration, sur son propre fil à grande pile.
  std::optional<Resultat<config::Configuration>> configuration;
  int e = config::executer_sur_fil([&] { configuration.emplace(config::construire_configuration()); },
                                   config::kPileConfiguration);
  if (e != 0) {
    std::fprintf(stderr, "impossible de créer le fil de la configuration : %s\n", std::strerror(e));
    return 1;
  }
  if (!configuration || !configuration->est_ok()) {
    std::fprintf(stderr, "la configuration générée a échoué pendant sa création%s%s\n", configuration ? " : " : "",
                 configuration ? configuration->texte().c_str() : "");
    return config::kSortieConfigurationRatee;
  }
  s_etat.configuration = std::move(*configuration).valeur();
  chrono::marquer("configuration");

  // 3. L'application : GTK, puis un seul processus par dossier de données.
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, sur_bus, nullptr);
  g_set_prgname(config::kIdentifiant.data());
  g_set_application_name(s_etat.configuration.nom.c_str());
  parler_francais();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while building Ordalis: aucun écran utilisable (DISPLAY ou WAYLAND_DISPLAY)\n");
    return 1;
  }
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) s_etat.automation = true;
  chrono::marquer("GTK");

  // Un seul processus par dossier de données (verrou), et une seule fenêtre par session : un
  // second lancement sur le même dossier fait passer la fenêtre ouverte devant et s'arrête.
  std::optional<config::VerrouInstance> verrou;
  bool deja_ouvert = false;
  std::optional<config::Chemin> dossier_verrou;
  if (Resultat<config::Chemin> dossier = config::dossier_donnees(fichiers_posix(), env); dossier.est_ok()) {
    dossier_verrou = dossier.valeur();
    Resultat<config::VerrouInstance> pris = config::VerrouInstance::prendre(fichiers_posix(), dossier.valeur());
    if (pris.est_ok()) verrou.emplace(std::move(pris).valeur());
    else deja_ouvert = pris.texte() == config::kTexteDejaOuvert;
    // Un verrou impossible à créer (dossier en lecture seule) n'empêche pas de s'ouvrir.
  }
  chrono::marquer("verrou");

  GtkApplication* application = nouvelle_application(true);
  g_autoptr(GError) erreur = nullptr;
  const bool inscrite = g_application_register(G_APPLICATION(application), nullptr, &erreur);
  const bool distante = inscrite && g_application_get_is_remote(G_APPLICATION(application));
  chrono::marquer("application inscrite");
  if (deja_ouvert) {
    if (distante) {
      // `activate` part à la première instance ; run attend que le message soit envoyé.
      const int code = g_application_run(G_APPLICATION(application), 0, nullptr);
      g_object_unref(application);
      dire_deja_ouvert(*dossier_verrou, true, false);
      return code;
    }
    // Pas de bus de session, ou le dossier est tenu par un autre utilisateur ou une autre session.
    g_object_unref(application);
    dire_deja_ouvert(*dossier_verrou, false, !s_etat.automation);
    return 1;
  }
  if (distante || !inscrite) {
    g_object_unref(application);
    application = nouvelle_application(false);
  }

  s_etat.env = &env;
  g_signal_connect(application, "activate", G_CALLBACK(sur_activation), nullptr);
  g_unix_signal_add(SIGTERM, sur_signal, nullptr);
  g_unix_signal_add(SIGINT, sur_signal, nullptr);
  g_unix_signal_add(SIGHUP, sur_signal, nullptr);
  // Les arguments (--automation) sont lus plus haut ; GApplication n'en attend aucun.
  const int code = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);

  // 5. La sortie : les modules vident ce qu'ils gardent en mémoire.
  for (const auto& sortie : branchements.a_la_sortie) sortie();
  g_clear_object(&s_etat.contexte);
  return code;
}

}  // namespace ordalis::plateforme
