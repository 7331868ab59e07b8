#include "adaptateurs/corps_requete.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace ordalis::plateforme {
namespace {

// Des tranches qui doublent de 64 Kio à 8 Mio : chaque lecture du flux de WebKit a un coût fixe, et
// une copie de sécurité en fait passer des dizaines de Mio, quand une écriture du magasin ne fait
// que quelques octets. Tout ce qui dépasse la première tranche part sur un fil de travail.
constexpr std::size_t kPremiereTranche = std::size_t{64} << 10, kTrancheMax = std::size_t{8} << 20;

// Un corps en cours de lecture. Les tranches restent à part jusqu'à la fin puis sont jointes une
// fois : faire grossir une seule chaîne recopierait tout le déjà-lu à chaque agrandissement.
class Lecture {
 public:
  Lecture(GInputStream* flux, std::uint64_t maximum) : flux_(flux), maximum_(maximum) {}
  ~Lecture() {
    if (flux_) g_object_unref(flux_);
  }
  Lecture(const Lecture&) = delete;
  Lecture& operator=(const Lecture&) = delete;

  // Une lecture du flux ; vrai quand le corps est fini : fin du flux, erreur, ou plus de `maximum`
  // octets (alors tout est oublié).
  bool lire_tranche() {
    if (!flux_) return true;
    // Jamais plus d'un octet au-delà de la borne : assez pour savoir qu'elle est dépassée.
    const std::uint64_t reste = maximum_ - total_;
    const std::size_t voulu = reste < tranche_ ? static_cast<std::size_t>(reste) + 1 : tranche_;
    auto octets = std::make_unique_for_overwrite<char[]>(voulu);
    const gssize n = g_input_stream_read(flux_, octets.get(), voulu, nullptr, nullptr);
    if (n <= 0) return true;
    total_ += static_cast<std::uint64_t>(n);
    if (total_ > maximum_) {
      tronque_ = true;
      tranches_.clear();
      return true;
    }
    tranches_.push_back({std::move(octets), static_cast<std::size_t>(n)});
    tranche_ = std::min(2 * tranche_, kTrancheMax);
    return false;
  }

  // Lit sur place tant que le déjà-lu tient dans la première tranche ; vrai quand c'est fini.
  bool lire_debut() {
    bool fini = false;
    while (!fini && total_ < kPremiereTranche) fini = lire_tranche();
    return fini;
  }

  CorpsLu resultat() {
    CorpsLu lu;
    lu.tronque = tronque_;
    if (!flux_) return lu;
    lu.octets.emplace();
    if (tronque_) return lu;
    lu.octets->reserve(static_cast<std::size_t>(total_));
    for (const Tranche& t : tranches_) lu.octets->append(t.octets.get(), t.taille);
    tranches_.clear();
    return lu;
  }

 private:
  struct Tranche {
    std::unique_ptr<char[]> octets;
    std::size_t taille;
  };
  GInputStream* flux_;  // possédé
  std::uint64_t maximum_;
  std::size_t tranche_ = kPremiereTranche;
  std::vector<Tranche> tranches_;
  std::uint64_t total_ = 0;
  bool tronque_ = false;
};

struct Attente {
  Lecture lecture;
  std::function<void(CorpsLu)> fini;
};

void lire_en_fond(GTask* tache, gpointer, gpointer donnees, GCancellable*) {
  Lecture& lecture = static_cast<Attente*>(donnees)->lecture;
  while (!lecture.lire_tranche()) {
  }
  g_task_return_boolean(tache, TRUE);
}

// Sur la boucle principale, où la tâche a été créée.
void sur_lu(GObject*, GAsyncResult* resultat, gpointer) {
  auto* attente = static_cast<Attente*>(g_task_get_task_data(G_TASK(resultat)));
  attente->fini(attente->lecture.resultat());
}

}  // namespace

CorpsLu lire_flux(GInputStream* flux, std::uint64_t maximum) {
  Lecture lecture(flux, maximum);
  while (!lecture.lire_tranche()) {
  }
  return lecture.resultat();
}

void lire_flux_plus_tard(GInputStream* flux, std::uint64_t maximum, std::function<void(CorpsLu)> fini) {
  std::unique_ptr<Attente> attente(new Attente{Lecture(flux, maximum), std::move(fini)});
  if (attente->lecture.lire_debut()) {
    attente->fini(attente->lecture.resultat());
    return;
  }
  GTask* tache = g_task_new(nullptr, nullptr, sur_lu, nullptr);
  g_task_set_task_data(tache, attente.release(), [](gpointer d) { delete static_cast<Attente*>(d); });
  g_task_run_in_thread(tache, lire_en_fond);
  g_object_unref(tache);
}

CorpsLu lire_corps_requete(WebKitURISchemeRequest* requete, std::uint64_t maximum) {
  return lire_flux(webkit_uri_scheme_request_get_http_body(requete), maximum);
}

void lire_corps_requete_plus_tard(WebKitURISchemeRequest* requete, std::uint64_t maximum,
                                  std::function<void(CorpsLu)> fini) {
  lire_flux_plus_tard(webkit_uri_scheme_request_get_http_body(requete), maximum, std::move(fini));
}

}  // namespace ordalis::plateforme
