// Réussite, ou le texte d'erreur (français, ou celui du système) que la page affichera.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace ordalis {

// Ce qu'un échec veut dire pour l'appelant. Posée là où errno est connu (erreur_systeme) : un
// appelant décide sur elle, jamais en relisant le texte, qui n'est fait que pour être montré.
enum class Raison {
  non_ouvert,     // le fichier ne s'est pas ouvert (absent, accès refusé…) : chercher ailleurs
  disque_plein,   // plus de place, quota atteint, fichier trop gros
  lecture_seule,  // système de fichiers en lecture seule, droits refusés
  autre,
};

class [[nodiscard]] Statut {
 public:
  static Statut ok() { return Statut(); }
  static Statut erreur(std::string texte, Raison raison = Raison::autre) { return Statut(std::move(texte), raison); }
  // Un fichier qui ne s'est pas ouvert : un appelant peut alors chercher ailleurs, quand une lecture
  // commencée puis ratée doit, elle, remonter.
  static Statut non_ouvert(std::string texte) { return Statut(std::move(texte), Raison::non_ouvert); }
  bool est_ok() const { return !texte_.has_value(); }
  bool est_non_ouvert() const { return !est_ok() && raison_ == Raison::non_ouvert; }
  Raison raison() const { return raison_; }             // seulement si !est_ok()
  const std::string& texte() const { return *texte_; }  // seulement si !est_ok()

 private:
  Statut() = default;
  Statut(std::string texte, Raison raison) : texte_(std::move(texte)), raison_(raison) {}
  std::optional<std::string> texte_;  // absent = réussite
  Raison raison_ = Raison::autre;
};

// La raison d'un numéro d'erreur du système.
Raison raison_systeme(int numero);
// « <message du système> (os error N) », avec sa raison : le seul passage d'errno au texte.
Statut erreur_systeme(int numero);

// Une valeur, ou le Statut qui dit pourquoi elle manque.
template <typename T>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : contenu_(std::move(valeur)) {}       // NOLINT: conversion voulue
  Resultat(Statut erreur) : contenu_(std::move(erreur)) {}  // NOLINT: jamais un Statut ok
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
