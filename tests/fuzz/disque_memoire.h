// Un disque tout en mémoire pour le magasin : rien ne touche au système de fichiers.
#pragma once

#include <map>
#include <mutex>

#include "stockage/disque.h"

namespace ordalis::fuzz {

class DisqueMemoire final : public stockage::Disque {
 public:
  Resultat<std::vector<std::string>> lister(const stockage::Chemin& dossier) override {
    std::lock_guard<std::mutex> v(verrou_);
    std::vector<std::string> noms;
    for (const auto& [chemin, contenu] : fichiers_) {
      if (chemin.parent_path() == dossier) noms.push_back(chemin.filename().string());
    }
    return noms;
  }
  Resultat<std::string> lire(const stockage::Chemin& fichier) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(fichier);
    if (it == fichiers_.end()) return Statut::erreur("No such file or directory (os error 2)");
    return it->second;
  }
  bool existe(const stockage::Chemin& chemin) override {
    std::lock_guard<std::mutex> v(verrou_);
    return fichiers_.count(chemin) > 0;
  }
  Statut creer_dossier(const stockage::Chemin&) override { return Statut::ok(); }
  Statut ecrire(const stockage::Chemin& fichier, std::string_view octets) override {
    std::lock_guard<std::mutex> v(verrou_);
    fichiers_[fichier] = std::string(octets);
    return Statut::ok();
  }
  Statut forcer(const std::vector<stockage::Chemin>&) override { return Statut::ok(); }
  Statut renommer(const stockage::Chemin& de, const stockage::Chemin& vers) override {
    std::lock_guard<std::mutex> v(verrou_);
    auto it = fichiers_.find(de);
    if (it == fichiers_.end()) return Statut::erreur("No such file or directory (os error 2)");
    fichiers_[vers] = std::move(it->second);
    fichiers_.erase(de);
    return Statut::ok();
  }
  Statut supprimer(const stockage::Chemin& fichier) override {
    std::lock_guard<std::mutex> v(verrou_);
    fichiers_.erase(fichier);
    return Statut::ok();
  }
  Statut forcer_dossier(const stockage::Chemin&) override { return Statut::ok(); }

 private:
  std::mutex verrou_;
  std::map<stockage::Chemin, std::string> fichiers_;
};

}  // namespace ordalis::fuzz
