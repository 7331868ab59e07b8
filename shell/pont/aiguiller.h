// Le répartiteur du pont : reconnaît la commande, l'exécute sur place ou la confie à un fil de
// travail, et répond une seule fois.
#pragma once

#include <functional>

#include "pont/appel.h"
#include "pont/table.h"

namespace ordalis::pont {

// Où s'exécutent les tâches. L'implémentation réelle est un pool de fils (adaptateurs/) ;
// les tests en donnent une synchrone.
class Executeur {
 public:
  virtual ~Executeur() = default;
  // Lance `travail` sur un fil de travail ; faux quand il n'a pas pu être lancé (il ne le sera pas).
  virtual bool lancer(std::function<void()> travail) = 0;
};

// Reçoit la réponse d'un appel, exactement une fois : sur le fil appelant pour une commande
// rapide, sur le fil de travail pour une tâche (au destinataire de revenir au fil principal).
using Repondre = std::function<void(Reponse)>;

// Cherche `appel.commande` dans la table (octet par octet, casse comprise). Hors table : rend faux
// sans rien exécuter ni appeler `repondre` (l'appelant répond erreur_commande_inconnue). Sinon rend
// vrai : une commande rapide a déjà répondu ; une tâche a été confiée à `executeur` et répondra
// depuis son fil (ou a déjà répondu par une erreur si l'exécuteur l'a refusée).
bool aiguiller_commande(const TableCommandes& table, Executeur& executeur, Appel appel, Repondre repondre);

// Exécute un corps en changeant toute exception en texte d'erreur : une réponse, toujours.
Reponse executer_corps(const Commande& corps, const Appel& appel);

}  // namespace ordalis::pont
