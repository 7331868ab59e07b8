// Un disque tout en mémoire pour le magasin : rien ne touche au système de fichiers.
#pragma once

#include <map>
#include <memory>
#include <mutex>

#include "plateforme/fichiers.h"

namespace ordalis::fuzz {

// Keeps files in one map from path to content. Folders are not stored: they exist only as the
// parent of some file. Paths are compared as given, without resolving "..". Methods that touch the
// map take the mutex; it is not recursive, so a method holding it must not call another that
// locks.
class DisqueMemoire final : public plateforme::Fichiers {
 public:
  // Lists direct children only: with /m/a.v and /m/x/b.v, listing /m gives "a.v". An unknown
  // folder gives an empty list, not an error.
  Resultat<std::vector<std::string>> lister(const plateforme::Chemin& dossier) override {
    std::lock_guard<std::mutex> v(verrou_);
    std::vector<std::string> noms;
    for (const auto& [chemin, contenu] : fichiers_) {
      if (chemin.parent_path() == dossier) noms.push_back(chemin.filename().string());
    }
    return noms;
  }
  Resultat<std::string> lire(const plateforme::Chemin& fichier) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(fichier);
    // A missing file is reported with non_ouvert here, while ajouter, renommer and lier use
    // erreur; a caller can tell a failed opening from another failure.
    if (it == fichiers_.end()) return Statut::non_ouvert("No such file or directory (os error 2)");
    return it->second;
  }
  bool existe(const plateforme::Chemin& chemin) override {
    std::lock_guard<std::mutex> v(verrou_);
    return fichiers_.count(chemin) > 0;
  }
  bool est_dossier(const plateforme::Chemin& chemin) override {
    std::lock_guard<std::mutex> v(verrou_);
    for (const auto& [fichier, contenu] : fichiers_) {
      if (fichier.parent_path() == chemin) return true;
    }
    return false;
  }
  Statut creer_dossier(const plateforme::Chemin&) override { return Statut::ok(); }
  // Takes no lock itself because lire does. substr stops at the end, so an `n` beyond the content
  // returns the whole file.
  Resultat<std::string> lire_debut(const plateforme::Chemin& fichier, std::size_t n) override {
    Resultat<std::string> tout = lire(fichier);
    if (!tout.est_ok()) return tout;
    return tout.valeur().substr(0, n);
  }
  Resultat<std::uint64_t> taille(const plateforme::Chemin& fichier) override {
    Resultat<std::string> tout = lire(fichier);
    if (!tout.est_ok()) return tout.statut();
    return std::uint64_t{tout.valeur().size()};
  }
  // Creates the file or replaces its whole content; the rights are ignored. Appending, by
  // contrast, needs an existing file.
  Statut ecrire(const plateforme::Chemin& fichier, std::string_view octets, plateforme::Droits) override {
    std::lock_guard<std::mutex> v(verrou_);
    fichiers_[fichier] = std::string(octets);
    return Statut::ok();
  }
  Statut ajouter(const plateforme::Chemin& fichier, std::string_view octets) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(fichier);
    if (it == fichiers_.end()) return Statut::erreur("No such file or directory (os error 2)");
    it->second.append(octets);
    return Statut::ok();
  }
  Statut forcer(const std::vector<plateforme::Chemin>&) override { return Statut::ok(); }
  Statut renommer(const plateforme::Chemin& de, const plateforme::Chemin& vers) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(de);
    if (it == fichiers_.end()) return Statut::erreur("No such file or directory (os error 2)");
    fichiers_[vers] = std::move(it->second);
    fichiers_.erase(de);
    return Statut::ok();
  }
  // Copies the bytes instead of sharing them, so a later append to one name does not show under
  // the other, unlike a real hard link. A taken name is refused, whereas ecrire replaces it.
  Statut lier(const plateforme::Chemin& existant, const plateforme::Chemin& nouveau) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(existant);
    if (it == fichiers_.end()) return Statut::erreur("No such file or directory (os error 2)");
    if (fichiers_.count(nouveau) > 0) return Statut::erreur("File exists (os error 17)");
    fichiers_[nouveau] = it->second;
    return Statut::ok();
  }
  // Deleting an absent file succeeds as well.
  Statut supprimer(const plateforme::Chemin& fichier) override {
    std::lock_guard<std::mutex> v(verrou_);
    fichiers_.erase(fichier);
    return Statut::ok();
  }
  Statut forcer_dossier(const plateforme::Chemin&) override { return Statut::ok(); }
  Statut copier_dossier(const plateforme::Chemin& source, const plateforme::Chemin& cible) override {
    std::lock_guard<std::mutex> v(verrou_);
    // Copies are gathered apart first: inserting during the loop could make it visit its own
    // copies when `cible` lies under `source`.
    std::map<plateforme::Chemin, std::string> copies;
    for (const auto& [fichier, contenu] : fichiers_) {
      const plateforme::Chemin relatif = fichier.lexically_relative(source);
      // From /m, the file /m/x/a.v gives x/a.v and is copied; /n/c gives ../n/c and is left out.
      if (!relatif.empty() && *relatif.begin() != "..") copies.emplace(cible / relatif, contenu);
    }
    fichiers_.insert(copies.begin(), copies.end());  // sans rien écraser
    return Statut::ok();
  }
  void resserrer(const plateforme::Chemin&) override {}
  // Grants a new lock at each call and keeps no trace of it, so a second request for the same path
  // succeeds too.
  Resultat<std::unique_ptr<plateforme::Verrou>> verrouiller(const plateforme::Chemin&) override {
    return std::unique_ptr<plateforme::Verrou>(new plateforme::Verrou);
  }
  // Toujours les mêmes octets : une entrée rejouée donne le même chemin.
  void aleatoire(std::span<unsigned char> octets) override {
    // The cast wraps after 255, so octets[256] is 0 again. Each call restarts at 0: two draws of
    // the same length are equal.
    for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<unsigned char>(i);
  }

 private:
  std::mutex verrou_;
  std::map<plateforme::Chemin, std::string> fichiers_;
};

}  // namespace ordalis::fuzz
