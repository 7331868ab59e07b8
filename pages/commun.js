// commun.js — la bibliothèque commune des outils d'étude et de Duzaroduzov.
// Publie : la constante globale Commun (déclaration de premier niveau, pas une propriété de window ;
// les pages la testent par typeof Commun). Attend : donnees.js (localStorage), style.css.
// Nothing touches the DOM at load time except the fold buttons, added once the page is parsed.
const Commun = (function (global) {
  'use strict';
  const DUREE_ANNONCE = 4200;
  let annonce = null;
  let minuterieAnnonce = null;
  let minuterieFin = null;

  // Échappe & < > " ' : le seul passage d'un texte de données vers du balisage.
  function esc(texte) {
    return String(texte == null ? '' : texte).replace(/[&<>"']/g, c =>
      ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
  }

  // Forme de recherche : décomposée, sans accents, en minuscules, l'apostrophe typographique lue "'".
  function normaliser(texte) {
    return sansAccents(texte).toLowerCase().replace(/[\u2019\u02bc]/g, "'");
  }

  function lire(cle, defaut) {
    try {
      const brut = global.localStorage.getItem(cle);
      return brut === null ? defaut : JSON.parse(brut);
    } catch (e) {
      console.warn('[Ordalis] lecture impossible :', cle, e.message);
      return defaut;
    }
  }

  function ecrire(cle, valeur) {
    try { global.localStorage.setItem(cle, JSON.stringify(valeur)); return true; }
    catch (e) { console.warn('[Ordalis] écriture refusée :', cle, e.message); return false; }
  }

  // Les données d'un outil : un échec se dit à l'utilisateur.
  function sauver(cle, valeur) {
    const ok = ecrire(cle, valeur);
    if (!ok) annoncer('Enregistrement impossible : le stockage est plein ou indisponible.');
    return ok;
  }

  // Un seul message à la fois, centré en bas ; il s'efface 4,2 s après le dernier appel.
  // Le texte est posé comme texte, jamais comme balisage : il reprend souvent une saisie.
  function annoncer(texte) {
    const doc = global.document;
    if (!doc || !doc.body) return;
    if (!annonce || !annonce.isConnected) {
      annonce = doc.createElement('div');
      annonce.className = 'commun-annonce';
      annonce.setAttribute('role', 'status');
      annonce.setAttribute('aria-live', 'polite');
      annonce.setAttribute('data-sans-sigles', '');
      doc.body.appendChild(annonce);
    }
    clearTimeout(minuterieAnnonce);
    clearTimeout(minuterieFin);
    annonce.textContent = String(texte == null ? '' : texte);
    annonce.hidden = false;
    annonce.classList.add('visible');
    minuterieAnnonce = setTimeout(() => {
      annonce.classList.remove('visible');
      minuterieFin = setTimeout(() => { annonce.hidden = true; }, 300);
    }, DUREE_ANNONCE);
  }

  // Sur téléphone, la zone de filtres d'une carte « barre » se replie derrière un bouton.
  function replier(carte) {
    if (carte.querySelector(':scope > .barre-replier')) return;
    const zone = carte.querySelector('.barre-filtres');
    if (!zone) return;
    const doc = global.document;
    const bouton = doc.createElement('button');
    bouton.type = 'button';
    bouton.className = 'barre-replier';
    bouton.textContent = 'Filtres et actions';
    bouton.setAttribute('aria-expanded', 'false');
    if (!zone.id) zone.id = 'barre-filtres-' + Math.random().toString(36).slice(2, 8);
    bouton.setAttribute('aria-controls', zone.id);
    bouton.addEventListener('click', () => {
      const ouvert = carte.classList.toggle('barre-ouverte');
      bouton.setAttribute('aria-expanded', ouvert ? 'true' : 'false');
    });
    carte.insertBefore(bouton, zone);
  }

  function replierTout() {
    global.document.querySelectorAll('.card.barre').forEach(replier);
  }

  if (global.document) {
    if (global.document.readyState === 'loading') global.document.addEventListener('DOMContentLoaded', replierTout);
    else replierTout();
  }

  return Object.freeze({ annoncer, esc, normaliser, lire, ecrire, sauver, replierTout });
})(typeof window !== 'undefined' ? window : globalThis);
