// taille.js — la taille du texte de la suite, appliquée avant le premier dessin.
// Publie : window.ORDALIS_TAILLE (le choix : 1, 1.15 ou 1.3), window.ordalisTaille(v).
// Attend : donnees.js avant lui (localStorage). Chargé sans defer dans l'en-tête.
// Une page peut publier window.ORDALIS_ECH_PAGE (son propre facteur) : il est multiplié au produit,
// de sorte qu'un redimensionnement ne l'efface pas.
(function (global) {
  'use strict';
  const CLE = 'ordalis_taille';

  // Les anciennes valeurs 1.12 et 1.25 se lisent comme les paliers qui les ont remplacées.
  function lireChoix(brut) {
    switch (String(brut)) {
      case '1.15': case '1.12': return 1.15;
      case '1.3': case '1.25': return 1.3;
      default: return 1;
    }
  }

  // Les grands écrans grossissent un peu le texte, quel que soit le choix.
  function facteurLargeur(largeur) {
    if (largeur >= 2200) return 1.12;
    if (largeur >= 1700) return 1.06;
    return 1;
  }

  function facteurPage() {
    const f = Number(global.ORDALIS_ECH_PAGE);
    return Number.isFinite(f) && f > 0 ? f : 1;
  }

  // Pur : le choix, la largeur de la fenêtre et le facteur de la page donnent l'échelle (3 décimales).
  function echelle(choix, largeur, page) {
    return Math.round(choix * facteurLargeur(largeur) * (page || 1) * 1000) / 1000;
  }

  function lireStockage() {
    try { return global.localStorage.getItem(CLE); } catch (e) { return null; }
  }

  function appliquer() {
    const racine = global.document && global.document.documentElement;
    if (!racine) return;
    const ech = echelle(global.ORDALIS_TAILLE, global.innerWidth || 0, facteurPage());
    racine.style.setProperty('--ech', String(ech));
    if (ech === 1) racine.style.removeProperty('font-size');
    else racine.style.fontSize = (Math.round(16 * ech * 1000) / 1000) + 'px';
  }

  function ordalisTaille(v) {
    const choix = lireChoix(v);
    global.ORDALIS_TAILLE = choix;
    try { global.localStorage.setItem(CLE, String(choix)); } catch (e) { /* préférence : ignorée */ }
    appliquer();
    return choix;
  }

  global.ORDALIS_TAILLE = lireChoix(lireStockage());
  global.ordalisTaille = ordalisTaille;
  appliquer();

  let minuterie = null;
  if (typeof global.addEventListener === 'function') {
    global.addEventListener('resize', () => {
      clearTimeout(minuterie);
      minuterie = setTimeout(appliquer, 120);
    });
  }
})(typeof window !== 'undefined' ? window : globalThis);
