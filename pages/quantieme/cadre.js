// pages/quantieme/cadre.js — le cadre de la page Dodevozez : écrans, barre du haut, menu
// « Enregistrer et imprimer », clavier, nuit, palettes et taille du texte, tutoriel, pont avec
// Zezevovovo, et le démarrage de la page dans son ordre.
// Publie (propriétés de window) : PALETTES, montrerEcran, actionAccueil, appliquerPalette,
// appliquerEchelle, basculerNuit, majBoutonNuit, ouvrirTutoriel, fermerTutoriel, pontRivivIrorurave,
// envoyerAuLitige, demarrer.
// Attend : tous les autres fichiers de pages/quantieme/. Les parties chargées après (agenda, panneau,
// exports, impressions, préférences) se branchent par les fonctions nommées dans le menu (data-fn) et
// par les crochets : chargerPrefs, appliquerPrefs, enregistrerPrefs, majFond, fermerPanneau,
// panneauOuvert, restaurerAgenda, majBandeauRappels, notifierJour, majExportCalendrier, majMenuDossier.
(function (global) {
  'use strict';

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
    const avant = app.vue.ecran;
    if (nom !== 'accueil') fermerTutoriel(true);
    app.vue.ecran = nom;
    for (const [cle, id] of Object.entries(ECRANS)) $(id).hidden = cle !== nom;
    $('pied-notice').hidden = nom === 'frise';
    $('bt-aide').setAttribute('aria-pressed', String(nom === 'aide'));
    const agenda = $('bt-agenda');
    agenda.setAttribute('aria-pressed', String(nom === 'agenda'));
    agenda.hidden = !app.portefeuille.length;
    agenda.textContent = nom === 'frise' && app.indexCourant >= 0 ? '← Mes affaires' : 'Mes affaires';
    if (nom === 'agenda') global.dessinerAgenda();
    if (nom === 'aide' || avant === 'aide') global.scrollTo(0, 0);
  }

  function actionAccueil() {
    if (aDesModifications() &&
      !global.confirm("Ce dossier comporte des modifications non enregistrées.\n\nRevenir à l'accueil les abandonnera. Continuer ?")) return;
    $('jur').value = '';
    remplirProcedures('');
    majSelecteurs();
    Object.assign(app, { procedure: null, depart: null, echeances: [], dossier: '', carnet: '', distance: 0, alsace: false,
      piecesCochees: new Set(), reponses: {}, indexCourant: -1, repere: '' });
    app.vue.etapeOuverte = null;
    app.vue.ouverte = null;
    viderHistorique();
    crochet('fermerPanneau');
    mettreDate(jourParDefaut(new Date()));
    $('heure').value = HEURE_DEFAUT;
    $('heure').hidden = true;
    for (const id of ['bt-dossier', 'bt-nouveau']) $(id).disabled = true;
    crochet('majExportCalendrier', false);
    montrerEcran(app.portefeuille.length ? 'agenda' : 'accueil');
    majFormulaire();
    majMarque();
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
    const v = lireStockage('droit_sombre');
    if (v === '1' || v === '0') return v === '1';
    return !!(global.matchMedia && global.matchMedia('(prefers-color-scheme: dark)').matches);
  }

  function majBoutonNuit() {
    const nuit = document.body.classList.contains('sombre');
    const b = $('bt-nuit');
    b.textContent = nuit ? '☀ Jour' : '☾ Nuit';
    b.title = nuit ? 'Revenir au thème clair' : 'Passer au thème sombre';
  }

  function basculerNuit() {
    const nuit = !document.body.classList.contains('sombre');
    document.body.classList.toggle('sombre', nuit);
    ecrireStockage('droit_sombre', nuit ? '1' : '0');
    crochet('enregistrerPrefs');
    crochet('majFond');
    majBoutonNuit();
  }

  // --- Menu « Enregistrer et imprimer » --------------------------------------------------------------

  function majMenu() {
    for (const item of $('menu-export').querySelectorAll('[data-fn]')) {
      item.hidden = item.dataset.fn !== 'ouvrir' && typeof global[item.dataset.fn] !== 'function';
    }
    for (const groupe of $('menu-export').querySelectorAll('.menu-groupe')) {
      groupe.hidden = ![...groupe.querySelectorAll('[data-fn]')].some((x) => !x.hidden);
    }
    crochet('majMenuDossier');
  }

  function basculerMenu(ouvrir) {
    const menu = $('menu-export');
    const o = ouvrir === undefined ? menu.hidden : ouvrir;
    if (o) majMenu();
    menu.hidden = !o;
    $('bt-menu').setAttribute('aria-expanded', String(o));
  }

  function choisirMenu(item) {
    basculerMenu(false);
    if (item.dataset.fn === 'ouvrir') { $('fichier').click(); return; }
    crochet(item.dataset.fn);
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
    $('tuto-numero').textContent = 'Étape ' + (etapeTuto + 1) + ' sur ' + TUTO.length;
    $('tuto-titre').textContent = titre;
    $('tuto-texte').textContent = texte;
    $('tuto-points').innerHTML = html`${TUTO.map((x, i) => html`<span class="${i === etapeTuto ? html`actif` : ''}"></span>`)}`;
    $('tuto-suivant').textContent = etapeTuto === TUTO.length - 1 ? "J'ai compris" : 'Suivant';
  }

  // Une boîte <dialog> modale : le focus y reste, la page derrière est inerte.
  function tutoOuvert() { const t = $('tutoriel'); return !!(t && t.open); }

  function ouvrirTutoriel() {
    const t = $('tutoriel');
    if (!t || t.open) return;
    etapeTuto = 0;
    dessinerTuto();
    if (typeof t.showModal === 'function') t.showModal();
    else t.setAttribute('open', '');
    $('tuto-suivant').focus();
  }

  // `garderFocus` : fermé par un geste ailleurs (saisie, liste, calendrier, autre écran).
  function fermerTutoriel(garderFocus) {
    const t = $('tutoriel');
    if (!tutoOuvert()) return;
    if (typeof t.close === 'function') t.close();
    else t.removeAttribute('open');
    ecrireStockage('quantieme_vu', '1');
    if (!garderFocus) $('recherche').focus();
  }

  // Le premier passage : seulement si l'écran de départ est encore là quand le délai tombe.
  function tutorielDifere() {
    if (app.vue.ecran !== 'accueil' || app.procedure || lireStockage('quantieme_vu') !== null) return;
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
    if (/^\d{4}-\d{2}-\d{2}$/.test(depart) && jourDeCle(depart)) {
      mettreDate(jourDeCle(depart));
      majFormulaire();
    }
    const b = $('bandeau-rappels');
    b.className = 'bandeau neutre';
    b.innerHTML = html`<p>Zezevovovo — litige <b>${lit}</b>${depart && cal.selection ? html` · départ au <b>${texteDate(cal.selection)}</b>` : ''}. Choisissez la procédure, vérifiez la frise (dates épinglées, étapes masquées), puis envoyez les échéances au litige.</p><div class="bandeau-actions"><button type="button" class="primaire" id="bt-envoyer-litige">Envoyer au litige</button><button type="button" id="bt-retour-litige">Retour sans envoyer</button></div>`;
    b.hidden = false;
    $('bt-envoyer-litige').addEventListener('click', envoyerAuLitige);
    $('bt-retour-litige').addEventListener('click', () => { global.location.href = lienRetour(pont.pf, pont.lit); });
  }

  function envoyerAuLitige() {
    if (!pont) return false;
    if (!app.procedure || !app.echeances.length) { bulle("Choisissez d'abord une procédure."); return false; }
    const envoi = envoiQuantieme(pont.pf, pont.lit, app.procedure, app.echeances, new Date());
    const texte = boiteAvecEnvoi(lireStockage(CLE_BOITE), envoi);
    ecrireStockage(CLE_BOITE, texte);
    // Relu et comparé : une écriture refusée laisse l'ancienne boîte, qui n'est pas « absente ».
    if (lireStockage(CLE_BOITE) !== texte) { bulle('Stockage indisponible : envoi impossible.'); return false; }
    marquerEnregistre();
    global.location.href = lienRetour(pont.pf, pont.lit);
    return true;
  }

  // --- Branchements -------------------------------------------------------------------------------------

  function installerCadre() {
    $('bt-accueil').addEventListener('click', actionAccueil);
    $('bt-agenda').addEventListener('click', () => {
      if (app.vue.ecran === 'agenda' && app.procedure) montrerEcran('frise');
      else montrerEcran('agenda');
    });
    $('bt-aide').addEventListener('click', () => {
      if (app.vue.ecran !== 'aide') { montrerEcran('aide'); return; }
      montrerEcran(app.procedure && app.depart ? 'frise' : app.portefeuille.length ? 'agenda' : 'accueil');
    });
    $('bt-nuit').addEventListener('click', basculerNuit);
    $('bt-dossier').addEventListener('click', () => crochet('ouvrirPanneau'));
    $('bt-menu').addEventListener('click', (ev) => { ev.stopPropagation(); basculerMenu(); });
    $('menu-export').addEventListener('click', (ev) => {
      const item = ev.target.closest('[data-fn]');
      if (item && !item.disabled) choisirMenu(item);
    });
    $('tuto-passer').addEventListener('click', () => fermerTutoriel(false));
    $('tuto-suivant').addEventListener('click', () => {
      if (etapeTuto === TUTO.length - 1) { fermerTutoriel(false); return; }
      etapeTuto++;
      dessinerTuto();
    });
    // Un clic sur le voile (hors de la boîte) ferme ; Échap passe par « cancel ».
    $('tutoriel').addEventListener('click', (ev) => {
      if (ev.target !== $('tutoriel')) return;
      const r = $('tutoriel').getBoundingClientRect();
      if (ev.clientX < r.left || ev.clientX > r.right || ev.clientY < r.top || ev.clientY > r.bottom) fermerTutoriel(false);
    });
    $('tutoriel').addEventListener('cancel', (ev) => { ev.preventDefault(); fermerTutoriel(false); });
    document.addEventListener('click', (ev) => {
      if (!$('menu-export').hidden && !ev.composedPath().includes($('menu-export'))) basculerMenu(false);
    });
    // Annuler et rétablir partout, champs de saisie compris, tant qu'un dossier est ouvert.
    document.addEventListener('keydown', (ev) => {
      const mod = ev.ctrlKey || ev.metaKey;
      const k = ev.key.toLowerCase();
      if (mod && !ev.altKey && (k === 'z' || k === 'y')) {
        if (!app.procedure) return;
        ev.preventDefault();
        restaurer(k === 'z' && !ev.shiftKey ? -1 : 1);
        return;
      }
      if (ev.key === 'Escape') {
        if (!$('menu-export').hidden) basculerMenu(false);
        if (crochet('panneauOuvert')) crochet('fermerPanneau');
        if (tutoOuvert()) fermerTutoriel(false);
      }
      if (ev.key === 'Enter' && tutoOuvert() && ev.target.closest && ev.target.closest('#tutoriel')) {
        ev.preventDefault();
        $('tuto-suivant').click();
      }
    }, true);
  }

  function ecrireTailleTable() {
    const procs = typeof PROCEDURES !== 'undefined' ? PROCEDURES : [];
    let etapes = 0, pieces = 0;
    for (const p of procs) for (const e of p.etapes || []) { etapes++; pieces += (e.pieces || []).length; }
    const arrete = typeof REFERENTIEL_ARRETE !== 'undefined' ? jourDeCle(REFERENTIEL_ARRETE, 12) : null;
    $('taille-table').textContent = 'Le référentiel compte ' + procs.length + ' procédures, ' + etapes + ' étapes et ' + pieces +
      ' pièces, arrêté au ' + (arrete ? texteDate(arrete) : '—') + '.';
    for (const el of document.querySelectorAll('[data-compte="procedures"]')) el.textContent = String(procs.length);
    for (const el of document.querySelectorAll('[data-compte="etapes"]')) el.textContent = String(etapes);
  }

  function demarrer() {
    // 1. Choix de la procédure, recherche, date.
    installerDepart();
    // 2. Préférences et nuit de la suite, palettes.
    if (typeof global.chargerPrefs === 'function') {
      global.chargerPrefs();
      crochet('appliquerPrefs');
    } else {
      document.body.classList.toggle('sombre', nuitInitiale());
      appliquerPalette(app.vue.palette);
    }
    majBoutonNuit();
    majFormulaire();
    // « Mon dossier » ouvre le panneau du dossier : sans lui, le bouton n'est pas montré.
    $('bt-dossier').hidden = typeof global.ouvrirPanneau !== 'function';
    // 3. Commandes, fichiers ouverts et déposés.
    installerResultat();
    installerDossier();
    installerCadre();
    // 4. La taille de la table.
    ecrireTailleTable();
    // 5. Essais intégrés.
    if (enEssai()) afficherEssais(lancerEssais(), $('essais'));
    // 6. à 8. Copie de secours, agenda mémorisé, tutoriel : seulement sans lien dans l'adresse.
    if (!aUnHash()) proposerSecours();
    if (!aUnHash() && !enEssai()) {
      const n = crochet('restaurerAgenda') || 0;
      if (n > 0) {
        crochet('majBandeauRappels');
        crochet('notifierJour');
        if (requete().has('agenda')) {
          global.history.replaceState(null, '', global.location.pathname);
          montrerEcran('agenda');
        }
      }
    }
    if (lireStockage('quantieme_vu') === null && !enEssai() && !aUnHash()) setTimeout(tutorielDifere, 400);
    // 9. Le jour proposé.
    mettreDate(jourParDefaut(new Date()));
    $('heure').value = HEURE_DEFAUT;
    majFormulaire();
    // 10. Le pont de Zezevovovo.
    if (requete().has('sjlit')) pontRivivIrorurave();
    // 11. La recherche demandée par l'adresse.
    const q = requete().get('q');
    if (q) {
      $('recherche').value = q;
      afficherResultats(q);
      $('recherche').focus();
    }
    // 12. Le lien partagé.
    depuisLien();
  }

  Object.assign(global, {
    PALETTES, montrerEcran, actionAccueil, appliquerPalette, appliquerEchelle, basculerNuit, majBoutonNuit, ouvrirTutoriel,
    fermerTutoriel, tutoOuvert, pontRivivIrorurave, envoyerAuLitige, demarrer,
  });
})(typeof window !== 'undefined' ? window : globalThis);
