// Les vrais fichiers, avec des doublures : un relais qui transmet chaque opération (une doublure
// n'écrit que celles qu'elle change), et un disque qui échoue sur demande.
#pragma once

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/fichiers.h"
#include "plateforme/linux/fichiers_posix.h"

namespace ordalis::faux {

using plateforme::Chemin;

// Transmet tout au disque réel.
class FichiersRelais : public plateforme::Fichiers {
 public:
  // Each operation goes straight to the real disk and not through a sibling method, so overriding
  // one leaves the behaviour of the others unchanged.
  Resultat<std::vector<std::string>> lister(const Chemin& d) override { return reel().lister(d); }
  Resultat<std::string> lire(const Chemin& f) override { return reel().lire(f); }
  Resultat<std::string> lire_debut(const Chemin& f, std::size_t n) override { return reel().lire_debut(f, n); }
  bool existe(const Chemin& c) override { return reel().existe(c); }
  bool est_dossier(const Chemin& c) override { return reel().est_dossier(c); }
  Resultat<std::uint64_t> taille(const Chemin& f) override { return reel().taille(f); }
  Statut creer_dossier(const Chemin& d) override { return reel().creer_dossier(d); }
  Statut ecrire(const Chemin& f, std::string_view o, plateforme::Droits d) override { return reel().ecrire(f, o, d); }
  Statut ajouter(const Chemin& f, std::string_view o) override { return reel().ajouter(f, o); }
  Statut forcer(const std::vector<Chemin>& fichiers) override { return reel().forcer(fichiers); }
  Statut renommer(const Chemin& de, const Chemin& vers) override { return reel().renommer(de, vers); }
  Statut lier(const Chemin& de, const Chemin& vers) override { return reel().lier(de, vers); }
  Statut supprimer(const Chemin& f) override { return reel().supprimer(f); }
  Statut forcer_dossier(const Chemin& d) override { return reel().forcer_dossier(d); }
  Statut copier_dossier(const Chemin& s, const Chemin& c) override { return reel().copier_dossier(s, c); }
  void resserrer(const Chemin& d) override { reel().resserrer(d); }
  Resultat<std::unique_ptr<plateforme::Verrou>> verrouiller(const Chemin& f) override { return reel().verrouiller(f); }
  void aleatoire(std::span<unsigned char> octets) override { reel().aleatoire(octets); }

 protected:
  // Lets a derived double reach the real disk once its own check has passed, without owning a disk
  // object.
  static plateforme::Fichiers& reel() { return plateforme::fichiers_posix(); }
};

// Le disque réel, qui échoue sur demande : opération et fragment de chemin, avec l'errno voulu.
class FichiersFaillibles final : public FichiersRelais {
 public:
  // Fait échouer `operation` (« lister », « lire », « ecrire », « ajouter », « forcer », « renommer »,
  // « supprimer », « creer_dossier »…) pour tout chemin contenant `fragment` (vide : tous). Pour
  // « renommer » et « lier », le chemin est le nouveau nom ; « ouvrir » fait échouer une lecture avant qu'elle
  // commence (Statut::non_ouvert).
  void faire_echouer(std::string operation, std::string fragment = "", int numero = EIO) {
    // Failures accumulate and stay active until reparer. The operation is matched as plain text,
    // so a misspelled name never fires. The methods existe, est_dossier, forcer_dossier,
    // resserrer, verrouiller and aleatoire are not overridden below, so registering a failure for
    // them has no effect.
    std::lock_guard<std::mutex> v(verrou_);
    pannes_.push_back({std::move(operation), std::move(fragment), numero});
  }
  void reparer() {
    // Forgets all registered failures at once; a single one cannot be withdrawn.
    std::lock_guard<std::mutex> v(verrou_);
    pannes_.clear();
  }

  Resultat<std::vector<std::string>> lister(const Chemin& d) override {
    // The check comes before the disk is touched, here and in the other overrides, so a simulated
    // failure leaves no partial effect behind.
    if (auto s = panne("lister", d)) return *s;
    return reel().lister(d);
  }
  Resultat<std::string> lire(const Chemin& f) override {
    // Opening is checked first, so it wins when both failures are registered. The error text is
    // kept, but the status becomes the one for a file that was never opened.
    if (auto s = panne("ouvrir", f)) return Statut::non_ouvert(s->texte());
    if (auto s = panne("lire", f)) return *s;
    return reel().lire(f);
  }
  Resultat<std::string> lire_debut(const Chemin& f, std::size_t n) override {
    // A partial read answers to the same two names as a full read; registering lire_debut would
    // match nothing.
    if (auto s = panne("ouvrir", f)) return Statut::non_ouvert(s->texte());
    if (auto s = panne("lire", f)) return *s;
    return reel().lire_debut(f, n);
  }
  Resultat<std::uint64_t> taille(const Chemin& f) override {
    if (auto s = panne("taille", f)) return *s;
    return reel().taille(f);
  }
  Statut creer_dossier(const Chemin& d) override {
    if (auto s = panne("creer_dossier", d)) return *s;
    return reel().creer_dossier(d);
  }
  Statut ecrire(const Chemin& f, std::string_view o, plateforme::Droits d) override {
    if (auto s = panne("ecrire", f)) return *s;
    return reel().ecrire(f, o, d);
  }
  Statut ajouter(const Chemin& f, std::string_view o) override {
    if (auto s = panne("ajouter", f)) return *s;
    return reel().ajouter(f, o);
  }
  Statut forcer(const std::vector<Chemin>& fichiers) override {
    // The whole list is checked before anything is forced: with files a and b and a failure on b,
    // a is not forced either.
    for (const Chemin& f : fichiers) {
      if (auto s = panne("forcer", f)) return *s;
    }
    return reel().forcer(fichiers);
  }
  Statut renommer(const Chemin& de, const Chemin& vers) override {
    // Renaming a.tmp to a is not caught by the fragment .tmp, because the old name is not
    // examined.
    if (auto s = panne("renommer", vers)) return *s;
    return reel().renommer(de, vers);
  }
  Statut lier(const Chemin& de, const Chemin& vers) override {
    if (auto s = panne("lier", vers)) return *s;
    return reel().lier(de, vers);
  }
  Statut copier_dossier(const Chemin& source, const Chemin& cible) override {
    // As with a rename, the destination is what the fragment is compared with, not the source.
    if (auto s = panne("copier_dossier", cible)) return *s;
    return reel().copier_dossier(source, cible);
  }
  Statut supprimer(const Chemin& f) override {
    if (auto s = panne("supprimer", f)) return *s;
    return reel().supprimer(f);
  }

 private:
  struct Panne {
    std::string operation, fragment;
    int numero;
  };
  std::optional<Statut> panne(std::string_view operation, const Chemin& chemin) {
    // The lock covers the scan alone and is released on return, so the real disk operation runs
    // outside it and other threads are not held up.
    std::lock_guard<std::mutex> v(verrou_);
    // The first registered match wins: a general EIO on ecrire added before a narrower ENOSPC
    // hides the latter.
    for (const Panne& p : pannes_) {
      // An empty fragment is found at position 0 of any path, which is how it matches them all.
      // Otherwise this is a substring test over the full path, so a.json also catches data.json,
      // and a folder name catches everything beneath it.
      if (p.operation == operation && chemin.string().find(p.fragment) != std::string::npos) {
        return erreur_systeme(p.numero);
      }
    }
    return std::nullopt;
  }
  std::mutex verrou_;
  // Read and changed under verrou_, since the code being tested may call from several threads.
  std::vector<Panne> pannes_;
};

}  // namespace ordalis::faux
