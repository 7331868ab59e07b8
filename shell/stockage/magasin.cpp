#include "stockage/magasin.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "stockage/codage.h"
#include "stockage/entree.h"

namespace ordalis::stockage {

namespace {

constexpr std::size_t kValeurEnLigne = 200000;  // au-delà, `all` donne null et la page la lit à part
// Au-delà de ce nombre d'entrées remplacées d'un coup, les anciennes passent par la corbeille.
constexpr std::size_t kRemplacementsSansCorbeille = 16;
constexpr char kCorbeille[] = ".corbeille";

// Rempli une fois, jamais vidé : lu sans verrou par le protocole.
std::atomic<Magasin*> s_magasin{nullptr};

}  // namespace

std::string motif_d_echec(const Statut& erreur) {
  if (erreur.est_ok()) return "";
  switch (erreur.raison()) {
    case Raison::disque_plein: return "disque-plein";
    case Raison::lecture_seule: return "lecture-seule";
    default: return "erreur-disque";
  }
}

Magasin::Magasin(plateforme::Fichiers& disque, Chemin dossier, std::chrono::milliseconds delai,
                 std::chrono::milliseconds reprise)
    : disque_(disque),
      dossier_(std::move(dossier)),
      delai_(delai),
      reprise_(reprise),
      jeton_(plateforme::aleatoire_hexa(disque, 32)) {}

Magasin::~Magasin() {
  std::unique_lock<std::mutex> verrou(verrou_);
  arret_ = true;
  reveil_.notify_all();
  fils_finis_.wait(verrou, [this] { return fils_en_vie_ == 0; });
}

std::unique_ptr<Magasin> Magasin::charger(plateforme::Fichiers& disque, const Chemin& dossier_app,
                                          std::chrono::milliseconds delai, std::chrono::milliseconds reprise) {
  std::unique_ptr<Magasin> magasin(new Magasin(disque, dossier_app / "Magasin", delai, reprise));
  Resultat<std::vector<std::string>> noms = disque.lister(magasin->dossier_);
  if (!noms.est_ok()) return magasin;
  for (const std::string& nom : noms.valeur()) {
    if (!nom_d_entree(nom)) continue;
    Resultat<std::string> contenu = disque.lire(magasin->dossier_ / nom);
    if (!contenu.est_ok()) continue;
    auto entree = lire_entree(nom, std::move(contenu).valeur());
    if (entree) magasin->valeurs_.insert_or_assign(std::move(entree->first), std::move(entree->second));
  }
  Resultat<std::vector<std::string>> restes = disque.lister(magasin->dossier_ / kCorbeille);
  if (restes.est_ok() && !restes.valeur().empty()) magasin->vider_corbeille();
  return magasin;
}

void Magasin::ouvrir(plateforme::Fichiers& disque, const Chemin& dossier_app) {
  if (s_magasin.load(std::memory_order_acquire) != nullptr) return;
  Magasin* magasin = charger(disque, dossier_app).release();  // vit jusqu'à la fin du processus
  Magasin* attendu = nullptr;
  if (!s_magasin.compare_exchange_strong(attendu, magasin, std::memory_order_acq_rel)) delete magasin;
}

Magasin* Magasin::ouvert() { return s_magasin.load(std::memory_order_acquire); }

std::optional<std::string> Magasin::lire(const std::string& cle) const {
  std::lock_guard<std::mutex> verrou(verrou_);
  auto it = valeurs_.find(cle);
  if (it == valeurs_.end()) return std::nullopt;
  return it->second;
}

void Magasin::ecrire(const std::string& cle, std::string valeur) {
  std::lock_guard<std::mutex> verrou(verrou_);
  valeurs_.insert_or_assign(cle, std::move(valeur));
  marquer(cle);
}

void Magasin::supprimer(const std::string& cle) {
  std::lock_guard<std::mutex> verrou(verrou_);
  if (valeurs_.erase(cle) > 0) marquer(cle);
}

void Magasin::vider() {
  std::lock_guard<std::mutex> verrou(verrou_);
  for (const auto& [cle, valeur] : valeurs_) marquer(cle);
  valeurs_.clear();
}

void Magasin::importer(std::vector<std::pair<std::string, std::string>> entrees) {
  std::lock_guard<std::mutex> verrou(verrou_);
  for (auto& [cle, valeur] : entrees) {
    if (valeurs_.try_emplace(cle, std::move(valeur)).second) marquer(cle);
  }
}

std::string Magasin::tout_en_json() const {
  std::lock_guard<std::mutex> verrou(verrou_);
  std::string json = "{";
  bool premier = true;
  for (const auto& [cle, valeur] : valeurs_) {
    if (!premier) json.push_back(',');
    premier = false;
    json += json_texte(cle);
    json.push_back(':');
    json += valeur.size() <= kValeurEnLigne ? json_texte(valeur) : "null";
  }
  json.push_back('}');
  return json;
}

bool Magasin::migre() const { return disque_.existe(dossier_ / ".migre"); }

void Magasin::marquer_migre() {
  (void)disque_.creer_dossier(dossier_);
  const Chemin repere = dossier_ / ".migre";
  if (disque_.ecrire(repere, "ok", plateforme::Droits::prives).est_ok()) (void)disque_.forcer({repere});
}

std::size_t Magasin::nombre_marquees() const {
  std::lock_guard<std::mutex> verrou(verrou_);
  return modifiees_.size();
}

void Magasin::marquer(const std::string& cle) { modifiees_.insert_or_assign(cle, prochain_rang_++); }

void Magasin::remarquer(const std::string& cle, std::uint64_t rang) {
  std::lock_guard<std::mutex> verrou(verrou_);
  modifiees_.try_emplace(cle, rang);  // modifiée de nouveau pendant la sauvegarde : le rang récent reste
}

std::optional<EchecEnregistrement> Magasin::echec() const {
  std::lock_guard<std::mutex> verrou(verrou_);
  return echec_;
}

void Magasin::planifier_sauvegarde() {
  bool en_echec;
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    en_echec = echec_.has_value();
  }
  // Tant que le disque refuse, une modification n'avance pas le prochain essai.
  planifier(en_echec ? reprise_ : delai_);
}

void Magasin::planifier(std::chrono::milliseconds attente) {
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    if (sauvegarde_prevue_ || arret_) return;
    sauvegarde_prevue_ = true;
    ++fils_en_vie_;
  }
  try {
    std::thread([this, attente] { attendre_puis_sauver(attente); }).detach();
    ++fils_lances_;
  } catch (const std::system_error&) {
    // Pas de fil : les clés restent marquées, la prochaine modification (ou la sortie) les écrira.
    std::lock_guard<std::mutex> verrou(verrou_);
    sauvegarde_prevue_ = false;
    --fils_en_vie_;
    fils_finis_.notify_all();
  }
}

void Magasin::attendre_puis_sauver(std::chrono::milliseconds attente) {
  {
    std::unique_lock<std::mutex> verrou(verrou_);
    reveil_.wait_for(verrou, attente, [this] { return arret_; });
  }
  sauver();
  std::lock_guard<std::mutex> verrou(verrou_);
  --fils_en_vie_;
  fils_finis_.notify_all();
}

void Magasin::sauver() {
  std::lock_guard<std::mutex> ecriture(ecriture_);
  struct Operation {
    std::string cle;
    std::uint64_t rang;
    std::optional<std::string> valeur;  // rien : suppression
  };
  std::vector<Operation> operations;
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    sauvegarde_prevue_ = false;
    operations.reserve(modifiees_.size());
    for (const auto& [cle, rang] : modifiees_) {
      auto it = valeurs_.find(cle);
      operations.push_back({cle, rang, it != valeurs_.end() ? std::optional<std::string>(it->second) : std::nullopt});
    }
    modifiees_.clear();
  }
  // En échec, les écritures échouent et leurs clés restent marquées.
  const Statut dossier_cree = disque_.creer_dossier(dossier_);
  if (operations.empty()) {
    noter_issue(std::nullopt);  // plus rien n'attend : rien n'est perdu
    return;
  }
  std::sort(operations.begin(), operations.end(),
            [](const Operation& a, const Operation& b) { return a.rang < b.rang; });
  std::optional<Statut> premiere_erreur;
  const auto noter = [&](Statut s) {
    if (!s.est_ok() && !premiere_erreur) premiere_erreur = std::move(s);
  };
  noter(dossier_cree);

  // Chaque valeur va d'abord entière dans son temporaire, forcée sur le disque, puis seulement
  // prend la place de l'entrée : un arrêt à n'importe quel moment laisse l'ancienne ou la nouvelle.
  // Les temporaires s'écrivent dans l'ordre jusqu'au premier refus : les suivants attendraient
  // derrière lui de toute façon.
  std::size_t coupure = operations.size();  // les opérations [coupure, fin) ne touchent pas au disque
  std::vector<Chemin> temporaires;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const Operation& op = operations[i];
    if (!op.valeur) continue;
    const Chemin temporaire = chemin_temporaire(dossier_, op.cle);
    Statut ecrit = disque_.ecrire(temporaire, contenu_entree(op.cle, *op.valeur), plateforme::Droits::prives);
    if (!ecrit.est_ok()) {
      noter(std::move(ecrit));
      (void)disque_.supprimer(temporaire);
      coupure = i;
      break;
    }
    temporaires.push_back(temporaire);
  }
  const std::size_t temporaires_jusqua = coupure;
  Statut force = disque_.forcer(temporaires);
  if (!force.est_ok()) {
    noter(std::move(force));
    coupure = 0;
  }
  // Le second nom garde l'ancienne entrée en vie : le renommage ne la libère plus lui-même. Sans
  // lui (échec, entrée nouvelle), le renommage la libère comme d'habitude.
  const std::size_t remplacements = static_cast<std::size_t>(
      std::count_if(operations.begin(), operations.begin() + static_cast<std::ptrdiff_t>(coupure),
                    [](const Operation& op) { return op.valeur.has_value(); }));
  const bool corbeille =
      remplacements > kRemplacementsSansCorbeille && disque_.creer_dossier(dossier_ / kCorbeille).est_ok();
  bool a_vider = false;
  // Une suppression manquée garde aussi sa clé marquée : sinon la clé reviendrait au prochain démarrage.
  for (std::size_t i = 0; i < coupure; ++i) {
    const Operation& op = operations[i];
    const Chemin entree = chemin_entree(dossier_, op.cle);
    Statut fait = Statut::ok();
    if (op.valeur) {
      if (corbeille) a_vider = disque_.lier(entree, dossier_ / kCorbeille / entree.filename()).est_ok() || a_vider;
      fait = disque_.renommer(chemin_temporaire(dossier_, op.cle), entree);
    } else {
      fait = disque_.supprimer(entree);
    }
    if (!fait.est_ok()) {
      noter(std::move(fait));
      coupure = i;
      break;
    }
  }
  // Ce qui n'a pas pris sa place : temporaire effacé, clé rendue à la sauvegarde suivante.
  for (std::size_t i = coupure; i < operations.size(); ++i) {
    const Operation& op = operations[i];
    if (op.valeur && i < temporaires_jusqua) (void)disque_.supprimer(chemin_temporaire(dossier_, op.cle));
    remarquer(op.cle, op.rang);
  }
  (void)disque_.forcer_dossier(dossier_);
  noter_issue(premiere_erreur);
  if (a_vider) vider_corbeille();
}

void Magasin::vider_corbeille() {
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    if (vidage_en_cours_) {
      vidage_a_refaire_ = true;  // des noms ajoutés après sa liste
      return;
    }
    vidage_en_cours_ = true;
    ++fils_en_vie_;
  }
  const auto vider = [this] {
    const Chemin dossier = dossier_ / kCorbeille;
    for (;;) {
      Resultat<std::vector<std::string>> noms = disque_.lister(dossier);
      // Un nom qui ne part pas reste pour le prochain vidage : il n'occupe que de la place.
      if (noms.est_ok()) {
        for (const std::string& nom : noms.valeur()) (void)disque_.supprimer(dossier / nom);
      }
      std::lock_guard<std::mutex> verrou(verrou_);
      if (!vidage_a_refaire_) {
        vidage_en_cours_ = false;
        --fils_en_vie_;
        fils_finis_.notify_all();
        return;
      }
      vidage_a_refaire_ = false;
    }
  };
  try {
    std::thread(vider).detach();
  } catch (const std::system_error&) {
    // Pas de fil : la corbeille attend le prochain démarrage.
    std::lock_guard<std::mutex> verrou(verrou_);
    vidage_en_cours_ = false;
    --fils_en_vie_;
    fils_finis_.notify_all();
  }
}

void Magasin::noter_issue(const std::optional<Statut>& erreur) {
  std::optional<EchecEnregistrement> avant;
  std::optional<EchecEnregistrement> apres;
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    avant = echec_;
    if (erreur) {
      echec_ = EchecEnregistrement{motif_d_echec(*erreur), erreur->texte(), modifiees_.size()};
    } else {
      echec_.reset();
    }
    apres = echec_;
  }
  // Dit une fois par changement d'état, pas à chaque essai.
  if (apres && (!avant || avant->texte != apres->texte)) {
    std::fprintf(stderr,
                 "[Ordalis] magasin : enregistrement impossible dans %s (%s) ; %zu clé(s) gardée(s) en mémoire, nouvel "
                 "essai dans %lld s\n",
                 dossier_.c_str(), apres->texte.c_str(), apres->cles,
                 static_cast<long long>((reprise_.count() + 999) / 1000));
  } else if (!apres && avant) {
    std::fprintf(stderr, "[Ordalis] magasin : enregistrement rétabli, tout est écrit\n");
  }
  if (apres) planifier(reprise_);
}

std::string texte_echec_a_la_sortie(const EchecEnregistrement& echec, const Chemin& dossier) {
  const std::string raison = echec.motif == "disque-plein"    ? "le disque est plein"
                             : echec.motif == "lecture-seule" ? "le dossier est en lecture seule"
                                                              : "le disque a refusé l’écriture";
  return "Des données n’ont pas pu être enregistrées : " + raison + " (" + echec.texte + "). " +
         std::to_string(echec.cles) + " élément(s) modifié(s) ne sont pas sur le disque, dans " + dossier.string() +
         " ; ils seront perdus si Ordalis se ferme.";
}

std::optional<std::string> sauver_a_la_sortie() {
  Magasin* magasin = Magasin::ouvert();
  if (magasin == nullptr) return std::nullopt;
  magasin->sauver();
  std::optional<EchecEnregistrement> echec = magasin->echec();
  if (!echec) return std::nullopt;
  std::string texte = texte_echec_a_la_sortie(*echec, magasin->dossier());
  std::fprintf(stderr, "[Ordalis] %s\n", texte.c_str());
  return texte;
}

}  // namespace ordalis::stockage
