// Un disque réel qui échoue sur demande : opération et fragment de chemin, avec l'errno voulu.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "stockage/disque.h"

namespace ordalis::stockage::essai {

// Operations go through panne() before the real disk, so a planted failure returns without
// touching any file, and anything else is forwarded to disque_systeme(). existe and forcer_dossier
// skip that check and cannot be made to fail here.
class DisqueFaillible final : public Disque {
 public:
  // Fait échouer `operation` (« ecrire », « renommer », « supprimer », « forcer »…) pour tout chemin
  // contenant `fragment` (vide : tous).
  void faire_echouer(std::string operation, std::string fragment = "", int numero = EIO) {
    std::lock_guard<std::mutex> v(verrou_);
    // Failures add up until reparer(), and panne() returns the first that matches, so planting a
    // second errno for the same operation and fragment has no effect.
    pannes_.push_back({std::move(operation), std::move(fragment), numero});
  }
  void reparer() {
    std::lock_guard<std::mutex> v(verrou_);
    pannes_.clear();
  }

  Resultat<std::vector<std::string>> lister(const Chemin& d) override {
    if (auto s = panne("lister", d)) return *s;
    return reel().lister(d);
  }
  Resultat<std::string> lire(const Chemin& f) override {
    if (auto s = panne("lire", f)) return *s;
    return reel().lire(f);
  }
  bool existe(const Chemin& c) override { return reel().existe(c); }
  Statut creer_dossier(const Chemin& d) override {
    if (auto s = panne("creer_dossier", d)) return *s;
    return reel().creer_dossier(d);
  }
  Statut ecrire(const Chemin& f, std::string_view o) override {
    if (auto s = panne("ecrire", f)) return *s;
    return reel().ecrire(f, o);
  }
  Statut forcer(const std::vector<Chemin>& fichiers) override {
    for (const Chemin& f : fichiers) {
      // One matching path refuses the whole batch before any file is forced.
      if (auto s = panne("forcer", f)) return *s;
    }
    return reel().forcer(fichiers);
  }
  Statut renommer(const Chemin& de, const Chemin& vers) override {
    // The fragment is compared with the destination, not the source: to block a rename onto "k.v",
    // name "k.v", not its temporary.
    if (auto s = panne("renommer", vers)) return *s;
    return reel().renommer(de, vers);
  }
  Statut supprimer(const Chemin& f) override {
    if (auto s = panne("supprimer", f)) return *s;
    return reel().supprimer(f);
  }
  Statut forcer_dossier(const Chemin& d) override { return reel().forcer_dossier(d); }

 private:
  struct Panne {
    std::string operation, fragment;
    int numero;
  };
  static Disque& reel() { return disque_systeme(); }
  // Searches the full path, parent folders included. An empty fragment is found at position 0 and
  // so matches any path.
  std::optional<Statut> panne(std::string_view operation, const Chemin& chemin) {
    std::lock_guard<std::mutex> v(verrou_);
    for (const Panne& p : pannes_) {
      if (p.operation == operation && chemin.string().find(p.fragment) != std::string::npos) {
        return erreur_systeme(p.numero);
      }
    }
    return std::nullopt;
  }
  std::mutex verrou_;
  std::vector<Panne> pannes_;
};

// Un dossier temporaire, supprimé avec son contenu à la fin du test.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "ordalis-magasin-XXXXXX").string();
    // mkdtemp replaces the six X in place, which is why the template is a local writable string.
    chemin_ = ::mkdtemp(modele.data());
  }
  ~DossierTemporaire() {
    // With an error_code, remove_all reports a failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(chemin_, ec);
  }
  const Chemin& chemin() const { return chemin_; }

 private:
  Chemin chemin_;
};

}  // namespace ordalis::stockage::essai
