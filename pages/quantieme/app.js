// pages/quantieme/app.js — l'état de la page Dodevozez : le dossier ouvert et les réglages de vue
// (app), l'historique d'annulation, le calendrier de choix de la date, les points affichés.
// Publie (dans window.Quantieme) : app, historique, cal, lesPoints, HISTORIQUE_MAX, nouvelEtatPage.
// Attend : quantieme-referentiel.js (DEFAUTS), lu au chargement quand il est là.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const HISTORIQUE_MAX = 20;

  function nouvelEtatPage() {
    const defauts = typeof DEFAUTS !== 'undefined' ? DEFAUTS : {};
    return {
      procedure: null, depart: null, echeances: [], dossier: '', portefeuille: [], indexCourant: -1,
      distance: 0, alsace: false, carnet: '', repere: '', piecesCochees: new Set(), reponses: {},
      vue: {
        palette: defauts.palette || 'vives', largeur: defauts.largeur || 'proportionnelle', onglet: 'etapes',
        etapeOuverte: null, ouverte: null, heroPlus: false, faitesOuvert: false, ecran: 'accueil',
        horizon: 30, ample: false, filtre: '', tri: 'date', impSeuls: false,
      },
    };
  }

  Q.HISTORIQUE_MAX = HISTORIQUE_MAX;
  Q.nouvelEtatPage = nouvelEtatPage;
  Q.app = nouvelEtatPage();
  Q.historique = { pile: [], position: -1, gele: false };
  Q.cal = { mois: null, selection: null };
  Q.lesPoints = [];
})(typeof window !== 'undefined' ? window : globalThis);
