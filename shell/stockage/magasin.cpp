#include "stockage/magasin.h"

#include <system_error>
#include <thread>

#include "stockage/codage.h"
#include "stockage/entree.h"

namespace ordalis::stockage {

namespace {

constexpr std::size_t kValeurEnLigne = 200000;  // au-delà, `all` donne null et la page la lit à part

// Rempli une fois, jamais vidé : lu sans verrou par le protocole.
std::atomic<Magasin*> s_magasin{nullptr};

}  // namespace

Magasin::Magasin(Disque& disque, Chemin dossier, std::chrono::milliseconds delai)
    : disque_(disque), dossier_(std::move(dossier)), delai_(delai) {}

Magasin::~Magasin() {
  std::unique_lock<std::mutex> verrou(verrou_);
  fils_finis_.wait(verrou, [this] { return fils_en_vie_ == 0; });
}

std::unique_ptr<Magasin> Magasin::charger(Disque& disque, const Chemin& dossier_app,
                                          std::chrono::milliseconds delai) {
  std::unique_ptr<Magasin> magasin(new Magasin(disque, dossier_app / "Magasin", delai));
  Resultat<std::vector<std::string>> noms = disque.lister(magasin->dossier_);
  if (!noms.est_ok()) return magasin;
  for (const std::string& nom : noms.valeur()) {
    if (!nom_d_entree(nom)) continue;
    Resultat<std::string> contenu = disque.lire(magasin->dossier_ / nom);
    if (!contenu.est_ok()) continue;
    auto entree = lire_entree(nom, std::move(contenu).valeur());
    if (entree) magasin->valeurs_.insert_or_assign(std::move(entree->first), std::move(entree->second));
  }
  return magasin;
}

void Magasin::ouvrir(const Chemin& dossier_app) {
  if (s_magasin.load(std::memory_order_acquire) != nullptr) return;
  Magasin* magasin = charger(disque_systeme(), dossier_app).release();  // vit jusqu'à la fin du processus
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
  modifiees_.insert(cle);
}

void Magasin::supprimer(const std::string& cle) {
  std::lock_guard<std::mutex> verrou(verrou_);
  if (valeurs_.erase(cle) > 0) modifiees_.insert(cle);
}

void Magasin::vider() {
  std::lock_guard<std::mutex> verrou(verrou_);
  for (const auto& [cle, valeur] : valeurs_) modifiees_.insert(cle);
  valeurs_.clear();
}

void Magasin::importer(std::vector<std::pair<std::string, std::string>> entrees) {
  std::lock_guard<std::mutex> verrou(verrou_);
  for (auto& [cle, valeur] : entrees) {
    if (valeurs_.try_emplace(cle, std::move(valeur)).second) modifiees_.insert(cle);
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
  if (disque_.ecrire(repere, "ok").est_ok()) (void)disque_.forcer({repere});
}

std::size_t Magasin::nombre_marquees() const {
  std::lock_guard<std::mutex> verrou(verrou_);
  return modifiees_.size();
}

void Magasin::remarquer(const std::string& cle) {
  std::lock_guard<std::mutex> verrou(verrou_);
  modifiees_.insert(cle);
}

void Magasin::planifier_sauvegarde() {
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    if (sauvegarde_prevue_) return;
    sauvegarde_prevue_ = true;
    ++fils_en_vie_;
  }
  try {
    std::thread([this] { attendre_puis_sauver(); }).detach();
    ++fils_lances_;
  } catch (const std::system_error&) {
    // Pas de fil : les clés restent marquées, la prochaine modification (ou la sortie) les écrira.
    std::lock_guard<std::mutex> verrou(verrou_);
    sauvegarde_prevue_ = false;
    --fils_en_vie_;
    fils_finis_.notify_all();
  }
}

void Magasin::attendre_puis_sauver() {
  std::this_thread::sleep_for(delai_);
  sauver();
  std::lock_guard<std::mutex> verrou(verrou_);
  --fils_en_vie_;
  fils_finis_.notify_all();
}

void Magasin::sauver() {
  std::lock_guard<std::mutex> ecriture(ecriture_);
  std::vector<std::pair<std::string, std::string>> a_ecrire;
  std::vector<std::string> a_supprimer;
  {
    std::lock_guard<std::mutex> verrou(verrou_);
    sauvegarde_prevue_ = false;
    for (const std::string& cle : modifiees_) {
      auto it = valeurs_.find(cle);
      if (it != valeurs_.end()) {
        a_ecrire.emplace_back(cle, it->second);
      } else {
        a_supprimer.push_back(cle);
      }
    }
    modifiees_.clear();
  }
  (void)disque_.creer_dossier(dossier_);  // en échec, les écritures échouent et leurs clés restent marquées
  if (a_ecrire.empty() && a_supprimer.empty()) return;

  // Chaque valeur va d'abord entière dans son temporaire, forcée sur le disque, puis seulement
  // prend la place de l'entrée : un arrêt à n'importe quel moment laisse l'ancienne ou la nouvelle.
  std::vector<std::size_t> ecrites;
  std::vector<Chemin> temporaires;
  for (std::size_t i = 0; i < a_ecrire.size(); ++i) {
    const auto& [cle, valeur] = a_ecrire[i];
    const Chemin temporaire = chemin_temporaire(dossier_, cle);
    if (disque_.ecrire(temporaire, contenu_entree(cle, valeur)).est_ok()) {
      ecrites.push_back(i);
      temporaires.push_back(temporaire);
    } else {
      (void)disque_.supprimer(temporaire);
      remarquer(cle);
    }
  }
  if (!disque_.forcer(temporaires).est_ok()) {
    for (std::size_t i : ecrites) remarquer(a_ecrire[i].first);
    ecrites.clear();
  }
  for (std::size_t i : ecrites) {
    const std::string& cle = a_ecrire[i].first;
    if (!disque_.renommer(chemin_temporaire(dossier_, cle), chemin_entree(dossier_, cle)).est_ok()) {
      (void)disque_.supprimer(chemin_temporaire(dossier_, cle));
      remarquer(cle);
    }
  }
  // Une suppression manquée garde sa clé marquée : sinon la clé reviendrait au prochain démarrage.
  for (const std::string& cle : a_supprimer) {
    if (!disque_.supprimer(chemin_entree(dossier_, cle)).est_ok()) remarquer(cle);
  }
  (void)disque_.forcer_dossier(dossier_);
}

void sauver_a_la_sortie() {
  if (Magasin* magasin = Magasin::ouvert()) magasin->sauver();
}

}  // namespace ordalis::stockage
