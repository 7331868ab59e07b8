// pages/quantieme/partage.js — « Copier un lien à envoyer » et l'ouverture d'un lien reçu.
// Publie (dans window.Quantieme) : versLien, partagerDossier, depuisLien, montrerLienManuel.
// Attend : outils.js, etat.js, lien.js, dossier.js (marquerEnregistre, appliquerEtat, confirmerAbandon).
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  function versLien() {
    const etat = Q.etatDossier();
    return etat ? Q.lienDeEtat(etat, Q.baseLien(global.location, !!global.ordalisNatif)) : null;
  }

  const surAppareilApple = () => /iPhone|iPad|iPod/.test(global.navigator.userAgent || '') ||
    (global.navigator.platform === 'MacIntel' && global.navigator.maxTouchPoints > 1);

  // Le presse-papiers a refusé : le lien reste à portée de main, à sélectionner et copier soi-même.
  function montrerLienManuel(lien) {
    const zone = Q.$('partage-manuel');
    zone.innerHTML = html`<p><b>La copie automatique a échoué.</b> Sélectionnez le lien ci-dessous et copiez-le (Ctrl C) : il contient tout le dossier.</p><textarea id="lien-manuel" readonly rows="3" aria-label="Lien du dossier">${
      lien}</textarea><button type="button" id="bt-lien-fermer">Fermer</button>`;
    zone.hidden = false;
    const champ = Q.$('lien-manuel');
    champ.focus();
    champ.select();
    Q.$('bt-lien-fermer').addEventListener('click', () => { zone.hidden = true; zone.innerHTML = ''; });
  }

  function partagerDossier() {
    const etat = Q.etatDossier();
    if (!etat) { Q.bulle("Choisissez d'abord une procédure."); return Promise.resolve(false); }
    const lien = Q.lienDeEtat(etat, Q.baseLien(global.location, !!global.ordalisNatif));
    const refus = Q.refusLongueur(lien);
    if (refus) { Q.bulle(refus); return Promise.resolve(false); }
    const ecrit = JSON.stringify(etat);
    try {
      global.history.replaceState(null, '', global.location.pathname + lien.slice(lien.indexOf('#')));
    } catch (e) { /* adresse inchangée : le lien reste copiable */ }
    const nav = global.navigator;
    if (surAppareilApple() && typeof nav.share === 'function') {
      nav.share({ title: 'Dodevozez — ' + Q.app.procedure.nom, url: lien }).catch(() => {});
      return Promise.resolve(false);
    }
    // « Copié » et la marque d'enregistrement seulement quand la copie a réussi.
    const copie = nav.clipboard && typeof nav.clipboard.writeText === 'function'
      ? nav.clipboard.writeText(lien) : Promise.reject(new Error('presse-papiers absent'));
    return copie.then(() => {
      Q.marquerEnregistre(ecrit);
      Q.bulle('Lien copié — il contient tout le dossier.');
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
    const etat = Q.etatDuHash(hash);
    if (!etat) return false;
    if (!Q.confirmerAbandon('Ouvrir ce lien les abandonnera.')) return false;
    return Q.appliquerEtat(etat);
  }

  Object.assign(Q, { versLien, partagerDossier, depuisLien, montrerLienManuel });
})(typeof window !== 'undefined' ? window : globalThis);
