// Réussite, ou le texte d'erreur (français, ou celui du système) que la page affichera.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ordalis {

class [[nodiscard]] Statut {
 public:
  static Statut ok() { return Statut(); }
  static Statut erreur(std::string texte) { return Statut(std::move(texte)); }
  // Un fichier qui ne s'est pas ouvert (absent, accès refusé…) : un appelant peut alors chercher
  // ailleurs, quand une lecture commencée puis ratée doit, elle, remonter.
  static Statut non_ouvert(std::string texte) {
    Statut s(std::move(texte));
    s.non_ouvert_ = true;
    return s;
  }
  bool est_ok() const { return !texte_.has_value(); }
  bool est_non_ouvert() const { return non_ouvert_; }
  const std::string& texte() const { return *texte_; }  // seulement si !est_ok()

 private:
  Statut() = default;
  explicit Statut(std::string texte) : texte_(std::move(texte)) {}
  std::optional<std::string> texte_;  // absent = réussite
  bool non_ouvert_ = false;
};

// « <message du système> (os error N) » : le seul passage d'errno au texte.
Statut erreur_systeme(int numero);

// Une valeur, ou le Statut qui dit pourquoi elle manque.
template <typename T>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : contenu_(std::move(valeur)) {}              // NOLINT: conversion voulue
  Resultat(Statut erreur) : contenu_(std::move(erreur)) {}         // NOLINT: jamais un Statut ok
  bool est_ok() const { return std::holds_alternative<T>(contenu_); }
  const T& valeur() const& { return std::get<T>(contenu_); }
  T& valeur() & { return std::get<T>(contenu_); }
  T&& valeur() && { return std::get<T>(std::move(contenu_)); }
  Statut statut() const { return est_ok() ? Statut::ok() : std::get<Statut>(contenu_); }
  const std::string& texte() const { return std::get<Statut>(contenu_).texte(); }

 private:
  std::variant<T, Statut> contenu_;
};

}  // namespace ordalis
