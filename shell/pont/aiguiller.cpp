#include "pont/aiguiller.h"

#include <exception>
#include <memory>

namespace ordalis::pont {

Reponse executer_corps(const Commande& corps, const Appel& appel) {
  try {
    return corps(appel);
  } catch (const std::exception& e) {
    return Statut::erreur(std::string("commande « ") + appel.commande + " » : " + e.what());
  } catch (...) {
    return Statut::erreur("commande « " + appel.commande + " » : échec inattendu");
  }
}

bool aiguiller_commande(const TableCommandes& table, Executeur& executeur, Appel appel, Repondre repondre) {
  std::optional<Sorte> sorte = sorte_de(appel.commande);
  std::optional<Commande> corps = table.corps(appel.commande);
  if (!sorte || !corps) return false;
  if (*sorte == Sorte::rapide) {
    repondre(executer_corps(*corps, appel));
    return true;
  }
  // L'appel et la réponse partent ensemble sur le fil de travail ; si le pool refuse le travail,
  // on répond ici, puisque personne d'autre ne le fera.
  auto partage = std::make_shared<Repondre>(std::move(repondre));
  auto travail = [corps = std::move(*corps), appel = std::move(appel), partage]() {
    (*partage)(executer_corps(corps, appel));
  };
  if (!executeur.lancer(std::move(travail))) {
    (*partage)(Statut::erreur("la tâche n'a pas pu être lancée"));
  }
  return true;
}

}  // namespace ordalis::pont
