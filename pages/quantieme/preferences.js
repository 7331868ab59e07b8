// pages/quantieme/preferences.js — ce que Dodevozez garde d'une visite à l'autre en dehors des
// dossiers : les préférences d'affichage (quantieme_prefs) et les attestations de vérification d'une
// procédure (quantieme_verifications), avec la puce qui les montre sous le titre du résultat.
// Publie (dans window.Quantieme) : PREFS_DEFAUT, prefsValides, chargerPrefs, appliquerThemeCommun,
// enregistrerPrefs, appliquerPrefs, chargerVerifications, enregistrerVerifications, verificationDe,
// etatVerification, attester, retirerAttestation, majBandeauVerification, demanderAttestation.
// Attend : outils.js (lireStockage, ecrireStockage, $, echapper, bulle), app.js, calendrier.js (texteDate,
// jourDeCle, cle), REFERENTIEL_ARRETE de la table ; à l'appel : PALETTES, appliquerPalette, appliquerEchelle
// (cadre.js), majBoutonNuit, et le crochet facultatif imprimerFiche.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const CLE_PREFS = 'quantieme_prefs';
  const CLE_VERIFS = 'quantieme_verifications';
  const LARGEURS = ['proportionnelle', 'egale', 'stricte'];
  const DENSITES = [64, 88, 116];

  const PREFS_DEFAUT = () => ({
    palette: 'vives', largeur: 'proportionnelle', sombre: false, densite: 88, echelle: 100,
    afficher: { ref: true, note: true, jour: true, piece: true }, memoAgenda: false,
  });

  const estObjet = (o) => !!o && typeof o === 'object' && !Array.isArray(o);

  // Les préférences d'un texte stocké : chaque champ n'est repris que s'il est valide.
  function prefsValides(texte, palettes) {
    const p = PREFS_DEFAUT();
    let o = null;
    try { o = JSON.parse(texte); } catch (e) { return p; }
    if (!estObjet(o)) return p;
    if (typeof o.palette === 'string' && palettes && Object.prototype.hasOwnProperty.call(palettes, o.palette)) p.palette = o.palette;
    if (LARGEURS.includes(o.largeur)) p.largeur = o.largeur;
    if (typeof o.sombre === 'boolean') p.sombre = o.sombre;
    if (typeof o.memoAgenda === 'boolean') p.memoAgenda = o.memoAgenda;
    if (DENSITES.includes(o.densite)) p.densite = o.densite;
    if (typeof o.echelle === 'number' && o.echelle >= 85 && o.echelle <= 125) p.echelle = o.echelle;
    if (estObjet(o.afficher)) {
      for (const k of Object.keys(p.afficher)) if (typeof o.afficher[k] === 'boolean') p.afficher[k] = o.afficher[k];
    }
    return p;
  }

  function chargerPrefs() {
    const texte = Q.lireStockage(CLE_PREFS);
    Q.app.prefs = prefsValides(texte, Q.PALETTES);
    Q.app.memoAgenda = Q.app.prefs.memoAgenda;
    Q.app.vue.palette = Q.app.prefs.palette;
    Q.app.vue.largeur = Q.app.prefs.largeur;
    appliquerThemeCommun(texte === null);
    return Q.app.prefs;
  }

  // La nuit de la suite l'emporte ; sans elle ni préférences (première visite), le système décide.
  function appliquerThemeCommun(premiereVisite) {
    const v = Q.lireStockage('droit_sombre');
    if (v !== null && v !== '') Q.app.prefs.sombre = v === '1';
    else if (premiereVisite) Q.app.prefs.sombre = !!(global.matchMedia && global.matchMedia('(prefers-color-scheme: dark)').matches);
  }

  function enregistrerPrefs() {
    const p = Q.app.prefs || PREFS_DEFAUT();
    if (typeof document !== 'undefined' && document.body) p.sombre = document.body.classList.contains('sombre');
    p.memoAgenda = !!Q.app.memoAgenda;
    p.palette = Q.app.vue.palette || p.palette;
    Q.app.prefs = p;
    Q.ecrireStockage(CLE_PREFS, JSON.stringify({
      palette: p.palette, largeur: p.largeur, sombre: p.sombre, densite: p.densite, echelle: p.echelle,
      afficher: p.afficher, memoAgenda: p.memoAgenda,
    }));
    Q.ecrireStockage('droit_sombre', p.sombre ? '1' : '0');
  }

  function appliquerPrefs() {
    const p = Q.app.prefs || PREFS_DEFAUT();
    document.body.classList.toggle('sombre', p.sombre);
    document.documentElement.style.setProperty('--bande', p.densite + 'px');
    Q.crochet('appliquerEchelle', p.echelle);
    Q.crochet('appliquerPalette', p.palette);
    Q.crochet('majBoutonNuit');
  }

  // --- Attestations ---------------------------------------------------------------------------------

  let verifications = null;

  function chargerVerifications() {
    try {
      const o = JSON.parse(Q.lireStockage(CLE_VERIFS) || '{}');
      verifications = estObjet(o) ? o : {};
    } catch (e) {
      verifications = {};
    }
    return verifications;
  }

  function enregistrerVerifications() {
    Q.ecrireStockage(CLE_VERIFS, JSON.stringify(verifications || {}));
  }

  function verificationDe(id) {
    if (!verifications) chargerVerifications();
    const v = Object.prototype.hasOwnProperty.call(verifications, id) ? verifications[id] : null;
    return estObjet(v) && typeof v.le === 'string' ? v : null;
  }

  // « aucune », « perimee » ou « valide ».
  function etatVerification(v) {
    if (!v) return 'aucune';
    return v.arrete !== REFERENTIEL_ARRETE ? 'perimee' : 'valide';
  }

  function attester(id, par, maintenant = new Date()) {
    if (!verifications) chargerVerifications();
    verifications[id] = { le: Q.cle(maintenant), par: String(par || '').trim(), arrete: REFERENTIEL_ARRETE };
    enregistrerVerifications();
  }

  function retirerAttestation(id) {
    if (!verifications) chargerVerifications();
    delete verifications[id];
    enregistrerVerifications();
  }

  const dateAttestation = (le) => {
    const d = Q.jourDeCle(le, 12, 0);
    return d ? Q.texteDate(d) : le;
  };

  let puceOuverte = false;

  function majBandeauVerification() {
    const zone = Q.$('puce-verif');
    if (!zone) return;
    if (!Q.app.procedure) { zone.innerHTML = ''; return; }
    const v = verificationDe(Q.app.procedure.id);
    const etat = etatVerification(v);
    const fiche = typeof Q.imprimerFiche === 'function' ? html`<button type="button" data-verif="fiche">Imprimer la fiche</button>` : '';
    let marque, titre, texte, boutons;
    if (etat === 'aucune') {
      marque = '!';
      titre = 'À vérifier par vous sur Légifrance : chaque délai cite son article';
      texte = 'Chaque délai de cette procédure cite son article. Pour l\'attester sur votre dossier : imprimez la fiche de ' +
        'vérification, contrôlez chaque texte sur Légifrance, puis indiquez-le ici (date et nom). Ordalis garde cette ' +
        'attestation sur cet appareil, pour cette procédure.';
      boutons = html`${fiche}<button type="button" data-verif="attester">Je l'ai vérifiée</button>`;
    } else if (etat === 'perimee') {
      marque = '⚠';
      titre = 'Vérification à reprendre';
      texte = 'Le référentiel a été modifié depuis cette vérification (droit arrêté au ' + dateAttestation(REFERENTIEL_ARRETE) +
        ') : reprenez le contrôle.';
      boutons = html`${fiche}<button type="button" data-verif="attester">Revérifier</button><button type="button" data-verif="retirer">Retirer l'attestation</button>`;
    } else {
      marque = '✓';
      titre = 'Vérifiée le ' + dateAttestation(v.le) + (v.par ? ' par ' + v.par : '');
      texte = 'Vous avez attesté avoir contrôlé ces délais au regard des textes en vigueur.';
      boutons = html`${fiche}<button type="button" data-verif="retirer">Retirer l'attestation</button>`;
    }
    zone.className = 'puce-verif verif-' + etat;
    zone.innerHTML = html`<button type="button" class="puce-tete" data-verif="plier" aria-expanded="${puceOuverte}"><span class="puce-marque">${
      marque}</span> ${titre} ${puceOuverte ? html`▴` : html`▾`}</button>${puceOuverte ? html`<div class="puce-corps"><p>${texte}</p><div class="bandeau-actions">${boutons}</div></div>` : ''}`;
  }

  function demanderAttestation() {
    if (!Q.app.procedure) return false;
    const reponse = global.prompt('Vous attestez avoir contrôlé les délais de « ' + Q.app.procedure.nom +
      ' » au regard des textes en vigueur.\n\nNom ou initiales (facultatif) :', '');
    if (reponse === null) return false;
    attester(Q.app.procedure.id, reponse);
    puceOuverte = false;
    majBandeauVerification();
    Q.bulle('Procédure marquée comme vérifiée.');
    return true;
  }

  function installerPreferences() {
    if (typeof document === 'undefined') return;
    const zone = Q.$('puce-verif');
    if (!zone) return;
    zone.addEventListener('click', (ev) => {
      const b = ev.target.closest('[data-verif]');
      if (!b || !Q.app.procedure) return;
      switch (b.dataset.verif) {
        case 'plier': puceOuverte = !puceOuverte; majBandeauVerification(); break;
        case 'fiche': Q.crochet('imprimerFiche'); break;
        case 'attester': demanderAttestation(); break;
        case 'retirer':
          retirerAttestation(Q.app.procedure.id);
          majBandeauVerification();
          Q.bulle('Attestation retirée.');
          break;
        default: break;
      }
    });
  }

  installerPreferences();

  Object.assign(Q, {
    PREFS_DEFAUT, prefsValides, chargerPrefs, appliquerThemeCommun, enregistrerPrefs, appliquerPrefs,
    chargerVerifications, enregistrerVerifications, verificationDe, etatVerification, attester, retirerAttestation,
    majBandeauVerification, demanderAttestation,
  });
})(typeof window !== 'undefined' ? window : globalThis);
