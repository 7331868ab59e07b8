// exemples.js — les entrées préchargées de la recherche commune : les outils et leurs accès directs.
// Publie : window.ORDALIS_EXEMPLES, liste de { outil, titre, detail, lien, mots }.
// Chargé à la demande par fouille.js ; ne touche pas au DOM.
window.ORDALIS_EXEMPLES = [
  { outil: 'Ordalis', titre: 'Accueil d’Ordalis', detail: 'Aujourd’hui et tous les outils', lien: 'Hub.html', mots: 'accueil hub debut' },
  { outil: 'Ordalis', titre: 'Confidentialité', detail: 'Où restent vos données, l’assistant d’IA', lien: 'confidentialite.html', mots: 'vie privee donnees ia' },
  { outil: 'Zeredo devo', titre: 'Réviser mes cartes', detail: 'Pas encore disponible · les cartes du jour', lien: 'flashcards.html?reviser=1', mots: 'revision fiches flashcards memoire' },
  { outil: 'Zeredo devo', titre: 'Mes cartes', detail: 'Pas encore disponible · toutes les cartes de révision', lien: 'flashcards.html#cartes', mots: 'flashcards liste' },
  { outil: 'Dovoru d’uraru', titre: 'Fiches d’arrêt', detail: 'Pas encore disponible · vos fiches et la jurisprudence', lien: 'fiches-arret.html', mots: 'arret jurisprudence decision' },
  { outil: 'Codes & articles', titre: 'Mes articles', detail: 'Votre base d’articles', lien: 'codes.html', mots: 'articles code' },
  { outil: 'Codes & articles', titre: 'Tous les codes', detail: 'La bibliothèque des codes officiels', lien: 'codes.html#codes', mots: 'code civil commerce travail bibliotheque legifrance' },
  { outil: 'Zezevovovo', titre: 'Zezevovovo', detail: 'Sociétés, contrats, litiges et consultations', lien: 'diligences.html', mots: 'cabinet juriste dossiers registre' },
  { outil: 'Zezevovovo', titre: 'Découvrir Zezevovovo', detail: 'La visite guidée', lien: 'decouvrir-diligences.html', mots: 'visite guide tour' },
  { outil: 'Duzaroduzov', titre: 'Duzaroduzov', detail: 'Pas encore disponible · le raisonnement en arbre d’idées', lien: 'considerant.html', mots: 'plan raisonnement arbre commentaire' },
  { outil: 'Dodevozez', titre: 'Calculer un délai de procédure', detail: 'Choisir une procédure et une date', lien: 'quantieme.html', mots: 'delai procedure echeance calcul' },
  { outil: 'Dodevozez', titre: 'Mes affaires', detail: 'Toutes les affaires mémorisées', lien: 'quantieme.html?agenda=1', mots: 'agenda affaires suivi' },
];
