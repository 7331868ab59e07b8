// pages/quantieme/outils.js — les petits outils de la page Dodevozez : élément par id, échappement,
// repli des accents, message passager, accès gardés au stockage, appel d'un crochet facultatif.
// Publie (dans window.Quantieme) : $, echapper, attribut, sansAccent, bulle, lireStockage,
// ecrireStockage, crochet. Attend : donnees.js (localStorage), rien d'autre.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  function $(id) {
    return global.document ? global.document.getElementById(id) : null;
  }

  // & < > en entités ; une valeur absente donne le texte vide.
  function echapper(t) {
    if (t === undefined || t === null) return '';
    return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  // Pour une valeur d'attribut, toujours entre guillemets doubles.
  function attribut(t) {
    return echapper(t).replace(/"/g, '&quot;');
  }

  function sansAccent(t) {
    return sansAccents(t).toLowerCase();
  }

  let minuterieBulle = null;
  // Le message passager de la zone polie « bulle », 4,2 s ; un nouveau message relance le délai.
  function bulle(message) {
    const zone = $('bulle');
    if (!zone) return;
    zone.textContent = message;
    zone.classList.add('visible');
    clearTimeout(minuterieBulle);
    minuterieBulle = setTimeout(() => zone.classList.remove('visible'), 4200);
  }

  // Le texte stocké, ou null quand le stockage est indisponible.
  function lireStockage(clef) {
    try { return global.localStorage.getItem(clef); } catch (e) {
      console.warn('[Ordalis] lecture impossible :', clef, e && e.message);
      return null;
    }
  }

  // Écrit ; un refus (quota, navigation privée, magasin de l'application) est ignoré.
  function ecrireStockage(clef, valeur) {
    try { global.localStorage.setItem(clef, valeur); return true; } catch (e) {
      console.warn('[Ordalis] écriture refusée :', clef, e && e.message);
      return false;
    }
  }

  // Appelle la fonction globale `nom` quand une autre partie de la page l'a publiée (agenda,
  // panneau, impressions…) ; rend son résultat, ou undefined quand elle manque.
  function crochet(nom, ...args) {
    const f = Q[nom];
    return typeof f === 'function' ? f(...args) : undefined;
  }

  Object.assign(Q, { $, echapper, attribut, sansAccent, bulle, lireStockage, ecrireStockage, crochet });
})(typeof window !== 'undefined' ? window : globalThis);
