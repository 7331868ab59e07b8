// pages/quantieme/partage.js — « Copier un lien à envoyer » et l'ouverture d'un lien reçu.
// Publie (propriétés de window) : versLien, partagerDossier, depuisLien, montrerLienManuel.
// Attend : outils.js, etat.js, lien.js, dossier.js (marquerEnregistre, appliquerEtat, confirmerAbandon).
(function (global) {
  'use strict';

  function versLien() {
    const etat = etatDossier();
    return etat ? lienDeEtat(etat, baseLien(global.location, !!global.ordalisNatif)) : null;
  }

  const surAppareilApple = () => /iPhone|iPad|iPod/.test(global.navigator.userAgent || '') ||
    (global.navigator.platform === 'MacIntel' && global.navigator.maxTouchPoints > 1);

  // Le presse-papiers a refusé : le lien reste à portée de main, à sélectionner et copier soi-même.
  function montrerLienManuel(lien) {
    const zone = $('partage-manuel');
    zone.innerHTML = html`<p><b>La copie automatique a échoué.</b> Sélectionnez le lien ci-dessous et copiez-le (Ctrl C) : il contient tout le dossier.</p><textarea id="lien-manuel" readonly rows="3" aria-label="Lien du dossier">${
      lien}</textarea><button type="button" id="bt-lien-fermer">Fermer</button>`;
    zone.hidden = false;
    const champ = $('lien-manuel');
    champ.focus();
    champ.select();
    $('bt-lien-fermer').addEventListener('click', () => { zone.hidden = true; zone.innerHTML = ''; });
  }

  function partagerDossier() {
    const etat = etatDossier();
    if (!etat) { bulle("Choisissez d'abord une procédure."); return Promise.resolve(false); }
    const lien = lienDeEtat(etat, baseLien(global.location, !!global.ordalisNatif));
    const refus = refusLongueur(lien);
    if (refus) { bulle(refus); return Promise.resolve(false); }
    const ecrit = JSON.stringify(etat);
    try {
      global.history.replaceState(null, '', global.location.pathname + lien.slice(lien.indexOf('#')));
    } catch (e) { /* adresse inchangée : le lien reste copiable */ }
    const nav = global.navigator;
    if (surAppareilApple() && typeof nav.share === 'function') {
      nav.share({ title: 'Dodevozez — ' + app.procedure.nom, url: lien }).catch(() => {});
      return Promise.resolve(false);
    }
    // « Copié » et la marque d'enregistrement seulement quand la copie a réussi.
    const copie = nav.clipboard && typeof nav.clipboard.writeText === 'function'
      ? nav.clipboard.writeText(lien) : Promise.reject(new Error('presse-papiers absent'));
    return copie.then(() => {
      marquerEnregistre(ecrit);
      bulle('Lien copié — il contient tout le dossier.');
      return true;
    }, () => {
      montrerLienManuel(lien);
      return false;
    });
  }

  // Ouvre l'état porté par le fragment de l'adresse ; un fragment illisible ne dit rien.
  function depuisLien() {
    const hash = global.location.hash || '';
    if (!/^#[zd]=/.test(hash)) return false;
    const etat = etatDuHash(hash);
    if (!etat) return false;
    if (!confirmerAbandon('Ouvrir ce lien les abandonnera.')) return false;
    return appliquerEtat(etat);
  }

  Object.assign(global, { versLien, partagerDossier, depuisLien, montrerLienManuel });
})(typeof window !== 'undefined' ? window : globalThis);
