// pages/quantieme/cadre.js — le cadre de la page Dodevozez : écrans, barre du haut, menu
// « Enregistrer et imprimer », clavier, nuit, palettes et taille du texte, tutoriel, pont avec
// Zezevovovo, et le démarrage de la page dans son ordre.
// Publie (dans window.Quantieme) : PALETTES, montrerEcran, actionAccueil, appliquerPalette,
// appliquerEchelle, basculerNuit, majBoutonNuit, ouvrirTutoriel, fermerTutoriel, pontRivivIrorurave,
// envoyerAuLitige, demarrer.
// Attend : tous les autres fichiers de pages/quantieme/. Les parties chargées après (agenda, panneau,
// exports, impressions, préférences) se branchent par les fonctions nommées dans le menu (data-fn) et
// par les crochets : chargerPrefs, appliquerPrefs, enregistrerPrefs, majFond, fermerPanneau,
// panneauOuvert, restaurerAgenda, majBandeauRappels, notifierJour, majExportCalendrier, majMenuDossier.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const PALETTES = {
    vives: { nom: 'Vives', couleurs: ['80,52,220', '255,77,46', '0,168,112', '255,196,0', '176,47,232', '0,166,214'], claires: [3] },
    agrumes: { nom: 'Agrumes', couleurs: ['232,58,0', '255,138,0', '255,196,0', '214,0,74', '255,94,120', '166,32,0'], claires: [2] },
    ocean: { nom: 'Océan', couleurs: ['11,61,145', '0,119,182', '0,166,214', '0,194,168', '46,139,87', '91,91,214'], claires: [3] },
    bauhaus: { nom: 'Bauhaus', couleurs: ['255,59,0', '0,51,255', '255,212,0', '0,179,74', '122,0,255', '19,19,22'], claires: [2] },
  };
  const ECRANS = { accueil: 'accueil', agenda: 'agenda', aide: 'aide', frise: 'resultat' };
  const requete = () => new URLSearchParams(global.location.search);
  const enEssai = () => /test=1/.test(global.location.search);
  const aUnHash = () => !!global.location.hash && global.location.hash !== '#';

  // --- Écrans -----------------------------------------------------------------------------------

  function montrerEcran(nom) {
    const avant = Q.app.vue.ecran;
    if (nom !== 'accueil') fermerTutoriel(true);
    Q.app.vue.ecran = nom;
    for (const [cle, id] of Object.entries(ECRANS)) Q.$(id).hidden = cle !== nom;
    Q.$('pied-notice').hidden = nom === 'frise';
    Q.$('bt-aide').setAttribute('aria-pressed', String(nom === 'aide'));
    const agenda = Q.$('bt-agenda');
    agenda.setAttribute('aria-pressed', String(nom === 'agenda'));
    agenda.hidden = !Q.app.portefeuille.length;
    agenda.textContent = nom === 'frise' && Q.app.indexCourant >= 0 ? '← Mes affaires' : 'Mes affaires';
    if (nom === 'agenda') Q.dessinerAgenda();
    if (nom === 'aide' || avant === 'aide') global.scrollTo(0, 0);
  }

  function actionAccueil() {
    if (Q.aDesModifications() &&
      !global.confirm("Ce dossier comporte des modifications non enregistrées.\n\nRevenir à l'accueil les abandonnera. Continuer ?")) return;
    Q.$('jur').value = '';
    Q.remplirProcedures('');
    Q.majSelecteurs();
    Object.assign(Q.app, { procedure: null, depart: null, echeances: [], dossier: '', carnet: '', distance: 0, alsace: false,
      piecesCochees: new Set(), reponses: {}, indexCourant: -1, repere: '' });
    Q.app.vue.etapeOuverte = null;
    Q.app.vue.ouverte = null;
    Q.viderHistorique();
    Q.crochet('fermerPanneau');
    Q.mettreDate(Q.jourParDefaut(new Date()));
    Q.$('heure').value = Q.HEURE_DEFAUT;
    Q.$('heure').hidden = true;
    for (const id of ['bt-dossier', 'bt-nouveau']) Q.$(id).disabled = true;
    Q.crochet('majExportCalendrier', false);
    montrerEcran(Q.app.portefeuille.length ? 'agenda' : 'accueil');
    Q.majFormulaire();
    Q.majMarque();
  }

  // --- Apparence ------------------------------------------------------------------------------

  function appliquerPalette(cle) {
    const p = PALETTES[cle] || PALETTES.vives;
    document.documentElement.style.setProperty('--acc', p.couleurs[0]);
    p.couleurs.forEach((c, i) => document.documentElement.style.setProperty('--pal-' + (i + 1), c));
  }

  // Le pourcentage de la page (85 à 125) multiplie la taille choisie pour toute la suite.
  function appliquerEchelle(pct) {
    const n = Math.min(125, Math.max(85, Number(pct) || 100));
    global.ORDALIS_ECH_PAGE = n / 100;
    if (typeof global.ordalisTaille === 'function') global.ordalisTaille(global.ORDALIS_TAILLE);
    else document.documentElement.style.setProperty('--ech', (Math.round(n / 100 * (global.ORDALIS_TAILLE || 1) * 1000) / 1000).toFixed(3));
  }

  function nuitInitiale() {
    const v = Q.lireStockage('droit_sombre');
    if (v === '1' || v === '0') return v === '1';
    return !!(global.matchMedia && global.matchMedia('(prefers-color-scheme: dark)').matches);
  }

  function majBoutonNuit() {
    const nuit = document.body.classList.contains('sombre');
    const b = Q.$('bt-nuit');
    b.textContent = nuit ? '☀ Jour' : '☾ Nuit';
    b.title = nuit ? 'Revenir au thème clair' : 'Passer au thème sombre';
  }

  function basculerNuit() {
    const nuit = !document.body.classList.contains('sombre');
    document.body.classList.toggle('sombre', nuit);
    Q.ecrireStockage('droit_sombre', nuit ? '1' : '0');
    Q.crochet('enregistrerPrefs');
    Q.crochet('majFond');
    majBoutonNuit();
  }

  // --- Menu « Enregistrer et imprimer » --------------------------------------------------------------

  function majMenu() {
    for (const item of Q.$('menu-export').querySelectorAll('[data-fn]')) {
      item.hidden = item.dataset.fn !== 'ouvrir' && typeof Q[item.dataset.fn] !== 'function';
    }
    for (const groupe of Q.$('menu-export').querySelectorAll('.menu-groupe')) {
      groupe.hidden = ![...groupe.querySelectorAll('[data-fn]')].some((x) => !x.hidden);
    }
    Q.crochet('majMenuDossier');
  }

  function basculerMenu(ouvrir) {
    const menu = Q.$('menu-export');
    const o = ouvrir === undefined ? menu.hidden : ouvrir;
    if (o) majMenu();
    menu.hidden = !o;
    Q.$('bt-menu').setAttribute('aria-expanded', String(o));
  }

  function choisirMenu(item) {
    basculerMenu(false);
    if (item.dataset.fn === 'ouvrir') { Q.$('fichier').click(); return; }
    Q.crochet(item.dataset.fn);
  }

  // --- Tutoriel ---------------------------------------------------------------------------------------

  const TUTO = [
    ['Choisissez une procédure', 'Tapez un mot dans la recherche, qui interroge aussi les articles et les pièces — « licenciement », « divorce » ou un article comme « 908 » —, ou touchez votre situation. « Parcourir toutes les procédures » ouvre la liste par juridiction.'],
    ["Indiquez la date de l'acte", "Le calendrier signale les jours fériés d'une pastille : ce sont eux qui reportent les échéances au premier jour ouvrable, selon l'article 642 du code de procédure civile."],
    ['Suivez le dossier', "Ouvrez une étape pour voir pourquoi cette date et ce qu'il faut préparer ; cochez-la quand elle est faite. Une date ne correspond pas à votre dossier ? Saisissez la date réelle : la suite se recale. « Mon dossier » garde son nom et ses notes ; « Enregistrer et imprimer » le conserve."],
  ];
  let etapeTuto = 0;

  function dessinerTuto() {
    const [titre, texte] = TUTO[etapeTuto];
    Q.$('tuto-numero').textContent = 'Étape ' + (etapeTuto + 1) + ' sur ' + TUTO.length;
    Q.$('tuto-titre').textContent = titre;
    Q.$('tuto-texte').textContent = texte;
    Q.$('tuto-points').innerHTML = html`${TUTO.map((x, i) => html`<span class="${i === etapeTuto ? html`actif` : ''}"></span>`)}`;
    Q.$('tuto-suivant').textContent = etapeTuto === TUTO.length - 1 ? "J'ai compris" : 'Suivant';
  }

  // Une boîte <dialog> modale : le focus y reste, la page derrière est inerte.
  function tutoOuvert() { const t = Q.$('tutoriel'); return !!(t && t.open); }

  function ouvrirTutoriel() {
    const t = Q.$('tutoriel');
    if (!t || t.open) return;
    etapeTuto = 0;
    dessinerTuto();
    if (typeof t.showModal === 'function') t.showModal();
    else t.setAttribute('open', '');
    Q.$('tuto-suivant').focus();
  }

  // `garderFocus` : fermé par un geste ailleurs (saisie, liste, calendrier, autre écran).
  function fermerTutoriel(garderFocus) {
    const t = Q.$('tutoriel');
    if (!tutoOuvert()) return;
    if (typeof t.close === 'function') t.close();
    else t.removeAttribute('open');
    Q.ecrireStockage('quantieme_vu', '1');
    if (!garderFocus) Q.$('recherche').focus();
  }

  // Le premier passage : seulement si l'écran de départ est encore là quand le délai tombe.
  function tutorielDifere() {
    if (Q.app.vue.ecran !== 'accueil' || Q.app.procedure || Q.lireStockage('quantieme_vu') !== null) return;
    ouvrirTutoriel();
  }

  // --- Pont avec Zezevovovo -----------------------------------------------------------------------------

  let pont = null;

  function pontRivivIrorurave() {
    const q = requete();
    const lit = q.get('sjlit');
    if (!lit) return;
    const depart = q.get('depart') || '';
    pont = { pf: q.get('sjpf') || '', lit };
    if (/^\d{4}-\d{2}-\d{2}$/.test(depart) && Q.jourDeCle(depart)) {
      Q.mettreDate(Q.jourDeCle(depart));
      Q.majFormulaire();
    }
    const b = Q.$('bandeau-rappels');
    b.className = 'bandeau neutre';
    b.innerHTML = html`<p>Zezevovovo — litige <b>${lit}</b>${depart && Q.cal.selection ? html` · départ au <b>${Q.texteDate(Q.cal.selection)}</b>` : ''}. Choisissez la procédure, vérifiez la frise (dates épinglées, étapes masquées), puis envoyez les échéances au litige.</p><div class="bandeau-actions"><button type="button" class="primaire" id="bt-envoyer-litige">Envoyer au litige</button><button type="button" id="bt-retour-litige">Retour sans envoyer</button></div>`;
    b.hidden = false;
    Q.$('bt-envoyer-litige').addEventListener('click', envoyerAuLitige);
    Q.$('bt-retour-litige').addEventListener('click', () => { global.location.href = Q.lienRetour(pont.pf, pont.lit); });
  }

  function envoyerAuLitige() {
    if (!pont) return false;
    if (!Q.app.procedure || !Q.app.echeances.length) { Q.bulle("Choisissez d'abord une procédure."); return false; }
    const envoi = Q.envoiQuantieme(pont.pf, pont.lit, Q.app.procedure, Q.app.echeances, new Date());
    const texte = Q.boiteAvecEnvoi(Q.lireStockage(Q.CLE_BOITE), envoi);
    Q.ecrireStockage(Q.CLE_BOITE, texte);
    // Relu et comparé : une écriture refusée laisse l'ancienne boîte, qui n'est pas « absente ».
    if (Q.lireStockage(Q.CLE_BOITE) !== texte) { Q.bulle('Stockage indisponible : envoi impossible.'); return false; }
    Q.marquerEnregistre();
    global.location.href = Q.lienRetour(pont.pf, pont.lit);
    return true;
  }

  // --- Branchements -------------------------------------------------------------------------------------

  function installerCadre() {
    Q.$('bt-accueil').addEventListener('click', actionAccueil);
    Q.$('bt-agenda').addEventListener('click', () => {
      if (Q.app.vue.ecran === 'agenda' && Q.app.procedure) montrerEcran('frise');
      else montrerEcran('agenda');
    });
    Q.$('bt-aide').addEventListener('click', () => {
      if (Q.app.vue.ecran !== 'aide') { montrerEcran('aide'); return; }
      montrerEcran(Q.app.procedure && Q.app.depart ? 'frise' : Q.app.portefeuille.length ? 'agenda' : 'accueil');
    });
    Q.$('bt-nuit').addEventListener('click', basculerNuit);
    Q.$('bt-dossier').addEventListener('click', () => Q.crochet('ouvrirPanneau'));
    Q.$('bt-menu').addEventListener('click', (ev) => { ev.stopPropagation(); basculerMenu(); });
    Q.$('menu-export').addEventListener('click', (ev) => {
      const item = ev.target.closest('[data-fn]');
      if (item && !item.disabled) choisirMenu(item);
    });
    // Le focus parti ailleurs (Tab après le dernier choix) ferme le menu, qui ne reste pas ouvert
    // par-dessus ce qui a maintenant le focus.
    Q.$('bt-menu').parentElement.addEventListener('focusout', (ev) => {
      const vers = ev.relatedTarget;
      if (vers && !Q.$('menu-export').hidden && !ev.currentTarget.contains(vers)) basculerMenu(false);
    });
    Q.$('tuto-passer').addEventListener('click', () => fermerTutoriel(false));
    Q.$('tuto-suivant').addEventListener('click', () => {
      if (etapeTuto === TUTO.length - 1) { fermerTutoriel(false); return; }
      etapeTuto++;
      dessinerTuto();
    });
    // Un clic sur le voile (hors de la boîte) ferme ; Échap passe par « cancel ».
    Q.$('tutoriel').addEventListener('click', (ev) => {
      if (ev.target !== Q.$('tutoriel')) return;
      const r = Q.$('tutoriel').getBoundingClientRect();
      const dehors = ev.clientX < r.left || ev.clientX > r.right || ev.clientY < r.top || ev.clientY > r.bottom;
      if (dehors) fermerTutoriel(false);
    });
    Q.$('tutoriel').addEventListener('cancel', (ev) => { ev.preventDefault(); fermerTutoriel(false); });
    document.addEventListener('click', (ev) => {
      if (!Q.$('menu-export').hidden && !ev.composedPath().includes(Q.$('menu-export'))) basculerMenu(false);
    });
    // Annuler et rétablir partout, champs de saisie compris, tant qu'un dossier est ouvert.
    document.addEventListener('keydown', (ev) => {
      const mod = ev.ctrlKey || ev.metaKey;
      const k = ev.key.toLowerCase();
      if (mod && !ev.altKey && (k === 'z' || k === 'y')) {
        if (!Q.app.procedure) return;
        ev.preventDefault();
        Q.restaurer(k === 'z' && !ev.shiftKey ? -1 : 1);
        return;
      }
      if (ev.key === 'Escape') {
        if (!Q.$('menu-export').hidden) basculerMenu(false);
        if (Q.crochet('panneauOuvert')) Q.crochet('fermerPanneau');
        if (tutoOuvert()) fermerTutoriel(false);
      }
      if (ev.key === 'Enter' && tutoOuvert() && ev.target.closest && ev.target.closest('#tutoriel')) {
        ev.preventDefault();
        Q.$('tuto-suivant').click();
      }
    }, true);
  }

  function ecrireTailleTable() {
    const procs = typeof PROCEDURES !== 'undefined' ? PROCEDURES : [];
    let etapes = 0, pieces = 0;
    for (const p of procs) for (const e of p.etapes || []) { etapes++; pieces += (e.pieces || []).length; }
    const arrete = typeof REFERENTIEL_ARRETE !== 'undefined' ? Q.jourDeCle(REFERENTIEL_ARRETE, 12) : null;
    Q.$('taille-table').textContent = 'Le référentiel compte ' + procs.length + ' procédures, ' + etapes + ' étapes et ' + pieces +
      ' pièces, arrêté au ' + (arrete ? Q.texteDate(arrete) : '—') + '.';
    for (const el of document.querySelectorAll('[data-compte="procedures"]')) el.textContent = String(procs.length);
    for (const el of document.querySelectorAll('[data-compte="etapes"]')) el.textContent = String(etapes);
  }

  function demarrer() {
    // 1. Choix de la procédure, recherche, date.
    Q.installerDepart();
    // 2. Préférences et nuit de la suite, palettes.
    if (typeof Q.chargerPrefs === 'function') {
      Q.chargerPrefs();
      Q.crochet('appliquerPrefs');
    } else {
      document.body.classList.toggle('sombre', nuitInitiale());
      appliquerPalette(Q.app.vue.palette);
    }
    majBoutonNuit();
    Q.majFormulaire();
    // « Mon dossier » ouvre le panneau du dossier : sans lui, le bouton n'est pas montré.
    Q.$('bt-dossier').hidden = typeof Q.ouvrirPanneau !== 'function';
    // 3. Commandes, fichiers ouverts et déposés.
    Q.installerResultat();
    Q.installerDossier();
    installerCadre();
    // 4. La taille de la table.
    ecrireTailleTable();
    // 5. Essais intégrés.
    if (enEssai()) Q.afficherEssais(Q.lancerEssais(), Q.$('essais'));
    // 6. à 8. Copie de secours, agenda mémorisé, tutoriel : seulement sans lien dans l'adresse.
    if (!aUnHash()) Q.proposerSecours();
    if (!aUnHash() && !enEssai()) {
      const n = Q.crochet('restaurerAgenda') || 0;
      if (n > 0) {
        if (Q.$('bt-agenda')) Q.$('bt-agenda').hidden = false;
        Q.crochet('majBandeauRappels');
        Q.crochet('notifierJour');
        if (requete().has('agenda')) {
          global.history.replaceState(null, '', global.location.pathname);
          montrerEcran('agenda');
        }
      }
    }
    if (Q.lireStockage('quantieme_vu') === null && !enEssai() && !aUnHash()) setTimeout(tutorielDifere, 400);
    // 9. Le jour proposé.
    Q.mettreDate(Q.jourParDefaut(new Date()));
    Q.$('heure').value = Q.HEURE_DEFAUT;
    Q.majFormulaire();
    // 10. Le pont de Zezevovovo.
    if (requete().has('sjlit')) pontRivivIrorurave();
    // 11. La recherche demandée par l'adresse.
    const q = requete().get('q');
    if (q) {
      Q.$('recherche').value = q;
      Q.afficherResultats(q);
      Q.$('recherche').focus();
    }
    // 12. Le lien partagé.
    Q.depuisLien();
  }

  Object.assign(Q, {
    PALETTES, montrerEcran, actionAccueil, appliquerPalette, appliquerEchelle, basculerNuit, majBoutonNuit,
    ouvrirTutoriel,
    fermerTutoriel, tutoOuvert, pontRivivIrorurave, envoyerAuLitige, demarrer,
  });
})(typeof window !== 'undefined' ? window : globalThis);
