// aujourdhui.js — la vue « aujourd'hui » : les échéances de Dodevozez (estimations comprises, marquées),
// les audiences et les fins de contrat de Zezevovovo des jours à venir, dans l'élément
// [data-ordalis-jour] de la page quand il existe (l'accueil). Ailleurs il ne dessine rien.
// Publie : window.OrdalisJour { elements(aujourdhui), dessiner(hote) }.
// Attend : rappels.js (window.OrdalisRappels, qui lit les magasins). Chargé en defer.
(function (global) {
  'use strict';
  const AVANCE = 14;

  function lireStockage(cle) {
    try { return global.localStorage.getItem(cle); } catch (e) { return null; }
  }

  function elements(aujourdhui) {
    const R = global.OrdalisRappels;
    if (!R) return [];
    return R.collecter(lireStockage, aujourdhui || new Date(), { retard: 30, avance: AVANCE, indicatifs: true });
  }

  function urgence(ecart) {
    if (ecart < 0) return 'retard';
    if (ecart <= 7) return 'urgent';
    if (ecart <= 30) return 'bientot';
    return '';
  }

  const FORMAT = new Intl.DateTimeFormat('fr-FR', { weekday: 'short', day: 'numeric', month: 'short' });
  function texteDate(iso) {
    const [a, m, j] = iso.split('-').map(Number);
    return FORMAT.format(new Date(a, m - 1, j));
  }

  function dessiner(hote) {
    const doc = global.document;
    const liste = elements();
    const titre = doc.createElement('h2');
    titre.textContent = 'Aujourd’hui';
    if (!liste.length) {
      const vide = doc.createElement('p');
      vide.className = 'jour-vide';
      vide.textContent = 'Rien d’urgent dans les ' + AVANCE + ' prochains jours.';
      hote.replaceChildren(titre, vide);
      return;
    }
    const ul = doc.createElement('ul');
    ul.className = 'jour-liste';
    for (const e of liste) {
      const li = doc.createElement('li');
      const u = urgence(e.ecart);
      li.className = 'jour-' + e.genre + (u ? ' u-' + u : '');
      const date = doc.createElement('time');
      date.dateTime = e.date;
      date.textContent = texteDate(e.date);
      const a = doc.createElement('a');
      a.href = e.lien;
      a.textContent = e.titre + (e.estimation ? ' (estimation)' : '');
      const detail = doc.createElement('small');
      detail.textContent = e.detail;
      li.append(date, ' ', a, ' ', detail);
      ul.append(li);
    }
    hote.replaceChildren(titre, ul);
  }

  global.OrdalisJour = { elements, dessiner };
  const doc = global.document;
  if (!doc) return;
  // Après tous les scripts différés, rappels.js compris, quel que soit l'ordre de chargement.
  let fait = false;
  function demarrer() { if (fait) return; fait = true; doc.querySelectorAll('[data-ordalis-jour]').forEach(dessiner); }
  if (doc.readyState === 'complete') demarrer();
  else { doc.addEventListener('DOMContentLoaded', demarrer); global.addEventListener('load', demarrer); }
})(typeof window !== 'undefined' ? window : globalThis);
