#include "adaptateurs/coffre_libsecret.h"

#include <libsecret/secret.h>

namespace ordalis::plateforme {
namespace {

const SecretSchema* schema() {
  // DONT_MATCH_NAME : le couple service/account suffit à désigner l'élément, quel que soit le schéma
  // de l'outil qui l'a rangé.
  static const SecretSchema s = {
      "com.ordalis.ordalis",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &s;
}

// Joindre le trousseau a échoué (pas de bus, pas de fournisseur, pas de collection, invite refusée) :
// un autre texte qu'une panne du trousseau lui-même.
bool inaccessible(const GError* e) {
  return e->domain == G_DBUS_ERROR || g_error_matches(e, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) ||
         g_error_matches(e, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
         g_error_matches(e, G_IO_ERROR, G_IO_ERROR_CANCELLED) || g_error_matches(e, G_IO_ERROR, G_IO_ERROR_DBUS_ERROR);
}

Statut erreur(GError* e, bool connexion) {
  std::string texte = std::string(connexion || inaccessible(e) ? "Couldn't access platform secure storage: "
                                                               : "Platform secure storage failure: ") +
                      (e->message ? e->message : "");
  g_error_free(e);
  return Statut::erreur(std::move(texte));
}

// Un échange avec le Secret Service, mené dans un contexte GLib propre au fil appelant : les rappels
// de libsecret arrivent ici, jamais dans la boucle de la fenêtre.
class Session {
 public:
  Session() : contexte_(g_main_context_new()) { g_main_context_push_thread_default(contexte_); }
  ~Session() {
    if (service_) g_object_unref(service_);
    while (g_main_context_pending(contexte_)) g_main_context_iteration(contexte_, FALSE);
    g_main_context_pop_thread_default(contexte_);
    g_main_context_unref(contexte_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Lance une opération asynchrone (rappel et donnée à lui passer) et tourne jusqu'à son résultat,
  // que l'appelant libère.
  template <typename Lancer>
  GAsyncResult* attendre(Lancer lancer) {
    GAsyncResult* r = nullptr;
    lancer(
        +[](GObject*, GAsyncResult* res, gpointer d) {
          *static_cast<GAsyncResult**>(d) = G_ASYNC_RESULT(g_object_ref(res));
        },
        static_cast<gpointer>(&r));
    while (!r) g_main_context_iteration(contexte_, TRUE);
    return r;
  }

  // Ouvre la connexion ; échec : le texte « inaccessible ».
  Statut ouvrir() {
    GAsyncResult* r = attendre([](GAsyncReadyCallback rappel, gpointer d) {
      secret_service_open(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, rappel, d);
    });
    GError* e = nullptr;
    service_ = secret_service_open_finish(r, &e);
    g_object_unref(r);
    return service_ ? Statut::ok() : erreur(e, true);
  }
  SecretService* service() const { return service_; }

 private:
  GMainContext* contexte_;
  SecretService* service_ = nullptr;
};

GHashTable* attributs(const std::string& service, std::string_view compte) {
  GHashTable* t = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free);
  g_hash_table_insert(t, const_cast<char*>("service"), g_strdup(service.c_str()));
  g_hash_table_insert(t, const_cast<char*>("account"), g_strndup(compte.data(), compte.size()));
  return t;
}

}  // namespace

Resultat<std::optional<Clair>> CoffreLibsecret::lire(std::string_view compte) {
  Session session;
  Statut s = session.ouvrir();
  if (!s.est_ok()) return s;
  GHashTable* attr = attributs(service_, compte);
  GAsyncResult* r = session.attendre([&](GAsyncReadyCallback rappel, gpointer d) {
    secret_service_lookup(session.service(), schema(), attr, nullptr, rappel, d);
  });
  GError* e = nullptr;
  SecretValue* valeur = secret_service_lookup_finish(session.service(), r, &e);
  g_object_unref(r);
  g_hash_table_unref(attr);
  if (e) return erreur(e, false);
  // Pas d'élément : ni valeur ni erreur.
  if (!valeur) return std::optional<Clair>();
  gsize taille = 0;
  const gchar* octets = secret_value_get(valeur, &taille);
  std::optional<Clair> secret(std::in_place, std::string(octets, taille));
  secret_value_unref(valeur);  // libsecret efface sa mémoire protégée
  return secret;
}

Statut CoffreLibsecret::ecrire(std::string_view compte, std::string_view valeur) {
  Session session;
  Statut s = session.ouvrir();
  if (!s.est_ok()) return s;
  GHashTable* attr = attributs(service_, compte);
  // Binaire et non texte C : un secret qui contient U+0000 n'est ni coupé ni refusé.
  SecretValue* secret = secret_value_new(valeur.data(), static_cast<gssize>(valeur.size()), "text/plain");
  std::string etiquette = std::string(compte) + "." + service_;
  GAsyncResult* r = session.attendre([&](GAsyncReadyCallback rappel, gpointer d) {
    secret_service_store(session.service(), schema(), attr, SECRET_COLLECTION_DEFAULT, etiquette.c_str(), secret,
                         nullptr, rappel, d);
  });
  GError* e = nullptr;
  gboolean ok = secret_service_store_finish(session.service(), r, &e);
  g_object_unref(r);
  secret_value_unref(secret);
  g_hash_table_unref(attr);
  if (!ok) return e ? erreur(e, false) : Statut::erreur("Platform secure storage failure: ");
  return Statut::ok();
}

Statut CoffreLibsecret::effacer(std::string_view compte) {
  Session session;
  Statut s = session.ouvrir();
  if (!s.est_ok()) return s;
  GHashTable* attr = attributs(service_, compte);
  GAsyncResult* r = session.attendre([&](GAsyncReadyCallback rappel, gpointer d) {
    secret_service_clear(session.service(), schema(), attr, nullptr, rappel, d);
  });
  GError* e = nullptr;
  // FALSE sans erreur : il n'y avait rien à supprimer, ce qui est une réussite.
  (void)secret_service_clear_finish(session.service(), r, &e);
  g_object_unref(r);
  g_hash_table_unref(attr);
  if (e) return erreur(e, false);
  return Statut::ok();
}

}  // namespace ordalis::plateforme
